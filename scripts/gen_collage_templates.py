#!/usr/bin/env python3
"""Writes the collage templates "N-M.cgt" for 2 to 10 photos into the subfolders collage/2 ...
collage/10 (grids, strips and layouts of nested splits whose T-junctions can be dragged), and the
two tiles of empty collage regions, themes/basic/css_bg_pattern0.png and css_bg_pattern0_20.png.

Usage: gen_collage_templates.py --list | --out DIR
"""
import os
import sys

from pngwrite import png_bytes
from scriptargs import list_or_out

SIDE = 1000


def splits_layout(rects, splits):
    """Applies splits (index, vertical, fraction) to a list of (x, y, w, h); returns the
    rectangles and the split segments."""
    segments = []
    for index, vertical, fraction in splits:
        x, y, w, h = rects[index]
        if vertical:
            cut = round(x + w * fraction)
            rects[index] = (x, y, cut - x, h)
            rects.append((cut, y, x + w - cut, h))
            segments.append(((cut, y), (cut, y + h)))
        else:
            cut = round(y + h * fraction)
            rects[index] = (x, y, w, cut - y)
            rects.append((x, cut, w, y + h - cut))
            segments.append(((x, cut), (x + w, cut)))
    return rects, segments


def on_segment(p, a, b):
    (px, py), (ax, ay), (bx, by) = p, a, b
    if ax == bx:
        return px == ax and min(ay, by) <= py <= max(ay, by)
    return py == ay and min(ax, bx) <= px <= max(ax, bx)


def template_text(width, height, rects, segments):
    nodes = []
    for x, y, w, h in rects:
        for p in ((x, y), (x + w, y), (x + w, y + h), (x, y + h)):
            if p not in nodes:
                nodes.append(p)
    border = [((0, 0), (width, 0)), ((width, 0), (width, height)),
              ((0, height), (width, height)), ((0, 0), (0, height))]
    lines = [(a, b, False) for a, b in border] + [(a, b, True) for a, b in segments]
    members = []
    for a, b, move in lines:
        members.append([i for i, p in enumerate(nodes) if on_segment(p, a, b)])
    out = ["# Collage template: %d photos" % len(rects), "size=%d,%d" % (width, height)]
    for i, p in enumerate(nodes):
        inside = sum(1 for (a, b, _), m in zip(lines, members) if i in m and p != a and p != b)
        movable = inside == 1
        out.append("node=%d,%d:%s" % (p[0], p[1], "move=1" if movable else ""))
    for (a, b, move), m in zip(lines, members):
        out.append("line=%s:%s" % (",".join(str(i) for i in m), "move=1" if move else ""))
    for x, y, w, h in rects:
        corners = [(x, y), (x + w, y), (x + w, y + h), (x, y + h)]
        out.append("region=" + ",".join(str(nodes.index(p)) for p in corners))
    return "\n".join(out) + "\n"


def grid_text(cols, rows, width, height):
    # Full-length borders: the crossings stay fixed, the lines and their ends can move.
    xs = [round(width * c / cols) for c in range(cols + 1)]
    ys = [round(height * r / rows) for r in range(rows + 1)]
    rects = [(xs[c], ys[r], xs[c + 1] - xs[c], ys[r + 1] - ys[r]) for r in range(rows) for c in range(cols)]
    segments = [((x, 0), (x, height)) for x in xs[1:-1]] + [((0, y), (width, y)) for y in ys[1:-1]]
    return template_text(width, height, rects, segments)


def strip_splits(n, vertical):
    # Each cut takes the next share off the last rectangle.
    return [(i, vertical, 1.0 / (n - i)) for i in range(n - 1)]


def big_and_rest(n, vertical):
    # One large photo beside a strip of the others.
    splits = [(0, vertical, 0.5 if n == 2 else 0.6)]
    for i in range(n - 2):
        splits.append((i + 1, not vertical, 1.0 / (n - 1 - i)))
    return splits


def spiral(n):
    # Each cut keeps about a fair share for the photo it leaves behind.
    splits = []
    for i in range(n - 1):
        splits.append((i, i % 2 == 0, min(0.6, 2.0 / (n - i + 1))))
    return splits


def two_rows(n):
    # A row of the first half of the photos over a row of the rest.
    top = n // 2
    splits = [(0, False, 0.5)]
    for i in range(top - 1):
        splits.append((0 if i == 0 else len(splits), True, 1.0 / (top - i)))
    bottom = n - top
    last = 1
    for i in range(bottom - 1):
        splits.append((last, True, 1.0 / (bottom - i)))
        last = top + 1 + i
    return splits


def regions_of(text):
    """The regions of a template text as sets of corner points, to a hundredth of the side (a
    split of thirds and a grid of thirds land a unit apart)."""
    lines = text.splitlines()
    nodes = [tuple(round(int(v) * 100 / SIDE) for v in l[5:].split(":")[0].split(","))
             for l in lines if l.startswith("node=")]
    return [frozenset(nodes[int(i)] for i in l[7:].split(",")) for l in lines if l.startswith("region=")]


def templates():
    result = {}
    for n in range(2, 11):
        texts = []
        for vertical in (True, False):
            rects, segments = splits_layout([(0, 0, SIDE, SIDE)], strip_splits(n, vertical))
            texts.append(template_text(SIDE, SIDE, rects, segments))
        for cols in range(2, n):
            if n % cols == 0 and 2 <= n // cols:
                texts.append(grid_text(cols, n // cols, SIDE, SIDE))
        if n >= 3:
            for vertical in (True, False):
                rects, segments = splits_layout([(0, 0, SIDE, SIDE)], big_and_rest(n, vertical))
                texts.append(template_text(SIDE, SIDE, rects, segments))
            rects, segments = splits_layout([(0, 0, SIDE, SIDE)], spiral(n))
            texts.append(template_text(SIDE, SIDE, rects, segments))
        if n >= 4:
            rects, segments = splits_layout([(0, 0, SIDE, SIDE)], two_rows(n))
            texts.append(template_text(SIDE, SIDE, rects, segments))
        # Two builders can arrive at one layout (two rows of two is the 2 x 2 grid): list it once.
        unique, seen = [], set()
        for text in texts:
            regions = frozenset(regions_of(text))
            if regions not in seen:
                seen.add(regions)
                unique.append(text)
        for m, text in enumerate(unique, 1):
            result["collage/%d/%d-%d.cgt" % (n, n, m)] = text.encode("utf-8")
    return result


def pattern(cell, light, dark):
    size = cell * 2
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            v = light if (x // cell + y // cell) % 2 == 0 else dark
            row += [v, v, v, 255]
        rows.append(row)
    return png_bytes(size, size, rows)


def files():
    result = templates()
    result["themes/basic/css_bg_pattern0.png"] = pattern(8, 255, 204)
    result["themes/basic/css_bg_pattern0_20.png"] = pattern(8, 214, 170)
    return result


def main():
    out = list_or_out(__doc__)
    if out is None:
        print("\n".join(sorted(files())))
        return
    for name, data in files().items():
        path = os.path.join(out, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
