#!/usr/bin/env python3
"""Writes the screen fonts and the CP437 lookup as C++ data.

Reads Debian's console fonts (package console-setup-linux) and writes, under src/screen/:
  font8x8.cpp   kFont8x8[256][8]    (the 40 x 25 text cells of mode 13h)
  font8x16.cpp  kFont8x16[256][16]  (the 80 x 25 text screen)
  fonts.h       declarations of both and of unicode_to_cp437
  cp437.cpp     unicode_to_cp437

Each code 0..255 is mapped to its Unicode code point by the CP437 table below and looked up in
the font's own unicode table; where a font lacks a glyph or has it wrong, the generated file
says what was used instead. Run it again after changing anything here; the outputs are not
meant to be edited by hand.

  python3 tools/make_fonts.py [--fonts-dir DIR] [--out-dir DIR]
"""

import argparse
import gzip
import os
import struct
import sys
import unicodedata

# The IBM PC code page 437, one line per high nibble. Codes 1..31 and 127 are the graphic
# characters the display hardware shows for them; 0 and 255 are blank cells (255 is the
# no-break space).
CP437_ROWS = [
    "\u0000☺☻♥♦♣♠•◘○◙♂♀♪♫☼",
    "►◄↕‼¶§▬↨↑↓→←∟↔▲▼",
    " !\"#$%&'()*+,-./",
    "0123456789:;<=>?",
    "@ABCDEFGHIJKLMNO",
    "PQRSTUVWXYZ[\\]^_",
    "`abcdefghijklmno",
    "pqrstuvwxyz{|}~⌂",
    "ÇüéâäàåçêëèïîìÄÅ",
    "ÉæÆôöòûùÿÖÜ¢£¥₧ƒ",
    "áíóúñÑªº¿⌐¬½¼¡«»",
    "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐",
    "└┴┬├─┼╞╟╚╔╩╦╠═╬╧",
    "╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀",
    "αßΓπΣσµτΦΘΩδ∞φε∩",
    "≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0",
]
CP437 = [ord(ch) for row in CP437_ROWS for ch in row]
BLANK_CODES = (0x00, 0xFF)

# The fonts in order of preference. The FullGreek fonts are the same VGA design as Uni2 and carry
# what Uni2 lacks or folds into one glyph (double-line boxes, ▲ ▼, most of 1..31 in the 8x16).
SOURCES = {
    8: ["Uni2-VGA8.psf.gz", "FullGreek-VGA8.psf.gz"],
    16: ["Uni2-VGA16.psf.gz", "FullGreek-VGA16.psf.gz"],
}

# Stand-ins when no font has the code point itself.
ALTERNATES = {
    0x25BA: [0x25B6],  # ► as ▶
    0x25C4: [0x25C0],  # ◄ as ◀
}

# Where the 8x8 fonts keep a second copy of the ROM glyphs for CP437 0xC0.. (see build8).
ROM_COPY_8X8 = (0xC0, 0x0390)

# 8x8 glyphs no 8-row font has at all. 'rows' keeps those rows of the finished 8x16 glyph;
# 'mirror' flips another 8x8 glyph left to right.
DERIVED_8X8 = {
    0x20A7: ("rows", (2, 3, 4, 5, 6, 8, 11, 12)),   # ₧
    0x2310: ("mirror", 0x00AC),                      # ⌐ from ¬
}

PACKAGE = "console-setup-linux"
DOC_DIR = "/usr/share/doc/console-setup-linux"

# From copyright.fonts: the notice of the BDF font the VGA 8x16 console fonts are built from.
# Its terms ask for the notice to travel with copies, so it goes into every generated font.
U_VGA16_NOTICE = """\
Copyright © 2000, 2001 by Dmitry Bolkhovityanov.  All Rights Reserved.

Permission is hereby granted, free of charge, to any person obtaining a copy
of this software and associated documentation files (the "Software"), to deal
in the Software without restriction, including without limitation the rights
to use, copy, modify, merge, publish, distribute, sublicense, and/or sell
copies of the Software, and to permit persons to whom the Software is fur-
nished to do so, subject to the following conditions:

The above copyright notice and this permission notice shall be included in
all copies or substantial portions of the Software.

THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR
IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY, FIT-
NESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT.  IN NO EVENT SHALL THE
XFREE86 PROJECT BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY, WHETHER
IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM, OUT OF OR IN CON-
NECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE SOFTWARE.

Except as contained in this notice, the name of Dmitry Bolkhovityanov
shall not be used in advertising or otherwise to promote the sale, use
or other dealings in this Software without prior written authorization
from the Dmitry Bolkhovityanov."""


