#include "host/common/recording_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>

#include "host/common/session_hash.h"

namespace zk {
namespace {

// `digits` decimal digits exactly (or, when `up_to`, one to `digits` of them).
bool field(std::string_view s, std::size_t digits, bool up_to, int& v) {
    if (s.empty() || s.size() > digits || (!up_to && s.size() != digits)) return false;
    v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    return true;
}

// v as "%.*e" writes it with the fewest significant digits (1 to 17) that read back as v.
// (printf and strtod, not to_chars and from_chars: not every library this is built with has
// those for doubles.) The seventeen digits printf gives once, rounded by hand to fewer, are its
// own rounding to fewer but at an exact tie within them, which printf is asked about.
std::string shortest_e(double v) {
    char full[64], buf[64];
    if (!std::isfinite(v)) {
        std::snprintf(buf, sizeof buf, "%.0e", v);
        return buf;
    }
    std::snprintf(full, sizeof full, "%.16e", v);
    const char* f = full[0] == '-' ? full + 1 : full;
    char digits[18] = {f[0]};
    std::memcpy(digits + 1, f + 2, 16);
    const int exponent = std::atoi(f + 19);
    for (int p = 1; p < 17; ++p) {
        const char next = digits[p];
        bool tie = next == '5', up = next > '5';
        for (int i = p + 1; i < 17 && tie; ++i) tie = digits[i] == '0';
        if (next == '5' && !tie) up = true;
        if (tie) {
            std::snprintf(buf, sizeof buf, "%.*e", p - 1, v);
        } else {
            char d[18];
            std::memcpy(d, digits, static_cast<std::size_t>(p));
            int e = exponent, i = p - 1;
            if (up) {
                while (i >= 0 && d[i] == '9') d[i--] = '0';
                if (i < 0)
                    d[0] = '1', ++e;  // 9.99 -> 1.00e+1
                else
                    ++d[i];
            }
            int n = std::snprintf(buf, sizeof buf, "%s%c", full[0] == '-' ? "-" : "", d[0]);
            if (p > 1) n += std::snprintf(buf + n, sizeof buf - static_cast<std::size_t>(n), ".%.*s", p - 1, d + 1);
            std::snprintf(buf + n, sizeof buf - static_cast<std::size_t>(n), "e%+03d", e);
        }
        if (std::strtod(buf, nullptr) == v) return buf;
    }
    return full;
}

// The digits and the exponent of v's shortest form.
struct Decimal {
    std::string digits;  // no leading zero
    int exponent = 0;    // of the first digit
};

Decimal decimal_in(const std::string& s) {
    Decimal d;
    const std::size_t e = s.find('e');
    for (char c : std::string_view(s).substr(0, e))
        if (c >= '0' && c <= '9') d.digits += c;
    long long x = 0;
    parse_whole(std::string_view(s).substr(e + 1), -1000, 1000, x);
    d.exponent = static_cast<int>(x);
    return d;
}

Decimal decimal_of(double v) { return decimal_in(shortest_e(v)); }

// The first `n` digits of d, the rest zero, plus `step` in the last of them.
double truncated(const Decimal& d, std::size_t n, long long step = 0) {
    long long head = 0;
    parse_whole(d.digits.substr(0, n), 0, 999999999999999999LL, head);
    const std::string text = std::to_string(head + step) + "e" + std::to_string(d.exponent - static_cast<int>(n) + 1);
    double v = 0;
    parse_real(text, v);
    return v;
}

}  // namespace

std::string format_real(double v) {
    // Those digits as a plain decimal or with an exponent, whichever is shorter ("3600", "0.004",
    // "1e-05").
    const std::string e = shortest_e(v);
    const Decimal d = decimal_in(e);
    const int decimals = static_cast<int>(d.digits.size()) - 1 - d.exponent;
    if (decimals > 40) return e;
    std::string f(400, '\0');
    f.resize(static_cast<std::size_t>(std::snprintf(f.data(), f.size(), "%.*f", std::max(decimals, 0), v)));
    return f.size() <= e.size() ? f : e;
}

bool parse_real(std::string_view s, double& v) {
    if (!s.empty() && s[0] == '+') {
        s.remove_prefix(1);
        if (!s.empty() && s[0] == '-') return false;
    }
    if (s.empty()) return false;
    // Decimal only: strtod also takes blanks, "inf", "nan" and hex, more than we write.
    std::size_t i = s[0] == '-' ? 1 : 0, mantissa = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++mantissa;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++mantissa;
    }
    if (mantissa == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t exponent = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++exponent;
        if (exponent == 0) return false;
    }
    if (i != s.size()) return false;
    // The syntax is checked above, so strtod reads exactly it, correctly rounded (the program
    // keeps the "C" locale, whose decimal point this is).
    const std::string z(s);
    const double x = std::strtod(z.c_str(), nullptr);
    if (std::isinf(x)) return false;  // beyond a double's range
    v = x;
    return true;
}

