#!/usr/bin/env python3
"""Draws the about-box picture of the older tools: 412 x 394 pixels, 8 bits
per pixel with a colour table of 256 entries, uncompressed, as 101.bmp.

Run from this folder: python3 draw_picture.py (standard library only)."""
import math
import struct

W, H = 412, 394

# Palette: 0-127 a blue ramp for the sky, 128-191 the bars, 192-223 greys,
# 224-255 the lettering and accents.
palette = []
for k in range(128):
    t = k / 127
    palette.append((int(20 + 60 * t), int(40 + 110 * t), int(90 + 150 * t)))
bar_colours = [(230, 120, 40), (240, 190, 50), (90, 180, 90), (200, 70, 90)]
for k in range(64):
    base = bar_colours[k // 16]
    shade = 0.6 + 0.4 * (k % 16) / 15
    palette.append(tuple(min(255, int(c * shade)) for c in base))
for k in range(32):
    g = int(40 + 215 * k / 31)
    palette.append((g, g, g))
for k in range(32):
    t = k / 31
    palette.append((255, int(255 - 40 * t), int(255 - 200 * t)))
assert len(palette) == 256

pixels = [[0] * W for _ in range(H)]

# Sky: a vertical ramp with soft rings around a sun.
sun = (320, 90)
for y in range(H):
    for x in range(W):
        d = math.hypot(x - sun[0], y - sun[1])
        v = 127 - int(100 * y / H) + int(20 * math.cos(d / 9))
        pixels[y][x] = max(0, min(127, v))
for y in range(H):
    for x in range(W):
        if math.hypot(x - sun[0], y - sun[1]) < 34:
            pixels[y][x] = 224 + min(31, int(math.hypot(x - sun[0], y - sun[1])))

# Ground and a bar chart of four series, shaded left to right.
ground = 300
for y in range(ground, H):
    for x in range(W):
        pixels[y][x] = 192 + min(31, 8 + (y - ground) // 4)
heights = [120, 170, 95, 205, 140, 60, 180, 150]
for i, h in enumerate(heights):
    x0 = 40 + i * 42
    series = i % 4
    for y in range(ground - h, ground):
        for x in range(x0, x0 + 30):
            pixels[y][x] = 128 + series * 16 + min(15, (x - x0) // 2)

# "NUVRA" in a 5 x 7 block font, 6 pixels a dot.
glyphs = {
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "V": ["10001", "10001", "10001", "10001", "01010", "01010", "00100"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
}
dot = 6
x = 40
for ch in "NUVRA":
    for row, line in enumerate(glyphs[ch]):
        for col, bit in enumerate(line):
            if bit == "1":
                for yy in range(30 + row * dot, 30 + row * dot + dot - 1):
                    for xx in range(x + col * dot, x + col * dot + dot - 1):
                        pixels[yy][xx] = 255
    x += 6 * dot

# The file: bottom-up rows padded to 4 bytes.
stride = (W + 3) // 4 * 4
data = bytearray()
for y in range(H - 1, -1, -1):
    data += bytes(pixels[y]) + bytes(stride - W)
colour_table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 8, 0, len(data), 2835, 2835, 0, 0)
offset = 14 + len(info) + len(colour_table)
header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
with open("101.bmp", "wb") as f:
    f.write(header + info + colour_table + data)
