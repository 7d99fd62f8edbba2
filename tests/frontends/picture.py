#!/usr/bin/env python3
"""What a frontend shows, read from a screenshot in PPM (P6, as `import -window root x.ppm` writes):
  picture.py box SHOT        the picture's rectangle (the pixels of the game's dark red background,
                             palette entry 0) as "x0 y0 x1 y1 ratio"
  picture.py funnel SHOT     the middle x of the play field's funnel (the light greys in the lowest
                             quarter of the picture), in screen pixels
"""
import sys


def read_ppm(path):
    with open(path, 'rb') as f:
        data = f.read()
    fields, pos = [], 0
    while len(fields) < 4 and pos < len(data):
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b'#':
            pos = data.index(b'\n', pos) + 1
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if len(fields) < 4 or fields[0] != b'P6' or int(fields[3]) != 255:
        sys.exit(f'{path}: not an 8-bit P6 picture')
    w, h = int(fields[1]), int(fields[2])
    return w, h, data[pos + 1:pos + 1 + w * h * 3]


def background(r, g, b):
    # The game's background: a dark red, whatever the frontend's scaling blends at its edges.
    return r >= 0x30 and g < 0x18 and b < 0x18 and r < 0x90


def box(w, h, px):
    xs, ys = [], []
    for y in range(0, h, 2):
        row = y * w * 3
        for x in range(0, w, 2):
            i = row + x * 3
            if background(px[i], px[i + 1], px[i + 2]):
                xs.append(x)
                ys.append(y)
    if not xs:
        sys.exit('no picture found')
    return min(xs), min(ys), max(xs) + 1, max(ys) + 1


def main():
    what, path = sys.argv[1], sys.argv[2]
    w, h, px = read_ppm(path)
    x0, y0, x1, y1 = box(w, h, px)
    if what == 'box':
        print(x0, y0, x1, y1, f'{(x1 - x0) / (y1 - y0):.3f}')
    elif what == 'funnel':
        top = y0 + (y1 - y0) * 3 // 4
        xs = []
        for y in range(top, y1 - (y1 - y0) // 12):
            for x in range(x0, x1):
                i = (y * w + x) * 3
                r, g, b = px[i], px[i + 1], px[i + 2]
                if r > 0x90 and abs(r - g) < 12 and abs(r - b) < 12:
                    xs.append(x)
        if not xs:
            sys.exit('no funnel found')
        print(sum(xs) // len(xs))
    else:
        sys.exit(__doc__)


if __name__ == '__main__':
    main()
