#!/usr/bin/env python3
"""Raw test files for the raw engine's tests and benchmarks: a Bayer DNG (RGGB, 16 bits) with a
known black and white level, AsShotNeutral and colour matrix, holding vertical grey patches:
patch k has the raw values black + level_k * (white - black) * neutral[c] / max(neutral), so
each comes out grey once white-balanced.
With --broken, writes into a folder the file and damaged copies of it whose header and data
disagree (cut data, sizes, margins and patterns that do not fit), for the refusal tests.
With --mono, writes a monochrome (LinearRaw, one sample) DNG of the same patches, every
photosite at black + level * (white - black).
With --colour, writes a Bayer DNG of red, green, blue and grey patches whose colour matrix mixes
the channels (CAMERA_MIX): each patch holds the raw values of its linear sRGB colour as that
camera sees it, so only a development that applies the matrix the right way round gives the
colour back.
With --levels, writes into a folder Bayer DNGs of grey patches at 10, 25 and 50 % of white, one
for each black and white level of LEVEL_RANGES, named grey-<black>-<white>.dng.
With --xtrans, writes the grey patches on a sensor of the 6 x 6 pattern XTRANS.
With --defects, writes the grey patches with a few hot and dead photosites (DEFECTS).
With --linear, writes the colour patches as a linear raw DNG, three samples a photosite; with
--linear4, four samples a photosite (the fourth a second green).
With --fuji, writes a RAF whose photosites lie on a 45° grid (scripts/rafwrite.py) holding the
grey patches as vertical stripes of the upright picture.
Usage: gen_raw_testfiles.py <out.dng> [width height] | --broken <folder> | --mono <out.dng>
       | --colour <out.dng> | --levels <folder> | --xtrans <out.dng> | --defects <out.dng>
       | --fuji <out.raf> | --linear <out.dng> | --linear4 <out.dng>"""
import argparse
import math
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dngwrite import dng_bytes  # noqa: E402
from rafwrite import raf_bytes  # noqa: E402

BLACK = 256
WHITE = 16383
NEUTRAL = (0.5, 1.0, 0.8)
LEVELS = (0.05, 0.2, 0.45, 0.8)

# Camera RGB from linear sRGB, white-balanced: rows sum to 1 so that white stays white, and
# each row leaks into its neighbours unevenly, so the matrix and its transpose differ.
CAMERA_MIX = ((0.55, 0.38, 0.07), (0.12, 0.70, 0.18), (0.04, 0.40, 0.56))
# sRGB (D65) to XYZ, as LibRaw holds it.
SRGB_TO_XYZ = ((0.412453, 0.357580, 0.180423), (0.212671, 0.715160, 0.072169),
               (0.019334, 0.119193, 0.950227))
# The colour file's patches in linear sRGB, left to right; tests/raw/tst_rawroute.cpp holds
# the same values.
COLOUR_PATCHES = ((0.45, 0.06, 0.05), (0.06, 0.35, 0.06), (0.05, 0.07, 0.50), (0.2, 0.2, 0.2))


# LibRaw's white level of such RAF files.
FUJI_WHITE = 0x3e00
# The brightness files: grey at these shares of white, for each (black, white).
BRIGHTNESS_LEVELS = (0.10, 0.25, 0.50)
LEVEL_RANGES = ((0, 4095), (256, 16383), (1024, 65535))
# A 6 x 6 pattern (0 red, 1 green, 2 blue) whose 3 x 3 blocks hold five greens, two reds and
# two blues each.
XTRANS = ((1, 1, 0, 1, 1, 2), (1, 1, 2, 1, 1, 0), (2, 0, 1, 0, 2, 1),
          (1, 1, 2, 1, 1, 0), (1, 1, 0, 1, 1, 2), (0, 2, 1, 2, 0, 1))
# (column, row, raw value) of single broken photosites inside the patches: red and green ones
# stuck at white, a blue one at twice its patch (None) and a green one dead at black.
DEFECTS = ((14, 20, WHITE), (39, 31, None), (63, 40, BLACK), (84, 25, WHITE))


def patch_values(level, black=BLACK, white=WHITE, neutral=NEUTRAL):
    top = max(neutral)
    return tuple(int(round(black + level * (white - black) * n / top)) for n in neutral)


