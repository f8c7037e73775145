#!/usr/bin/env python3
"""Writes the lens flare presets of ":/res/filter/lensflare": "category.ini" and the "free",
"zud" and "test" folders, each preset a ".len" scene with its "-t.png" thumbnail beside it.
Most scenes are built from bitmap pictures drawn here (glows, rings, streaks, polygons); the
"painted" ones name "$" elements that the element painters draw at render time. Pictures are
light on opaque black: the scenes add them to the photo, where black changes nothing.
Usage: gen_lensflare.py --list | --out DIR"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from iconshapes import run_files  # noqa: E402
from pngwrite import png_bytes, in_polygon  # noqa: E402

CATEGORIES = """[flare]
title = Flares
prefix = flare

[streak]
title = Streaks
prefix = streak

[ring]
title = Rings
prefix = ring

[test]
title = Test
prefix = test
"""


def picture(w, h, level):
    """Rows of an opaque RGB picture; level(x, y) gives (r, g, b) floats 0..1."""
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            r, g, b = level(x, y)
            row += [min(255, int(r * 255 + 0.5)), min(255, int(g * 255 + 0.5)), min(255, int(b * 255 + 0.5)), 255]
        rows.append(row)
    return png_bytes(w, h, rows)


def glow(size):
    c = (size - 1) / 2.0

    def level(x, y):
        d = math.hypot(x - c, y - c) / c
        v = max(0.0, 1.0 - d) ** 2
        return v, v * 0.95, v * 0.85
    return picture(size, size, level)


def ring(size, radius, width):
    c = (size - 1) / 2.0

    def level(x, y):
        d = abs(math.hypot(x - c, y - c) - radius)
        v = max(0.0, 1.0 - d / width) * 0.8
        return v * 0.7, v * 0.9, v
    return picture(size, size, level)


def streak(w, h):
    cx, cy = (w - 1) / 2.0, (h - 1) / 2.0

    def level(x, y):
        v = max(0.0, 1.0 - abs(x - cx) / cx) ** 1.5 * max(0.0, 1.0 - abs(y - cy) / cy) ** 2
        return v * 0.6, v * 0.8, v
    return picture(w, h, level)


def polygon(size, sides):
    c = (size - 1) / 2.0
    r = c * 0.9
    points = [(c + r * math.cos(2 * math.pi * i / sides), c + r * math.sin(2 * math.pi * i / sides))
              for i in range(sides)]

    def level(x, y):
        hits = sum(in_polygon(points, x + dx, y + dy) for dx in (-0.25, 0.25) for dy in (-0.25, 0.25))
        v = hits / 4.0 * 0.35
        return v * 0.8, v, v * 0.7
    return picture(size, size, level)


def thumbnail(spots):
    """A 64 x 64 preview: dark sky with the scene's spots as soft dots."""
    def level(x, y):
        r, g, b = 0.08, 0.09, 0.14
        for sx, sy, radius, (cr, cg, cb) in spots:
            v = max(0.0, 1.0 - math.hypot(x - sx, y - sy) / radius) ** 2
            r, g, b = r + v * cr, g + v * cg, b + v * cb
        return r, g, b
    return picture(64, 64, level)


PICTURES = {
    "glow.png": lambda: glow(96),
    "ring.png": lambda: ring(96, 38, 5),
    "streak.png": lambda: streak(192, 16),
    "hexagon.png": lambda: polygon(48, 6),
    "pentagon.png": lambda: polygon(48, 5),
}


def obj(file, **attributes):
    attributes["file"] = file
    return attributes


def element(kind, **attributes):
    """A "$" element drawn by the painter of its type, sized with the photo."""
    attributes["type"] = kind
    attributes.setdefault("scaletype", "scale")
    return attributes


# The gradient file a gradient element reads, beside the preset that names it.
LIGHT_GRD = "light.grd"


def light_grd():
    from gen_gradient_resources import GRD_FILES, grd_bytes
    return grd_bytes(GRD_FILES["filter/grd/gradients-2.grd"])


