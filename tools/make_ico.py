#!/usr/bin/env python3
"""make_ico.py OUT.ico IN.png...: the PNG pictures (each at most 256 x 256) as one Windows icon.

An .ico holds its pictures as they are, PNG files included (Windows Vista and later read them), so
the icon Windows shows is the one zk-art draws for the desktop, at each size it drew.
"""
import struct
import sys


def png_size(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise ValueError("not a PNG file")
    return struct.unpack(">II", data[16:24])


def main(argv):
    if len(argv) < 3:
        sys.stderr.write("usage: make_ico.py OUT.ico IN.png...\n")
        return 2
    pictures = []
    for path in argv[2:]:
        with open(path, "rb") as f:
            data = f.read()
        w, h = png_size(data)
        if not (0 < w <= 256 and 0 < h <= 256):
            raise ValueError(f"{path}: {w}x{h} is not an icon's size")
        pictures.append((w, h, data))
    pictures.sort(key=lambda p: p[0])
    out = bytearray(struct.pack("<HHH", 0, 1, len(pictures)))
    offset = 6 + 16 * len(pictures)
    for w, h, data in pictures:
        # 0 stands for 256; 32 bits a pixel
        out += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, _, data in pictures:
        out += data
    with open(argv[1], "wb") as f:
        f.write(out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
