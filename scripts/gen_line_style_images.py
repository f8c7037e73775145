#!/usr/bin/env python3
"""Draws the pictures of the arrow-head and line-segment pickers ("arrow_<type>.png",
"line_<type>.png"): a grey stroke on transparency, so it reads on light and dark themes.

Run at build time:  python3 scripts/gen_line_style_images.py OUTPUT_FOLDER
"""
import argparse
import math
import os
import sys

from pngwrite import png_bytes, seg_dist, in_polygon

W, H = 48, 24
SS = 3
GREY = (128, 128, 132)
LINE = 1.1  # half the stroke width in pixels

ARROWS = ["stealth", "stealth_big", "angle60", "angle60_big", "triangle60", "triangle60_big",
          "triangle60_open_big", "square", "square_big", "square_open_big", "diamond", "diamond_big",
          "diamond_open_big", "o", "o_big", "o_open_big"]
LINES = ["segment1", "segment2_curve", "segment3_curve", "segment2", "segment3"]


def near_outline(points, x, y, w):
    n = len(points)
    return any(seg_dist(x, y, points[i][0], points[i][1], points[(i + 1) % n][0], points[(i + 1) % n][1]) < w
               for i in range(n))


def arrow_shape(name):
    """inside(x, y) for an arrow pointing right whose tip is near the right edge."""
    big = "_big" in name
    open_ = "_open" in name
    s = 7.0 if big else 4.5
    tip = W - 4.0
    cy = H / 2.0
    kind = name.split("_")[0]
    if kind == "stealth":
        poly = [(tip, cy), (tip - 2.2 * s, cy - s), (tip - 1.5 * s, cy), (tip - 2.2 * s, cy + s)]
        stem_end = tip - 1.5 * s
    elif kind == "angle60":
        poly = None
        stem_end = tip
    elif kind == "triangle60":
        poly = [(tip, cy), (tip - 1.732 * s, cy - s), (tip - 1.732 * s, cy + s)]
        stem_end = tip - 1.732 * s
    elif kind == "square":
        poly = [(tip, cy - s), (tip, cy + s), (tip - 2 * s, cy + s), (tip - 2 * s, cy - s)]
        stem_end = tip - 2 * s
    elif kind == "diamond":
        poly = [(tip, cy), (tip - s, cy - s), (tip - 2 * s, cy), (tip - s, cy + s)]
        stem_end = tip - 2 * s
    else:  # "o"
        poly = "circle"
        stem_end = tip - 2 * s

    def inside(x, y):
        if x <= stem_end and seg_dist(x, y, 4.0, cy, stem_end, cy) < LINE:
            return True
        if poly is None:
            return (seg_dist(x, y, tip, cy, tip - 1.732 * s, cy - s) < LINE
                    or seg_dist(x, y, tip, cy, tip - 1.732 * s, cy + s) < LINE)
        if poly == "circle":
            r = math.hypot(x - (tip - s), y - cy)
            return abs(r - s) < LINE if open_ else r < s
        if open_:
            return near_outline(poly, x, y, LINE)
        return in_polygon(poly, x, y)
    return inside


def line_shape(name):
    segments = int(name[7])
    curve = name.endswith("_curve")
    xs = [4.0 + i * (W - 8.0) / segments for i in range(segments + 1)]
    ys = [H - 5.0 if i % 2 == 0 else 5.0 for i in range(segments + 1)]
    if segments == 1:
        ys = [H - 5.0, 5.0]
    pts = list(zip(xs, ys))
    if curve:
        # A smooth curve through the same points, sampled as short segments.
        dense = []
        for i in range(segments):
            (ax, ay), (bx, by) = pts[i], pts[i + 1]
            for k in range(12):
                t = k / 12.0
                dense.append((ax + (bx - ax) * t, ay + (by - ay) * (1 - math.cos(math.pi * t)) / 2))
        dense.append(pts[-1])
        pts = dense

    def inside(x, y):
        return any(seg_dist(x, y, pts[i][0], pts[i][1], pts[i + 1][0], pts[i + 1][1]) < LINE
                   for i in range(len(pts) - 1))
    return inside


def rows_of(inside):
    rows = []
    for y in range(H):
        row = []
        for x in range(W):
            hits = sum(1 for sy in range(SS) for sx in range(SS)
                       if inside(x + (sx + 0.5) / SS, y + (sy + 0.5) / SS))
            row += [GREY[0], GREY[1], GREY[2], round(255 * hits / (SS * SS))]
        rows.append(row)
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("out", metavar="OUTPUT_FOLDER", help="folder the pictures are written into")
    out = parser.parse_args().out
    os.makedirs(out, exist_ok=True)
    for name in ARROWS:
        with open(os.path.join(out, "arrow_%s.png" % name), "wb") as f:
            f.write(png_bytes(W, H, rows_of(arrow_shape(name))))
    for name in LINES:
        with open(os.path.join(out, "line_%s.png" % name), "wb") as f:
            f.write(png_bytes(W, H, rows_of(line_shape(name))))


if __name__ == "__main__":
    main()
