#!/usr/bin/env python3
"""Draws the program's icon: two pages side by side, the right one's cells red and blue.

In the 16 standard colours. Writes MAINICON.png (32 x 32: window icon, desktop entry)
and MAINICON.ico (Windows resources), and the desktop entry's other sizes,
quorvel-16.png, quorvel-48.png and quorvel-256.png. Run it again after changing the
picture; both outputs are committed so that a build needs no image tools.
"""
import struct
import zlib

PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
    (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
    (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, GRAY, SILVER, WHITE, RED, BLUE, NAVY = 0, 8, 7, 15, 9, 12, 4
TRANSPARENT = -1

def picture(n=32):
    """The picture at n x n pixels, drawn for that size rather than scaled from another."""
    px = [[TRANSPARENT] * n for _ in range(n)]
    def rect(x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                px[y][x] = c
    if n == 16:
        # Too small for the larger layout's details: one-pixel cells, fewer rows.
        for x0 in (0, 9):
            rect(x0, 1, x0 + 6, 14, BLACK)
            rect(x0 + 1, 2, x0 + 5, 13, WHITE)
        right_colours = [BLUE, RED, BLUE, BLUE, RED]
        for r, y in enumerate(range(3, 13, 2)):
            for k, x in enumerate((2, 4)):
                px[y][x] = GRAY
                px[y][x + 9] = right_colours[r] if k else BLUE
        rect(7, 4, 8, 11, NAVY)
        return px
    # The layout on a 32-pixel grid; each unit is n / 32 pixels, edges rounded half up.
    u = n / 32
    def edge(v):
        return int(v * u + 0.5)
    def box(x0, y0, x1, y1, c):
        rect(edge(x0), edge(y0), edge(x1 + 1) - 1, edge(y1 + 1) - 1, c)
    # Two pages with a dark outline.
    for x0 in (1, 17):
        box(x0, 2, x0 + 13, 29, BLACK)
        box(x0 + 1, 3, x0 + 12, 28, WHITE)
    # Rows of cells: pairs of dots, like hexadecimal digits.
    rows = range(5, 28, 3)
    right_colours = [BLUE, BLUE, RED, BLUE, BLUE, BLUE, RED, BLUE]
    for r, y in enumerate(rows):
        for k, x in enumerate(range(3, 14, 3)):
            box(x, y, x + 1, y + 1, GRAY)
            c = right_colours[r] if (k + r) % 4 else (RED if r % 3 == 0 else BLUE)
            box(x + 16, y, x + 17, y + 1, c)
    # A navy bar between the pages, the comparison.
    box(15, 8, 16, 23, NAVY)
    return px

def write_png(px, path):
    n = len(px)
    raw = b"".join(
        b"\x00" + b"".join(bytes(PALETTE[c]) + b"\xff" if c >= 0 else b"\x00" * 4 for c in row)
        for row in px)
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data))
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", n, n, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    open(path, "wb").write(png)

def write_ico(px, path):
    # 4 bits a pixel, bottom-up rows, then a 1-bit transparency mask.
    header = struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b"".join(bytes((b, g, r, 0)) for (r, g, b) in PALETTE)
    pixels = b""
    mask = b""
    for row in reversed(px):
        for x in range(0, 32, 2):
            a, b = (max(row[x], 0), max(row[x + 1], 0))
            pixels += bytes(((a << 4) | b,))
        bits = 0
        for x in range(32):
            bits = (bits << 1) | (1 if row[x] < 0 else 0)
        mask += struct.pack(">I", bits)
    image = header + palette + pixels + mask
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", 32, 32, 16, 0, 1, 4, len(image), 22)
    open(path, "wb").write(directory + image)

if __name__ == "__main__":
    p = picture()
    write_png(p, "MAINICON.png")
    write_ico(p, "MAINICON.ico")
    # The sizes desktops ask for, each drawn at its size (32 is MAINICON.png).
    for size in (16, 48, 256):
        write_png(picture(size), "quorvel-%d.png" % size)
