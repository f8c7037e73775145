#!/usr/bin/env python3
"""Draws the editor work area's theme images into resources/res/themes/basic/.

Icons are tint sources ("<name>_ico.png" and "@2x"): only their alpha matters, the icon
buttons colour them per state. The navigator's fold buttons are drawn here too, as the editor is their first user.
"editor_preloader.gif" is the busy animation shown while a
filter page works: a ring of dots whose bright dot goes round.

Run from the repository root:  python3 scripts/gen_editor_theme_images.py
"""
import argparse
import math
import os

from gifwrite import gif_bytes
from pngwrite import mask_rows, png_bytes, seg_dist

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "resources", "res", "themes", "basic")
SS = 4


def coverage_rows(width, height, inside):
    return mask_rows(width, height, inside, width, height, SS)


W = 0.07  # stroke half-width in icon units


def collapse(u, v):
    # A chevron pointing right: the docked column folds away.
    return seg_dist(u, v, 0.38, 0.22, 0.64, 0.5) < W or seg_dist(u, v, 0.64, 0.5, 0.38, 0.78) < W


def toggle_right(u, v):
    # The navigator's fold button: a small triangle pointing right.
    return 0.36 < u < 0.68 and abs(v - 0.5) < (0.68 - u) * 0.6


def toggle_left(u, v):
    return toggle_right(1.0 - u, v)


def close(u, v):
    return seg_dist(u, v, 0.26, 0.26, 0.74, 0.74) < W or seg_dist(u, v, 0.74, 0.26, 0.26, 0.74) < W


def dock(u, v):
    # A window outline with a filled column on its right.
    outline = (0.16 < u < 0.84 and 0.2 < v < 0.8) and not (0.16 + 2 * W * 0.7 < u < 0.84 - 2 * W * 0.7
                                                           and 0.2 + 2 * W * 0.7 < v < 0.8 - 2 * W * 0.7)
    column = 0.58 < u < 0.84 and 0.2 < v < 0.8
    return outline or column


def help_mark(u, v):
    # A question mark: an upper arc, a stem and a dot.
    r = math.hypot(u - 0.5, v - 0.36)
    angle = math.atan2(v - 0.36, u - 0.5)
    arc = abs(r - 0.16) < W and not (0.2 < angle < 2.4)
    stem = seg_dist(u, v, 0.6, 0.46, 0.5, 0.56) < W or seg_dist(u, v, 0.5, 0.56, 0.5, 0.64) < W
    dot = math.hypot(u - 0.5, v - 0.8) < W * 1.2
    return arc or stem or dot


def more_dots(u, v):
    # Three dots in a row: the bottom bar's more menu.
    return any(math.hypot(u - cx, v - 0.5) < W * 1.3 for cx in (0.22, 0.5, 0.78))


def write_icon(name, inside, size=16):
    for scale, suffix in ((1, ""), (2, "@2x")):
        s = size * scale
        with open(os.path.join(OUT, "%s_ico%s.png" % (name, suffix)), "wb") as f:
            f.write(png_bytes(s, s, coverage_rows(s, s, inside)))


def preloader(size=40, dots=8):
    # Index 0 transparent; 1..15 shades from dim to bright dusk orange.
    palette = [(0, 0, 0)] + [(int(90 + 160 * t), int(70 + 110 * t), int(60 + 40 * t))
                             for t in (i / 14 for i in range(15))]
    frames = []
    for step in range(dots):
        pixels = []
        for y in range(size):
            for x in range(size):
                value = 0
                for d in range(dots):
                    angle = 2 * math.pi * d / dots - math.pi / 2
                    cx = size / 2 + math.cos(angle) * size * 0.34
                    cy = size / 2 + math.sin(angle) * size * 0.34
                    if math.hypot(x + 0.5 - cx, y + 0.5 - cy) < size * 0.085:
                        age = (step - d) % dots
                        value = max(value, 15 - age * 2)
                pixels.append(max(0, value))
        frames.append(pixels)
    with open(os.path.join(OUT, "editor_preloader.gif"), "wb") as f:
        f.write(gif_bytes(size, frames, palette, 8))


def main():
    # No arguments: the files go where the docstring says; -h prints it and writes nothing.
    argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter).parse_args()
    write_icon("editor_collapse", collapse)
    write_icon("titlebar_close", close)
    write_icon("titlebar_dock", dock)
    write_icon("titlebar_help", help_mark)
    write_icon("nav_more", more_dots)
    write_icon("common_navigation_toggle_right", toggle_right, 12)
    write_icon("common_navigation_toggle_left", toggle_left, 12)
    preloader()


if __name__ == "__main__":
    main()
