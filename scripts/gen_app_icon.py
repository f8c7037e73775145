#!/usr/bin/env python3
"""Draws the program icon: a crescent moon over a meadow, on a dusk sky.

Writes resources/res/icons/duskmeadow.png (128 px), duskmeadow@2x.png (256 px) and
duskmeadow.ico (both sizes as PNG entries).

Run from the repository root:  python3 scripts/gen_app_icon.py
"""
import argparse
import math
import os
import struct

from pngwrite import png_bytes

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "resources", "res", "icons")
SS = 3


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def sample(ux, uy):
    """Colour (r, g, b) and coverage of one sample point in unit coordinates."""
    # Rounded square.
    r = 0.2
    cx, cy = min(max(ux, r), 1 - r), min(max(uy, r), 1 - r)
    if math.hypot(ux - cx, uy - cy) > r:
        return (0, 0, 0), 0.0
    sky = mix((38, 36, 92), (232, 128, 92), uy)
    if math.hypot(ux - 0.42, uy - 0.38) < 0.22 and math.hypot(ux - 0.52, uy - 0.31) > 0.18:
        return (250, 236, 180), 1.0
    if uy > 0.72 + 0.05 * math.sin(ux * math.pi * 2.6):
        return mix((74, 128, 70), (36, 78, 44), (uy - 0.7) / 0.3), 1.0
    return sky, 1.0


def render(size):
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            acc = [0.0, 0.0, 0.0]
            cover = 0.0
            for sy in range(SS):
                for sx in range(SS):
                    colour, a = sample((x + (sx + 0.5) / SS) / size, (y + (sy + 0.5) / SS) / size)
                    for i in range(3):
                        acc[i] += colour[i] * a
                    cover += a
            n = SS * SS
            if cover > 0:
                row += [round(acc[0] / cover), round(acc[1] / cover), round(acc[2] / cover), round(255 * cover / n)]
            else:
                row += [0, 0, 0, 0]
        rows.append(row)
    return png_bytes(size, size, rows)


def ico(images):
    head = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries, data = b"", b""
    for size, png in images:
        dim = 0 if size >= 256 else size
        entries += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(png), offset + len(data))
        data += png
    return head + entries + data


def main():
    # No arguments: the files go where the docstring says; -h prints it and writes nothing.
    argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter).parse_args()
    os.makedirs(OUT, exist_ok=True)
    small, large = render(128), render(256)
    with open(os.path.join(OUT, "duskmeadow.png"), "wb") as f:
        f.write(small)
    with open(os.path.join(OUT, "duskmeadow@2x.png"), "wb") as f:
        f.write(large)
    with open(os.path.join(OUT, "duskmeadow.ico"), "wb") as f:
        f.write(ico([(128, small), (256, large)]))


if __name__ == "__main__":
    main()
