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
from gen_mode_bar_icons import disc, line, minus, rbox, union  # noqa: E402
from pngwrite import mask_rows, png_bytes  # noqa: E402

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
    names = []
    for name in ICONS:
        names += ["themes/basic/%s_ico.png" % name, "themes/basic/%s_ico@2x.png" % name]
    for name in PICTURES:
        names += ["themes/basic/%s.png" % name, "themes/basic/%s@2x.png" % name]
    return names


def main():
    if len(sys.argv) == 2 and sys.argv[1] == "--list":
        print("\n".join(outputs()))
        return 0
    if len(sys.argv) != 3 or sys.argv[1] != "--out":
        print(__doc__, file=sys.stderr)
        return 2
    out = os.path.join(sys.argv[2], "themes", "basic")
    os.makedirs(out, exist_ok=True)
    for name, shape in ICONS.items():
        for scale, suffix in ((1, ""), (2, "@2x")):
            px = S * scale
            with open(os.path.join(out, "%s_ico%s.png" % (name, suffix)), "wb") as f:
                f.write(png_bytes(px, px, mask_rows(px, px, shape, scale, scale, 4)))
    for name, colour in PICTURES.items():
        for scale, suffix in ((1, ""), (2, "@2x")):
            px = SLOT * scale
            rows = [list(colour) * px for _ in range(px)]
            with open(os.path.join(out, "%s%s.png" % (name, suffix)), "wb") as f:
                f.write(png_bytes(px, px, rows))
    return 0


if __name__ == "__main__":
    sys.exit(main())
