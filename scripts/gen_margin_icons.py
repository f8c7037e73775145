#!/usr/bin/env python3
"""Draws the margin page's rounding row icon and its pixel/percent unit switch into the basic
theme. The page's side icons ("editor_margin_nsew", "_top", ...) are the text frame's, drawn by
gen_text_frame_icons.py.

Icons are tint sources ("<name>_ico.png" and "@2x"): only their alpha matters, the icon
buttons colour them. Each glyph is a few strokes in unit coordinates (u right, v down, 0..1).

  python3 scripts/gen_margin_icons.py --list        output files, one a line
  python3 scripts/gen_margin_icons.py --out DIR     writes them under DIR
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
# The text frame's strokes: the same width, so both pages' icons match.
from gen_text_frame_icons import SIZE, SS, arc, seg  # noqa: E402
from iconshapes import run_unit_icons, union  # noqa: E402


# A box whose top-right corner is rounded off, with a thin diagonal pointing at the round.
ROUND = union(seg(0.15, 0.85, 0.15, 0.15), seg(0.15, 0.15, 0.5, 0.15), arc(0.5, 0.5, 0.35, 270, 360),
              seg(0.85, 0.5, 0.85, 0.85), seg(0.85, 0.85, 0.15, 0.85), seg(0.35, 0.65, 0.6, 0.4, 0.04))

ICONS = {
    "editor_round": ROUND,
}


if __name__ == "__main__":
    sys.exit(run_unit_icons(__doc__, ICONS, SIZE, SS))
