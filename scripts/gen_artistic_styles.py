#!/usr/bin/env python3
"""Draws the styles of the style-transfer panel (":/res/filter/artisticst"): "category.ini" and,
in the "free" and "zud" folders, each style's ".ini" (its "num" canvas tiles), its 256 x 256
".jpg" style picture and its "-00.jpg"... 128 x 128 canvas tiles. The pictures are the project's
own procedural patterns, written as PPM and turned into JPEG by ImageMagick.

    python3 scripts/gen_artistic_styles.py --out OUT_DIR
    python3 scripts/gen_artistic_styles.py --list
"""
import math
import os
import random
import subprocess
import sys
import tempfile
from scriptargs import list_or_out

CONVERT = "/usr/bin/convert-im6.q16"

CATEGORIES = """[free]
title = Free
prefix = free

[zud]
title = Zud
prefix = zud
"""

# (folder, base name, palette, pattern, canvas tiles)
STYLES = [
    ("free", "free-Ink-Swirls", ((20, 30, 60), (230, 220, 190)), "swirl", 2),
    ("free", "free-Warm-Stripes", ((180, 60, 30), (250, 200, 90)), "stripes", 0),
    ("zud", "zud-Oil-Waves", ((30, 90, 140), (240, 170, 60)), "waves", 3),
    ("zud", "zud-Pastel-Dots", ((210, 170, 200), (120, 180, 170)), "dots", 1),
]


def pattern(kind, x, y, side):
    u, v = x / side, y / side
    if kind == "swirl":
        dx, dy = u - 0.5, v - 0.5
        r, a = math.hypot(dx, dy), math.atan2(dy, dx)
        return 0.5 + 0.5 * math.sin(a * 3 + r * 30)
    if kind == "stripes":
        return 0.5 + 0.5 * math.sin((u + v * 0.4) * 40)
    if kind == "waves":
        return 0.5 + 0.25 * math.sin(u * 18 + math.sin(v * 9) * 2) + 0.25 * math.sin(v * 23)
    dx, dy = (u * 8) % 1 - 0.5, (v * 8) % 1 - 0.5
    return 1.0 if dx * dx + dy * dy < 0.09 else 0.0


def picture(side, palette, kind):
    (r0, g0, b0), (r1, g1, b1) = palette
    out = bytearray()
    for y in range(side):
        for x in range(side):
            t = max(0.0, min(1.0, pattern(kind, x, y, side)))
            out += bytes((int(r0 + (r1 - r0) * t), int(g0 + (g1 - g0) * t), int(b0 + (b1 - b0) * t)))
    return out


def canvas(side, seed):
    """Light canvas grain: a woven grid with seeded noise."""
    rng = random.Random(seed)
    out = bytearray()
    for y in range(side):
        for x in range(side):
            weave = 0.5 + 0.25 * math.sin(x * 1.7) + 0.25 * math.sin(y * 1.7)
            v = int(max(0, min(255, 170 + 60 * weave + rng.uniform(-20, 20))))
            out += bytes((v, v, v))
    return out


def files():
    out = [("category.ini", None)]
    for folder, base, _, _, count in STYLES:
        out.append(("%s/%s.ini" % (folder, base), None))
        out.append(("%s/%s.jpg" % (folder, base), None))
        for i in range(count):
            out.append(("%s/%s-%02d.jpg" % (folder, base, i), None))
    return out


def write_jpeg(path, side, pixels, tmp):
    src = os.path.join(tmp, "picture.ppm")
    with open(src, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (side, side))
        f.write(pixels)
    subprocess.run([CONVERT, src, "-quality", "90", path + ".tmp.jpg"], check=True)
    os.replace(path + ".tmp.jpg", path)


def write_text(path, text):
    with open(path + ".tmp", "w") as f:
        f.write(text)
    os.replace(path + ".tmp", path)


def main():
    out = list_or_out(__doc__)
    if out is None:
        print("\n".join(path for path, _ in files()))
        return 0
    for folder in ("free", "zud"):
        os.makedirs(os.path.join(out, folder), exist_ok=True)
    write_text(os.path.join(out, "category.ini"), CATEGORIES)
    with tempfile.TemporaryDirectory() as tmp:
        for n, (folder, base, palette, kind, count) in enumerate(STYLES):
            stem = os.path.join(out, folder, base)
            write_text(stem + ".ini", "[style]\nnum = %d\n" % count)
            write_jpeg(stem + ".jpg", 256, picture(256, palette, kind), tmp)
            for i in range(count):
                write_jpeg("%s-%02d.jpg" % (stem, i), 128, canvas(128, n * 10 + i), tmp)
    return 0


if __name__ == "__main__":
    sys.exit(main())
