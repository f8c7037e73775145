#!/usr/bin/env python3
"""Draws the film grain texture into OUT_DIR, which the build adds to the resource tree as
":/res/img/filmgrain.jpg" (resources/CMakeLists.txt).

The texture is 512 x 512 grey grain around mid-grey (128, which the Overlay mode leaves as it
is): seeded Gaussian noise, softened by a small blur taken with wrap-around so that the tiles
meet without a seam, written as PGM and turned into a greyscale JPEG by ImageMagick.

    python3 scripts/gen_film_grain.py OUT_DIR
    python3 scripts/gen_film_grain.py --list
"""
import argparse
import os
import random
import subprocess
import sys
import tempfile

CONVERT = "/usr/bin/convert-im6.q16"
SIDE = 512
SEED = 4021
# Spread of the grain in levels after the blur.
SPREAD = 34.0


def names():
    return ["img/filmgrain.jpg"]


def grain():
    rng = random.Random(SEED)
    noise = [[rng.gauss(0.0, 1.0) for _ in range(SIDE)] for _ in range(SIDE)]
    # A 3 x 3 tent blur, wrapping at the edges: grains a little over a pixel wide.
    weights = ((-1, 1), (0, 2), (1, 1))
    rows = []
    for y in range(SIDE):
        row = []
        for x in range(SIDE):
            total = 0.0
            for dy, wy in weights:
                line = noise[(y + dy) % SIDE]
                for dx, wx in weights:
                    total += wy * wx * line[(x + dx) % SIDE]
            row.append(total / 16.0)
        rows.append(row)
    # The tent blur leaves 0.375 of the noise's spread.
    gain = SPREAD / 0.375
    out = bytearray()
    for row in rows:
        for v in row:
            out.append(max(0, min(255, int(round(128 + gain * v)))))
    return bytes(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--list", action="store_true", help="print the names of the files written, one a line")
    parser.add_argument("out", metavar="OUT_DIR", nargs="?", help="folder the grain picture is written into")
    args = parser.parse_args()
    if args.list:
        print("\n".join(names()))
        return 0
    if not args.out:
        parser.error("the output folder is missing")
    out = args.out
    os.makedirs(os.path.join(out, "img"), exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "grain.pgm")
        with open(src, "wb") as f:
            f.write(b"P5\n%d %d\n255\n" % (SIDE, SIDE))
            f.write(grain())
        subprocess.run([CONVERT, src, "-quality", "92", os.path.join(out, "img", "filmgrain.jpg")], check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
