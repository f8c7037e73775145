#!/usr/bin/env python3
"""Raw test files for the raw engine's tests and benchmarks: a Bayer DNG (RGGB, 16 bits) with a
known black and white level, AsShotNeutral and colour matrix, holding vertical grey patches:
patch k has the raw values black + level_k * (white - black) * neutral[c] / max(neutral), so
each comes out grey once white-balanced.
Usage: gen_raw_testfiles.py <out.dng> [width height]"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dngwrite import dng_bytes  # noqa: E402

BLACK = 256
WHITE = 16383
NEUTRAL = (0.5, 1.0, 0.8)
LEVELS = (0.05, 0.2, 0.45, 0.8)


def patch_values(level, black=BLACK, white=WHITE, neutral=NEUTRAL):
    top = max(neutral)
    return tuple(int(round(black + level * (white - black) * n / top)) for n in neutral)


def patches_strip(width, height, black=BLACK, white=WHITE, neutral=NEUTRAL, levels=LEVELS):
    """Rows of an RGGB mosaic, the columns cut into len(levels) equal patches."""
    edges = [width * k // len(levels) for k in range(len(levels) + 1)]
    rows = []
    for parity in (0, 1):
        row = bytearray()
        for k, level in enumerate(levels):
            v = patch_values(level, black, white, neutral)
            first, second = (v[0], v[1]) if parity == 0 else (v[1], v[2])
            for x in range(edges[k], edges[k + 1]):
                row += struct.pack("<H", first if x % 2 == 0 else second)
        rows.append(bytes(row))
    pair = rows[0] + rows[1]
    strip = pair * (height // 2)
    if height % 2:
        strip += rows[0]
    return strip


def patches_dng(width=96, height=64):
    return dng_bytes(width, height, black=BLACK, white=WHITE, neutral=NEUTRAL,
                     strip=patches_strip(width, height))


if __name__ == "__main__":
    if len(sys.argv) not in (2, 4):
        sys.exit("usage: gen_raw_testfiles.py <out.dng> [width height]")
    size = (int(sys.argv[2]), int(sys.argv[3])) if len(sys.argv) == 4 else (96, 64)
    with open(sys.argv[1], "wb") as f:
        f.write(patches_dng(*size))
