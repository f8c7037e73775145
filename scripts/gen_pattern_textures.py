#!/usr/bin/env python3
"""Writes the fill pickers' resource trees into an output folder (run by the build):

- patterns/: "info.ini" (four categories and the "ThumbnailScale" section), the category
  button icons "category/<icon>_ico.png" (tint sources, only the alpha matters) and 24 geometric
  SVG tiles in the content folders "basic" (first; it holds the default "A01-2-002.svg") and
  "shapes";
- textures/: procedural 1200 x 1200 JPEG textures (the tile is the 1000 x 1000 square at 100, 100)
  and two whole 1000 x 1000 "-nop." tiles, each with its "-t.png" thumbnail, in the content
  folders "basic" (first; it holds the default "gm_101.jpg") and "nature", and a "test" folder.

The pictures are drawn small in Python, written as PPM and enlarged by ImageMagick into JPEG.

  python3 scripts/gen_pattern_textures.py --list          output files, one a line
  python3 scripts/gen_pattern_textures.py --out DIR       writes DIR/patterns, DIR/textures
"""
import math
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pngwrite import png_bytes  # noqa: E402
from scriptargs import list_or_out

CONVERT = "/usr/bin/convert-im6.q16"

INFO_INI = """# Pattern catalogue: categories with their file-name prefixes, and thumbnail scales.
[basic]
title=Basic
icon=basic
prefix=a01

[grid]
title=Grid
icon=grid
prefix=a01-2

[stripe]
title=Stripes
icon=stripe
prefix=b01, b02

[shape]
title=Shapes
icon=shape
prefix=c01,d01,e01

[ThumbnailScale]
A01-2-001=0.5
B01-001=2
C01-002=1.5
"""

FG = ["#4a6fa5", "#c0504d", "#9bbb59", "#8064a2", "#4bacc6", "#f79646"]


def svg(body, size=120):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n'
            '%s\n</svg>\n' % (size, size, size, size, body))


def checker(n, c):
    s = 120 // n
    cells = ['<rect x="%d" y="%d" width="%d" height="%d" fill="%s"/>' % (x * s, y * s, s, s, c)
             for y in range(n) for x in range(n) if (x + y) % 2 == 0]
    return "\n".join(cells)


def grid(n, c, w):
    s = 120 / n
    lines = []
    for i in range(n + 1):
        p = i * s
        lines.append('<line x1="%g" y1="0" x2="%g" y2="120" stroke="%s" stroke-width="%g"/>' % (p, p, c, w))
        lines.append('<line x1="0" y1="%g" x2="120" y2="%g" stroke="%s" stroke-width="%g"/>' % (p, p, c, w))
    return "\n".join(lines)


def stripes(n, c, diagonal):
    s = 120 / n
    if diagonal:
        return "\n".join('<polygon points="%g,0 %g,0 %g,120 %g,120" fill="%s"/>' %
                         (i * s - 120, i * s - 120 + s / 2, i * s + s / 2, i * s, c) for i in range(2 * n + 1))
    return "\n".join('<rect x="0" y="%g" width="120" height="%g" fill="%s"/>' % (i * s, s / 2, c) for i in range(n))


def dots(n, c, r):
    s = 120 / n
    return "\n".join('<circle cx="%g" cy="%g" r="%g" fill="%s"/>' % ((x + 0.5) * s, (y + 0.5) * s, r, c)
                     for y in range(n) for x in range(n))


def polygon_tile(sides, c, radius):
    pts = []
    for k in range(sides):
        a = 2 * math.pi * k / sides - math.pi / 2
        pts.append("%.2f,%.2f" % (60 + radius * math.cos(a), 60 + radius * math.sin(a)))
    return '<polygon points="%s" fill="%s"/>' % (" ".join(pts), c)


def pattern_files():
    """(folder, name, svg text) of every pattern tile."""
    out = []
    basic = [
        ("A01-1-001", checker(2, FG[0])), ("A01-1-002", checker(4, FG[1])), ("A01-1-003", checker(6, FG[2])),
        ("A01-2-001", grid(4, FG[0], 3)), ("A01-2-002", grid(6, FG[3], 2)), ("A01-2-003", grid(3, FG[4], 6)),
        ("A01-2-004", grid(8, FG[5], 1.5)), ("A01-3-001", checker(3, FG[3])), ("A01-3-002", checker(5, FG[4])),
        ("B01-001", stripes(4, FG[0], False)), ("B01-002", stripes(6, FG[1], False)),
        ("B01-003", stripes(3, FG[2], True)),
    ]
    shapes = [
        ("B02-001", stripes(4, FG[3], True)), ("B02-002", stripes(8, FG[4], False)),
        ("C01-001", polygon_tile(3, FG[0], 50)), ("C01-002", polygon_tile(5, FG[1], 50)),
        ("C01-003", polygon_tile(6, FG[2], 52)), ("C01-004", polygon_tile(8, FG[5], 54)),
        ("D01-001", dots(2, FG[0], 20)), ("D01-002", dots(4, FG[3], 10)), ("D01-003", dots(6, FG[5], 6)),
        ("E01-001", polygon_tile(4, FG[4], 56)),
        ("E01-002", dots(3, FG[1], 8) + "\n" + grid(3, FG[2], 2)),
        ("E01-003", polygon_tile(12, FG[3], 40)),
    ]
    for name, body in basic:
        out.append(("basic", name, svg(body)))
    for name, body in shapes:
        out.append(("shapes", name, svg(body)))
    return out


