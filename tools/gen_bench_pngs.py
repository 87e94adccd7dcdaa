#!/usr/bin/env python3
"""Writes the two PNG files bench_assets decodes, into the folder given (default: the current one).

- photo.png: 2048 x 2048 RGB, about 8 MB. Every row is Paeth-filtered and its filtered bytes are
  small signed steps drawn at random, so the picture is a smooth, grainy field, and its deflate
  stream is what a photograph's is: almost all literals of high entropy, few matches.
- sheet.png: 2048 x 2048 RGBA, a sprite sheet of 64 x 64 cells of 32 x 32 sprites in flat colours
  (a disc, a square or a diamond on transparent ground), rows Sub-filtered: long runs, mostly
  matches.

Both are the same bytes on every run (a fixed seed); only the standard library is used.
"""
import os
import random
import struct
import sys
import zlib

SIDE = 2048
CELL = 32


def chunk(kind, data):
    return (struct.pack(">I", len(data)) + kind + data +
            struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))


def png(width, height, colour, rows):
    header = struct.pack(">IIBBBBB", width, height, 8, colour, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(b"".join(rows), 6)) + chunk(b"IEND", b""))


def photo(rng):
    # Steps of -20 to +20 (mod 256), the small ones likelier: a byte of noise mapped through a
    # table, so a row costs one randbytes and one translate, not a loop over pixels.
    steps = bytes((round((i / 255 - 0.5) ** 3 * 160) % 256) for i in range(256))
    return [b"\x04" + rng.randbytes(SIDE * 3).translate(steps) for _ in range(SIDE)]


def sprite_row(kind, colour, y):
    """One 32-pixel row of a sprite: its covered span in colour, the rest transparent."""
    c = (CELL - 1) / 2
    dy = abs(y - c)
    if kind == 0:      # disc
        half = (max(0.0, (CELL / 2 - 1) ** 2 - dy * dy)) ** 0.5
    elif kind == 1:    # square, with a margin
        half = 12.0 if dy <= 12 else -1.0
    else:              # diamond
        half = CELL / 2 - 1 - dy
    row = bytearray(CELL * 4)
    for x in range(CELL):
        if abs(x - c) <= half:
            row[4 * x:4 * x + 4] = colour
    return bytes(row)


def sub_filter(raw):
    out = bytearray(raw)
    for i in range(len(raw) - 1, 3, -1):
        out[i] = (raw[i] - raw[i - 4]) & 0xFF
    return b"\x01" + bytes(out)


def sheet(rng):
    cells = SIDE // CELL
    sprites = [[(rng.randrange(3), bytes((rng.randrange(256), rng.randrange(256),
                                          rng.randrange(256), 255)))
                for _ in range(cells)] for _ in range(cells)]
    rows = []
    for cy in range(cells):
        # Each sprite's 32 rows, computed once; the sheet's rows are their concatenations.
        cell_rows = [[sprite_row(kind, colour, y) for y in range(CELL)]
                     for kind, colour in sprites[cy]]
        for y in range(CELL):
            rows.append(sub_filter(b"".join(cell[y] for cell in cell_rows)))
    return rows


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(out, exist_ok=True)
    for name, colour, rows in (("photo.png", 2, photo(random.Random(7))),
                               ("sheet.png", 6, sheet(random.Random(11)))):
        data = png(SIDE, SIDE, colour, rows)
        with open(os.path.join(out, name + ".tmp"), "wb") as f:
            f.write(data)
        os.replace(os.path.join(out, name + ".tmp"), os.path.join(out, name))
        print(f"{name}: {len(data)} bytes")


if __name__ == "__main__":
    main()
