#!/usr/bin/env python3
"""Draws the object style panel's outline and overlay type icons into the basic theme and writes
the long shadow's opacity curve presets.

Icons are tint sources ("<name>_ico.png" and "@2x"): only their alpha matters, the icon buttons
colour them. Each glyph is a few shapes in unit coordinates (u right, v down, 0..1):
object_text_outline_normal (a letter outlined on its edge), ..._only_out (the outline outside
the letter), ..._only_both (a thick outline on both sides), object_text_mask_all (letter and
outline filled), ..._mask_object (only the letter filled) and ..._mask_stroke (only the outline
filled).

The curve presets are ".acv" files (big-endian words: version 4, four curves, each a point count
and output/input pairs; the master curve shapes the shadow's fade, the colour curves are
straight) under object/longshadow/gradient/.

  python3 scripts/gen_object_style_icons.py --list        output files, one a line
  python3 scripts/gen_object_style_icons.py --out DIR     writes them under DIR
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from iconshapes import icon_files, minus, union, write_unit_icons  # noqa: E402
from scriptargs import list_or_out

SIZE = 18
SS = 3


def rect(x0, y0, x1, y1):
    return lambda u, v: x0 <= u <= x1 and y0 <= v <= y1


def grow(x0, y0, x1, y1, d):
    return rect(x0 - d, y0 - d, x1 + d, y1 + d)


# The letter: a square "O" block, its outline drawn at different offsets.
L = (0.3, 0.3, 0.7, 0.7)
LETTER = rect(*L)


def band(inner, outer):
    return minus(grow(*L, outer), grow(*L, inner))


ICONS = {
    "object_text_outline_normal": union(band(-0.06, 0.06), rect(0.4, 0.4, 0.6, 0.6)),
    "object_text_outline_only_out": union(LETTER, band(0.08, 0.18)),
    "object_text_outline_only_both": union(band(-0.1, 0.16)),
    "object_text_mask_all": union(grow(*L, 0.16)),
    "object_text_mask_object": union(LETTER, band(0.12, 0.16)),
    "object_text_mask_stroke": union(band(0.02, 0.16), band(-0.02, 0.0)),
}

STRAIGHT = [(0, 0), (255, 255)]

# Fades of the long shadow's opacity along its length.
CURVES = [
    ("curve-01-linear", [(0, 0), (255, 255)]),
    ("curve-02-ease-in", [(0, 0), (128, 64), (255, 255)]),
    ("curve-03-ease-out", [(0, 0), (128, 192), (255, 255)]),
    ("curve-04-soft-s", [(0, 0), (64, 40), (192, 216), (255, 255)]),
    ("curve-05-plateau", [(0, 0), (64, 200), (255, 255)]),
    ("curve-06-late", [(0, 0), (192, 40), (255, 255)]),
]


def acv_bytes(master):
    out = struct.pack(">HH", 4, 4)
    for points in (master, STRAIGHT, STRAIGHT, STRAIGHT):
        out += struct.pack(">H", len(points))
        for x, y in sorted(points):
            out += struct.pack(">HH", y, x)
    return out


def curve_files():
    return ["object/longshadow/gradient/%s.acv" % name for name, _ in CURVES]


def write(root):
    theme = os.path.join(root, "themes", "basic")
    os.makedirs(theme, exist_ok=True)
    write_unit_icons(theme, {name: (SIZE, inside) for name, inside in ICONS.items()}, SS)
    for (name, master), path in zip(CURVES, curve_files()):
        target = os.path.join(root, path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target + ".tmp", "wb") as f:
            f.write(acv_bytes(master))
        os.replace(target + ".tmp", target)


def main():
    out = list_or_out(__doc__)
    if out is None:
        print("\n".join(icon_files(sorted(ICONS)) + curve_files()))
        return 0
    write(out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