class Font:
    def __init__(self, name, height, glyphs, table):
        self.name = name
        self.height = height
        self.glyphs = glyphs      # list of bytes, one byte per row
        self.table = table        # code point -> glyph index (first glyph that lists it)
        self.users = {}           # glyph index -> set of code points that list it
        for cp, index in table.items():
            self.users.setdefault(index, set()).add(cp)


def load_psf(path):
    with gzip.open(path, "rb") if path.endswith(".gz") else open(path, "rb") as f:
        data = f.read()
    name = os.path.basename(path)
    table = {}
    if data[:2] == b"\x36\x04":
        mode, height = data[2], data[3]
        count = 512 if mode & 0x01 else 256
        if not mode & 0x06:
            sys.exit(f"{name}: no unicode table")
        glyphs = [data[4 + i * height:4 + (i + 1) * height] for i in range(count)]
        pos, index, in_sequence = 4 + count * height, 0, False
        while index < count and pos + 2 <= len(data):
            (value,) = struct.unpack_from("<H", data, pos)
            pos += 2
            if value == 0xFFFF:
                index, in_sequence = index + 1, False
            elif value == 0xFFFE:
                in_sequence = True   # combining sequences: not single characters
            elif not in_sequence:
                table.setdefault(value, index)
        return Font(name, height, glyphs, table)
    if data[:4] == b"\x72\xb5\x4a\x86":
        _, header, flags, count, size, height, width = struct.unpack_from("<7I", data, 4)
        if width != 8 or size != height:
            sys.exit(f"{name}: {width} pixels wide, want 8")
        if not flags & 0x01:
            sys.exit(f"{name}: no unicode table")
        glyphs = [data[header + i * size:header + (i + 1) * size] for i in range(count)]
        pos, index, in_sequence = header + count * size, 0, False
        while index < count and pos < len(data):
            byte = data[pos]
            if byte == 0xFF:
                index, in_sequence, pos = index + 1, False, pos + 1
            elif byte == 0xFE:
                in_sequence, pos = True, pos + 1
            else:
                length = 1 if byte < 0x80 else 2 if byte < 0xE0 else 3 if byte < 0xF0 else 4
                cp = ord(data[pos:pos + length].decode("utf-8"))
                pos += length
                if not in_sequence:
                    table.setdefault(cp, index)
        return Font(name, height, glyphs, table)
    sys.exit(f"{name}: not a PSF font")


def exact_glyph(font, cp, cp437_set):
    """The font's glyph for cp, unless the font shares that glyph with another CP437 character
    (that is a stand-in, e.g. Uni2 draws ╔ with the ┌ glyph)."""
    index = font.table.get(cp)
    if index is None or (font.users[index] & cp437_set) - {cp}:
        return None
    return bytes(font.glyphs[index])


def primary_gap(font, cp, cp437_set, found):
    """Why the first font's glyph was not used, or None if it is the same drawing anyway."""
    index = font.table.get(cp)
    if index is None:
        return f"not in {font.name}"
    if bytes(font.glyphs[index]) == found:
        return None
    shared = " ".join(chr(c) for c in sorted(font.users[index] & cp437_set))
    return f"{font.name} has one glyph for {shared}"


def char_label(cp):
    if cp < 0x20 or cp == 0x7F or cp == 0xA0:
        return f"U+{cp:04X}"
    return f"U+{cp:04X} {chr(cp)}"


