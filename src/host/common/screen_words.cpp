// A screen in words: the line entry's label, the texts of a still screen, the score and the table.
// Written into one buffer with plain loops: the page's wasm pays for every string temporary.
#include "host/common/screen_words.h"

#include <algorithm>
#include <cstring>

#include "screen/screen.h"

namespace zk {
namespace {

constexpr int kStatusRow = 25;

// What the words are built in: a whole screen's text and the words around it fit.
class Out {
public:
    void add(const char* s) { add(s, std::strlen(s)); }
    void add(const char* s, std::size_t n) {
        n = std::min(n, sizeof buf_ - 1 - n_);
        std::memcpy(buf_ + n_, s, n);
        n_ += n;
    }
    // The cells of a row from `from` to `to` (1-based), blanks cut at both ends and made one
    // between words; a space first when `join` and something came before.
    void row(const Screen& s, int row, int from, int to, bool join = true) {
        bool wrote = join && n_ > 0, gap = wrote;
        for (int col = from; col <= to; ++col) {
            const auto c = s.printed(row, col);
            if (c > 0x20 && c < 0x7F) {
                if (gap) put(' ');
                put(static_cast<char>(c));
                wrote = true, gap = false;
            } else if (c == ' ' || c == 0 || c == 0xFF) {
                gap = wrote;
            }
        }
    }
    std::size_t size() const { return n_; }
    const char* data() const { return buf_; }
    bool has(const char* part) const {
        return std::search(buf_, buf_ + n_, part, part + std::strlen(part)) != buf_ + n_;
    }

private:
    void put(char c) {
        if (n_ < sizeof buf_ - 1) buf_[n_++] = c;
    }
    char buf_[2400];
    std::size_t n_ = 0;
};

// The label of the line being typed: left of the cursor, the words up to the last colon (the
// echo of what is typed follows it), from the gap of two blanks before them.
void label_at_cursor(const Screen& s, Out& out) {
    const int row = std::clamp(s.text_row(), 1, kStatusRow);
    int end = std::clamp(s.text_col() - 1, 0, s.text_width());
    for (int col = end; col >= 1; --col)
        if (s.printed(row, col) == ':') {
            end = col;
            break;
        }
    auto blank = [&](int col) { return s.printed(row, col) == ' ' || s.printed(row, col) == 0; };
    while (end >= 1 && blank(end)) --end;
    int from = 1;
    for (int col = end - 1; col >= 2; --col)
        if (blank(col) && blank(col - 1)) {
            from = col;
            break;
        }
    out.row(s, row, from, end, false);
}

}  // namespace

std::string row_text(const Screen& s, int row) {
    Out out;
    out.row(s, row, 1, s.text_width());
    return {out.data(), out.size()};
}

const std::string& ScreenWords::say(const Screen& s, const Moment& m) {
    // In play and paused the words do not depend on the screen (asked once a frame, they read none).
    if (m.playing || m.paused) {
        const char* words = m.paused ? "Paused: press a key to go on." : "A game is being played.";
        if (said_ != words) said_ = words;
        seen_ = {};
        return said_;
    }
    // The next line entry may start with nothing drawn: where the cursor is counts too.
    const Seen seen{s.identity(), s.version(), s.text_row(), s.text_col(), s.show_cursor, m};
    if (said_.empty() || !(seen == seen_)) {
        said_ = words(s, m);
        seen_ = seen;
    }
    return said_;
}

std::string ScreenWords::words(const Screen& s, const Moment& m) {
    Out out;
    if (s.show_cursor) {
        out.add("The game asks \"");
        label_at_cursor(s, out);
        out.add("\": type the answer, then Enter.");
        return {out.data(), out.size()};
    }
    if (!m.waiting) return s.graphics() ? "The game is showing pictures." : "A text screen.";
    for (int row = 1; row <= kStatusRow; ++row) out.row(s, row, 1, s.text_width());
    const std::size_t n = out.size();
    const char* text = out.data();
    Out words;
    if (after_ == After::game && n > 0 && text[0] == '=') {
        // "YOUR SCORE" is drawn, not printed: the screen's text is "= 12".
        after_ = After::score;
        std::size_t at = 1;
        while (at < n && text[at] == ' ') ++at;
        words.add("Your score: ");
        words.add(text + at, n - at);
        if (!status_.empty()) {
            words.add(" (at the end: ");
            words.add(status_.data(), status_.size());
            words.add(")");
        }
        words.add(". Press a key to go on.");
    } else if (after_ == After::score && n > 0) {
        after_ = After::points;
        words.add("High scores: ");
        words.add(text, n);
        words.add(". Press a key to go on.");
    } else if (after_ == After::points && n == 0) {
        after_ = After::nothing;
        words.add("PLAY MORE? Y plays again; any other key ends the game.");
    } else if (n == 0) {
        words.add("The picture waits: press a key to go on.");
    } else {
        words.add(text, n);
        if (!out.has("any key")) words.add(text[n - 1] == '.' ? " Press a key to go on." : ". Press a key to go on.");
    }
    return {words.data(), words.size()};
}

void ScreenWords::game_over(const Screen& s) {
    after_ = After::game;
    status_ = row_text(s, kStatusRow);
}

}  // namespace zk
