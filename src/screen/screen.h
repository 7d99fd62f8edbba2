#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "screen/cost.h"
#include "screen/sprite.h"

namespace zk {

struct Rgb6 {
    std::uint8_t r = 0, g = 0, b = 0;  // 0..63 each
    bool operator==(const Rgb6&) const = default;
};

using Palette = std::array<Rgb6, 256>;

// What a print does after its text: leaves the cursor behind it, or ends the line (the cursor
// goes to column 1 of the next row, scrolling the text window at its foot).
enum class Line : bool { keep, end };

// The standard VGA mode-13h palette as the BIOS loads it.
const Palette& default_vga_palette();

// The one drawing surface: mode 13h graphics (320 x 200, 256 colours, 40 x 25 text cells) or the
// 80 x 25 colour text screen. Every operation that draws charges its cost to the meter.
class Screen {
public:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 200;
    static constexpr int kTextRows = 25;
    static constexpr int kMaxTextCols = 80;
    static constexpr int kGraphicsMode = 13;
    static constexpr int kTextMode = 0;

    explicit Screen(CostMeter* meter = nullptr);
    void set_meter(CostMeter* meter) { meter_ = meter ? meter : &null_meter_; }

    // --- modes, palette, clearing
    void set_screen_mode(int mode);
    void set_palette_entry(int index, std::int32_t colour);  // 65536*b + 256*g + r
    void clear_screen();

    // --- drawing (graphics mode only)
    void draw_line(int x1, int y1, int x2, int y2, int colour);
    void draw_box(int x1, int y1, int x2, int y2, int colour);
    void fill_box(int x1, int y1, int x2, int y2, int colour);
    void draw_circle(int cx, int cy, float radius, int colour);
    void capture_sprite(int x1, int y1, int x2, int y2, SpriteImage& image);
    void put_sprite(int x, int y, const SpriteImage& image, int mode);
    void put_sprite(float x, float y, const SpriteImage& image, int mode);  // rounds halves to even

    // --- text (Screen cursor)
    void locate(int row, int col);                     // both 1-based
    void locate_col(int col);                          // row kept
    void set_text_colour(int colour);                  // graphics mode (also sets default_colour)
    void set_text_colour(int colour, int background);  // text mode only
    void print_text(std::string_view text, Line line);
    void print_number(int value, Line line);
    // The same with a plain flag (true ends the line), for callers not yet written with Line.
    void print_text(std::string_view text, bool end_line) { print_text(text, end_line ? Line::end : Line::keep); }
    void print_number(int value, bool end_line) { print_number(value, end_line ? Line::end : Line::keep); }
    void spaces(int n);
    void tab_to(int n);
    void set_text_width(int columns);
    void new_line();
    // One character at the cursor, wrapping first when a wrap is pending (line entry's echo).
    void put_char(std::uint8_t ch);

    // --- state, read by the turtle, line entry, hosts and tests
    int screen_mode() const { return mode_; }
    bool graphics() const { return mode_ == kGraphicsMode; }
    std::uint8_t pixel(int x, int y) const { return pixels_[y * kWidth + x]; }
    void set_pixel_unmetered(int x, int y, std::uint8_t c) {
        pixels_[y * kWidth + x] = c;
        row_version_[y] = ++version_;
    }
    const std::uint8_t* pixels() const { return pixels_.data(); }
    const Palette& palette() const { return palette_; }

    int pen_x = 160, pen_y = 100;
    std::uint8_t draw_colour = 15;
    std::uint8_t default_colour = 15;
    std::uint8_t turtle_scale = 0;
    std::uint8_t turtle_flags = 0;  // kTurtleBlank | kTurtleNoMove

