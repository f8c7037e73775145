#!/usr/bin/env python3
"""Draws the text frame's font style and alignment icons and the background popup's margin
icons into the basic theme.

Icons are tint sources ("<name>_ico.png" and "@2x"): only their alpha matters, the icon
buttons colour them. Each glyph is a few strokes in unit coordinates (u right, v down, 0..1).

  python3 scripts/gen_text_frame_icons.py --list        output files, one a line
  python3 scripts/gen_text_frame_icons.py --out DIR     writes them under DIR
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from iconshapes import run_unit_icons, union  # noqa: E402
from pngwrite import seg_dist  # noqa: E402

SIZE = 18
SS = 3
W = 0.06


def seg(x0, y0, x1, y1, w=W):
    return lambda u, v: seg_dist(u, v, x0, y0, x1, y1) <= w


def arc(cx, cy, r, a0, a1, w=W):
    def inside(u, v):
        d = math.hypot(u - cx, v - cy)
        if abs(d - r) > w:
            return False
        a = math.degrees(math.atan2(v - cy, u - cx)) % 360
        return (a0 <= a <= a1) if a0 <= a1 else (a >= a0 or a <= a1)
    return inside


def lines(widths, anchor):
    shapes = []
    for i, width in enumerate(widths):
        v = 0.2 + i * 0.2
        if anchor == "left":
            x0, x1 = 0.15, 0.15 + width
        elif anchor == "right":
            x0, x1 = 0.85 - width, 0.85
        else:
            x0, x1 = 0.5 - width / 2, 0.5 + width / 2
        shapes.append(seg(x0, v, x1, v))
    return union(*shapes)


BOLD_W = 0.09
ICONS = {
    "text_font_bold": union(seg(0.3, 0.15, 0.3, 0.85, BOLD_W), seg(0.3, 0.15, 0.55, 0.15, BOLD_W),
                            seg(0.3, 0.5, 0.58, 0.5, BOLD_W), seg(0.3, 0.85, 0.6, 0.85, BOLD_W),
                            arc(0.55, 0.325, 0.175, 270, 90, BOLD_W), arc(0.6, 0.675, 0.175, 270, 90, BOLD_W)),
    "text_font_italic": union(seg(0.58, 0.15, 0.42, 0.85), seg(0.45, 0.15, 0.72, 0.15), seg(0.28, 0.85, 0.55, 0.85)),
    "text_font_underline": union(seg(0.3, 0.12, 0.3, 0.55), seg(0.7, 0.12, 0.7, 0.55), arc(0.5, 0.55, 0.2, 0, 180),
                                 seg(0.2, 0.9, 0.8, 0.9)),
    "text_font_strikethrough": union(arc(0.5, 0.32, 0.18, 150, 20), arc(0.5, 0.68, 0.18, 330, 200),
                                     seg(0.15, 0.5, 0.85, 0.5)),
    "text_align_left": lines([0.7, 0.45, 0.7, 0.45], "left"),
    "text_align_center": lines([0.7, 0.45, 0.7, 0.45], "center"),
    "text_align_right": lines([0.7, 0.45, 0.7, 0.45], "right"),
}


def frame_with(side):
    """A box with the margin band of one side (or every side) drawn thick."""
    box = [seg(0.15, 0.15, 0.85, 0.15), seg(0.85, 0.15, 0.85, 0.85), seg(0.85, 0.85, 0.15, 0.85),
           seg(0.15, 0.85, 0.15, 0.15)]
    inner = {"top": seg(0.3, 0.32, 0.7, 0.32, 0.09), "bottom": seg(0.3, 0.68, 0.7, 0.68, 0.09),
             "left": seg(0.32, 0.3, 0.32, 0.7, 0.09), "right": seg(0.68, 0.3, 0.68, 0.7, 0.09)}
    parts = list(inner.values()) if side == "nsew" else [inner[side]]
    return union(*(box + parts))


for _side in ("nsew", "top", "bottom", "left", "right"):
    ICONS["editor_margin_" + _side] = frame_with(_side)


if __name__ == "__main__":
    sys.exit(run_unit_icons(__doc__, ICONS, SIZE, SS))
