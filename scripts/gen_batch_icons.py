#!/usr/bin/env python3
"""Draws the Batch tab panel's icons: the section check mark, the slot close button, the on/off
switch, and the two theme images behind an object slot's thumbnail (its border and its ground).

Tint sources ("themes/basic/<name>_ico.png" and "@2x"): only the alpha matters. The slot images
are plain theme pictures ("themes/basic/<name>.png" and "@2x").

  python3 scripts/gen_batch_icons.py --list        names, one a line
  python3 scripts/gen_batch_icons.py --out DIR     writes them under DIR
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_mode_bar_icons import line, rbox  # noqa: E402
from iconshapes import disc, icon_files, minus, run, union, write_pixel_icons  # noqa: E402
from pngwrite import png_bytes  # noqa: E402

S = 20

ICONS = {
    "batch_check": line((4, 10.5), (8.5, 15), (16, 5.5), w=1.2),
    "batch_close": union(line((6, 6), (14, 14), w=0.9), line((14, 6), (6, 14), w=0.9)),
    "common_switch": union(minus(rbox(1, 5, 19, 15, 5), rbox(2.5, 6.5, 17.5, 13.5, 3.5)), disc(14, 10, 3)),
}

# Slot pictures, 28 px: a grey frame and a light ground inside it.
SLOT = 28
PICTURES = {
    "batch_insert_bgborder_nor": (0x9a, 0x9a, 0x9a, 255),
    "batch_insert_bg_nor": (0xf2, 0xf2, 0xf2, 255),
}


def outputs():
    names = icon_files(ICONS)
    for name in PICTURES:
        names += ["themes/basic/%s.png" % name, "themes/basic/%s@2x.png" % name]
    return names


def write(root):
    out = os.path.join(root, "themes", "basic")
    os.makedirs(out, exist_ok=True)
    write_pixel_icons(out, {name: (S, shape) for name, shape in ICONS.items()})
    for name, colour in PICTURES.items():
        for scale, suffix in ((1, ""), (2, "@2x")):
            px = SLOT * scale
            rows = [list(colour) * px for _ in range(px)]
            with open(os.path.join(out, "%s%s.png" % (name, suffix)), "wb") as f:
                f.write(png_bytes(px, px, rows))


if __name__ == "__main__":
    sys.exit(run(__doc__, outputs, write))
