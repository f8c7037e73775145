#!/usr/bin/env python3
"""Raw test files for the raw engine's tests and benchmarks: a Bayer DNG (RGGB, 16 bits) with a
known black and white level, AsShotNeutral and colour matrix, holding vertical grey patches:
patch k has the raw values black + level_k * (white - black) * neutral[c] / max(neutral), so
each comes out grey once white-balanced.
With --broken, writes into a folder the file and damaged copies of it whose header and data
disagree (cut data, sizes, margins and patterns that do not fit), for the refusal tests.
With --mono, writes a monochrome (LinearRaw, one sample) DNG of the same patches, every
photosite at black + level * (white - black).
Usage: gen_raw_testfiles.py <out.dng> [width height] | --broken <folder> | --mono <out.dng>"""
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


def patches_dng(width=96, height=64, changes=None, claimed=None):
    return dng_bytes(width, height, black=BLACK, white=WHITE, neutral=NEUTRAL,
                     strip=patches_strip(width, height), changes=changes, claimed=claimed)


def mono_dng(width=96, height=64):
    return dng_bytes(width, height, black=BLACK, white=WHITE, neutral=NEUTRAL,
                     strip=patches_strip(width, height, neutral=(1.0, 1.0, 1.0)),
                     changes={262: (3, [34892]), 33421: None, 33422: None})


def broken_files(width=96, height=64):
    whole = patches_dng(width, height)
    strip_bytes = width * height * 2
    return {
        "cut-in-header.dng": whole[:64],
        "cut-in-strip.dng": whole[:len(whole) - strip_bytes // 2],
        "one-byte-short.dng": whole[:-1],
        "wider-than-data.dng": patches_dng(width, height, claimed=(width * 2, height)),
        "taller-than-data.dng": patches_dng(width, height, claimed=(width, height + 16)),
        "huge-size.dng": patches_dng(width, height, claimed=(60000, 60000)),
        "no-strip-bytes.dng": patches_dng(width, height, changes={279: (4, [0])}),
        "active-area-outside.dng": patches_dng(width, height, changes={50829: (4, [8, 8, height + 40, width + 40])}),
        "active-area-inverted.dng": patches_dng(width, height, changes={50829: (4, [40, 40, 8, 8])}),
        "crop-outside.dng": patches_dng(width, height, changes={50719: (4, [width - 2, height - 2]),
                                                               50720: (4, [width, height])}),
        "one-colour-pattern.dng": patches_dng(width, height, changes={33422: (1, [0, 0, 0, 0])}),
        "pattern-3x3.dng": patches_dng(width, height, changes={33421: (3, [3, 3]),
                                                               33422: (1, [0, 1, 2, 1, 2, 0, 2, 0, 1])}),
        "pattern-colour-7.dng": patches_dng(width, height, changes={33422: (1, [0, 7, 7, 2])}),
        "black-above-white.dng": patches_dng(width, height, changes={50714: (3, [20000])}),
    }


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--mono":
        with open(sys.argv[2], "wb") as f:
            f.write(mono_dng())
        sys.exit(0)
    if len(sys.argv) == 3 and sys.argv[1] == "--broken":
        os.makedirs(sys.argv[2], exist_ok=True)
        for name, data in broken_files().items():
            with open(os.path.join(sys.argv[2], name), "wb") as f:
                f.write(data)
        sys.exit(0)
    if len(sys.argv) not in (2, 4):
        sys.exit("usage: gen_raw_testfiles.py <out.dng> [width height]")
    size = (int(sys.argv[2]), int(sys.argv[3])) if len(sys.argv) == 4 else (96, 64)
    with open(sys.argv[1], "wb") as f:
        f.write(patches_dng(*size))
