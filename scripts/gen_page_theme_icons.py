#!/usr/bin/env python3
"""Draws the filter pages' theme icons into resources/res/themes/basic/.

Icons are tint sources ("<name>_ico.png" and "@2x"): only their alpha matters, the icon
buttons colour them per state. Apply, reset, compare, split compare, the "more" toggle and the
histogram box's minimize toggle.

Run from the repository root:  python3 scripts/gen_page_theme_icons.py
"""
import argparse
import math
import os

from pngwrite import mask_rows, png_bytes, seg_dist

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "resources", "res", "themes", "basic")
SS = 4
W = 0.07  # stroke half-width in icon units


def apply_mark(u, v):
    # A check mark.
    return seg_dist(u, v, 0.2, 0.52, 0.42, 0.74) < W or seg_dist(u, v, 0.42, 0.74, 0.8, 0.3) < W


def reset_arrow(u, v):
    # Most of a ring with an arrow head at its open end.
    r = math.hypot(u - 0.5, v - 0.52)
    angle = math.atan2(v - 0.52, u - 0.5)
    ring = abs(r - 0.28) < W and not (-1.9 < angle < -1.1)
    head = 0.18 < u < 0.42 and 0.14 < v < 0.38 and (u - 0.18) + (v - 0.14) < 0.26
    return ring or head


def compare(u, v):
    # A frame whose left half is filled: before beside after.
    frame = (0.14 < u < 0.86 and 0.22 < v < 0.78) and not (0.24 < u < 0.76 and 0.32 < v < 0.68)
    half = 0.14 < u < 0.5 and 0.22 < v < 0.78
    return frame or half


def compare_split(u, v):
    # A frame divided by an upright bar.
    frame = (0.14 < u < 0.86 and 0.22 < v < 0.78) and not (0.24 < u < 0.76 and 0.32 < v < 0.68)
    bar = abs(u - 0.5) < W and 0.12 < v < 0.88
    return frame or bar


def expand(u, v):
    # A chevron pointing down: more controls unfold below.
    return seg_dist(u, v, 0.26, 0.4, 0.5, 0.64) < W or seg_dist(u, v, 0.5, 0.64, 0.74, 0.4) < W


def histogram_toggle(u, v):
    # Three bars of different heights on a base line.
    bars = any(abs(u - cx) < 0.07 and top < v < 0.8 for cx, top in ((0.3, 0.5), (0.5, 0.24), (0.7, 0.42)))
    base = 0.16 < u < 0.84 and 0.8 <= v < 0.86
    return bars or base


def write_icon(name, inside, size=16):
    for scale, suffix in ((1, ""), (2, "@2x")):
        s = size * scale
        with open(os.path.join(OUT, "%s_ico%s.png" % (name, suffix)), "wb") as f:
            f.write(png_bytes(s, s, mask_rows(s, s, inside, s, s, SS)))


def main():
    # No arguments: the files go where the docstring says; -h prints it and writes nothing.
    argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter).parse_args()
    write_icon("common_apply", apply_mark)
    write_icon("common_reset", reset_arrow)
    write_icon("common_compare", compare)
    write_icon("common_compare_split", compare_split)
    write_icon("common_expand", expand)
    write_icon("common_histogram_toggle", histogram_toggle)


if __name__ == "__main__":
    main()
