#!/usr/bin/env python3
"""Writes brushpattern.png into OUT_DIR: the tile that fills the brush engine's mask preview,
diagonal red stripes over a lighter red, half transparent so the photo shows through. The build
puts it into the resource tree as ":/res/img/brushpattern.png" (resources/CMakeLists.txt).

    python3 scripts/gen_brush_pattern.py OUT_DIR
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pngwrite import png_bytes  # noqa: E402

SIZE = 16


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            # Stripes four pixels wide along the diagonal; the tile repeats seamlessly.
            stripe = ((x + y) // 4) % 2 == 0
            row += [230, 40, 40, 170] if stripe else [255, 120, 120, 110]
        rows.append(row)
    with open(os.path.join(out, "brushpattern.png"), "wb") as f:
        f.write(png_bytes(SIZE, SIZE, rows))


if __name__ == "__main__":
    main()
