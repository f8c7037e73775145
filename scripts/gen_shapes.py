#!/usr/bin/env python3
"""Writes the decoration shapes of ":/res/shapes" ("category.ini", the "free" and "zud"
folders, each shape one SVG with a single filled path) and draws the shape page's fit icons
and the decoration panel's merge icon into the basic theme.

Shapes are silhouettes on a 100 x 100 view box: polar outlines r(t) sampled into one closed
path, so every file has exactly one <path>. Icons are tint sources ("<name>_ico.png" and "@2x"):
only their alpha matters.

  python3 scripts/gen_shapes.py --list        output files, one a line
  python3 scripts/gen_shapes.py --out DIR     writes them under DIR
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from iconshapes import icon_files as tint_files, run, union, write_unit_icons  # noqa: E402
from pngwrite import in_polygon, seg_dist  # noqa: E402

CATEGORIES = """[basic]
title = Basic
prefix = basic

[nature]
title = Nature
prefix = flower,leaf

[zud]
title = Symbols
prefix = zud
"""

STEPS = 180


def polar(radius, rotate=-90.0):
    """A closed outline around (50, 50) with radius(t) in view-box units, t in radians."""
    points = []
    for i in range(STEPS):
        t = 2 * math.pi * i / STEPS
        r = radius(t)
        a = t + math.radians(rotate)
        points.append((50 + r * math.cos(a), 50 + r * math.sin(a)))
    return points


def star(tips, outer, inner):
    points = []
    for i in range(tips * 2):
        r = outer if i % 2 == 0 else inner
        a = math.pi * i / tips - math.pi / 2
        points.append((50 + r * math.cos(a), 50 + r * math.sin(a)))
    return points


def regular(sides, r, rotate=-90.0):
    return [(50 + r * math.cos(2 * math.pi * i / sides + math.radians(rotate)),
             50 + r * math.sin(2 * math.pi * i / sides + math.radians(rotate))) for i in range(sides)]


def heart():
    points = []
    for i in range(STEPS):
        t = 2 * math.pi * i / STEPS
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        points.append((50 + x * 2.8, 46 - y * 2.8))
    return points


def drop():
    # A teardrop: pointed at the top, round below.
    points = []
    for i in range(STEPS):
        t = 2 * math.pi * i / STEPS
        points.append((50 + 40 * math.sin(t) * math.sin(t / 2), 52 - 46 * math.cos(t)))
    return points


def leaf():
    points = []
    for i in range(STEPS):
        t = 2 * math.pi * i / STEPS
        x = 30 * math.sin(t) * (1 - 0.35 * math.cos(t))
        y = -44 * math.cos(t)
        # Leaning to the right.
        points.append((50 + x + 0.25 * y, 50 + y))
    return points


def cloud():
    return polar(lambda t: 30 + 8 * abs(math.sin(3.5 * t)) ** 0.6 * (1.1 if math.sin(t) < 0 else 0.9), rotate=0)


def bubble():
    # An oval with a tail at the lower left, walked once round.
    points = []
    for i in range(STEPS):
        t = 2 * math.pi * i / STEPS
        points.append((50 + 44 * math.cos(t), 42 + 32 * math.sin(t)))
    # Replace the arc near 125 degrees by the tail.
    a0, a1 = int(STEPS * 110 / 360), int(STEPS * 130 / 360)
    return points[:a0] + [(18, 92)] + points[a1:]


def crescent():
    # The outer circle's arc outside a bite circle, back along the bite's arc inside it.
    cx, cy, r = 66.0, 38.0, 34.0
    n = STEPS * 2
    outer = [(50 + 45 * math.cos(2 * math.pi * i / n), 50 + 45 * math.sin(2 * math.pi * i / n)) for i in range(n)]
    keep = [math.hypot(x - cx, y - cy) >= r for x, y in outer]
    start = next(i for i in range(n) if keep[i] and not keep[i - 1])
    arc_out = [outer[(start + k) % n] for k in range(n) if keep[(start + k) % n]]
    # The bite's arc runs from the last kept point back to the first.
    x_end, y_end = arc_out[-1]
    x_start, y_start = arc_out[0]
    a_end = math.atan2(y_end - cy, x_end - cx)
    a_start = math.atan2(y_start - cy, x_start - cx)
    bite = []
    candidates = [(cx + r * math.cos(a), cy + r * math.sin(a))
                  for a in (a_end + (a_start - a_end) * k / 60.0 for k in range(1, 60))]
    # Take whichever way round stays inside the outer circle.
    if all(math.hypot(x - 50, y - 50) <= 45.5 for x, y in candidates):
        bite = candidates
    else:
        span = (a_start - a_end) - math.copysign(2 * math.pi, a_start - a_end)
        bite = [(cx + r * math.cos(a_end + span * k / 60.0), cy + r * math.sin(a_end + span * k / 60.0))
                for k in range(1, 60)]
    return arc_out + bite


SHAPES = {
    "free/basic-01": polar(lambda t: 46),
    "free/basic-02": star(5, 48, 20),
    "free/basic-03": regular(6, 47),
    "free/basic-04": heart(),
    "free/basic-05": regular(4, 48),
    "free/flower-01": polar(lambda t: 30 + 17 * abs(math.cos(3 * t))),
    "free/flower-02": polar(lambda t: 28 + 20 * abs(math.cos(2.5 * t)) ** 0.7),
    "free/leaf-01": leaf(),
    "free/leaf-02": drop(),
    "zud/zud-01": cloud(),
    "zud/zud-02": bubble(),
    "zud/zud-03": crescent(),
    "zud/zud-04": star(8, 48, 32),
}


def svg_text(points):
    d = "M" + " L".join("%.2f %.2f" % p for p in points) + " Z"
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100">\n'
            '  <path fill="#000000" d="%s"/>\n</svg>\n' % d)


# Icons, in unit coordinates (u right, v down, 0..1).
SIZE = 18
SS = 3
W = 0.06


def seg(x0, y0, x1, y1, w=W):
    return lambda u, v: seg_dist(u, v, x0, y0, x1, y1) <= w


def box(x0, y0, x1, y1, w=W):
    return union(seg(x0, y0, x1, y0, w), seg(x1, y0, x1, y1, w), seg(x1, y1, x0, y1, w), seg(x0, y1, x0, y0, w))


def ellipse(cx, cy, rx, ry):
    return lambda u, v: ((u - cx) / rx) ** 2 + ((v - cy) / ry) ** 2 <= 1


def poly(points):
    return lambda u, v: in_polygon(points, u, v)


ICONS = {
    # The photo as a wide box; the shape sits in its centred square.
    "shape_nostretch": union(box(0.06, 0.2, 0.94, 0.8), ellipse(0.5, 0.5, 0.2, 0.2)),
    # The shape fills the whole wide box.
    "shape_stretch": union(box(0.06, 0.2, 0.94, 0.8), ellipse(0.5, 0.5, 0.36, 0.2)),
    # The picture cut down to the square around the shape.
    "shape_crop": union(box(0.22, 0.22, 0.78, 0.78), ellipse(0.5, 0.5, 0.2, 0.2),
                        seg(0.06, 0.22, 0.22, 0.22), seg(0.78, 0.78, 0.94, 0.78),
                        seg(0.22, 0.06, 0.22, 0.22), seg(0.78, 0.78, 0.78, 0.94)),
    # Two layers pressed into one: an arrow down onto a filled sheet.
    "common_merge": union(box(0.14, 0.1, 0.56, 0.44), box(0.44, 0.22, 0.86, 0.56),
                          seg(0.5, 0.56, 0.5, 0.74), poly([(0.38, 0.66), (0.62, 0.66), (0.5, 0.8)]),
                          poly([(0.12, 0.82), (0.88, 0.82), (0.88, 0.94), (0.12, 0.94)])),
}


def shape_files():
    return ["shapes/category.ini"] + ["shapes/%s.svg" % name for name in sorted(SHAPES)]


def icon_files():
    return tint_files(sorted(ICONS))


def files():
    return shape_files() + icon_files()


def write(root):
    for sub in ("shapes/free", "shapes/zud", "themes/basic"):
        os.makedirs(os.path.join(root, sub), exist_ok=True)
    with open(os.path.join(root, "shapes", "category.ini"), "w") as f:
        f.write(CATEGORIES)
    for name in sorted(SHAPES):
        with open(os.path.join(root, "shapes", name + ".svg"), "w") as f:
            f.write(svg_text(SHAPES[name]))
    write_unit_icons(os.path.join(root, "themes", "basic"), {name: (SIZE, inside) for name, inside in ICONS.items()}, SS)


if __name__ == "__main__":
    sys.exit(run(__doc__, files, write))
