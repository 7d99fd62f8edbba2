// Screen fonts and the CP437 lookup. Written by tools/make_fonts.py; change that and run
// it again rather than editing this file.
#pragma once

namespace zk {

// Glyphs for CP437 codes 0..255: one byte per row, row 0 first, bit 7 the leftmost pixel.
extern const unsigned char kFont8x8[256][8];
extern const unsigned char kFont8x16[256][16];

// The CP437 code (32..254) for a Unicode code point, or -1 if it has none. The control codes
// (below 32 and 127) also give -1: their graphic shapes are for display, not typed text.
int unicode_to_cp437(char32_t cp);

}  // namespace zk