PRESETS = {
    "free/flare-classic": ({
        "objects": [
            obj("glow.png", scale=2),
            obj("streak.png", scale="3,1"),
            obj("hexagon.png", pos="0.5", opacity=0.8),
            obj("pentagon.png", pos="0.2", scale=0.6),
            obj("hexagon.png", pos="-0.3", scale=1.4, opacity=0.6),
            obj("ring.png", pos="-0.8", scale=2.5, opacity=0.7),
        ]}, [(44, 20, 14, (1, 0.95, 0.8)), (36, 30, 4, (0.7, 0.8, 0.6)), (24, 44, 9, (0.5, 0.7, 0.9))]),
    "free/flare-warm": ({
        "defines": {"warm": "255,170,110"},
        "objects": [
            obj("glow.png", scale=2.2, tint="#warm"),
            obj("hexagon.png", pos="0.4", tint="#warm"),
            obj("hexagon.png", pos="-0.4", scale=1.2, tint="#warm", opacity=0.7),
            obj("ring.png", pos="-1", scale=2, tint="#warm", opacity=0.6),
        ]}, [(40, 22, 15, (1, 0.7, 0.4)), (22, 42, 8, (0.9, 0.6, 0.3))]),
    "free/streak-blue": ({
        "objects": [
            obj("glow.png", scale=1.5, tint="120,160,255"),
            obj("streak.png", scale="4,1.5", tint="120,160,255"),
        ]}, [(32, 32, 10, (0.5, 0.7, 1)), (14, 32, 4, (0.3, 0.4, 0.8)), (50, 32, 4, (0.3, 0.4, 0.8))]),
    "free/ring-halo": ({
        "objects": [
            obj("glow.png"),
            obj("ring.png", number=3, **{"scale-range": "1,3"}, opacity=0.5),
        ]}, [(32, 32, 20, (0.6, 0.8, 1))]),
    "zud/flare-spread": ({
        "objects": [
            obj("glow.png", scale=1.8),
            obj("hexagon.png", number=6, **{"pos-range": "-1,1", "scale-range": "0,2"}, opacity=0.6),
            obj("pentagon.png", number=3, **{"pos-range": "-1,0"}, opacity=0.5),
        ]}, [(46, 18, 13, (1, 1, 0.9)), (30, 34, 6, (0.7, 0.9, 0.6)), (16, 48, 6, (0.6, 0.8, 0.6))]),
    "zud/streak-white": ({
        "objects": [
            obj("streak.png", scale="5,2"),
            obj("glow.png", scale=1.2),
        ]}, [(32, 32, 12, (1, 1, 1))]),
    "test/test-painted": ({
        "resources": {
            "core": element("glow", color="255,240,220", size=0.5),
            "ball": element("glowball", size=0.2),
            "halo": element("glowring", size=0.6, ringcolor=1.5, ringtaper=0.5),
            "spikes": element("spikeball", count=1, random=3, size=0.8),
            "star": element("starfilter", size=0.7),
            "streak": element("stripe", size=1.2),
            "fan": element("randomfan", random=5, size=0.6),
            "sparks": element("sparkle", count=1, random=7, size=0.5),
            "disc": element("disc", size=0.15),
            "fade": element("fadering", size=0.3),
            "rainbow": element("ring", size=0.9, arc=0.5),
            "fringe": element("chromafan", size=0.5),
            "hoop": element("chromahoop", size=0.8),
            "poly": element("singlepoly", size=0.4, softness=30, sides=6, color="120,180,255"),
            "iris": element("iris", size=0.3, sides=7, roundness=40, color="200,255,180"),
        },
        "objects": [
            obj("$core"), obj("$ball"), obj("$halo"), obj("$spikes"), obj("$star", opacity=0.6),
            obj("$streak", opacity=0.7), obj("$fan", opacity=0.5), obj("$sparks", opacity=0.6),
            obj("$disc", pos="0.4", opacity=0.5), obj("$fade", pos="0.2", opacity=0.5),
            obj("$poly", pos="-0.3", opacity=0.4), obj("$iris", pos="-0.6", opacity=0.4),
            obj("$fringe", pos="-0.8", opacity=0.5), obj("$hoop", pos="-1", opacity=0.5),
            obj("$rainbow", pos="-1", opacity=0.4),
        ]}, [(44, 20, 14, (1, 0.95, 0.85)), (30, 36, 5, (0.6, 0.8, 1)), (18, 48, 8, (0.8, 1, 0.7))]),
    "test/test-softglow": ({
        "resources": {"core": element("glow", size=0.5)},
        "objects": [obj("$core")]}, [(32, 32, 16, (1, 1, 1))]),
    "test/test-rays": ({
        "resources": {
            "shimmer": element("shimmer", random=11, size=0.7),
            "sunray": element("sunray", random=13, size=0.9),
            "core": element("glow", size=0.4),
        },
        "objects": [obj("$sunray"), obj("$shimmer", opacity=0.7), obj("$core")]},
        [(32, 32, 18, (1, 0.95, 0.8))]),
    "test/test-glow": ({
        "objects": [obj("glow.png")]}, [(32, 32, 16, (1, 1, 1))]),
    "test/test-ring": ({
        "objects": [obj("ring.png", pos="0")]}, [(32, 32, 16, (0.6, 0.8, 1))]),
}


def files():
    out = [("category.ini", CATEGORIES.encode())]
    folders = sorted({name.split("/")[0] for name in PRESETS})
    for folder in folders:
        for picture_name, draw in sorted(PICTURES.items()):
            out.append(("%s/%s" % (folder, picture_name), draw))
    for name, (scene, spots) in sorted(PRESETS.items()):
        out.append((name + ".len", (json.dumps(scene, indent=1, sort_keys=True) + "\n").encode()))
        out.append((name + "-t.png", lambda spots=spots: thumbnail(spots)))
    return out


if __name__ == "__main__":
    run_files(__doc__, files)
