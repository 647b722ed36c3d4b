#!/usr/bin/env python3
# Writes the 27 question and status icons (16 x 16, RGBA) as NNN.png.
# Run by hand when an icon changes; the PNG files are kept in the tree.
import struct
import zlib

ORDER = [307, 313, 303, 295, 308, 312, 305, 298, 311, 301, 300, 299, 314, 296,
         304, 310, 309, 302, 306, 297, 315, 317, 316, 318, 319, 320, 321]
# Per image index: fill colour and shape (square, circle, diamond, bar, ring).
STYLE = [
    ((128, 128, 128), "ring"),     # 0 unknown
    ((200, 160, 40), "square"),    # 1 chapter
    ((40, 120, 200), "bar"),       # 2 numeric
    ((40, 160, 80), "circle"),     # 3 closed
    ((120, 80, 200), "bar"),       # 4 scale
    ((40, 160, 80), "square"),     # 5 multiple
    ((200, 80, 60), "diamond"),    # 6 open
    ((60, 160, 170), "ring"),      # 7 date
    ((160, 100, 40), "circle"),    # 8 loop
    ((60, 160, 170), "diamond"),   # 9 date loop
    ((160, 100, 40), "bar"),       # 10 numbered loop
    ((200, 80, 60), "ring"),       # 11 open loop
] + [((30 + 8 * i, 90 + 5 * i, 200 - 6 * i), ["square", "circle", "diamond", "ring", "bar"][i % 5])
     for i in range(15)]


def inside(shape, x, y):
    cx, cy = x - 7.5, y - 7.5
    r = (cx * cx + cy * cy) ** 0.5
    if shape == "square":
        return abs(cx) <= 6 and abs(cy) <= 6
    if shape == "circle":
        return r <= 6.5
    if shape == "diamond":
        return abs(cx) + abs(cy) <= 7
    if shape == "ring":
        return 3.5 <= r <= 6.5
    return abs(cx) <= 6 and abs(cy) <= 3


def png(pixels):
    raw = b"".join(b"\0" + bytes(row) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 16, 16, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


for index, resource in enumerate(ORDER):
    colour, shape = STYLE[index]
    rows = []
    for y in range(16):
        row = []
        for x in range(16):
            if inside(shape, x, y):
                row += [*colour, 255]
            else:
                row += [0, 0, 0, 0]
        rows.append(row)
    with open(f"{resource}.png", "wb") as out:
        out.write(png(rows))
