/*
 * Draws a picture on a Screen by walking a command string once from left to right. Each turn of
 * the loop takes one letter, in either case, and reads its numbers straight from the text that
 * follows; drawing moves all end in go(). Pen, colour, scale and pending prefixes live in the
 * Screen, not in the reader, so one string can carry on where another stopped. A bad command ends
 * in illegal_call() when it is reached, after earlier commands have taken effect. The parser
 * relies on that call not returning, since the next statement may read past the end.
 */
#include "screen/turtle.h"

#include <algorithm>
#include <cctype>

#include "input/errors.h"

namespace zk {
namespace {

constexpr int kTypeInteger = 2;
// Keeps the pen inside a range where no arithmetic can overflow, however long a hostile string is.
constexpr long long kPenLimit = 1 << 24;

class TurtleReader {
public:
    TurtleReader(Screen& s, std::string_view text) : s_(s), t_(text) {}

    void run() {
        for (;;) {
            skip_blanks();
            if (at_end()) return;
            const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(t_[i_++])));
            switch (c) {
                case 'U': move(0, -count()); break;
                case 'D': move(0, count()); break;
                case 'L': move(-count(), 0); break;
                case 'R': move(count(), 0); break;
                case 'E': {
                    // Read once and reused: count() consumes text, so a second call would take the
                    // following number or fall back to 1.
                    const long long n = count();
                    move(n, -n);
                    break;
                }
                case 'F': {
                    const long long n = count();
                    move(n, n);
                    break;
                }
                case 'G': {
                    const long long n = count();
                    move(-n, n);
                    break;
                }
                case 'H': {
                    const long long n = count();
                    move(-n, -n);
                    break;
                }
                case 'M': move_m(); break;
                // A prefix only sets a bit, so B and N combine; the next go() uses and clears
                // both.
                case 'B': s_.turtle_flags |= kTurtleBlank; break;
                case 'N': s_.turtle_flags |= kTurtleNoMove; break;
                // The low byte is kept, so 300 gives 44 and -1 gives 255.
                case 'C': s_.draw_colour = static_cast<std::uint8_t>(number() & 0xFF); break;
                case 'S': {
                    const long long n = number();
                    if (n < 1 || n > 255) illegal_call();
                    s_.turtle_scale = static_cast<std::uint8_t>(n);
                    break;
                }
                default: illegal_call();
            }
        }
    }

private:
    bool at_end() const { return i_ >= t_.size(); }
    char peek() const { return t_[i_]; }
    void skip_blanks() {
        while (!at_end() && (peek() == ' ' || peek() == '\t')) ++i_;
    }
    bool starts_number() {
        skip_blanks();
        if (at_end()) return false;
        const char c = peek();
        return std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '=';
    }

    // A movement count: a number if one follows, otherwise 1.
    long long count() {
        if (starts_number()) return number();
        if (!at_end() && peek() == ';') ++i_;
        return 1;
    }

    // Signs, then up to five digits or "=" and a variable reference; a trailing ";" goes with it.
    long long number() {
        long long sign = 1;
        // Signs may repeat and be spaced out: "--5" is 5, and "-=" negates the referenced value.
        for (;;) {
            skip_blanks();
            if (at_end()) illegal_call();
            if (peek() == '+')
                ++i_;
            else if (peek() == '-')
                sign = -sign, ++i_;
            else
                break;
        }
        long long value = 0;
        if (peek() == '=') {
            ++i_;
            if (t_.size() - i_ < 3 || static_cast<unsigned char>(t_[i_]) != kTypeInteger) illegal_call();
            const auto lo = static_cast<unsigned char>(t_[i_ + 1]), hi = static_cast<unsigned char>(t_[i_ + 2]);
            value = static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
            // Skipped by length, because a data byte may equal a blank, a semicolon or a letter.
            i_ += 3;
        } else {
            int digits = 0;
            for (;;) {
                // Blanks are allowed between digits too, so "1 2" reads as 12.
                skip_blanks();
                if (at_end() || !std::isdigit(static_cast<unsigned char>(peek()))) break;
                if (++digits > 5) illegal_call();
                value = value * 10 + (peek() - '0');
                ++i_;
            }
            if (digits == 0) illegal_call();
        }
        skip_blanks();
        if (!at_end() && peek() == ';') ++i_;
        return sign * value;
    }

    long long scaled(long long c) const {
        // Scale 4 is life size, and 0 also means unscaled. With scale 2, -3 becomes -6 / 4 = -1.
        return s_.turtle_scale == 0 ? c : c * s_.turtle_scale / 4;  // cut toward zero
    }

    void move_m() {
        skip_blanks();
        // Must be tested before number() consumes the sign. Only x decides: "M+10,5" is a scaled
        // offset in both axes, while "M10,-5" goes to the unscaled point (10, -5).
        const bool relative = !at_end() && (peek() == '+' || peek() == '-');
        const long long x = number();
        skip_blanks();
        if (at_end() || peek() != ',') illegal_call();
        ++i_;
        const long long y = number();
        if (relative) {
            go(s_.pen_x + scaled(x), s_.pen_y + scaled(y));
        } else {
            go(x, y);
        }
    }

    void move(long long dx, long long dy) { go(s_.pen_x + scaled(dx), s_.pen_y + scaled(dy)); }

    void go(long long tx, long long ty) {
        // Clamped while still long long, so the casts to int below lose nothing.
        tx = std::clamp(tx, -kPenLimit, kPenLimit);
        ty = std::clamp(ty, -kPenLimit, kPenLimit);
        const int px = s_.pen_x, py = s_.pen_y;
        if (!(s_.turtle_flags & kTurtleBlank))
            s_.draw_line(px, py, static_cast<int>(tx), static_cast<int>(ty), s_.draw_colour);
        if (s_.turtle_flags & kTurtleNoMove) {
            s_.pen_x = px, s_.pen_y = py;
        } else {
            s_.pen_x = static_cast<int>(tx), s_.pen_y = static_cast<int>(ty);
        }
        // Cleared even after a blank move, so a prefix affects one movement only.
        s_.turtle_flags = 0;
    }

    Screen& s_;
    std::string_view t_;
    std::size_t i_ = 0;
};

}  // namespace

void draw_turtle(Screen& screen, std::string_view commands) {
    if (!screen.graphics()) illegal_call();
    TurtleReader(screen, commands).run();
}

// For example, 300 becomes the bytes 2, 44, 1. Values from 0 to 255 end in a zero byte, so the
// result must be passed on with its length, not as a C string.
std::string turtle_ref(std::int16_t value) {
    const auto u = static_cast<std::uint16_t>(value);
    std::string r;
    r += static_cast<char>(kTypeInteger);
    r += static_cast<char>(u & 0xFF);
    r += static_cast<char>(u >> 8);
    return r;
}

}  // namespace zk
