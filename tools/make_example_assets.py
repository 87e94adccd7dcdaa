#!/usr/bin/env python3
"""Draws the examples' PNG: balls.png, two shaded 32 x 32 balls side by side (red, blue).

The picture is computed, not drawn by hand, so it can be remade exactly: run this script from any
folder and it rewrites examples/assets/balls.png. Only the standard library is used (zlib for the
PNG's compressed stream), so it runs wherever Python 3 does.
"""
import math
import os
import struct
import zlib

CELL = 32


def ball_pixel(x, y, base):
    """RGBA of pixel (x, y) of a ball of colour base lit from the top-left."""
    cx = cy = (CELL - 1) / 2
    r = CELL / 2 - 1
    dx, dy = (x - cx) / r, (y - cy) / r
    d = math.hypot(dx, dy)
    # One pixel of soft edge, so the alpha channel has more than 0 and 255 in it.
    coverage = max(0.0, min(1.0, (1.0 - d) * r + 0.5))
    if coverage == 0.0:
        return (0, 0, 0, 0)
    nz = math.sqrt(max(0.0, 1.0 - min(1.0, d * d)))
    light = max(0.0, (-dx * 0.5 - dy * 0.5 + nz * 0.7) / math.sqrt(0.99))
    shine = max(0.0, light) ** 24
    shade = 0.25 + 0.75 * light
    rgb = tuple(min(255, int(c * shade + 255 * shine)) for c in base)
    return rgb + (int(round(255 * coverage)),)


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    # Colour type 6 (RGBA), 8 bits per channel; every row starts with filter type 0 (none).
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    colours = [(220, 40, 40), (40, 90, 230)]
    rows = []
    for y in range(CELL):
        row = []
        for base in colours:
            for x in range(CELL):
                row.extend(ball_pixel(x, y, base))
        rows.append(row)
    repo = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = os.path.join(repo, "examples", "assets", "balls.png")
    with open(out, "wb") as f:
        f.write(png(CELL * len(colours), CELL, rows))


if __name__ == "__main__":
    main()