def patches_strip(width, height, black=BLACK, white=WHITE, neutral=NEUTRAL, levels=LEVELS, values=None):
    """Rows of an RGGB mosaic, the columns cut into len(levels) equal patches; values: the raw
    red, green and blue of each patch instead of the grey levels."""
    patches = values or [patch_values(level, black, white, neutral) for level in levels]
    edges = [width * k // len(patches) for k in range(len(patches) + 1)]
    rows = []
    for parity in (0, 1):
        row = bytearray()
        for k, v in enumerate(patches):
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


def brightness_dng(black, white, width=96, height=64):
    strip = patches_strip(width, height, black, white, levels=BRIGHTNESS_LEVELS)
    return dng_bytes(width, height, black=black, white=white, neutral=NEUTRAL, strip=strip)


def xtrans_dng(width=96, height=64):
    patches = [patch_values(level) for level in LEVELS]
    strip = bytearray()
    for y in range(height):
        for x in range(width):
            strip += struct.pack("<H", patches[x * len(patches) // width][XTRANS[y % 6][x % 6]])
    return dng_bytes(width, height, black=BLACK, white=WHITE, neutral=NEUTRAL, strip=bytes(strip),
                     changes={33421: (3, [6, 6]), 33422: (1, [c for row in XTRANS for c in row])})


def defects_dng(width=96, height=64):
    strip = bytearray(patches_strip(width, height))
    for x, y, value in DEFECTS:
        at = 2 * (y * width + x)
        if value is None:
            value = min(WHITE, 2 * struct.unpack_from("<H", strip, at)[0] - BLACK)
        struct.pack_into("<H", strip, at, value)
    return dng_bytes(width, height, black=BLACK, white=WHITE, neutral=NEUTRAL, strip=bytes(strip))


def fuji_raf(raw_width=128, raw_height=192):
    """The patches (LEVELS of FUJI_WHITE, every colour alike under a neutral white balance) by
    the column of the upright picture: LibRaw lays sensor row r, column c out at frame row
    fw - 1 + r - c // 2 and frame column r + (c + 1) // 2 (fw = raw_width / 2), and the upright
    picture's column x sees frame column c' and row r' where x = (c' - r' + fw - 1) / (2 step),
    step = sqrt(1/2), over (fw - 1) / step columns."""
    fw = raw_width // 2
    step = math.sqrt(0.5)
    wide = int((fw - 1) / step)

    def value(row, col):
        r = fw - 1 + row - (col >> 1)
        c = row + ((col + 1) >> 1)
        x = (c - r + fw - 1) / (2 * step)
        k = min(len(LEVELS) - 1, max(0, int(x * len(LEVELS) // wide)))
        return int(round(LEVELS[k] * FUJI_WHITE))
    return raf_bytes(raw_width, raw_height, value)


def mono_dng(width=96, height=64):
    return dng_bytes(width, height, black=BLACK, white=WHITE, neutral=NEUTRAL,
                     strip=patches_strip(width, height, neutral=(1.0, 1.0, 1.0)),
                     changes={262: (3, [34892]), 33421: None, 33422: None})


def product(a, b):
    return tuple(tuple(sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)) for i in range(3))


def inverse(m):
    (a, b, c), (d, e, f), (g, h, i) = m
    det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g)
    return ((e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det), \
           ((f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det), \
           ((d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det)


def colour_values(rgb, black=BLACK, white=WHITE, neutral=NEUTRAL):
    """The raw values of a linear sRGB colour: the camera's mix of it, times the neutral."""
    top = max(neutral)
    camera = [sum(CAMERA_MIX[c][k] * rgb[k] for k in range(3)) for c in range(3)]
    return tuple(int(round(black + camera[c] * (white - black) * neutral[c] / top)) for c in range(3))


def colour_dng(width=96, height=64):
    # ColorMatrix1 maps XYZ to the camera: the mix after XYZ to sRGB.
    matrix = product(CAMERA_MIX, inverse(SRGB_TO_XYZ))
    words = [v for row in matrix for m in row for v in (int(round(m * 10000)), 10000)]
    strip = patches_strip(width, height, values=[colour_values(rgb) for rgb in COLOUR_PATCHES])
    return dng_bytes(width, height, black=BLACK, white=WHITE, neutral=NEUTRAL, strip=strip,
                     changes={50721: (10, words)})


def linear_dng(width=96, height=64):
    """The colour patches as a linear raw file: three samples at every photosite, no pattern."""
    matrix = product(CAMERA_MIX, inverse(SRGB_TO_XYZ))
    words = [v for row in matrix for m in row for v in (int(round(m * 10000)), 10000)]
    patches = [colour_values(rgb) for rgb in COLOUR_PATCHES]
    edges = [width * k // len(patches) for k in range(len(patches) + 1)]
    row = bytearray()
    for k, v in enumerate(patches):
        row += struct.pack("<HHH", *v) * (edges[k + 1] - edges[k])
    return dng_bytes(width, height, black=BLACK, white=WHITE, neutral=NEUTRAL, strip=bytes(row) * height,
                     changes={50721: (10, words), 262: (3, [34892]), 258: (3, [16, 16, 16]), 277: (3, [3]),
                              33421: None, 33422: None})


def linear4_dng(width=96, height=64):
    """The colour patches as a linear raw file of four samples at every photosite (red, green,
    blue and a second green, as a four-colour camera reports them), no pattern."""
    matrix = product(CAMERA_MIX, inverse(SRGB_TO_XYZ))
    matrix = list(matrix) + [matrix[1]]
    words = [v for row in matrix for m in row for v in (int(round(m * 10000)), 10000)]
    patches = [colour_values(rgb) for rgb in COLOUR_PATCHES]
    edges = [width * k // len(patches) for k in range(len(patches) + 1)]
    row = bytearray()
    for k, v in enumerate(patches):
        row += struct.pack("<HHHH", v[0], v[1], v[2], v[1]) * (edges[k + 1] - edges[k])
    neutral = list(NEUTRAL) + [NEUTRAL[1]]
    return dng_bytes(width, height, black=BLACK, white=WHITE, neutral=neutral, strip=bytes(row) * height,
                     changes={50721: (10, words), 262: (3, [34892]), 258: (3, [16, 16, 16, 16]), 277: (3, [4]),
                              33421: None, 33422: None})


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


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    kinds = parser.add_mutually_exclusive_group()
    for option, what in (("--mono", "a monochrome DNG"), ("--colour", "the colour patches as a Bayer DNG"),
                         ("--levels", "a folder of grey DNGs of several black and white levels"),
                         ("--xtrans", "an X-Trans DNG"), ("--defects", "a DNG with defective photosites"),
                         ("--fuji", "a RAF on a 45-degree grid"), ("--linear", "the colour patches as a linear DNG"),
                         ("--linear4", "the colour patches as a linear DNG of four samples"),
                         ("--broken", "a folder of damaged copies")):
        kinds.add_argument(option, action="store_true", help="write " + what)
    parser.add_argument("out", metavar="OUT", help="file (or folder) written")
    parser.add_argument("size", metavar="N", type=int, nargs="*", help="width and height of the grey patches file")
    args = parser.parse_args()
    out = args.out
    if args.mono or args.colour:
        with open(out, "wb") as f:
            f.write(mono_dng() if args.mono else colour_dng())
        return 0
    if args.levels:
        os.makedirs(out, exist_ok=True)
        for black, white in LEVEL_RANGES:
            with open(os.path.join(out, "grey-%d-%d.dng" % (black, white)), "wb") as f:
                f.write(brightness_dng(black, white))
        return 0
    for chosen, make in ((args.xtrans, xtrans_dng), (args.defects, defects_dng), (args.fuji, fuji_raf),
                         (args.linear, linear_dng), (args.linear4, linear4_dng)):
        if chosen:
            with open(out, "wb") as f:
                f.write(make())
            return 0
    if args.broken:
        os.makedirs(out, exist_ok=True)
        for name, data in broken_files().items():
            with open(os.path.join(out, name), "wb") as f:
                f.write(data)
        return 0
    if len(args.size) not in (0, 2):
        parser.error("give both the width and the height, or neither")
    with open(out, "wb") as f:
        f.write(patches_dng(*(args.size or (96, 64))))
    return 0


if __name__ == "__main__":
    sys.exit(main())
