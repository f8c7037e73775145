#!/usr/bin/env python3
"""Writes the pictures of the film panel's light leak and overlay pages (run by the build; the
files become ":/res/lightleaks/..." and ":/res/overlay/overlay/..."):

- lightleaks/free/ and lightleaks/zud/: coloured glows on black, drawn over the photo in the
  screen mode. A name's last hyphen part is cut off ("Glow-1", "Glow-2" would both read "Glow",
  so each picture has a name of its own before it); a last part "-f" asks for the cover fit
  instead of stretching;
- overlay/overlay/: "category.ini" whose sections name lower-case file-name prefixes (the part
  of a name before its first "-"), and the pictures in "free" and "zud"; "_a-"/"_b-" in a name
  read as " A"/" B" in its caption.

  python3 scripts/gen_film_overlays.py --list      output files, one a line
  python3 scripts/gen_film_overlays.py --out DIR   writes DIR/lightleaks/... and DIR/overlay/...
"""
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pngwrite import png_bytes  # noqa: E402
from scriptargs import list_or_out

WIDTH, HEIGHT = 240, 160


def rows_of(colour):
    """RGBA rows; colour(x, y) takes the pixel centre in 0..1 and gives r, g, b, a."""
    rows = []
    for y in range(HEIGHT):
        row = []
        for x in range(WIDTH):
            rgba = colour((x + 0.5) / WIDTH, (y + 0.5) / HEIGHT)
            row += [max(0, min(255, int(round(c)))) for c in rgba]
        rows.append(row)
    return rows


def blobs(spots):
    """Soft coloured spots added on black: (x, y, radius, (r, g, b)), positions in 0..1 of the
    width and height, the radius in units of the width."""

    def colour(x, y):
        r = g = b = 0.0
        for sx, sy, radius, tint in spots:
            d = math.hypot((x - sx), (y - sy) * HEIGHT / WIDTH) / radius
            k = math.exp(-d * d * 2.5)
            r += tint[0] * k
            g += tint[1] * k
            b += tint[2] * k
        return r, g, b, 255

    return colour


def streak(angle, tint, width):
    """A band of light across the picture through its centre."""
    c, s = math.cos(math.radians(angle)), math.sin(math.radians(angle))

    def colour(x, y):
        d = abs(-(x - 0.5) * s + (y - 0.5) * HEIGHT / WIDTH * c) / width
        k = math.exp(-d * d * 2)
        return tint[0] * k, tint[1] * k, tint[2] * k, 255

    return colour


LIGHT_LEAKS = {
    "free/Amber-f": blobs([(0.1, 0.2, 0.45, (255, 150, 40)), (0.9, 0.9, 0.3, (200, 80, 20))]),
    "free/Rose-Flare-1": blobs([(0.85, 0.15, 0.5, (255, 70, 130)), (0.2, 0.95, 0.25, (120, 40, 160))]),
    "free/Top-Glow-1": blobs([(0.5, 0.0, 0.6, (255, 220, 150))]),
    "free/Side-Glow-2": blobs([(0.0, 0.5, 0.55, (255, 200, 120)), (1.0, 0.5, 0.35, (255, 120, 60))]),
    "zud/Blue-Corner-2": blobs([(1.0, 1.0, 0.6, (60, 130, 255)), (0.0, 0.0, 0.2, (40, 200, 220))]),
    "zud/Golden-Streak-f": streak(-30, (255, 190, 70), 0.18),
}


def leak_overlay(seed, tint):
    rnd = random.Random(seed)
    spots = [(rnd.random(), rnd.random(), rnd.uniform(0.2, 0.45)) for _ in range(3)]

    def colour(x, y):
        k = 0.0
        for sx, sy, radius in spots:
            d = math.hypot(x - sx, (y - sy) * HEIGHT / WIDTH) / radius
            k = max(k, math.exp(-d * d * 2))
        return 128 + (tint[0] - 128) * k, 128 + (tint[1] - 128) * k, 128 + (tint[2] - 128) * k, 255

    return colour


def bokeh(seed, tint):
    rnd = random.Random(seed)
    discs = [(rnd.random(), rnd.random(), rnd.uniform(0.03, 0.09), rnd.uniform(0.4, 1.0)) for _ in range(18)]

    def colour(x, y):
        a = 0.0
        for dx, dy, radius, strength in discs:
            d = math.hypot(x - dx, (y - dy) * HEIGHT / WIDTH)
            a = max(a, strength * max(0.0, min(1.0, (radius - d) / 0.006 + 0.5)))
        return tint[0], tint[1], tint[2], 255 * a

    return colour


def frame(thickness, tint):
    """A dark edge fading to transparent towards the middle."""

    def colour(x, y):
        edge = min(x, 1 - x, (y if y < 0.5 else 1 - y) * HEIGHT / WIDTH)
        k = max(0.0, min(1.0, 1 - edge / thickness))
        return tint[0], tint[1], tint[2], 255 * k * k

    return colour


OVERLAY_CATEGORY = """# Overlay pictures of the film panel, by file-name prefix.
[leak]
title=Light
prefix=leak_a,leak_b

[bokeh]
title=Bokeh
prefix=bokeh

[frame]
title=Frame
prefix=frame
"""

OVERLAYS = {
    "free/Leak_A-01": leak_overlay(3, (255, 170, 60)),
    "free/Leak_A-02": leak_overlay(7, (255, 90, 150)),
    "zud/Leak_A-03": leak_overlay(11, (80, 160, 255)),
    "free/Leak_B-01": leak_overlay(19, (250, 230, 120)),
    "free/Bokeh-01": bokeh(5, (255, 235, 200)),
    "zud/Bokeh-02": bokeh(13, (170, 210, 255)),
    "free/Frame-01": frame(0.25, (20, 14, 10)),
}


def outputs():
    files = {}
    for name, picture in LIGHT_LEAKS.items():
        files["lightleaks/%s.png" % name] = picture
    files["overlay/overlay/category.ini"] = OVERLAY_CATEGORY.encode()
    for name, picture in OVERLAYS.items():
        files["overlay/overlay/%s.png" % name] = picture
    return files


def main(argv):
    files = outputs()
    folder = list_or_out(__doc__, argv[1:])
    if folder is None:
        print("\n".join(sorted(files)))
        return 0
    for rel, entry in sorted(files.items()):
        path = os.path.join(folder, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        data = entry if isinstance(entry, bytes) else png_bytes(WIDTH, HEIGHT, rows_of(entry))
        tmp = path + ".tmp"
        with open(tmp, "wb") as out:
            out.write(data)
        os.replace(tmp, path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
