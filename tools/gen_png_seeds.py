#!/usr/bin/env python3
"""Writes the seed corpus of the PNG fuzz target: a few small valid PNG files, one per colour
type, bit depth and interlace method worth covering, and the damaged kinds the tests load (cut
short, a wrong CRC, a header that claims far more pixels than its data holds), and the costly
kinds the loader stops early (image data longer than the picture, headers at its limits). Run from the repository root; the output is
committed, so this only needs running again to change the seeds."""
import os
import struct
import zlib

OUT = "fuzz/png/corpus"

# Samples per pixel of each colour type: grey, RGB, palette, grey + alpha, RGBA.
CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2),
         (0, 1, 1, 2)]


def chunk(kind, data):
    return (struct.pack(">I", len(data)) + kind + data +
            struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))


def scanlines(width, height, colour, depth, seed):
    """Rows of a width x height picture, each behind a filter byte; filters 0 to 4 in turn."""
    row_bytes = (width * CHANNELS[colour] * depth + 7) // 8
    out = bytearray()
    value = seed
    for y in range(height):
        out.append(y % 5)
        for _ in range(row_bytes):
            value = (value * 73 + 41) % 251
            out.append(value)
    return bytes(out)


def png(width, height, colour, depth, interlace=0, extra=b""):
    if interlace:
        raw = b"".join(
            scanlines((width - x0 + dx - 1) // dx, (height - y0 + dy - 1) // dy, colour, depth,
                      pass_index)
            for pass_index, (x0, y0, dx, dy) in enumerate(ADAM7)
            if width > x0 and height > y0)
    else:
        raw = scanlines(width, height, colour, depth, 7)
    header = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, interlace)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + extra +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def main():
    os.makedirs(OUT, exist_ok=True)
    palette = chunk(b"PLTE", bytes(range(48))) + chunk(b"tRNS", bytes([0, 128, 255]))
    seeds = {
        "rgba8_2x2": png(2, 2, 6, 8),
        "rgb8_3x2": png(3, 2, 2, 8),
        "grey1_9x1": png(9, 1, 0, 1),
        "palette4_4x4": png(4, 4, 3, 4, extra=palette),
        "grey_alpha16_2x2": png(2, 2, 4, 16),
        "rgba8_interlaced_9x9": png(9, 9, 6, 8, interlace=1),
    }
    good = seeds["rgb8_3x2"]
    bad_crc = bytearray(good)
    bad_crc[-20] ^= 1
    seeds["damaged_truncated"] = good[:len(good) // 2]
    seeds["damaged_crc"] = bytes(bad_crc)
    for name, (width, height) in {"damaged_claims_8192x8192": (8192, 8192),
                                  "damaged_claims_32768x1": (32768, 1),
                                  "damaged_claims_100000x100000": (100000, 100000)}.items():
        header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
        seeds[name] = good[:8] + chunk(b"IHDR", header) + good[33:]
    # Image data that goes on past what the picture needs (inflated no further than its size),
    # and headers at the loader's own limits: the pixel limit, and 4 GiB of inflated data.
    seeds["overlong_idat_rgba8_1x1"] = (
        good[:8] + chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 8, 6, 0, 0, 0)) +
        chunk(b"IDAT", zlib.compress(bytes(1 << 20), 9)) + chunk(b"IEND", b""))
    seeds["overlong_idat_interlaced_grey8_5x3"] = (
        good[:8] + chunk(b"IHDR", struct.pack(">IIBBBBB", 5, 3, 8, 0, 0, 0, 1)) +
        chunk(b"IDAT", zlib.compress(bytes(1 << 16), 9)) + chunk(b"IEND", b""))
    for name, (width, height, depth, colour) in {
            "claims_32767x16385_rgba16": (32767, 16385, 16, 6),
            "claims_16385x16384_grey1": (16385, 16384, 1, 0)}.items():
        header = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, 0)
        seeds[name] = good[:8] + chunk(b"IHDR", header) + good[33:]
    for name, data in seeds.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