def plain_glyph(code, fonts, cp437_set, notes):
    """The glyph the fonts' unicode tables give for a code (or a stand-in), or None."""
    cp = CP437[code]
    for font in fonts:
        found = exact_glyph(font, cp, cp437_set)
        if found is not None:
            if font is not fonts[0]:
                why = primary_gap(fonts[0], cp, cp437_set, found)
                if why:
                    notes[code] = f"{char_label(cp)} from {font.name} ({why})"
            return found
    for alt in ALTERNATES.get(cp, []):
        for font in fonts:
            found = exact_glyph(font, alt, cp437_set)
            if found is not None:
                notes[code] = f"{char_label(cp)} drawn as {char_label(alt)} from {font.name}"
                return found
    return None


def build16(fonts, cp437_set):
    """Returns (glyphs[256], notes) where notes says how each code not taken as is was found."""
    glyphs, notes = [], {}
    for code in range(256):
        found = bytes(16) if code in BLANK_CODES else plain_glyph(code, fonts, cp437_set, notes)
        if found is None:
            sys.exit(f"16-row fonts have no glyph for 0x{code:02X} {char_label(CP437[code])}")
        glyphs.append(found)
    return glyphs, notes


def is_box(code):
    return 0x2500 <= CP437[code] <= 0x257F


def is_mixed_box(code):
    name = unicodedata.name(chr(CP437[code]), "")
    return is_box(code) and "SINGLE" in name and "DOUBLE" in name


def build8(fonts, cp437_set, glyphs16):
    """As build16, for the 8x8 fonts, which need more help.

    Their Greek letters were filled from the wrong place in the VGA ROM: from U+0390 on, code
    point U+0390 + k holds the ROM glyph of CP437 0xC0 + k (Α is ┴, ΰ is α, π is ≡, ώ is ■).
    So the font's own α..ε are other characters, while its ≥ ≤ ⌠ ⌡ ≈ ∙ √ ⁿ are a thinner,
    differently placed design. That copy is used for 0xC0..0xFE, after checking it against the
    box and block glyphs, which the fonts do have right.
    """
    glyphs, notes = [], {}
    for code in range(256):
        glyphs.append(bytes(8) if code in BLANK_CODES else plain_glyph(code, fonts, cp437_set, notes))

    rom = {}
    for code in range(ROM_COPY_8X8[0], 0xFF):
        slot = ROM_COPY_8X8[1] + code - ROM_COPY_8X8[0]
        for font in fonts:
            found = exact_glyph(font, slot, cp437_set)
            if found is not None:
                rom[code] = (found, f"U+{slot:04X} of {font.name}")
                break

    # Box drawing: the fonts have no mixed single/double glyphs of their own (Uni2 draws them
    # single, FullGreek in a 1-pixel stroke that does not meet the rest), and the ROM copy
    # starts at 0xC0. Shrinking the 8x16 glyph gives them all; the rule must reproduce every
    # box glyph the fonts do have, the ROM copies of the mixed ones included.
    for code in range(256):
        if not is_box(code):
            continue
        shrunk = box_shrink(glyphs16[code])
        if code in rom and rom[code][0] != shrunk:
            sys.exit(f"box rule does not give the ROM copy of 0x{code:02X}")
        if is_mixed_box(code):
            if code not in rom:
                glyphs[code] = shrunk
                notes[code] = f"{char_label(CP437[code])} shrunk from the 8x16 glyph"
        elif shrunk != glyphs[code]:
            sys.exit(f"box rule does not give 0x{code:02X} {char_label(CP437[code])}")

    # Boxes and blocks in 0xC0..0xDF prove the copy is where it is expected to be.
    checked = 0
    for code in range(ROM_COPY_8X8[0], 0xE0):
        if code in rom and glyphs[code] is not None and not is_mixed_box(code):
            if rom[code][0] != glyphs[code]:
                sys.exit(f"ROM copy at {rom[code][1]} is not 0x{code:02X}; has the font changed?")
            checked += 1
    if checked < 16:
        sys.exit(f"only {checked} glyphs confirm the ROM copy in the 8x8 fonts")
    for code, (found, where) in rom.items():
        if found != glyphs[code]:
            own = "not in the table" if glyphs[code] is None else "the font's own differs"
            notes[code] = f"{char_label(CP437[code])} from the ROM copy at {where} ({own})"
            glyphs[code] = found

    for code in range(256):
        cp = CP437[code]
        if glyphs[code] is not None:
            continue
        if cp not in DERIVED_8X8:
            sys.exit(f"8-row fonts have no glyph for 0x{code:02X} {char_label(cp)}")
        how, arg = DERIVED_8X8[cp]
        if how == "rows":
            glyphs[code] = bytes(glyphs16[code][r] for r in arg)
            notes[code] = (f"{char_label(cp)} in no 8-row font: rows "
                           f"{','.join(map(str, arg))} of the 8x16 glyph")
        else:
            glyphs[code] = bytes(mirror(b) for b in glyphs[CP437.index(arg)])
            notes[code] = f"{char_label(cp)} in no 8-row font: {char_label(arg)} mirrored"
    return glyphs, notes


