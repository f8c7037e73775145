#!/usr/bin/env python3
"""Writes the film looks page's curve presets and the overlay lists' empty-entry picture:

- curves/basic/: the seven named looks (crossprocess, velvia, provia, portra, agfa, Kinsfolk,
  Primavera), ".acv" curve presets (big-endian words: version 4, four curves master, red, green,
  blue, each a point count and output/input pairs);
- curves/free/ and curves/zud/: a few "Group-Title.acv" looks, listed by group on the page;
- themes/basic/overlay_none.png and "@2x": the picture of an overlay list's "none" entry, a light
  panel crossed out by a grey ring and bar.

Usage: gen_film_looks.py --list | --out OUTDIR (the build writes OUTDIR).
"""
from scriptargs import list_or_out
import math
import os
import struct
import sys

from pngwrite import png_bytes

STRAIGHT = [(0, 0), (255, 255)]

# Each look: (master, red, green, blue) as (input, output) points.
LOOKS = {
    "basic/crossprocess": ([(0, 0), (64, 52), (192, 210), (255, 255)],
                           [(0, 20), (128, 150), (255, 240)],
                           [(0, 0), (96, 88), (192, 214), (255, 255)],
                           [(0, 48), (128, 118), (255, 200)]),
    "basic/velvia": ([(0, 0), (64, 50), (128, 130), (192, 214), (255, 255)],
                     [(0, 0), (128, 134), (255, 255)],
                     [(0, 0), (128, 132), (255, 255)],
                     [(0, 0), (128, 124), (255, 248)]),
    "basic/provia": ([(0, 0), (64, 58), (192, 200), (255, 255)], STRAIGHT, STRAIGHT,
                     [(0, 4), (128, 130), (255, 255)]),
    "basic/portra": ([(0, 10), (64, 70), (192, 196), (255, 246)],
                     [(0, 0), (128, 136), (255, 255)],
                     [(0, 0), (128, 130), (255, 252)],
                     [(0, 0), (128, 120), (255, 240)]),
    "basic/agfa": ([(0, 0), (64, 54), (192, 206), (255, 255)],
                   [(0, 8), (128, 138), (255, 250)],
                   [(0, 0), (128, 124), (255, 255)],
                   [(0, 14), (128, 122), (255, 236)]),
    "basic/Kinsfolk": ([(0, 28), (128, 132), (255, 232)],
                       [(0, 10), (128, 140), (255, 250)],
                       [(0, 4), (128, 128), (255, 244)],
                       [(0, 24), (128, 112), (255, 220)]),
    "basic/Primavera": ([(0, 0), (96, 104), (192, 212), (255, 255)],
                        [(0, 0), (128, 132), (255, 255)],
                        [(0, 6), (128, 140), (255, 255)],
                        [(0, 0), (128, 122), (255, 246)]),
    "free/Warm-Glow": ([(0, 12), (128, 136), (255, 248)], [(0, 0), (128, 146), (255, 255)], STRAIGHT,
                       [(0, 0), (128, 112), (255, 236)]),
    "free/Warm-Dusk": ([(0, 0), (128, 120), (255, 240)], [(0, 16), (128, 142), (255, 255)],
                       [(0, 0), (128, 124), (255, 248)], [(0, 0), (128, 108), (255, 226)]),
    "free/Cool-Mist": ([(0, 20), (128, 134), (255, 244)], [(0, 0), (128, 118), (255, 240)], STRAIGHT,
                       [(0, 10), (128, 142), (255, 255)]),
    "zud/Fade-Soft": ([(0, 36), (128, 130), (255, 226)], STRAIGHT, STRAIGHT, STRAIGHT),
    "zud/Fade-Blue": ([(0, 30), (128, 128), (255, 230)], [(0, 0), (128, 122), (255, 246)], STRAIGHT,
                      [(0, 18), (128, 140), (255, 255)]),
}


def acv_bytes(curves):
    out = struct.pack(">HH", 4, len(curves))
    for points in curves:
        out += struct.pack(">H", len(points))
        for x, y in sorted(points):
            out += struct.pack(">HH", y, x)
    return out


def none_rows(width, height):
    # Light panel, a grey ring with a bar across it: "no picture".
    rows = []
    cx, cy = width / 2.0, height / 2.0
    r = min(width, height) * 0.3
    t = max(1.5, min(width, height) * 0.05)
    c, s = math.cos(math.radians(45)), math.sin(math.radians(45))
    for y in range(height):
        row = []
        for x in range(width):
            px, py = x + 0.5 - cx, y + 0.5 - cy
            d = math.hypot(px, py)
            ring = abs(d - r) < t
            bar = abs(px * s - py * c) < t and d < r
            if ring or bar:
                row += [150, 150, 150, 255]
            else:
                row += [228, 228, 228, 255]
        rows.append(row)
    return rows


def names():
    out = ["curves/%s.acv" % look for look in LOOKS]
    out += ["themes/basic/overlay_none.png", "themes/basic/overlay_none@2x.png"]
    return out


def write(out_dir):
    for look, curves in LOOKS.items():
        path = os.path.join(out_dir, "curves", look + ".acv")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(acv_bytes(list(curves)))
    theme = os.path.join(out_dir, "themes", "basic")
    os.makedirs(theme, exist_ok=True)
    for scale, suffix in ((1, ""), (2, "@2x")):
        w, h = 100 * scale, 60 * scale
        with open(os.path.join(theme, "overlay_none%s.png" % suffix), "wb") as f:
            f.write(png_bytes(w, h, none_rows(w, h)))


if __name__ == "__main__":
    out = list_or_out(__doc__)
    if out is None:
        print("\n".join(names()))
    else:
        write(out)
