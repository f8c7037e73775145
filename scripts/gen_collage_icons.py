#!/usr/bin/env python3
"""Draws the Collage tab's icons: the insert button, the photo-count group buttons
("collage_02" to "collage_09", "collage_00" for ten, "collage_01" for one), the clipboard entry
of the object menu, the region controls' tone buttons and the property frame's size swap and
pixel/percent switch.

Tint sources ("themes/basic/<name>_ico.png" and "@2x"): only the alpha matters.

  python3 scripts/gen_collage_icons.py --list        names, one a line
  python3 scripts/gen_collage_icons.py --out DIR     writes them under DIR
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_mode_bar_icons import arc, frame, line, poly, rbox, ring  # noqa: E402
from iconshapes import disc, icon_files, run, union, write_pixel_icons  # noqa: E402

S = 20

# Seven segments in a 5 x 9 cell: top, upper left, upper right, middle, lower left, lower right,
# bottom.
SEGMENTS = {
    "0": "abcefg", "1": "cf", "2": "acdeg", "3": "acdfg", "4": "bcdf",
    "5": "abdfg", "6": "abdefg", "7": "acf", "8": "abcdefg", "9": "abcdfg",
}


def digit(ch, x0, y0, w=5.0, h=10.0, t=0.9):
    x1, ym, y1 = x0 + w, y0 + h / 2, y0 + h
    seg = {
        "a": line((x0, y0), (x1, y0), w=t), "b": line((x0, y0), (x0, ym), w=t),
        "c": line((x1, y0), (x1, ym), w=t), "d": line((x0, ym), (x1, ym), w=t),
        "e": line((x0, ym), (x0, y1), w=t), "f": line((x1, ym), (x1, y1), w=t),
        "g": line((x0, y1), (x1, y1), w=t),
    }
    return union(*[seg[s] for s in SEGMENTS[ch]])


def number(text):
    # Centred in the 20 px square, 2 px between digits.
    w = 5.0
    total = len(text) * w + (len(text) - 1) * 2.5
    x = (S - total) / 2
    parts = []
    for ch in text:
        parts.append(digit(ch, x, 5))
        x += w + 2.5
    return union(*parts)


def sun(cx, cy, r, rays):
    spokes = []
    for k in range(8):
        a = math.radians(45 * k)
        spokes.append(line((cx + (r + 1.5) * math.cos(a), cy + (r + 1.5) * math.sin(a)),
                           (cx + (r + rays) * math.cos(a), cy + (r + rays) * math.sin(a)), w=0.8))
    return spokes


ICONS = {
    # A photo frame with a plus.
    "collage_insert": union(frame(2, 4, 14, 16, 1), line((16, 2), (16, 10)), line((12, 6), (20, 6))),
    "object_clipboard": union(frame(4, 3, 16, 18, 1), rbox(7, 1.5, 13, 5, 1), line((7, 9), (13, 9)),
                              line((7, 12), (13, 12)), line((7, 15), (11, 15))),
    "collage_deepen": union(ring(10, 10, 7), poly((10, 3), (10, 17), (4.5, 14), (3, 10), (4.5, 6))),
    "collage_brighten": union(disc(10, 10, 3.5), *sun(10, 10, 3.5, 4.5)),
    "collage_darken": union(ring(10, 10, 3.5, w=0.8), *sun(10, 10, 3.5, 3.0)),
    "collage_temperature": union(frame(8, 2, 12, 13, 2, t=1.2), disc(10, 15, 3.5), line((10, 8), (10, 14), w=0.9),
                                 line((14, 5), (16, 5), w=0.6), line((14, 8), (16, 8), w=0.6)),
    "common_swap": union(line((4, 7), (16, 7)), poly((16, 3.5), (19.5, 7), (16, 10.5)),
                         line((4, 13), (16, 13)), poly((4, 9.5), (0.5, 13), (4, 16.5))),
}
for n in range(10):
    ICONS["collage_%02d" % n] = number("10" if n == 0 else str(n))


def outputs():
    return icon_files(ICONS)


def write(root):
    out = os.path.join(root, "themes", "basic")
    os.makedirs(out, exist_ok=True)
    write_pixel_icons(out, {name: (S, shape) for name, shape in ICONS.items()})


if __name__ == "__main__":
    sys.exit(run(__doc__, outputs, write))
