#!/usr/bin/env python3
"""Draws the compiled-in toolkit icons (":/res/themes/coreutil") and compiles them in.

Writes common/widgets/coreutil/*.png (plain and "@2x") and, through Qt's rcc,
common/widgets/CoreUtilResources.cpp, which registers them in the resource tree.
The icons are tint sources: only their alpha matters, the colour comes from the theme.

Run from the repository root:  python3 scripts/gen_coreutil_icons.py
"""
import math
import os
import subprocess
import sys

from pngwrite import png_bytes

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "common", "widgets", "coreutil")
SS = 4  # supersampling per axis


def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    cx, cy = ax + t * dx, ay + t * dy
    return math.hypot(px - cx, py - cy)


def render(size, coverage):
    """coverage(x, y) -> bool in unit coordinates (0..1); returns RGBA rows (black, alpha = coverage)."""
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            hits = 0
            for sy in range(SS):
                for sx in range(SS):
                    ux = (x + (sx + 0.5) / SS) / size
                    uy = (y + (sy + 0.5) / SS) / size
                    if coverage(ux, uy):
                        hits += 1
            alpha = round(255 * hits / (SS * SS))
            row += [0, 0, 0, alpha]
        rows.append(row)
    return rows


def cancel_shape(ux, uy):
    # A filled disc with a cross cut out of it.
    r = math.hypot(ux - 0.5, uy - 0.5)
    if r > 0.47:
        return False
    half = 0.055
    d1 = seg_dist(ux, uy, 0.32, 0.32, 0.68, 0.68)
    d2 = seg_dist(ux, uy, 0.68, 0.32, 0.32, 0.68)
    return min(d1, d2) > half


def close_shape(ux, uy):
    # A plain cross.
    half = 0.075
    d1 = seg_dist(ux, uy, 0.15, 0.15, 0.85, 0.85)
    d2 = seg_dist(ux, uy, 0.85, 0.15, 0.15, 0.85)
    return min(d1, d2) <= half


ICONS = [
    ("common_cancel_ico", 16, cancel_shape),
    ("popup_close_ico", 12, close_shape),
]


def main():
    os.makedirs(OUT, exist_ok=True)
    files = []
    for name, size, shape in ICONS:
        for scale, suffix in ((1, ""), (2, "@2x")):
            px = size * scale
            data = png_bytes(px, px, render(px, shape))
            file_name = name + suffix + ".png"
            with open(os.path.join(OUT, file_name), "wb") as f:
                f.write(data)
            files.append(file_name)

    qrc = os.path.join(OUT, "coreutil.qrc")
    with open(qrc, "w") as f:
        f.write('<!DOCTYPE RCC><RCC version="1.0">\n<qresource prefix="/res/themes/coreutil">\n')
        for file_name in files:
            f.write("  <file>%s</file>\n" % file_name)
        f.write("</qresource>\n</RCC>\n")

    rcc = "/usr/lib/qt5/bin/rcc"
    if not os.path.exists(rcc):
        rcc = "rcc"
    target = os.path.join(ROOT, "common", "widgets", "CoreUtilResources.cpp")
    # Run inside the icon folder so the generated file names no absolute paths.
    subprocess.check_call([rcc, "--format-version", "2", "-name", "coreutil", "-o", target, "coreutil.qrc"], cwd=OUT)
    # rcc comments each blob with its absolute source path; keep only the file name.
    with open(target) as f:
        text = f.read()
    text = text.replace(OUT + os.sep, "")
    with open(target, "w") as f:
        f.write(text)
    print("wrote", ", ".join(files), "and", os.path.relpath(target, ROOT))


if __name__ == "__main__":
    sys.exit(main())
