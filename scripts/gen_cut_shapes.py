#!/usr/bin/env python3
"""Writes the edge shapes of the cut filter (":/res/filter/cut"): "category.ini" and the SVG
drawings of the "edges" folder. Each drawing is 1920 x 1080 units: two light pieces above and
below a black run across the middle. The run's upper boundary is the first piece's edge, its
lower boundary the second piece's; their reference lines lie 100 units above and below the
centre line (rows 440 and 640), where the band lines of the cut fall. The edges only leave
their reference lines outwards, so the teeth show the fill of the gap and the thumbnails,
which leave out the middle of the drawing, show both edges. Tiled shapes repeat across the
width; names ending in "-s" are stretched once along the whole cut.
Usage: gen_cut_shapes.py --list | --out DIR"""
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from iconshapes import run_files  # noqa: E402

WIDTH, HEIGHT = 1920, 1080
UPPER, LOWER = 440, 640
DEPTH = 40.0

CATEGORIES = """[scissor]
title = Edges
prefix = scissor
"""


def triangle(x, period):
    t = (x % period) / period
    return 1 - abs(2 * t - 1)


def torn(seed, roughness):
    """An edge of random steps, the same on every run."""
    rng = random.Random(seed)
    values, v = [], 0.5
    for _ in range(WIDTH // 8 + 1):
        v = min(1.0, max(0.0, v + rng.uniform(-roughness, roughness)))
        values.append(v)
    return lambda x: values[min(len(values) - 1, int(x // 8))]


# Depth of the edge beyond its reference line at x, from 0 to 1 of DEPTH.
SHAPES = {
    "scissor-line": lambda x: 0.0,
    "scissor-zigzag": lambda x: triangle(x, 120),
    "scissor-wave": lambda x: 0.5 - 0.5 * math.cos(2 * math.pi * x / 240),
    "scissor-teeth": lambda x: 1.0 if (x % 160) < 80 else 0.0,
    "scissor-bumps": lambda x: 1 - abs(math.sin(math.pi * x / 160)),
    "scissor-torn-s": torn(7, 0.22),
    "scissor-ripple-s": lambda x: 0.5 + 0.25 * math.sin(x / 47.0) + 0.25 * math.sin(x / 13.0 + 1.0),
}


def svg(depth):
    xs = list(range(0, WIDTH + 1, 4))
    top = ["%d,%.1f" % (x, UPPER - DEPTH * depth(x)) for x in xs]
    bottom = ["%d,%.1f" % (x, LOWER + DEPTH * depth(x)) for x in reversed(xs)]
    return ("<svg xmlns='http://www.w3.org/2000/svg' width='%d' height='%d' viewBox='0 0 %d %d'>\n"
            "<rect x='0' y='0' width='%d' height='%d' fill='#ffffff'/>\n"
            "<polygon fill='#000000' points='%s'/>\n"
            "</svg>\n" % (WIDTH, HEIGHT, WIDTH, HEIGHT, WIDTH, HEIGHT, " ".join(top + bottom))).encode()


def files():
    out = [("category.ini", CATEGORIES.encode())]
    for name, depth in sorted(SHAPES.items()):
        out.append(("edges/%s.svg" % name, lambda depth=depth: svg(depth)))
    return out


if __name__ == "__main__":
    run_files(__doc__, files)