def mirror(byte):
    return int(f"{byte:08b}"[::-1], 2)


def box_shrink(glyph16):
    """An 8x16 box-drawing glyph on the 8x8 grid. Both fonts share the columns; the 8x16 joins
    sit on rows 6..8 and the 8x8 ones on rows 2..4, but a lone single horizontal stroke is row
    7 in the 8x16 and row 4 (not 3) in the 8x8."""
    double_across = bool(glyph16[6] & 0x81)
    rows = (0, 1, 6, 7, 8, 13, 14, 15) if double_across else (0, 1, 6, 6, 7, 13, 14, 15)
    return bytes(glyph16[r] for r in rows)


def source_line():
    try:
        with gzip.open(os.path.join(DOC_DIR, "changelog.gz"), "rt", encoding="utf-8") as f:
            first = f.readline()
        version = first.split("(", 1)[1].split(")", 1)[0]
        return f"Debian package {PACKAGE} {version}"
    except (OSError, IndexError):
        return f"Debian package {PACKAGE}"


def comment(lines):
    return "".join(f"// {line}".rstrip() + "\n" for line in lines)


def licence_lines(height):
    if height == 16:
        origin = ["nature.\" Its VGA 8x16 fonts are built from u_vga16.bdf, whose notice",
                  "(copyright.fonts) is:"]
    else:
        origin = ["nature.\" It names no source font for the 8x8 ones; some glyphs here are shrunk",
                  "from the 8x16 font, built from u_vga16.bdf, whose notice (copyright.fonts) is:"]
    return (["Licence: console-setup's copyright file says \"All console fonts are public domain by"]
            + origin + [""] + ["  " + line for line in U_VGA16_NOTICE.splitlines()])


def row_label(code):
    if code in BLANK_CODES:
        return "blank"
    if code == 0x5C:
        return "backslash"   # a trailing \ would carry the // comment onto the next line
    return chr(CP437[code])


def write_font(path, height, glyphs, notes, files, fonts_dir):
    name = f"kFont8x{height}"
    head = [f"The 8x{height} screen font: the IBM PC code page 437 shapes for all 256 codes, row 0",
            "first, bit 7 the leftmost pixel. Written by tools/make_fonts.py; change that and run",
            "it again rather than editing this file.",
            "",
            f"Source: {source_line()}, " + ", ".join(files),
            f"(in {fonts_dir}). Codes 0x00 and 0xFF are blank.",
            ""] + licence_lines(height)
    if height == 8:
        head += ["",
                 "The 8-row fonts' Greek letters were filled from the wrong place in the VGA ROM:",
                 "from U+0390 on they hold the ROM glyphs of CP437 0xC0.. in order (U+03B0 is α,",
                 "U+03C0 is ≡). That copy is used for 0xC0..0xFE, checked against the boxes and",
                 "blocks; the fonts' own Greek letters are other characters and their ≤ ≥ ⌠ ⌡ ≈ ∙ √ ⁿ",
                 "are a thinner design."]
    if notes:
        head += ["", f"Not taken from {files[0]} as is:"]
        head += [f"  0x{code:02X} {text}" for code, text in notes]
    out = [comment(head), "\n", "namespace zk {\n\n",
           f"extern const unsigned char {name}[256][{height}];\n",
           f"const unsigned char {name}[256][{height}] = {{\n"]
    for code, glyph in enumerate(glyphs):
        cells = ",".join(f"0x{b:02x}" for b in glyph)
        out.append(f"    {{{cells}}},  // 0x{code:02X} {row_label(code)}\n")
    out.append("};\n\n}  // namespace zk\n")
    with open(path, "w", encoding="utf-8") as f:
        f.write("".join(out))


