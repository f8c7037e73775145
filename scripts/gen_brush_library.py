#!/usr/bin/env python3
"""Writes the stamping brushes of the Draw and Scatter tools into an output folder (run by the
build; the files become ":/res/brushes/..."):

- brushes/draw/category.ini and brushes/scatter/category.ini: the list's categories, each with
  the name prefixes of its brushes;
- brushes/<tool>/<folder>/<name>.ini: one brush definition (key=value lines);
- <name>.png, <name>-1.png ...: the brush images, white coverage on black (the stroke renderer
  reads the grey level; "internal" brushes have none);
- <name>-t.png: the list thumbnail, the brush in a middle grey (seen on dark and light panels)
  or in the brush's own colours.

    python3 scripts/gen_brush_library.py --list      output files, one a line
    python3 scripts/gen_brush_library.py --out DIR   writes DIR/brushes/...
"""
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pngwrite import in_polygon, png_bytes, seg_dist  # noqa: E402
from scriptargs import list_or_out

TIP = 96
THUMB = 80
SS = 2


def smooth(edge, d):
    """1 inside (d < 0), 0 outside, a soft edge of the given width."""
    return max(0.0, min(1.0, 0.5 - d / edge))


# Coverage functions on the unit square: (x, y) -> 0..1.

def hard_disc(x, y):
    return smooth(0.03, math.hypot(x - 0.5, y - 0.5) - 0.45)


def soft_disc(x, y):
    d = math.hypot(x - 0.5, y - 0.5) / 0.5
    return max(0.0, 1.0 - d) ** 2


def grain(seed, density, base):
    rnd = random.Random(seed)
    cells = {}

    def cov(x, y):
        key = (int(x * TIP), int(y * TIP))
        if key not in cells:
            cells[key] = 1.0 if rnd.random() < density else 0.25 * rnd.random()
        return base(x, y) * cells[key]
    return cov


def chisel(x, y):
    """A flat marker tip, a rounded bar across the middle."""
    return smooth(0.03, max(abs(x - 0.5) - 0.44, abs(y - 0.5) - 0.12))


def ink(x, y):
    """An oval tip that thins towards its ends."""
    u, v = (x - 0.5) / 0.46, (y - 0.5) / 0.2
    return smooth(0.08, math.hypot(u, v) - 1.0)


def speckles(seed, count, size):
    rnd = random.Random(seed)
    dots = []
    while len(dots) < count:
        cx, cy = rnd.random(), rnd.random()
        if math.hypot(cx - 0.5, cy - 0.5) < 0.44:
            dots.append((cx, cy, size * (0.5 + rnd.random())))

    def cov(x, y):
        best = 0.0
        for cx, cy, r in dots:
            best = max(best, smooth(0.02, math.hypot(x - cx, y - cy) - r))
        return best
    return cov


def star_points(spikes, outer, inner, turn=-math.pi / 2):
    pts = []
    for i in range(spikes * 2):
        r = outer if i % 2 == 0 else inner
        a = turn + i * math.pi / spikes
        pts.append((0.5 + r * math.cos(a), 0.5 + r * math.sin(a)))
    return pts


def polygon(points):
    return lambda x, y: 1.0 if in_polygon(points, x, y) else 0.0


def heart(x, y):
    u, v = (x - 0.5) * 2.6, (0.548 - y) * 2.6
    return 1.0 if (u * u + v * v - 1) ** 3 - u * u * v ** 3 <= 0 else 0.0


def ring_dot(x, y):
    d = math.hypot(x - 0.5, y - 0.5)
    return smooth(0.03, d - 0.44) * (0.55 + 0.45 * min(1.0, d / 0.44) ** 3)


def leaf(x, y):
    """A pointed oval with a midrib."""
    u, v = x - 0.5, y - 0.5
    inside = (u / 0.22) ** 2 + (v / 0.45) ** 2 <= 1.0 and abs(u) <= 0.22 * math.cos(v / 0.45 * math.pi / 2.2)
    if not inside:
        return 0.0
    return 0.35 if abs(u) < 0.015 and abs(v) < 0.4 else 1.0


def round_leaf(x, y):
    u, v = x - 0.5, y - 0.55
    body = math.hypot(u / 0.36, v / 0.38) <= 1.0
    stem = abs(u) < 0.02 and 0.9 > y > 0.8
    return 1.0 if body or stem else 0.0


def snowflake(arms_at):
    def cov(x, y):
        best = 1.0
        for k in range(6):
            a = k * math.pi / 3 + arms_at
            ex, ey = 0.5 + 0.44 * math.cos(a), 0.5 + 0.44 * math.sin(a)
            best = min(best, seg_dist(x, y, 0.5, 0.5, ex, ey))
            for t in (0.55, 0.78):
                mx, my = 0.5 + 0.44 * t * math.cos(a), 0.5 + 0.44 * t * math.sin(a)
                for side in (-1, 1):
                    b = a + side * math.pi / 4
                    best = min(best, seg_dist(x, y, mx, my, mx + 0.12 * math.cos(b), my + 0.12 * math.sin(b)))
        return smooth(0.02, best - 0.025)
    return cov


