#!/usr/bin/env python3
"""Draws the tint icons of the file browser's path bar and bottom bar into
resources/res/themes/basic/: favourite star, refresh, back, forward, up, the options button and
the panel toggles. Each is an 18 x 18 alpha mask (and @2x), coloured by the button.

Run from the repository root:  python3 scripts/gen_pathbar_icons.py
"""
import argparse
import math
import os
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "resources", "res", "themes", "basic")
SS = 4


def png_bytes(size, alpha):
    rows = []
    for y in range(size):
        row = bytearray()
        for x in range(size):
            row += bytes((0, 0, 0, alpha[y][x]))
        rows.append(b"\x00" + bytes(row))

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b"")


def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy or 1)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def polyline(points, width):
    def inside(x, y):
        return any(seg_dist(x, y, *points[i], *points[i + 1]) <= width / 2 for i in range(len(points) - 1))
    return inside


def polygon(points):
    def inside(x, y):
        c = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                c = not c
            j = i
        return c
    return inside


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def star():
    pts = []
    for i in range(10):
        r = 0.42 if i % 2 == 0 else 0.18
        a = -math.pi / 2 + i * math.pi / 5
        pts.append((0.5 + r * math.cos(a), 0.53 + r * math.sin(a)))
    return polygon(pts)


def refresh():
    arc = [(0.5 + 0.3 * math.cos(a), 0.5 + 0.3 * math.sin(a))
           for a in [math.radians(d) for d in range(-60, 240, 10)]]
    head = polygon([(0.72, 0.12), (0.86, 0.38), (0.58, 0.36)])
    return union(polyline(arc, 0.11), head)


def arrow(direction):
    shaft = {"left": [(0.2, 0.5), (0.82, 0.5)], "right": [(0.18, 0.5), (0.8, 0.5)], "up": [(0.5, 0.2), (0.5, 0.84)]}
    head = {"left": [(0.46, 0.22), (0.18, 0.5), (0.46, 0.78)], "right": [(0.54, 0.22), (0.82, 0.5), (0.54, 0.78)],
            "up": [(0.22, 0.46), (0.5, 0.18), (0.78, 0.46)]}
    return union(polyline(shaft[direction], 0.11), polyline(head[direction], 0.11))


def option():
    lines = []
    for y, knob in ((0.28, 0.66), (0.5, 0.34), (0.72, 0.58)):
        lines.append(polyline([(0.16, y), (0.84, y)], 0.07))
        lines.append(lambda x, yy, k=knob, c=y: math.hypot(x - k, yy - c) <= 0.09)
    return union(*lines)


def toggle_v(inverted):
    # A panel outline with its bottom band filled (the information panel below) or, not
    # inverted, its top band (the folder list above).
    frame = polyline([(0.16, 0.2), (0.84, 0.2), (0.84, 0.8), (0.16, 0.8), (0.16, 0.2)], 0.07)
    if inverted:
        bar = lambda x, y: 0.16 <= x <= 0.84 and 0.58 <= y <= 0.8
    else:
        bar = lambda x, y: 0.16 <= x <= 0.84 and 0.2 <= y <= 0.42
    return union(frame, bar)


ICONS = {
    "common_star": star(),
    "common_refresh": refresh(),
    "common_backward": arrow("left"),
    "common_forward": arrow("right"),
    "common_upward": arrow("up"),
    "viewer_option": option(),
    "common_panel_toggle_v_inv": toggle_v(True),
    "common_panel_toggle_v": toggle_v(False),
}


def render(shape, size):
    alpha = []
    for y in range(size):
        row = []
        for x in range(size):
            hits = sum(1 for sy in range(SS) for sx in range(SS)
                       if shape((x + (sx + 0.5) / SS) / size, (y + (sy + 0.5) / SS) / size))
            row.append(round(255 * hits / (SS * SS)))
        alpha.append(row)
    return alpha


def main():
    # No arguments: the files go where the docstring says; -h prints it and writes nothing.
    argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter).parse_args()
    for name, shape in ICONS.items():
        for suffix, size in (("", 18), ("@2x", 36)):
            path = os.path.join(OUT, "%s_ico%s.png" % (name, suffix))
            with open(path, "wb") as f:
                f.write(png_bytes(size, render(shape, size)))


if __name__ == "__main__":
    main()
