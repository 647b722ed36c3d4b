#!/usr/bin/env python3
"""Draws Zizuzoz's tool bar pictures: 16 x 15 in 1x/, 32 x 30 in 2x/.

Each picture is drawn on a 16 x 15 grid of cells; the 2x version draws the same
shapes with every cell four pixels, so both stay crisp. Run again after changing
a drawing and commit the PNG files. Tools that run the same command share a
file; the others each have a picture of their own."""
import os
import struct
import zlib

W, H = 16, 15

INK = (0x20, 0x20, 0x20)
PAGE = (0xff, 0xff, 0xff)
EDGE = (0x60, 0x60, 0x60)
BLUE = (0x1f, 0x5f, 0xb5)
GREEN = (0x1d, 0x7a, 0x3a)
RED = (0xc0, 0x29, 0x1b)
ORANGE = (0xd3, 0x84, 0x00)
BROWN = (0x8a, 0x55, 0x22)
GREY = (0xc8, 0xc8, 0xc8)
TEAL = (0x16, 0x8a, 0x85)
PURPLE = (0x7e, 0x3c, 0xa0)


class Canvas:
    def __init__(self):
        self.cells = [[None] * W for _ in range(H)]

    def dot(self, x, y, colour):
        if 0 <= x < W and 0 <= y < H:
            self.cells[y][x] = colour

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.dot(x, y, colour)

    def frame(self, x0, y0, x1, y1, colour):
        for x in range(x0, x1 + 1):
            self.dot(x, y0, colour)
            self.dot(x, y1, colour)
        for y in range(y0, y1 + 1):
            self.dot(x0, y, colour)
            self.dot(x1, y, colour)

    def line(self, x0, y0, x1, y1, colour):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            self.dot(round(x0 + (x1 - x0) * i / steps), round(y0 + (y1 - y0) * i / steps), colour)

    def page(self, x0=2, y0=0, x1=13, y1=14):
        self.rect(x0, y0, x1, y1, PAGE)
        self.frame(x0, y0, x1, y1, EDGE)

    def grid(self, x0, y0, x1, y1, step, colour, head=None):
        self.rect(x0, y0, x1, y1, PAGE)
        if head:
            self.rect(x0, y0, x1, y0 + step, head)
            self.rect(x0, y0, x0 + step, y1, head)
        for x in range(x0, x1 + 1, step):
            self.line(x, y0, x, y1, colour)
        for y in range(y0, y1 + 1, step):
            self.line(x0, y, x1, y, colour)


def word(c):
    c.page()
    c.rect(3, 1, 12, 3, BLUE)
    for x0 in (4, 8):  # a W of two V strokes
        c.line(x0, 5, x0 + 1, 12, BLUE)
        c.line(x0 + 1, 12, x0 + 2, 7, BLUE)
    c.line(10, 7, 11, 12, BLUE)
    c.line(11, 12, 12, 5, BLUE)


def excel(c):
    c.grid(1, 1, 14, 13, 4, GREEN)
    c.rect(5, 5, 10, 9, GREEN)
    c.line(5, 5, 10, 9, PAGE)
    c.line(10, 5, 5, 9, PAGE)


def counts(c):
    c.line(1, 13, 14, 13, INK)
    for x, top in ((3, 8), (7, 3), (11, 6)):
        c.rect(x, top, x + 2, 12, BLUE)


def subtotals(c):
    c.line(1, 13, 14, 13, INK)
    for x, top in ((2, 9), (5, 7), (10, 5)):
        c.rect(x, top, x + 1, 12, BLUE)
    c.rect(9, 2, 14, 3, ORANGE)
    c.line(2, 4, 6, 4, ORANGE)
    c.rect(12, 5, 13, 12, ORANGE)


def statistics(c):
    c.line(1, 13, 14, 13, INK)
    for x, top in ((2, 9), (5, 5), (8, 4), (11, 8)):
        c.rect(x, top, x + 1, 12, TEAL)
    c.line(1, 6, 14, 6, RED)


def cross_counts(c):
    c.grid(1, 1, 13, 13, 4, EDGE, head=GREY)
    c.rect(6, 6, 8, 8, BLUE)
    c.rect(10, 10, 12, 12, BLUE)


def cross_statistics(c):
    c.grid(1, 1, 13, 13, 4, EDGE, head=GREY)
    c.line(6, 12, 12, 6, RED)
    c.line(6, 11, 11, 6, RED)