def write_header(path):
    text = comment([
        "Screen fonts and the CP437 lookup. Written by tools/make_fonts.py; change that and run",
        "it again rather than editing this file.",
    ]) + """#pragma once

namespace zk {

// Glyphs for CP437 codes 0..255: one byte per row, row 0 first, bit 7 the leftmost pixel.
extern const unsigned char kFont8x8[256][8];
extern const unsigned char kFont8x16[256][16];

// The CP437 code (32..254) for a Unicode code point, or -1 if it has none. The control codes
// (below 32 and 127) also give -1: their graphic shapes are for display, not typed text.
int unicode_to_cp437(char32_t cp);

}  // namespace zk
"""
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def write_cp437(path):
    upper = sorted((cp, code) for code, cp in enumerate(CP437) if 128 <= code <= 254)
    rows = [f"    {{0x{cp:04X}, 0x{code:02X}}},  // {chr(cp)}\n" for cp, code in upper]
    text = comment([
        "Unicode to CP437, from the same table as the screen fonts. Written by",
        "tools/make_fonts.py; change that and run it again rather than editing this file.",
    ]) + """
#include <algorithm>
#include <iterator>

#include "screen/fonts.h"

namespace zk {

namespace {

struct Cp437Entry {
    char32_t cp;
    unsigned char code;
};

// Codes 128..254 sorted by code point, for a binary search; 32..126 are plain ASCII.
constexpr Cp437Entry kUpperHalf[] = {
""" + "".join(rows) + """};

}  // namespace

int unicode_to_cp437(char32_t cp) {
    if (cp >= 0x20 && cp <= 0x7E) return static_cast<int>(cp);
    const auto* end = std::end(kUpperHalf);
    const auto* it = std::lower_bound(std::begin(kUpperHalf), end, cp,
                                      [](const Cp437Entry& e, char32_t c) { return e.cp < c; });
    if (it != end && it->cp == cp) return it->code;
    return -1;
}

}  // namespace zk
"""
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def check_table():
    assert len(CP437) == 256 and len(set(CP437)) == 256, "CP437 table must have 256 distinct entries"
    for code in range(0x20, 0x7F):
        assert CP437[code] == code, f"0x{code:02X} should be ASCII"
    # Python's codec agrees on everything it maps to a graphic character.
    for code in range(0x80, 0x100):
        assert CP437[code] == ord(bytes([code]).decode("cp437")), f"0x{code:02X} differs from cp437"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--fonts-dir", default="/usr/share/consolefonts")
    parser.add_argument("--out-dir", default=os.path.join(here, "..", "src", "screen"))
    args = parser.parse_args()

    check_table()
    cp437_set = {cp for code, cp in enumerate(CP437) if code not in BLANK_CODES}
    fonts = {}
    for height, files in SOURCES.items():
        fonts[height] = [load_psf(os.path.join(args.fonts_dir, f)) for f in files]
        for font in fonts[height]:
            if font.height != height:
                sys.exit(f"{font.name}: {font.height} rows, want {height}")

    glyphs16, notes16 = build16(fonts[16], cp437_set)
    glyphs8, notes8 = build8(fonts[8], cp437_set, glyphs16)

    out = os.path.normpath(args.out_dir)
    write_font(os.path.join(out, "font8x8.cpp"), 8, glyphs8, sorted(notes8.items()), SOURCES[8],
               args.fonts_dir)
    write_font(os.path.join(out, "font8x16.cpp"), 16, glyphs16, sorted(notes16.items()), SOURCES[16],
               args.fonts_dir)
    write_header(os.path.join(out, "fonts.h"))
    write_cp437(os.path.join(out, "cp437.cpp"))
    for height, notes in ((8, notes8), (16, notes16)):
        print(f"8x{height}: {len(notes)} glyphs not taken from {SOURCES[height][0]} as is")
        for code, text in sorted(notes.items()):
            print(f"  0x{code:02X} {text}")


if __name__ == "__main__":
    main()
