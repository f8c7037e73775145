#!/usr/bin/env python3
"""Draws the handle images that rubber bands and editable items show at their corners into
resources/res/themes/basic/ (each also as "@2x"): a light disc or square with a dark rim, so a
handle reads on bright and dark photos alike. The object frame's turn and delete handles carry a
curved arrow and a cross.

Run from the repository root:  python3 scripts/gen_handle_images.py
"""
import argparse
import math
import os

from pngwrite import png_bytes, seg_dist, shaded_rows

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "resources", "res", "themes", "basic")
SS = 4

RIM = (40, 40, 44)


def disc(fill):
    def shade(u, v):
        r = math.hypot(u - 0.5, v - 0.5)
        if r < 0.34:
            return fill
        if r < 0.46:
            return RIM
        return None
    return shade


def square(fill):
    def shade(u, v):
        d = max(abs(u - 0.5), abs(v - 0.5))
        if d < 0.30:
            return fill
        if d < 0.42:
            return RIM
        return None
    return shade


def move(u, v):
    # A disc with four arrow heads: the handle that moves a whole item.
    r = math.hypot(u - 0.5, v - 0.5)
    w = 0.045
    arrows = (seg_dist(u, v, 0.2, 0.5, 0.8, 0.5) < w or seg_dist(u, v, 0.5, 0.2, 0.5, 0.8) < w)
    for (ax, ay, bx, by, cx, cy) in ((0.2, 0.5, 0.3, 0.4, 0.3, 0.6), (0.8, 0.5, 0.7, 0.4, 0.7, 0.6),
                                     (0.5, 0.2, 0.4, 0.3, 0.6, 0.3), (0.5, 0.8, 0.4, 0.7, 0.6, 0.7)):
        arrows = arrows or seg_dist(u, v, ax, ay, bx, by) < w or seg_dist(u, v, ax, ay, cx, cy) < w
    if arrows:
        return RIM
    if r < 0.42:
        return (250, 250, 250)
    if r < 0.48:
        return RIM
    return None


def turn(u, v):
    # A disc with an open circular arrow: the handle that turns the selected objects.
    r = math.hypot(u - 0.5, v - 0.5)
    a = math.degrees(math.atan2(v - 0.5, u - 0.5))
    w = 0.045
    if abs(r - 0.24) < w and not (-100 < a < -40):
        return RIM
    # Arrow head at the open end, pointing clockwise.
    hx, hy = 0.5 + 0.24 * math.cos(math.radians(-100)), 0.5 + 0.24 * math.sin(math.radians(-100))
    if (seg_dist(u, v, hx, hy, hx - 0.12, hy - 0.08) < w or seg_dist(u, v, hx, hy, hx - 0.1, hy + 0.1) < w):
        return RIM
    if r < 0.42:
        return (250, 250, 250)
    if r < 0.48:
        return RIM
    return None


def cross(u, v):
    # A disc with a cross: the handle that deletes the selected objects.
    r = math.hypot(u - 0.5, v - 0.5)
    w = 0.05
    if seg_dist(u, v, 0.33, 0.33, 0.67, 0.67) < w or seg_dist(u, v, 0.33, 0.67, 0.67, 0.33) < w:
        return RIM
    if r < 0.42:
        return (250, 250, 250)
    if r < 0.48:
        return RIM
    return None


HANDLES = [
    ("common_handle_small", 13, disc((255, 255, 255))),
    ("common_handle_small02", 13, square((255, 255, 255))),
    ("common_handle_small_gray", 13, disc((170, 170, 172))),
    ("common_handle_small_Red", 13, disc((230, 50, 40))),
    ("common_handle_big", 19, disc((255, 255, 255))),
    ("common_handle_big_gray", 19, disc((170, 170, 172))),
    ("common_handle_move", 21, move),
    ("handle_rotate", 20, turn),
    ("handle_x", 20, cross),
]


def main():
    # No arguments: the files go where the docstring says; -h prints it and writes nothing.
    argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter).parse_args()
    for name, size, shade in HANDLES:
        for scale, suffix in ((1, ""), (2, "@2x")):
            s = size * scale
            with open(os.path.join(OUT, "%s%s.png" % (name, suffix)), "wb") as f:
                f.write(png_bytes(s, s, shaded_rows(s, shade, SS)))


if __name__ == "__main__":
    main()
