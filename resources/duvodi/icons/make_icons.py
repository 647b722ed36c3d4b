#!/usr/bin/env python3
"""Draws Duvodi's 16 x 16 program icons (RGBA PNG) into this folder.

Each identifier gets a shape and a colour of its own so the lists stay
readable; run again after changing the drawings and commit the PNG files."""
import os
import struct
import zlib

# Question types, question tree, resources pane, tab bar: every id the program loads.
IDS = sorted(set(list(range(366, 434)) + [1107, 327, 359, 360]))

PALETTE = [(0x1f, 0x6f, 0xb5), (0xc0, 0x39, 0x2b), (0x27, 0xae, 0x60), (0xd3, 0x84, 0x00),
           (0x8e, 0x44, 0xad), (0x16, 0xa0, 0x85), (0x2c, 0x3e, 0x50), (0xb0, 0x3a, 0x7a)]


def inside(shape, x, y):
    cx, cy = x - 7.5, y - 7.5
    if shape == 0:  # disc (single choice)
        return cx * cx + cy * cy <= 42
    if shape == 1:  # square (multiple choice)
        return 2 <= x <= 13 and 2 <= y <= 13
    if shape == 2:  # diamond
        return abs(cx) + abs(cy) <= 7
    if shape == 3:  # triangle
        return y >= 2 and y <= 13 and abs(cx) <= (y - 1) * 0.55
    if shape == 4:  # horizontal bars (lists, tables)
        return 2 <= x <= 13 and y in (2, 3, 6, 7, 10, 11)
    if shape == 5:  # ring
        return 20 <= cx * cx + cy * cy <= 48
    if shape == 6:  # cross
        return (6 <= x <= 9 and 1 <= y <= 14) or (6 <= y <= 9 and 1 <= x <= 14)
    return 1 <= x <= 14 and 4 <= y <= 11  # field (open entry)


def draw(ident):
    shape = ident % 8
    r, g, b = PALETTE[(ident // 8) % len(PALETTE)]
    rows = []
    for y in range(16):
        row = bytearray([0])  # filter: none
        for x in range(16):
            if inside(shape, x, y):
                # A light dot marks each id's place so neighbours differ.
                mark = (x + y * 16) % 69 == ident % 69
                row += bytes((255, 255, 255, 255) if mark else (r, g, b, 255))
            else:
                row += bytes((0, 0, 0, 0))
        rows.append(bytes(row))
    raw = b"".join(rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 16, 16, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for ident in IDS:
        with open(os.path.join(here, f"{ident}.png"), "wb") as f:
            f.write(draw(ident))


if __name__ == "__main__":
    main()
