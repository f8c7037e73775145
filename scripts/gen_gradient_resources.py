#!/usr/bin/env python3
"""Writes the gradient pickers' resources:

- resources/res/object/gradient/curve-17-s.acv: the default duo-tone curve, a gentle S on the
  master curve (big-endian words: version 4, four curves, each a point count and output/input
  pairs), the colour curves straight;
- resources/res/curves/basic/bandicoot.acv: the "Bandicoot" look applied after grey scale: a
  firm S with lifted blacks and softened whites on the master curve, red raised and blue lowered
  in the middle tones for a warm cast;
- the style chooser's icons "editor_gradient_type_{linear,radial,conical,reflected}_ico.png"
  (tint sources, only the alpha matters) and "@2x" into resources/res/themes/basic/;
- the fill picker's transparent tile "common_transparent_nor.png" and "@2x": a grey and white
  checker crossed by a red diagonal.

Run from the repository root:  python3 scripts/gen_gradient_resources.py
"""
import math
import os
import struct

from pngwrite import png_bytes

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
THEME = os.path.join(ROOT, "resources", "res", "themes", "basic")
GRADIENT = os.path.join(ROOT, "resources", "res", "object", "gradient")
CURVES = os.path.join(ROOT, "resources", "res", "curves", "basic")
SS = 4

# (input, output) points of the master curve; an S that darkens shadows and lifts highlights.
S_CURVE = [(0, 0), (64, 44), (128, 128), (192, 212), (255, 255)]
STRAIGHT = [(0, 0), (255, 255)]
BANDICOOT_MASTER = [(0, 24), (64, 52), (128, 134), (192, 208), (255, 240)]
BANDICOOT_RED = [(0, 0), (128, 146), (255, 255)]
BANDICOOT_BLUE = [(0, 0), (128, 108), (255, 236)]


def acv_bytes(curves):
    out = struct.pack(">HH", 4, len(curves))
    for points in curves:
        out += struct.pack(">H", len(points))
        for x, y in sorted(points):
            out += struct.pack(">HH", y, x)
    return out


def inset(u, v, margin=0.12):
    return margin < u < 1 - margin and margin < v < 1 - margin


def linear(u, v):
    # A square whose density rises from top to bottom.
    return 0.25 + 0.75 * (v - 0.12) / 0.76 if inset(u, v) else 0.0


def radial(u, v):
    r = math.hypot(u - 0.5, v - 0.5)
    return 1.0 - 0.75 * r / 0.4 if r < 0.4 else 0.0


def conical(u, v):
    r = math.hypot(u - 0.5, v - 0.5)
    if r >= 0.4:
        return 0.0
    a = (math.atan2(v - 0.5, u - 0.5) + math.pi) / (2 * math.pi)
    return 0.25 + 0.75 * a


def reflected(u, v):
    # Dense at the middle row, thin at the top and bottom edges.
    return 1.0 - 0.75 * abs(v - 0.5) / 0.38 if inset(u, v) else 0.0


def density_rows(size, density):
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            total = 0.0
            for sy in range(SS):
                for sx in range(SS):
                    total += max(0.0, min(1.0, density((x + (sx + 0.5) / SS) / size, (y + (sy + 0.5) / SS) / size)))
            row += [0, 0, 0, round(255 * total / (SS * SS))]
        rows.append(row)
    return rows


def write_icon(name, density, size=16):
    for scale, suffix in ((1, ""), (2, "@2x")):
        s = size * scale
        with open(os.path.join(THEME, "%s_ico%s.png" % (name, suffix)), "wb") as f:
            f.write(png_bytes(s, s, density_rows(s, density)))


def transparent_rows(size):
    cell = size // 4
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            grey = 255 if ((x // cell) + (y // cell)) % 2 == 0 else 204
            # The red stroke from bottom-left to top-right that marks "no fill".
            if abs((x + 0.5) - (size - (y + 0.5))) < size / 16:
                row += [230, 40, 40, 255]
            else:
                row += [grey, grey, grey, 255]
        rows.append(row)
    return rows


def main():
    os.makedirs(GRADIENT, exist_ok=True)
    with open(os.path.join(GRADIENT, "curve-17-s.acv"), "wb") as f:
        f.write(acv_bytes([S_CURVE, STRAIGHT, STRAIGHT, STRAIGHT]))
    os.makedirs(CURVES, exist_ok=True)
    with open(os.path.join(CURVES, "bandicoot.acv"), "wb") as f:
        f.write(acv_bytes([BANDICOOT_MASTER, BANDICOOT_RED, STRAIGHT, BANDICOOT_BLUE]))
    write_icon("editor_gradient_type_linear", linear)
    write_icon("editor_gradient_type_radial", radial)
    write_icon("editor_gradient_type_conical", conical)
    write_icon("editor_gradient_type_reflected", reflected)
    for scale, suffix in ((1, ""), (2, "@2x")):
        s = 24 * scale
        with open(os.path.join(THEME, "common_transparent_nor%s.png" % suffix), "wb") as f:
            f.write(png_bytes(s, s, transparent_rows(s)))


if __name__ == "__main__":
    main()