bool parse_whole(std::string_view s, long long lo, long long hi, long long& v) {
    if (!s.empty() && s[0] == '+') {
        s.remove_prefix(1);
        if (!s.empty() && s[0] == '-') return false;
    }
    if (s.empty()) return false;
    long long x = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), x, 10);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || x < lo || x > hi) return false;
    v = x;
    return true;
}

bool parse_hex64(std::string_view s, std::uint64_t& v) {
    if (s.empty() || s.size() > 16) return false;
    std::uint64_t x = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), x, 16);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
    v = x;
    return true;
}

std::string format_time_of_day(const TimeOfDay& t) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%02d", t.hours, t.minutes, t.seconds, t.hundredths);
    return buf;
}

bool parse_time_of_day(std::string_view s, TimeOfDay& t) {
    const std::size_t c1 = s.find(':'), c2 = s.find(':', c1 == s.npos ? c1 : c1 + 1), dot = s.find('.');
    if (c1 == s.npos || c2 == s.npos || dot == s.npos || !(c1 < c2 && c2 < dot)) return false;
    int h, m, sec, frac;
    const std::string_view fs = s.substr(dot + 1);
    if (!field(s.substr(0, c1), 2, true, h) || !field(s.substr(c1 + 1, c2 - c1 - 1), 2, false, m) ||
        !field(s.substr(c2 + 1, dot - c2 - 1), 2, false, sec) || !field(fs, 2, true, frac))
        return false;
    if (fs.size() == 1) frac *= 10;
    if (h > 23 || m > 59 || sec > 59) return false;
    t = {h, m, sec, frac};
    return true;
}

double run_seconds(double start, double after, double upto) {
    if (!(upto > start)) return 0;
    auto ends_here = [&](double t) { return t >= 0 && start + t > after && start + t <= upto; };
    // The numbers of n digits next to the difference (the longest run that ends here is within
    // a few units of the last place of it): the first that ends the run here.
    if (ends_here(0)) return 0;
    const double s = upto - start;
    const Decimal d = decimal_of(s);
    for (std::size_t n = 1; n <= d.digits.size(); ++n)
        for (long long step : {0, -1, 1}) {
            const double t = truncated(d, n, step);
            if (ends_here(t)) return t;
        }
    // The difference's own rounding put the sum past `upto`: the longest below it.
    double t = s;
    while (t > 0 && start + t > upto) t = std::nextafter(t, 0.0);
    return t;
}

double clock_seconds(double ticks, double ticks_per_second) {
    // The tick's first instant, rounded up to a double inside the tick...
    if (ticks <= 0) return 0;
    double v = ticks / ticks_per_second;
    while (std::floor(v * ticks_per_second) < ticks) v = std::nextafter(v, HUGE_VAL);
    // ...and the fewest digits above it that stay in the tick: the first n digits of its last
    // instant.
    double last = (ticks + 1) / ticks_per_second;
    while (last > v && std::floor(last * ticks_per_second) > ticks) last = std::nextafter(last, 0.0);
    const Decimal d = decimal_of(last);
    for (std::size_t n = 1; n < d.digits.size(); ++n) {
        const double t = truncated(d, n);
        if (t >= v && std::floor(t * ticks_per_second) == ticks) return t;
    }
    return last;
}

std::string time_line(const TimeOfDay& t) { return "time " + format_time_of_day(t); }
std::string run_line(double seconds) { return "run " + format_real(seconds); }
std::string clock_line(double seconds) { return "clock " + format_real(seconds); }
std::string mouse_line(long long dx) { return "mouse " + std::to_string(dx); }

std::string expect_line(const ExpectedEnd& e) {
    return "expect end " + format_real(e.game_seconds) + " tones " + std::to_string(e.tones) + " " +
           hex64(e.tone_hash) + " screen " + hex64(e.screen_hash);
}

bool parse_expect(const std::vector<std::string_view>& args, ExpectedEnd& e) {
    long long tones = 0;
    if (args.size() != 7 || args[0] != "end" || args[2] != "tones" || args[5] != "screen" ||
        !parse_real(args[1], e.game_seconds) || !std::isfinite(e.game_seconds) ||
        !parse_whole(args[3], 0, 999999999999999999LL, tones) || !parse_hex64(args[4], e.tone_hash) ||
        !parse_hex64(args[6], e.screen_hash))
        return false;
    e.tones = static_cast<std::uint64_t>(tones);
    return true;
}

}  // namespace zk
