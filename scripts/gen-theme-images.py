#!/usr/bin/env python3
"""Draws the theme images under resources/res/themes/<theme>/ (small glyph PNGs, their @2x
variants and each theme's "theme.png" preview). Pure Python: run it again after changing a
colour or a shape here; the output is deterministic."""
import argparse
import math
import os
import struct
import sys
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "res", "themes")

THEMES = {
    # glyph colour, accent, preview colours (window, top bar, panel, content, tab, accent)
    "basic": dict(glyph=(64, 64, 68), accent=(47, 127, 216),
                  window=(242, 242, 242), top=(226, 226, 228), panel=(250, 250, 250),
                  content=(255, 255, 255), tab=(200, 200, 204)),
    "darkgray": dict(glyph=(214, 214, 218), accent=(77, 155, 240),
                     window=(46, 46, 48), top=(32, 32, 34), panel=(58, 58, 61),
                     content=(38, 38, 40), tab=(80, 80, 84)),
}


def write_png(path, width, height, pixels):
    """pixels: list of rows, each a list of (r, g, b, a)."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(tag, data):
        c = struct.pack(">I", len(data)) + tag + data
        return c + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n"
    data += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    data += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def render(size, inside, colour, samples=4):
    """Antialiased glyph: inside(x, y) on the unit square decides coverage."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            hits = 0
            for sy in range(samples):
                for sx in range(samples):
                    x = (px + (sx + 0.5) / samples) / size
                    y = (py + (sy + 0.5) / samples) / size
                    if inside(x, y):
                        hits += 1
            a = round(255 * hits / (samples * samples))
            row.append((colour[0], colour[1], colour[2], a))
        rows.append(row)
    return rows


def triangle(points):
    (x1, y1), (x2, y2), (x3, y3) = points

    def inside(x, y):
        d1 = (x - x2) * (y1 - y2) - (x1 - x2) * (y - y2)
        d2 = (x - x3) * (y2 - y3) - (x2 - x3) * (y - y3)
        d3 = (x - x1) * (y3 - y1) - (x3 - x1) * (y - y1)
        neg = d1 < 0 or d2 < 0 or d3 < 0
        pos = d1 > 0 or d2 > 0 or d3 > 0
        return not (neg and pos)
    return inside


def segment_distance(x, y, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - ax - t * dx, y - ay - t * dy)


def polyline(points, width):
    def inside(x, y):
        return any(segment_distance(x, y, *points[i], *points[i + 1]) <= width / 2
                   for i in range(len(points) - 1))
    return inside


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) <= r


GLYPHS = {
    "arrow_down": triangle([(0.2, 0.35), (0.8, 0.35), (0.5, 0.7)]),
    "arrow_up": triangle([(0.2, 0.65), (0.8, 0.65), (0.5, 0.3)]),
    "arrow_left": triangle([(0.65, 0.2), (0.65, 0.8), (0.3, 0.5)]),
    "arrow_right": triangle([(0.35, 0.2), (0.35, 0.8), (0.7, 0.5)]),
    "check": polyline([(0.18, 0.52), (0.42, 0.76), (0.84, 0.26)], 0.16),
    "close": lambda x, y: polyline([(0.25, 0.25), (0.75, 0.75)], 0.12)(x, y)
    or polyline([(0.75, 0.25), (0.25, 0.75)], 0.12)(x, y),
    "radio_dot": circle(0.5, 0.5, 0.22),
}
ACCENT_GLYPHS = {"check", "radio_dot"}


def preview(t, width=120, height=80):
    def fill(rows, x0, y0, x1, y1, c):
        for y in range(y0, y1):
            for x in range(x0, x1):
                rows[y][x] = c + (255,)
    rows = [[t["window"] + (255,) for _ in range(width)] for _ in range(height)]
    fill(rows, 0, 0, width, 14, t["top"])
    for i in range(4):
        fill(rows, 6 + i * 22, 3, 24 + i * 22, 11, t["accent"] if i == 1 else t["tab"])
    fill(rows, 4, 18, 30, height - 4, t["panel"])
    fill(rows, 34, 18, width - 4, height - 4, t["content"])
    for i in range(3):
        fill(rows, 38 + i * 26, 24, 60 + i * 26, 42, t["tab"])
    fill(rows, 38, 48, width - 8, 50, t["accent"])
    return rows


def main():
    # No arguments: the files go where the docstring says; -h prints it and writes nothing.
    argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter).parse_args()
    for name, t in THEMES.items():
        folder = os.path.join(ROOT, name)
        os.makedirs(folder, exist_ok=True)
        for glyph, inside in GLYPHS.items():
            colour = t["accent"] if glyph in ACCENT_GLYPHS else t["glyph"]
            write_png(os.path.join(folder, glyph + ".png"), 12, 12, render(12, inside, colour))
            write_png(os.path.join(folder, glyph + "@2x.png"), 24, 24, render(24, inside, colour))
        write_png(os.path.join(folder, "theme.png"), 120, 80, preview(t))
    return 0


if __name__ == "__main__":
    sys.exit(main())
