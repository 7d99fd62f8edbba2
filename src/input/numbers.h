#pragma once
#include <cstdint>
#include <string_view>

namespace zk {

// Real to integer: nearest, halves to the even neighbour; outside -32768..32767 is an illegal call.
std::int16_t round_int(double x);
// The same rounding without the 16-bit range check (for values that are range-checked elsewhere).
double round_half_even(double x);
float sign(float x);
float floor_real(float x);

// The numeric value of a text as the period's number reader takes it: optional sign, digits,
// optional fraction and exponent, from the start after blanks; 0 when there is no number there.
double text_to_number(std::string_view text);

}  // namespace zk
