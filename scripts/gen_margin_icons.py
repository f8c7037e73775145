#!/usr/bin/env python3
"""Draws the margin page's rounding row icon and its pixel/percent unit switch into the basic
theme. The page's side icons ("editor_margin_nsew", "_top", ...) are the text frame's, drawn by
gen_text_frame_icons.py.

Icons are tint sources ("<name>_ico.png" and "@2x"): only their alpha matters, the icon
buttons colour them. Each glyph is a few strokes in unit coordinates (u right, v down, 0..1).

  python3 scripts/gen_margin_icons.py --list        output files, one a line
  python3 scripts/gen_margin_icons.py --out DIR     writes them under DIR
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pngwrite import mask_rows, png_bytes, seg_dist  # noqa: E402

SIZE = 18
SS = 3
W = 0.06


def union(*shapes):
    return lambda u, v: any(s(u, v) for s in shapes)


def seg(x0, y0, x1, y1, w=W):
    return lambda u, v: seg_dist(u, v, x0, y0, x1, y1) <= w


def ring(cx, cy, r, w=W):
    return lambda u, v: abs(math.hypot(u - cx, v - cy) - r) <= w


def arc(cx, cy, r, a0, a1, w=W):
    """Angles in degrees, clockwise on screen from the +u axis."""
    def inside(u, v):
        if abs(math.hypot(u - cx, v - cy) - r) > w:
            return False
        a = math.degrees(math.atan2(v - cy, u - cx)) % 360
        return (a0 <= a <= a1) if a0 <= a1 else (a >= a0 or a <= a1)
    return inside


# A box whose top-right corner is rounded off, with a thin diagonal pointing at the round.
ROUND = union(seg(0.15, 0.85, 0.15, 0.15), seg(0.15, 0.15, 0.5, 0.15), arc(0.5, 0.5, 0.35, 270, 360),
              seg(0.85, 0.5, 0.85, 0.85), seg(0.85, 0.85, 0.15, 0.85), seg(0.35, 0.65, 0.6, 0.4, 0.04))

ICONS = {
    "editor_round": ROUND,
}


def files():
    return ["themes/basic/%s_ico%s.png" % (name, suffix) for name in sorted(ICONS) for suffix in ("", "@2x")]


def main():
    if len(sys.argv) == 2 and sys.argv[1] == "--list":
        print("\n".join(files()))
        return 0
    if len(sys.argv) != 3 or sys.argv[1] != "--out":
        print(__doc__, file=sys.stderr)
        return 2
    out = os.path.join(sys.argv[2], "themes", "basic")
    os.makedirs(out, exist_ok=True)
    for name in sorted(ICONS):
        inside = ICONS[name]
        for scale, suffix in ((1, ""), (2, "@2x")):
            s = SIZE * scale
            rows = mask_rows(s, s, inside, s, s, SS)
            if scale == 1 and not any(b for row in rows for b in row[3::4]):
                raise SystemExit("%s draws nothing" % name)
            with open(os.path.join(out, "%s_ico%s.png" % (name, suffix)), "wb") as f:
                f.write(png_bytes(s, s, rows))
    return 0


if __name__ == "__main__":
    sys.exit(main())
