#!/usr/bin/env python3
"""Draws the brush engine's pictures into OUT_DIR, which the build adds to the resource tree
as ":/res/..." (resources/CMakeLists.txt):

- img/brushpattern.png: the tile that fills the mask preview, diagonal red stripes over a
  lighter red, half transparent so the photo shows through;
- themes/basic/editor_brush_bucket_ico.png (and "@2x"): the tint source of the brush tools'
  extra-mode button, a tipped paint bucket with a drop.

    python3 scripts/gen_brush_images.py OUT_DIR
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pngwrite import mask_rows, png_bytes, seg_dist  # noqa: E402

PATTERN = 16
W = 0.07


def pattern_rows():
    rows = []
    for y in range(PATTERN):
        row = []
        for x in range(PATTERN):
            # Stripes four pixels wide along the diagonal; the tile repeats seamlessly.
            stripe = ((x + y) // 4) % 2 == 0
            row += [230, 40, 40, 170] if stripe else [255, 120, 120, 110]
        rows.append(row)
    return rows


def bucket(u, v):
    # A bucket turned a little to the right: its outline, the handle and a drop at the lip.
    c, s = math.cos(0.5), math.sin(0.5)
    x, y = (u - 0.45) * c + (v - 0.5) * s, -(u - 0.45) * s + (v - 0.5) * c
    body = abs(y) < 0.22 and abs(x) < 0.2 + 0.06 * (y + 0.22) / 0.44
    hollow = abs(y) < 0.15 and abs(x) < 0.13 + 0.06 * (y + 0.15) / 0.3
    handle = abs(math.hypot(x, y + 0.22) - 0.2) < W and y < -0.22
    drop = math.hypot(u - 0.8, v - 0.72) < 0.08 or seg_dist(u, v, 0.8, 0.56, 0.8, 0.7) < 0.04
    return (body and not hollow) or handle or drop


def main():
    out = sys.argv[1]
    os.makedirs(os.path.join(out, "img"), exist_ok=True)
    os.makedirs(os.path.join(out, "themes", "basic"), exist_ok=True)
    with open(os.path.join(out, "img", "brushpattern.png"), "wb") as f:
        f.write(png_bytes(PATTERN, PATTERN, pattern_rows()))
    for scale, suffix in ((1, ""), (2, "@2x")):
        size = 16 * scale
        path = os.path.join(out, "themes", "basic", "editor_brush_bucket_ico%s.png" % suffix)
        with open(path, "wb") as f:
            f.write(png_bytes(size, size, mask_rows(size, size, bucket, size, size, 4)))


if __name__ == "__main__":
    main()
