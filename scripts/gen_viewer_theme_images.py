#!/usr/bin/env python3
"""Draws the rating stars of the viewer's information strip into resources/res/themes/basic/:
a filled star for given stars and an outlined one for the rest.

Run from the repository root:  python3 scripts/gen_viewer_theme_images.py
"""
import argparse
import math
import os

from pngwrite import in_polygon, mask_rows, png_bytes

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "resources", "res", "themes", "basic")
SS = 4


def star_polygon(cx, cy, outer, inner):
    points = []
    for i in range(10):
        r = outer if i % 2 == 0 else inner
        a = -math.pi / 2 + i * math.pi / 5
        points.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return points


def inside(points, x, y):
    return in_polygon(points, x, y)


def render(size, filled):
    outer = star_polygon(0.5, 0.54, 0.48, 0.2)
    inner = star_polygon(0.5, 0.54, 0.30, 0.125)
    color = (255, 184, 28) if filled else (150, 150, 150)

    def shape(u, v):
        return inside(outer, u, v) and (filled or not inside(inner, u, v))
    return png_bytes(size, size, mask_rows(size, size, shape, size, size, SS, color))


def main():
    # No arguments: the files go where the docstring says; -h prints it and writes nothing.
    argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter).parse_args()
    for name, filled in (("viewer_metadata_rating_sel", True), ("viewer_metadata_rating_nor", False)):
        for suffix, size in (("", 14), ("@2x", 28)):
            with open(os.path.join(OUT, name + suffix + ".png"), "wb") as f:
                f.write(render(size, filled))


if __name__ == "__main__":
    main()