def presentation(c):
    c.page(1, 1, 14, 13)
    for y, colour in ((2, PURPLE), (5, ORANGE), (8, PURPLE), (11, ORANGE)):
        c.rect(2, y, 13, y + 1, colour)


def definition(c):
    c.grid(5, 4, 14, 13, 3, EDGE)
    c.line(1, 4, 5, 0, GREEN)
    c.line(1, 4, 5, 8, GREEN)
    c.line(1, 4, 9, 4, GREEN)
    c.line(2, 4, 5, 1, GREEN)
    c.line(2, 4, 5, 7, GREEN)


def portfolio(c):
    c.rect(1, 5, 14, 13, BROWN)
    c.frame(5, 2, 10, 5, BROWN)
    c.rect(7, 7, 8, 11, PAGE)
    c.rect(5, 8, 10, 10, PAGE)
    c.rect(7, 8, 8, 10, PAGE)


def graph(c):
    c.line(1, 1, 1, 13, INK)
    c.line(1, 13, 14, 13, INK)
    c.line(2, 11, 6, 6, RED)
    c.line(6, 6, 9, 9, RED)
    c.line(9, 9, 14, 2, RED)
    c.line(3, 11, 6, 7, RED)


def print_page(c):
    c.page(4, 0, 11, 6)
    c.rect(1, 6, 14, 11, EDGE)
    c.rect(3, 10, 12, 14, PAGE)
    c.frame(3, 10, 12, 14, EDGE)
    c.dot(12, 7, GREEN)
    c.line(5, 2, 9, 2, BLUE)
    c.line(5, 4, 9, 4, BLUE)


def one_page(c):
    c.page(4, 1, 11, 13)
    for y in (3, 5, 7, 9):
        c.line(6, y, 9, y, BLUE)


def two_pages(c):
    for x0 in (1, 8):
        c.page(x0, 1, x0 + 6, 13)
        for y in (3, 5, 7, 9):
            c.line(x0 + 2, y, x0 + 4, y, BLUE)


def previous_page(c):
    c.page(6, 1, 14, 13)
    c.line(1, 7, 5, 3, GREEN)
    c.line(1, 7, 5, 11, GREEN)
    c.line(1, 7, 9, 7, GREEN)


def next_page(c):
    c.page(1, 1, 9, 13)
    c.line(14, 7, 10, 3, GREEN)
    c.line(14, 7, 10, 11, GREEN)
    c.line(6, 7, 14, 7, GREEN)


def magnifier(c, plus):
    c.frame(1, 1, 9, 9, INK)
    c.rect(2, 2, 8, 8, PAGE)
    c.line(9, 9, 14, 14, INK)
    c.line(10, 9, 14, 13, INK)
    c.line(3, 5, 7, 5, BLUE)
    if plus:
        c.line(5, 3, 5, 7, BLUE)


def close_preview(c):
    c.page(3, 1, 12, 13)
    c.line(5, 4, 10, 10, RED)
    c.line(6, 4, 11, 10, RED)
    c.line(10, 4, 5, 10, RED)
    c.line(11, 4, 6, 10, RED)


# The command each picture is for; the preview's exports run the main bar's.
DRAWINGS = {
    32800: word, 32801: excel,
    32771: counts, 32804: subtotals, 32793: statistics,
    32789: cross_counts, 32797: cross_statistics,
    32788: presentation, 32787: definition, 32786: portfolio, 32817: graph,
    1087: print_page, 1089: previous_page, 1088: next_page,
    32853: one_page, 32849: two_pages,
    32857: lambda c: magnifier(c, True), 32850: lambda c: magnifier(c, False),
    32852: close_preview,
}


def png(canvas, scale):
    width, height = W * scale, H * scale
    rows = []
    for y in range(height):
        row = bytearray([0])
        for x in range(width):
            colour = canvas.cells[y // scale][x // scale]
            row += bytes(colour + (255,)) if colour else bytes((0, 0, 0, 0))
        rows.append(bytes(row))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for folder, scale in (("1x", 1), ("2x", 2)):
        os.makedirs(os.path.join(here, folder), exist_ok=True)
        for ident, draw in DRAWINGS.items():
            canvas = Canvas()
            draw(canvas)
            with open(os.path.join(here, folder, f"{ident}.png"), "wb") as out:
                out.write(png(canvas, scale))


if __name__ == "__main__":
    main()
