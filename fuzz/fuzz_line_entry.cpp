// Line entry from any key sequence. Layout: a set-up byte (mode and width, a pending wrap), the
// row, the column and the text colour, then the keys: a 0 byte and the byte after it make one
// extended key (code 0 and a scan code), any other byte is that character. When the keys run out
// the typist presses Enter, which always ends entry: an empty line is accepted.
//
// The same bytes, as one string, also go to parse_entry_field.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "screen/line_entry.h"
#include "screen/screen.h"

using zk::fuzz::check;

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

void check_field(std::string_view entry) {
    const zk::ParsedField f = zk::parse_entry_field(entry);
    std::size_t i = 0;
    while (i < entry.size() && blank(entry[i])) ++i;
    const bool quoted = i < entry.size() && entry[i] == '"';
    if (!f.ok) {
        // Only something after the field refuses an entry: a comma and more, or text after a quote.
        check(f.field.empty(), "a refused entry returned a field");
        check(quoted || entry.find(',', i) != std::string_view::npos, "an unquoted entry without a comma refused");
        return;
    }
    check(f.field.size() <= entry.size(), "a field longer than its entry");
    check(entry.find(f.field) != std::string_view::npos, "a field that is not part of its entry");
    if (quoted) {
        check(f.field.find('"') == std::string::npos, "a quoted field holding a quote");
    } else {
        check(f.field.find(',') == std::string::npos, "an unquoted field holding a comma");
        check(f.field.empty() || (!blank(f.field.front()) && !blank(f.field.back())),
              "an unquoted field with edge blanks");
    }
}

// What read_line must return for keys that are only characters, Backspace and Enter: each line as
// typed (at most 255 characters, the rest rung away), the first one that parses.
struct Expected {
    std::string result;
    int bells = 0;
};

// One character, Backspace or Enter of plain typing applied to a line; false when it refused the
// character (the line is full).
bool type_key(std::string& line, const std::string& k) {
    const auto c = static_cast<unsigned char>(k[0]);
    if (c == 8) {
        if (!line.empty()) line.pop_back();
    } else if (line.size() >= zk::kMaxEntryLength) {
        return false;
    } else {
        line += static_cast<char>(c);
    }
    return true;
}

Expected expected_entry(const std::vector<std::string>& keys) {
    Expected e;
    std::string line;
    auto finish = [&] {
        const zk::ParsedField f = zk::parse_entry_field(line);
        line.clear();
        if (f.ok) e.result = f.field;
        return f.ok;
    };
    for (const std::string& k : keys) {
        if (k[0] == 13) {
            if (finish()) return e;
        } else if (!type_key(line, k)) {
            ++e.bells;
        }
    }
    finish();  // the Enter pressed when the keys ran out
    return e;
}

bool visible(std::uint8_t ch) { return ch != ' ' && ch != 0; }

int shown_cells(const zk::Screen& s) {
    int n = 0;
    for (int row = 1; row <= zk::Screen::kTextRows; ++row)
        for (int col = 1; col <= s.text_width(); ++col) n += visible(s.text_char(row, col));
    return n;
}

int shown_chars(const std::string& line) {
    int n = 0;
    for (char c : line) n += visible(static_cast<std::uint8_t>(c));
    return n;
}

bool plain_key(const std::string& k) {
    if (k.size() != 1) return false;
    const auto c = static_cast<unsigned char>(k[0]);
    return c == 8 || c == 13 || (c >= 32 && c != 127);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    check_field(std::string_view(reinterpret_cast<const char*>(data), size));

    zk::fuzz::Bytes in(data, size);
    const std::uint8_t setup = in.byte();
    const int row = 1 + in.byte() % zk::Screen::kTextRows;
    const std::uint8_t col_byte = in.byte();
    const std::uint8_t colour = in.byte();

    zk::Screen screen;
    if (setup & 1) {
        screen.set_screen_mode(zk::Screen::kTextMode);
        screen.set_text_width(setup & 2 ? 80 : 40);
        screen.set_text_colour(colour % 32, (colour >> 5) % 8);
    } else {
        screen.set_text_colour(colour);
    }
    const int width = screen.text_width();
    screen.locate(row, 1 + col_byte % width);
    if (setup & 4) {
        // Start with the row full and its wrap pending.
        screen.locate_col(width);
        screen.put_char('x');
    }

    std::vector<std::string> keys;
    while (!in.empty()) {
        const std::uint8_t b = in.byte();
        if (b == 0)
            keys.push_back(std::string(1, '\0') + static_cast<char>(in.byte()));
        else
            keys.emplace_back(1, static_cast<char>(b));
    }

    // While the first line is typed on the text screen, the screen shows exactly the characters
    // of the entry so far: every echo is on the screen (at most 255 of 960 cells, so none has
    // scrolled away) and every Backspace has taken its character off again.
    const bool text_screen = !screen.graphics();
    const int shown_before = text_screen ? shown_cells(screen) : 0;
    bool echo_checked = text_screen;
    std::string line;  // the first line as typed so far
    const std::string* last_key = nullptr;

    std::size_t next = 0, extra_enters = 0;
    int bells = 0;
    const zk::KeyReader reader{[&]() -> std::string {
                                   if (echo_checked && last_key) {
                                       if (!plain_key(*last_key) || (*last_key)[0] == 13)
                                           echo_checked = false;
                                       else
                                           type_key(line, *last_key);
                                   }
                                   if (echo_checked) {
                                       check(shown_cells(screen) - shown_before == shown_chars(line),
                                             "the screen does not show the entry as typed");
                                   }
                                   if (next < keys.size()) return *(last_key = &keys[next++]);
                                   // An Enter ends the line and an empty line is accepted, so two
                                   // are always enough.
                                   check(++extra_enters <= 2, "read_line did not end on Enter");
                                   echo_checked = false;
                                   return "\r";
                               },
                               [&] { ++bells; }};
    const std::string result = zk::read_line(screen, reader);

    check(result.size() <= zk::kMaxEntryLength, "an entry longer than 255 characters");
    check(!screen.show_cursor, "the cursor left on after entry");
    check(screen.text_row() >= 1 && screen.text_row() <= zk::Screen::kTextRows, "cursor row off the screen");
    check(screen.text_col() >= 1 && screen.text_col() <= width + 1, "cursor column off the screen");
    check(screen.text_width() == width, "entry changed the text width");

    bool plain = true;
    for (const auto& k : keys) plain = plain && plain_key(k);
    if (plain) {
        // Keys read after the accepted line stay unread, so compare with the prefix that was read.
        const Expected e = expected_entry(std::vector<std::string>(keys.begin(), keys.begin() + next));
        check(result == e.result, "read_line returned another text than the keys typed");
        check(bells == e.bells, "the bell rang another number of times than keys were refused");
    }
    return 0;
}