def squiggle(x, y):
    best = 1.0
    prev = None
    for i in range(13):
        t = i / 12
        p = (0.1 + 0.8 * t, 0.5 + 0.18 * math.sin(t * math.pi * 3))
        if prev:
            best = min(best, seg_dist(x, y, prev[0], prev[1], p[0], p[1]))
        prev = p
    return smooth(0.02, best - 0.06)


def confetti_strip(x, y):
    return 1.0 if abs(x - 0.5) < 0.38 and abs(y - 0.5) < 0.14 else 0.0


# The brushes: (tool, folder, name, definition lines, images, thumbnail colours).
# images: a list of coverage functions (first is "<name>.png", then "-1", "-2" ...), or None
# for a generated brush; the thumbnail shows the first image (or sprinkled dots).
GREY = [(140, 146, 152)]

BRUSHES = [
    ("draw", "sketch", "pencil", ["strength-range=30,90", "space-range=0.05, 0.8", "preview-scale=0.5",
                                  "brush-size=6"], [grain(1, 0.55, hard_disc)], GREY),
    ("draw", "sketch", "pencil-soft", ["strength-range=10,60", "space-range=0.05, 0.8", "preview-scale=0.7",
                                       "brush-size=6"], [grain(2, 0.45, soft_disc)], GREY),
    ("draw", "sketch", "chalk", ["strength-range=20,100", "jitter-angle=0, 360", "brush-size=12"],
     [grain(3, 0.35, hard_disc)], GREY),
    ("draw", "sketch", "chalk-wide", ["strength-range=20,100", "jitter-angletype=follow", "brush-size=20"],
     [grain(4, 0.4, chisel)], GREY),
    ("draw", "sketch", "charcoal", ["strength-range=30,100", "mask-type=pattern", "brush-size=18"],
     [grain(5, 0.3, lambda x, y: 1.0)], GREY),
    ("draw", "ink", "marker", ["spacing=4", "strength-range=40,100", "brush-size=10"], [chisel], GREY),
    ("draw", "ink", "marker-round", ["spacing=4", "strength-range=40,100"], [hard_disc], GREY),
    ("draw", "ink", "brush-ink", ["jitter-angletype=follow", "space-range=0.02, 0.5", "brush-size=14"], [ink], GREY),
    ("draw", "soft", "airbrush", ["strength-range=1,35", "space-range=0.02, 0.6", "brush-size=30"],
     [soft_disc], GREY),
    ("draw", "soft", "airbrush-grain", ["strength-range=10,70", "jitter-angle=0, 360", "brush-size=30"],
     [speckles(6, 40, 0.025)], GREY),
    ("draw", "soft", "sprinkle", ["mode=internal", "internal-name=sprinkle2", "internal-radius=1",
                                  "brush-size=25"], None, GREY),
    ("draw", "soft", "sprinkle-fine", ["mode=internal", "internal-name=sprinkle3", "internal-radius=0.6",
                                       "brush-size=25"], None, GREY),

    ("scatter", "shapes", "star", ["spacing=60", "brush-size=20", "jitter-scale=0.4, 1.1", "jitter-angle=-30, 30",
                                   "jitter-position=-1.5, 1.5", "jitter-userhue=1", "jitter-hue=40"],
     [polygon(star_points(5, 0.47, 0.2))], [(255, 214, 64)]),
    ("scatter", "shapes", "star-twinkle", ["spacing=50", "brush-size=16", "jitter-scale=0.3, 1",
                                           "jitter-opacity=120, 255", "jitter-position=-2, 2",
                                           "jitter-imageorder=0, 2"],
     [polygon(star_points(5, 0.47, 0.2)), polygon(star_points(4, 0.47, 0.1))], [(255, 236, 140)]),
    ("scatter", "shapes", "heart", ["spacing=55", "brush-size=20", "jitter-scale=0.4, 1", "jitter-angle=-25, 25",
                                    "jitter-position=-1.5, 1.5",
                                    "jitter-color=255, 70, 110, 255, 150, 190, 220, 30, 60"],
     [heart], [(255, 90, 130)]),
    ("scatter", "shapes", "dot", ["spacing=45", "brush-size=14", "jitter-scale=0.2, 0.9", "jitter-position=-2, 2",
                                  "jitter-count=2", "jitter-userhue=1", "jitter-hue=60"],
     [hard_disc], [(120, 200, 255)]),
    ("scatter", "shapes", "dot-bokeh", ["spacing=50", "brush-size=30", "jitter-scale=0.3, 1.2",
                                        "jitter-position=-2, 2", "jitter-opacity=60, 200"],
     [ring_dot], [(255, 230, 180)]),
    ("scatter", "shapes", "confetti", ["spacing=40", "brush-size=14", "jitter-colortype=absolute",
                                       "jitter-hue=0, 360", "jitter-saturation=210", "jitter-lightness=140",
                                       "jitter-angle=0, 360", "jitter-position=-2.5, 2.5", "jitter-scale=0.6, 1",
                                       "jitter-imageorder=0, 3"],
     [confetti_strip, polygon([(0.5, 0.1), (0.9, 0.85), (0.1, 0.85)]), squiggle],
     [(240, 80, 80), (80, 180, 240), (250, 210, 60)]),
    ("scatter", "nature", "leaf", ["mode=color", "spacing=55", "brush-size=22", "jitter-angle=-180, 180",
                                   "jitter-scale=0.5, 1", "jitter-position=-2, 2",
                                   "jitter-color=90, 160, 40, 230, 160, 30, 200, 60, 20"],
     [leaf, round_leaf], [(120, 170, 50), (220, 140, 40)]),
    ("scatter", "nature", "snow", ["mode=color", "spacing=45", "brush-size=16", "jitter-scale=0.3, 1",
                                   "jitter-angle=0, 60", "jitter-opacity=150, 255", "jitter-position=-3, 3",
                                   "jitter-color=255, 255, 255, 210, 230, 255"],
     [snowflake(0.0), snowflake(math.pi / 6)], [(235, 244, 255)]),
]

