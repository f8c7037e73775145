#!/usr/bin/env python3
"""Draws the main window's theme icons into resources/res/themes/basic/.

Each icon is a tint source ("<name>_ico.png" and "@2x"): only its alpha matters, the
icon buttons colour it per state from the theme's ICO_* definitions. Themes without
their own copy fall back to "basic".

Run from the repository root:  python3 scripts/gen_shell_theme_icons.py
"""
import argparse
import math
import os
import sys

from pngwrite import png_bytes, seg_dist

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "resources", "res", "themes", "basic")
SS = 4


def render(width, height, coverage):
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            hits = 0
            for sy in range(SS):
                for sx in range(SS):
                    if coverage((x + (sx + 0.5) / SS) / width, (y + (sy + 0.5) / SS) / height, width / height):
                        hits += 1
            row += [0, 0, 0, round(255 * hits / (SS * SS))]
        rows.append(row)
    return rows


def logo(ux, uy, aspect):
    # A crescent moon over a meadow at dusk.
    moon = math.hypot(ux - 0.5, uy - 0.36) < 0.26 and math.hypot(ux - 0.62, uy - 0.28) > 0.21
    meadow = uy > 0.74 + 0.05 * math.sin(ux * math.pi * 3.0) and uy < 0.9 and 0.04 < ux < 0.96
    return moon or meadow


def gear(ux, uy, aspect):
    dx, dy = ux - 0.5, uy - 0.5
    r = math.hypot(dx, dy)
    angle = math.atan2(dy, dx)
    teeth = 0.42 if math.cos(angle * 8) > 0.2 else 0.33
    return 0.14 < r < teeth


def panel_toggle(ux, uy, aspect):
    # Two stacked chevrons pointing left (scaled for a tall, narrow icon).
    px = ux * aspect
    d = min(seg_dist(px, uy, 0.75 * aspect, 0.3, 0.25 * aspect, 0.5),
            seg_dist(px, uy, 0.25 * aspect, 0.5, 0.75 * aspect, 0.7))
    return d < 0.07


ICONS = [
    ("common_logo_win_ico", 24, 24, logo),
    ("common_option_ico", 18, 18, gear),
    ("common_panel_toggle_h_ico", 10, 20, panel_toggle),
]


def main():
    # No arguments: the files go where the docstring says; -h prints it and writes nothing.
    argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter).parse_args()
    written = []
    for name, w, h, shape in ICONS:
        for scale, suffix in ((1, ""), (2, "@2x")):
            file_name = name + suffix + ".png"
            with open(os.path.join(OUT, file_name), "wb") as f:
                f.write(png_bytes(w * scale, h * scale, render(w * scale, h * scale, shape)))
            written.append(file_name)
    print("wrote", ", ".join(written))


if __name__ == "__main__":
    sys.exit(main())
