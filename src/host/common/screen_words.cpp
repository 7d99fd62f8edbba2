// A screen in words: the line entry's label, the texts of a still screen, the score and the table.
#include "host/common/screen_words.h"

#include <algorithm>

#include "screen/screen.h"

namespace zk {
namespace {

constexpr int kStatusRow = 25;

std::string squeeze(const std::string& raw) {
    std::string out;
    for (char c : raw) {
        const bool blank = c == ' ' || c == '\0' || static_cast<unsigned char>(c) == 0xFF;
        if (blank) {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else if (static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F) {
            out += c;
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::string cells(const Screen& s, int row, int from, int to) {
    std::string raw;
    for (int col = from; col <= to; ++col) raw += static_cast<char>(s.printed(row, col));
    return raw;
}

// Every row with words on it, joined; the status row only in play.
std::string all_text(const Screen& s) {
    std::string out;
    for (int row = 1; row <= kStatusRow; ++row) {
        const std::string t = row_text(s, row);
        if (t.empty()) continue;
        if (!out.empty()) out += ' ';
        out += t;
    }
    return out;
}

// The label of the line being typed: left of the cursor, the words up to the last colon (the
// echo of what is typed follows it), from the gap of two blanks before them.
std::string label_at_cursor(const Screen& s) {
    const int row = std::clamp(s.text_row(), 1, kStatusRow);
    std::string raw = cells(s, row, 1, std::clamp(s.text_col() - 1, 0, s.text_width()));
    std::replace(raw.begin(), raw.end(), '\0', ' ');
    const std::size_t colon = raw.rfind(':');
    if (colon != std::string::npos) raw.erase(colon + 1);
    raw.erase(raw.find_last_not_of(' ') + 1);
    const std::size_t gap = raw.rfind("  ");
    return squeeze(gap == std::string::npos ? raw : raw.substr(gap));
}

}  // namespace

std::string row_text(const Screen& s, int row) { return squeeze(cells(s, row, 1, s.text_width())); }

const std::string& ScreenWords::say(const Screen& s, const Moment& m) {
    // The next line entry may start with nothing drawn: where the cursor is counts too.
    const Seen seen{s.identity(), s.version(), s.text_row(), s.text_col(), s.show_cursor, m};
    if (said_.empty() || !(seen == seen_)) {
        said_ = words(s, m);
        seen_ = seen;
    }
    return said_;
}

std::string ScreenWords::words(const Screen& s, const Moment& m) {
    if (m.playing) {
        game_over(s);
        return m.paused ? "Paused: press a key to go on." : "A game is being played.";
    }
    if (m.paused) return "Paused: press a key to go on.";
    if (s.show_cursor) {
        const std::string label = label_at_cursor(s);
        return (label.empty() ? std::string("The game asks for a line") : "The game asks \"" + label + "\"") +
               ": type the answer, then Enter.";
    }
    if (!m.waiting) return s.graphics() ? "The game is showing pictures." : "A text screen.";
    const std::string text = all_text(s);
    switch (after_) {
        case After::game:
            if (text.rfind('=', 0) == 0) {
                after_ = After::score;
                // "YOUR SCORE" is drawn, not printed: the screen's text is "= 12".
                return "Your score: " + squeeze(text.substr(1)) +
                       (status_.empty() ? "" : " (at the end: " + status_ + ")") + ". Press a key to go on.";
            }
            break;
        case After::score:
            if (!text.empty()) {
                after_ = After::points;
                return "High scores: " + text + ". Press a key to go on.";
            }
            break;
        case After::points:
            if (text.empty()) {
                after_ = After::nothing;
                return "PLAY MORE? Y plays again; any other key ends the game.";
            }
            break;
        case After::nothing: break;
    }
    if (text.empty()) return "The picture waits: press a key to go on.";
    if (text.find("any key") != std::string::npos) return text;
    return text + (text.back() == '.' ? " " : ". ") + "Press a key to go on.";
}

void ScreenWords::game_over(const Screen& s) {
    after_ = After::game;
    status_ = row_text(s, kStatusRow);
}

}  // namespace zk
