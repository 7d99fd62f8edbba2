/*
 * Rounds reals and reads numbers from text, keeping no state of its own. The two roundings follow
 * the current floating-point rounding mode, and text_to_number copies just the prefix it has
 * checked into a buffer for strtod.
 */
#include "input/numbers.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

#include "input/errors.h"

namespace zk {

double round_half_even(double x) { return std::nearbyint(x); }  // default mode: ties to even

std::int16_t round_int(double x) {
    if (!std::isfinite(x)) illegal_call();
    const double r = std::nearbyint(x);
    // The range is tested after rounding: 32767.4 passes as 32767, while 32767.5 ties to 32768 and
    // is refused.
    if (r < -32768.0 || r > 32767.0) illegal_call();
    return static_cast<std::int16_t>(r);
}

// NaN fails both comparisons and gives 0.
float sign(float x) { return x < 0 ? -1.0f : (x > 0 ? 1.0f : 0.0f); }

float floor_real(float x) { return std::floor(x); }

double text_to_number(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::string num;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) num += text[i++];
    std::size_t mantissa_digits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) num += text[i++], ++mantissa_digits;
    if (i < text.size() && text[i] == '.') {
        num += text[i++];
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
            num += text[i++], ++mantissa_digits;
    }
    // A lone sign or point stops here; ".5" and "5." both have a digit and go on.
    if (mantissa_digits == 0) return 0.0;
    // An exponent counts only when digits follow its letter (and sign); "3e" is just 3.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
        std::size_t j = i + 1;
        // The letter is always written as e because strtod does not read a D exponent: "1D3" gives
        // 1000.
        std::string exp = "e";
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) exp += text[j++];
        std::size_t exp_digits = 0;
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) exp += text[j++], ++exp_digits;
        if (exp_digits > 0) num += exp;
    }
    return std::strtod(num.c_str(), nullptr);  // may be +-inf for huge exponents; callers range-check
}

}  // namespace zk