CATEGORIES = {
    "draw": """# The Draw tool's brushes by the first word of their names.
[sketch]
title=Sketch
prefix=pencil,chalk,charcoal

[ink]
title=Ink
prefix=marker,brush

[soft]
title=Soft
prefix=airbrush,sprinkle
""",
    "scatter": """# The Scatter tool's brushes by the first word of their names.
[shapes]
title=Shapes
prefix=star,heart,dot,confetti

[nature]
title=Nature
prefix=leaf,snow
""",
}


def coverage(cov, size, ss=SS):
    out = []
    for y in range(size):
        row = []
        for x in range(size):
            s = 0.0
            for j in range(ss):
                for i in range(ss):
                    s += cov((x + (i + 0.5) / ss) / size, (y + (j + 0.5) / ss) / size)
            row.append(max(0.0, min(1.0, s / (ss * ss))))
        out.append(row)
    return out


def tip_png(cov):
    rows = []
    for line in coverage(cov, TIP):
        row = []
        for c in line:
            v = int(round(c * 255))
            row += [v, v, v, 255]
        rows.append(row)
    return png_bytes(TIP, TIP, rows)


def sprinkle_cov(x, y):
    return speckles(7, 14, 0.05)(x, y)


def thumb_png(images, colours):
    """The first image in the brush's colour, or a few images side by side for several."""
    layer = [[(0, 0, 0, 0)] * THUMB for _ in range(THUMB)]
    shapes = images or [sprinkle_cov]
    if len(shapes) == 1:
        places = [(0.5, 0.5, 0.84)]
    else:
        places = [(0.32, 0.34, 0.5), (0.68, 0.66, 0.5), (0.7, 0.28, 0.36)][:len(shapes)]
    for k, (cx, cy, scale) in enumerate(places):
        cov = shapes[k % len(shapes)]
        colour = colours[k % len(colours)]
        part = coverage(lambda x, y: cov((x - cx) / scale + 0.5, (y - cy) / scale + 0.5)
                        if abs(x - cx) <= scale / 2 and abs(y - cy) <= scale / 2 else 0.0, THUMB, 2)
        for y in range(THUMB):
            for x in range(THUMB):
                a = part[y][x]
                if a > 0:
                    r, g, b, old = layer[y][x]
                    na = a + old / 255 * (1 - a)
                    mix = [int(round((c * a + oc * (old / 255) * (1 - a)) / na)) if na > 0 else 0
                           for c, oc in zip(colour, (r, g, b))]
                    layer[y][x] = (mix[0], mix[1], mix[2], int(round(na * 255)))
    rows = [[v for px in line for v in px] for line in layer]
    return png_bytes(THUMB, THUMB, rows)


def outputs():
    files = {}
    for tool, text in CATEGORIES.items():
        files["brushes/%s/category.ini" % tool] = lambda text=text: text.encode()
    for tool, folder, name, lines, images, colours in BRUSHES:
        base = "brushes/%s/%s/%s" % (tool, folder, name)
        files[base + ".ini"] = lambda lines=lines: ("\n".join(lines) + "\n").encode()
        for k, cov in enumerate(images or []):
            suffix = "" if k == 0 else "-%d" % k
            files[base + suffix + ".png"] = lambda cov=cov: tip_png(cov)
        files[base + "-t.png"] = lambda images=images, colours=colours: thumb_png(images, colours)
    return files


def main(argv):
    root = list_or_out(__doc__, argv[1:])
    if root is None:
        for name in sorted(outputs()):
            print(name)
        return 0
    for name, make in sorted(outputs().items()):
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        data = make()
        tmp = path + ".tmp"
        with open(tmp, "wb") as f:
            f.write(data)
        os.replace(tmp, path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