    int text_row() const { return text_row_; }
    int text_col() const { return text_col_; }
    int text_width() const { return text_width_; }
    int text_colour() const { return text_colour_; }
    int text_background() const { return text_background_; }
    // Text mode cells: character and attribute.
    std::uint8_t text_char(int row, int col) const { return cells_[((row - 1) * kMaxTextCols + (col - 1)) * 2]; }
    std::uint8_t text_attr(int row, int col) const { return cells_[((row - 1) * kMaxTextCols + (col - 1)) * 2 + 1]; }
    // The character last printed at a cell, in either mode (in graphics mode a drawing over it does
    // not take it away; a clear or a scroll does): what the screen says in words (0: nothing).
    std::uint8_t printed(int row, int col) const {
        return mode_ == kGraphicsMode ? printed_[(row - 1) * kMaxTextCols + (col - 1)] : text_char(row, col);
    }
    // Counts every change of what the screen shows (hosts may skip presenting an unchanged one).
    std::uint64_t version() const { return version_; }
    // What changed since a mark (a version() taken when a picture was made), so that a picture
    // can be brought up to date row by row: everything (a mode, palette or text width change), or
    // the rows drawn on since. Rows are pixel rows 0..199 in graphics mode, cell rows 1..25 in
    // text mode. A mark from another screen (see identity()) tells nothing about this one.
    bool changed_whole_since(std::uint64_t mark) const { return whole_version_ > mark || version_ < mark; }
    bool row_changed_since(int row, std::uint64_t mark) const {
        return row_version_[static_cast<std::size_t>(graphics() ? row : row - 1)] > mark;
    }
    // Unique to this screen object among all in the process; a copy takes a new one.
    std::uint64_t identity() const { return identity_.value; }
    // How often the text window has scrolled (line entry uses it to find its echo again).
    std::uint64_t scrolls() const { return scrolls_; }

    // Line entry shows a cursor at the text position while it reads; hosts draw it over the picture.
    bool show_cursor = false;
    // Told of every mode change (the headless runner logs it).
    std::function<void(int)> on_mode_change;

    CostMeter& meter() { return *meter_; }

private:
    void require_graphics() const;
    // A change is counted before its cost is charged: the charge may present the picture.
    void changed(Op op, std::int64_t count) {
        ++version_;
        meter_->charge(op, count);
    }
    // The same for a change that drew on rows first..last (pixel rows in graphics mode, cell
    // rows in text mode).
    void changed(Op op, std::int64_t count, int first, int last) {
        stamp_rows(first, last);
        changed(op, count);
    }
    void stamp_rows(int first, int last) {
        const int base = graphics() ? 0 : 1;
        for (int r = first; r <= last; ++r) row_version_[static_cast<std::size_t>(r - base)] = version_ + 1;
    }
    void changed_whole() { whole_version_ = ++version_; }
    void plot_clipped(int x, int y, std::uint8_t c) {
        if (x >= 0 && x < kWidth && y >= 0 && y < kHeight) pixels_[y * kWidth + x] = c;
    }
    void raw_line(int x1, int y1, int x2, int y2, std::uint8_t c);
    void put_cell(std::uint8_t ch);
    void scroll_window();
    void blank_text_screen();
    void home_cursor() {
        text_row_ = 1;
        text_col_ = 1;
    }

    NullMeter null_meter_;
    CostMeter* meter_;
    int mode_ = kGraphicsMode;
    std::array<std::uint8_t, kWidth * kHeight> pixels_{};
    Palette palette_{};
    std::array<std::uint8_t, kTextRows * kMaxTextCols * 2> cells_{};
    std::array<std::uint8_t, kTextRows * kMaxTextCols> printed_{};  // graphics mode's text, as printed
    int text_row_ = 1, text_col_ = 1, text_width_ = 40;
    int text_colour_ = 15, text_background_ = 0;
    std::uint64_t version_ = 0;
    std::uint64_t scrolls_ = 0;
    // The version at which each row last changed, and at which everything last did.
    std::array<std::uint64_t, kHeight> row_version_{};
    std::uint64_t whole_version_ = 0;
    struct Identity {
        static std::uint64_t next() {
            static std::atomic<std::uint64_t> counter{0};
            return ++counter;
        }
        std::uint64_t value = next();
        Identity() = default;
        Identity(const Identity&) : value(next()) {}
        Identity& operator=(const Identity&) {
            value = next();
            return *this;
        }
    } identity_;
};

constexpr std::uint8_t kTurtleBlank = 1;   // B pending
constexpr std::uint8_t kTurtleNoMove = 2;  // N pending

// The text form of print_number: sign position, digits, one trailing blank.
std::string number_text(int value);

}  // namespace zk
