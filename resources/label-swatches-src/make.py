#!/usr/bin/env python3
"""Draws the label picker's pictures into resources/bundle: one swatch per
Finder label colour ("none" and seven colours) and the two frames shown
behind a current ("item") and a pressed or hovered ("itempressed") swatch.
Each is an 18 x 18 RGBA PNG; run it again after changing a colour."""
import os
import struct
import zlib

SIZE = 18
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "bundle")

# The program's label colours (as items' labels are drawn).
SWATCHES = {
    "red": (0xFD, 0x7A, 0x77),
    "orange": (0xF9, 0xBA, 0x66),
    "yellow": (0xF5, 0xEA, 0x6E),
    "green": (0xC3, 0xE2, 0x6E),
    "blue": (0x7E, 0xB9, 0xFE),
    "grape": (0xCE, 0xA2, 0xDF),
    "grey": (0xB9, 0xB9, 0xB9),
}


def png(path, pixels):
    raw = b"".join(b"\0" + bytes(sum((list(p) for p in row), [])) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def square(inset, fill, edge, corner=2):
    """A square inset from the picture's edges, with rounded corners."""
    rows = []
    lo, hi = inset, SIZE - 1 - inset
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            inside = lo <= x <= hi and lo <= y <= hi
            cut = min(x - lo, hi - x) + min(y - lo, hi - y) < corner
            if not inside or cut:
                row.append((0, 0, 0, 0))
            elif x in (lo, hi) or y in (lo, hi) or min(x - lo, hi - x) + min(y - lo, hi - y) == corner:
                row.append(edge)
            else:
                row.append(fill)
        rows.append(row)
    return rows


def darker(rgb):
    return tuple(int(c * 0.7) for c in rgb) + (255,)


def main():
    for name, rgb in SWATCHES.items():
        png(os.path.join(OUT, name + ".png"), square(3, rgb + (255,), darker(rgb)))
    none = square(3, (255, 255, 255, 255), (0x80, 0x80, 0x80, 255))
    for i in range(4, SIZE - 4):  # crossed out
        none[i][SIZE - 1 - i] = (0xD0, 0x30, 0x30, 255)
    png(os.path.join(OUT, "none.png"), none)
    png(os.path.join(OUT, "item.png"), square(0, (0, 0, 0, 0), (0x70, 0x70, 0x70, 255), 3))
    png(os.path.join(OUT, "itempressed.png"),
        square(0, (0x50, 0x50, 0x50, 255), (0x30, 0x30, 0x30, 255), 3))


if __name__ == "__main__":
    main()
