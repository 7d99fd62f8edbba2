/*
 * Fills the 256-colour table that a Screen starts from and reloads on entering graphics mode,
 * working in index order from short seed tables and doing so only once, on the first request.
 */
#include "screen/screen.h"

namespace zk {
namespace {

// The VGA BIOS mode-13h table: 16 colours, a grey ramp, nine hue circles, eight blacks.
Palette make_default_palette() {
    Palette p{};
    static const Rgb6 kSixteen[16] = {
        {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
        {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63}, {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    for (int i = 0; i < 16; ++i) p[i] = kSixteen[i];
    static const std::uint8_t kGreys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    for (int i = 0; i < 16; ++i) p[16 + i] = {kGreys[i], kGreys[i], kGreys[i]};

    // The five levels in s climb from low to high, so s[0] equals low and s[4] equals high.
    struct Circle {
        std::uint8_t high, low, s[5];
    };
    static const Circle kCircles[9] = {
        {63, 0, {0, 16, 31, 47, 63}}, {63, 31, {31, 39, 47, 55, 63}}, {63, 45, {45, 49, 54, 58, 63}},
        {28, 0, {0, 7, 14, 21, 28}},  {28, 14, {14, 17, 21, 24, 28}}, {28, 20, {20, 22, 24, 26, 28}},
        {16, 0, {0, 4, 8, 12, 16}},   {16, 8, {8, 10, 12, 14, 16}},   {16, 11, {11, 12, 13, 15, 16}}};
    int index = 32;
    // Nine circles of 24 entries take indices 32 to 247, which leaves index at 248.
    for (const Circle& c : kCircles) {
        const std::uint8_t H = c.high, L = c.low;
        const std::uint8_t* S = c.s;
        // One component moves at a time, in four steps, from blue through magenta, red, yellow,
        // green and cyan. The list stops one step short of blue, so its 6 * 4 entries hold no
        // repeat.
        const Rgb6 entries[24] = {{S[0], L, H}, {S[1], L, H}, {S[2], L, H}, {S[3], L, H}, {H, L, H},  // red rises
                                  {H, L, S[3]}, {H, L, S[2]}, {H, L, S[1]}, {H, L, L},                // blue falls
                                  {H, S[1], L}, {H, S[2], L}, {H, S[3], L}, {H, H, L},                // green rises
                                  {S[3], H, L}, {S[2], H, L}, {S[1], H, L}, {L, H, L},                // red falls
                                  {L, H, S[1]}, {L, H, S[2]}, {L, H, S[3]}, {L, H, H},                // blue rises
                                  {L, S[3], H}, {L, S[2], H}, {L, S[1], H}};                          // green falls
        for (const Rgb6& e : entries) p[index++] = e;
    }
    // 248..255 stay black.
    return p;
}

}  // namespace

const Palette& default_vga_palette() {
    // Initialised once even if several threads call first; the reference stays valid until the
    // program exits.
    static const Palette p = make_default_palette();
    return p;
}

}  // namespace zk
