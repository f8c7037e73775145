#!/usr/bin/env python3
"""Writes the light shapes of ":/res/filter/lightshape": "category.ini" and the "free" and "zud"
folders, each lamp a picture of the light it throws on a wall ("shape-NNN.png") with its IES
photometric file (IESNA LM-63-2002, "shape-NNN.ies") beside it. The lamps are rotationally
symmetric: one candela column over the vertical angles 0 (straight down) to 180 degrees.
Usage: gen_light_shapes.py --list | --out DIR"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from iconshapes import run_files  # noqa: E402
from pngwrite import png_bytes  # noqa: E402

CATEGORIES = """[lamp]
title = Lamps
prefix = shape
"""

VERTICAL = [5 * i for i in range(37)]
SIZE = 64


def spot(width):
    """A beam falling off as a power of the cosine; width is the half-intensity angle."""
    power = math.log(0.5) / math.log(math.cos(math.radians(width)))
    return lambda a: math.cos(math.radians(a)) ** power if a < 90 else 0.0


def ring(centre, spread):
    """A cone of light around centre degrees with a dim core."""
    return lambda a: 0.15 * max(0.0, math.cos(math.radians(a))) + math.exp(-((a - centre) / spread) ** 2)


def updown(width):
    down = spot(width)
    return lambda a: down(a) if a <= 90 else 0.6 * down(180 - a)


# name -> (folder, title, distribution)
LAMPS = {
    "shape-101": ("free", "Narrow spot", spot(12)),
    "shape-102": ("free", "Spot", spot(25)),
    "shape-103": ("free", "Flood", spot(45)),
    "shape-104": ("free", "Ring", ring(30, 8)),
    "shape-201": ("zud", "Up and down", updown(20)),
    "shape-202": ("zud", "Wide ring", ring(50, 12)),
}


def candelas(distribution, peak=1000.0):
    return [round(peak * max(0.0, distribution(a)), 1) for a in VERTICAL]


def ies_text(name, title, distribution):
    values = candelas(distribution)
    lines = [
        "IESNA:LM-63-2002",
        "[TEST] generated",
        "[MANUFAC] DuskmeadowX",
        "[LUMCAT] %s" % name,
        "[LUMINAIRE] %s" % title,
        "TILT=NONE",
        # lamps, lumens per lamp, multiplier, vertical and horizontal angle counts, type C, metres,
        # width, length, height. The reader refuses -1 lumens (absolute photometry), so the
        # lamps give a rated flux.
        "1 1000 1 %d 1 1 2 0 0 0" % len(VERTICAL),
        "1 1 0",
        " ".join(str(a) for a in VERTICAL),
        "0",
        " ".join("%g" % v for v in values),
    ]
    return ("\r\n".join(lines) + "\r\n").encode()


def interpolate(values, angle):
    angle = max(0.0, min(180.0, angle))
    i = min(len(VERTICAL) - 2, int(angle // 5))
    t = (angle - VERTICAL[i]) / 5.0
    return values[i] * (1 - t) + values[i + 1] * t


def wall_picture(distribution):
    """The lamp hangs just in front of the wall at the top centre; each wall point gets the
    intensity toward it times the cosine of incidence over the squared distance."""
    values = candelas(distribution)
    lamp_x, lamp_y, depth = SIZE / 2.0, -4.0, 10.0
    levels = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            dx, dy = x + 0.5 - lamp_x, y + 0.5 - lamp_y
            r2 = dx * dx + dy * dy + depth * depth
            angle = math.degrees(math.acos(dy / math.sqrt(r2)))
            row.append(interpolate(values, angle) * depth / math.sqrt(r2) / r2)
        levels.append(row)
    top = max(max(row) for row in levels) or 1.0
    rows = []
    for row in levels:
        out = []
        for v in row:
            g = min(255, int(255 * (v / top) ** 0.6 + 0.5))
            out += [g, g, g, 255]
        rows.append(out)
    return png_bytes(SIZE, SIZE, rows)


def files():
    out = [("category.ini", CATEGORIES.encode())]
    for name, (folder, title, distribution) in sorted(LAMPS.items()):
        out.append(("%s/%s.png" % (folder, name), lambda d=distribution: wall_picture(d)))
        out.append(("%s/%s.ies" % (folder, name), ies_text(name, title, distribution)))
    return out


if __name__ == "__main__":
    run_files(__doc__, files)