# Category icons: 20 x 20 alpha masks.
def icon_rows(kind, size=20):
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            u, v = (x + 0.5) / size, (y + 0.5) / size
            if kind == "basic":
                on = (int(u * 4) + int(v * 4)) % 2 == 0
            elif kind == "grid":
                on = (x % 5 in (0, 1)) or (y % 5 in (0, 1))
            elif kind == "stripe":
                on = int((u + v) * 5) % 2 == 0
            else:
                on = (u - 0.5) ** 2 + (v - 0.5) ** 2 < 0.16
            row += [255, 255, 255, 255 if on else 0]
        rows.append(row)
    return rows


ICONS = ["basic", "grid", "stripe", "shape"]


def fract(x):
    return x - math.floor(x)


def hash2(ix, iy, seed):
    return fract(math.sin(ix * 127.1 + iy * 311.7 + seed * 74.7) * 43758.5453)


def value_noise(x, y, seed):
    ix, iy = math.floor(x), math.floor(y)
    fx, fy = x - ix, y - iy
    sx, sy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
    a, b = hash2(ix, iy, seed), hash2(ix + 1, iy, seed)
    c, d = hash2(ix, iy + 1, seed), hash2(ix + 1, iy + 1, seed)
    return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy


def fbm(x, y, seed, octaves=4):
    total, amp = 0.0, 0.5
    for _ in range(octaves):
        total += amp * value_noise(x, y, seed)
        x, y, amp = x * 2.0, y * 2.0, amp * 0.5
    return total


def mix(c0, c1, t):
    t = min(1.0, max(0.0, t))
    return tuple(int(round(a + (b - a) * t)) for a, b in zip(c0, c1))


def tex_marble(u, v):
    t = 0.5 + 0.5 * math.sin((u + fbm(u * 4, v * 4, 1) * 1.5) * 12)
    return mix((70, 70, 80), (235, 232, 225), t)


def tex_wood(u, v):
    r = math.hypot(u - 0.3, v * 0.2 - 0.1) * 30 + fbm(u * 6, v * 2, 2) * 4
    return mix((110, 62, 30), (196, 140, 84), fract(r))


def tex_paper(u, v):
    return mix((220, 214, 196), (250, 246, 235), fbm(u * 16, v * 16, 3))


def tex_stone(u, v):
    return mix((80, 84, 88), (170, 168, 160), fbm(u * 8, v * 8, 4, 5))


def tex_canvas(u, v):
    w = 0.5 + 0.25 * math.sin(u * 240) + 0.25 * math.sin(v * 240)
    return mix((180, 170, 150), (230, 222, 204), w * 0.7 + fbm(u * 20, v * 20, 5) * 0.3)


def tex_gm101(u, v):
    t = fbm(u * 5, v * 5, 6)
    return mix((40, 90, 140), (200, 225, 240), t)


def tex_gm102(u, v):
    t = fbm(u * 3, v * 3, 7)
    return mix((150, 40, 60), (250, 200, 120), t)


def tex_fabric(u, v):
    t = 0.5 + 0.5 * math.sin(u * 160) * math.sin(v * 160)
    return mix((60, 80, 50), (150, 180, 120), t * 0.6 + fbm(u * 10, v * 10, 8) * 0.4)


def tex_grain(u, v):
    return mix((30, 30, 30), (220, 220, 220), hash2(int(u * 200), int(v * 200), 9))


# (folder, name, size, draw function)
TEXTURES = [
    ("basic", "gm_101", 1200, tex_gm101),
    ("basic", "gm_102", 1200, tex_gm102),
    ("basic", "wood", 1200, tex_wood),
    ("basic", "paper", 1200, tex_paper),
    ("nature", "Stone", 1200, tex_stone),
    ("nature", "canvas", 1200, tex_canvas),
    ("nature", "fabric-nop", 1000, tex_fabric),
    ("nature", "marble-nop", 1000, tex_marble),
    ("test", "grain", 1200, tex_grain),
]

DRAW_SIDE = 200


def outputs():
    files = ["patterns/info.ini"]
    files += ["patterns/category/%s_ico.png" % i for i in ICONS]
    files += ["patterns/%s/%s.svg" % (folder, name) for folder, name, _ in pattern_files()]
    for folder, name, _, _ in TEXTURES:
        files += ["textures/%s/%s.jpg" % (folder, name), "textures/%s/%s-t.png" % (folder, name)]
    return files


def write(path, data, mode="w"):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, mode) as f:
        f.write(data)


def ppm_bytes(draw, side):
    out = bytearray(b"P6 %d %d 255\n" % (side, side))
    for y in range(side):
        for x in range(side):
            out += bytes(draw((x + 0.5) / side, (y + 0.5) / side))
    return bytes(out)


def main(argv):
    root = list_or_out(__doc__, argv[1:])
    if root is None:
        print("\n".join(outputs()))
        return 0
    write(os.path.join(root, "patterns", "info.ini"), INFO_INI)
    for icon in ICONS:
        write(os.path.join(root, "patterns", "category", icon + "_ico.png"), png_bytes(20, 20, icon_rows(icon)), "wb")
    for folder, name, text in pattern_files():
        write(os.path.join(root, "patterns", folder, name + ".svg"), text)
    with tempfile.TemporaryDirectory() as tmp:
        for folder, name, size, draw in TEXTURES:
            src = os.path.join(tmp, name + ".ppm")
            with open(src, "wb") as f:
                f.write(ppm_bytes(draw, DRAW_SIDE))
            base = os.path.join(root, "textures", folder, name)
            os.makedirs(os.path.dirname(base), exist_ok=True)
            subprocess.run([CONVERT, src, "-filter", "Triangle", "-resize", "%dx%d!" % (size, size),
                            "-quality", "85", base + ".jpg"], check=True)
            subprocess.run([CONVERT, src, "-resize", "96x96!", "PNG32:" + base + "-t.png"], check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
