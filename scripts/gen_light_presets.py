#!/usr/bin/env python3
"""Writes the light presets of the light leak, bokeh and further-lights pages (":/res/filter/
lightleak", "bokeh" and "lightetc") and the bokeh shapes of ":/res/filter/bshape". Each preset
folder has its "category.ini" and ".len" scenes with "-t.png" thumbnails; the shapes are white
pictures on transparent ground, each listed shape ("bshape_t-NNN-name.png") with its three
softer companions ("bshape-NNN-name-001.png" .. "-003.png").
Usage: gen_light_presets.py --list | --out DIR"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_lensflare import LIGHT_GRD, element, glow, light_grd, picture, polygon, ring, thumbnail  # noqa: E402
from iconshapes import run_files  # noqa: E402
from pngwrite import in_polygon, png_bytes  # noqa: E402


def leak(w, h, colour):
    """A soft wash of light from the top left corner."""
    cr, cg, cb = colour

    def level(x, y):
        d = math.hypot(x / w, y / h)
        v = max(0.0, 1.0 - d) ** 1.6
        return v * cr, v * cg, v * cb
    return picture(w, h, level)


def disc(size, softness):
    c = (size - 1) / 2.0

    def level(x, y):
        d = math.hypot(x - c, y - c) / c
        v = min(1.0, max(0.0, (1.0 - d) / softness)) * 0.7
        return v, v, v
    return picture(size, size, level)


PICTURES = {
    "lightleak": {
        "leak-warm.png": lambda: leak(128, 96, (1.0, 0.6, 0.3)),
        "leak-rose.png": lambda: leak(128, 96, (1.0, 0.4, 0.6)),
        "glow.png": lambda: glow(96),
    },
    "bokeh": {
        "disc.png": lambda: disc(64, 0.15),
        "softdisc.png": lambda: disc(64, 0.6),
        "hexagon.png": lambda: polygon(48, 6),
    },
    "lightetc": {
        "glow.png": lambda: glow(96),
        "ring.png": lambda: ring(96, 38, 5),
    },
}


def obj(file, **attributes):
    attributes["file"] = file
    return attributes


LAMP_CONTROLS = [
    {"name": "ies_shape", "control": "lightshape", "title": "decoration/shapes"},
    {"name": "ies_offset", "control": "constant", "default": 0.5},
    {"name": "ies_number", "control": "constant", "default": 1},
]

# A light leak painted at render time: a warm ramp across the photo masked to fade out from the
# corner, and a glow there. Listed on the film page ("free") and the filter page ("test").
LEAK_PAINTED = ({
    "anchor-pos": "0,0",
    "resources": {
        "wash": element("gradient", gradient=LIGHT_GRD, list=[
            {"index": 7, "type": "linear", "angle": 30},
            {"index": 8, "type": "radial", "mask": True, "scale": 0.8}]),
        "spot": element("glow", color="255,200,140", size=0.6),
    },
    "objects": [obj("$wash", opacity=0.6), obj("$spot", opacity=0.7)]},
    [(8, 8, 36, (1, 0.7, 0.4))])

PRESETS = {
    "lightleak": {
        "free/leak-warm": ({
            "anchor-pos": "0,0",
            "objects": [obj("leak-warm.png", scale=3), obj("glow.png", scale=2, opacity=0.5)]},
            [(8, 8, 40, (1, 0.6, 0.3))]),
        "free/leak-rose": ({
            "anchor-pos": "4,0",
            "objects": [obj("leak-rose.png", scale=3, angle=90)]}, [(56, 8, 40, (1, 0.4, 0.6))]),
        "free/leak-painted": LEAK_PAINTED,
        "test/leak-painted": LEAK_PAINTED,
        "zud/leak-double": ({
            "objects": [obj("leak-warm.png", scale=2.5), obj("leak-rose.png", pos="-1", scale=2.5, angle=180)]},
            [(8, 8, 30, (1, 0.6, 0.3)), (56, 56, 30, (1, 0.4, 0.6))]),
    },
    "bokeh": {
        "free/bokeh-scatter": ({
            "objects": [obj("disc.png", number=24, **{"pos-range": "-1.5,1.5", "scale-range": "0.3,1.2"},
                            opacity=0.6)]},
            [(16, 20, 6, (1, 0.9, 0.7)), (40, 30, 8, (0.8, 0.9, 1)), (28, 48, 5, (1, 0.8, 0.9))]),
        "free/bokeh-soft": ({
            "objects": [obj("softdisc.png", number=16, **{"pos-range": "-1,1", "scale-range": "0.5,2"},
                            opacity=0.5)]},
            [(20, 24, 10, (0.9, 0.9, 1)), (44, 40, 12, (1, 0.9, 0.8))]),
        "free/bokeh-painted": ({
            "resources": {
                "iris": element("iris", size=0.06, sides=6, roundness=30, softness=40, color="255,230,200"),
                "poly": element("singlepoly", size=0.15, sides=5, softness=40, color="200,220,255"),
            },
            "objects": [obj("$iris", number=18, **{"pos-range": "-1.5,1.5", "scale-range": "0.5,1.5"}, opacity=0.6),
                        obj("$poly", number=10, **{"pos-range": "-1.5,1.5", "scale-range": "0.4,1.2"}, opacity=0.5)]},
            [(18, 22, 7, (1, 0.9, 0.8)), (44, 38, 8, (0.8, 0.85, 1)), (30, 50, 5, (1, 0.9, 0.8))]),
        "zud/bokeh-hexagon": ({
            "objects": [obj("hexagon.png", number=20, **{"pos-range": "-1.5,1.5", "scale-range": "0.5,1.5"},
                            opacity=0.7)]},
            [(18, 18, 7, (1, 1, 0.8)), (46, 42, 7, (0.8, 1, 0.9))]),
    },
    "lightetc": {
        "free/etc-lamp": ({
            "anchor-pos": "2,0",
            "controls": LAMP_CONTROLS + [
                {"name": "lampzoom", "control": "sliderbox", "title": "scale", "range": "-100,0,100",
                 "default": 80}],
            # The wall pattern of the chosen lamp's IES file, and a glow at the lamp.
            "resources": {"lamp": {"type": "ies", "file": "%ies_shape", "zoom": "%lampzoom",
                                   "offset": "%ies_offset", "size": 0.5}},
            "objects": [obj("$lamp", pos="0"), obj("glow.png", scale=0.6, opacity=0.6)]},
            [(32, 12, 18, (1, 0.95, 0.8))]),
        "free/etc-painted": ({
            "resources": {
                "sun": element("sunray", random=21, size=0.8),
                "hoop": element("chromahoop", size=0.6),
                "fade": element("fadering", size=0.5),
                "core": element("glow", size=0.4, color="255,235,200"),
            },
            "objects": [obj("$sun"), obj("$hoop", opacity=0.5), obj("$fade", opacity=0.5), obj("$core")]},
            [(32, 28, 20, (1, 0.92, 0.75))]),
        "free/etc-halo": ({
            "controls": [{"name": "$tint", "control": "constant", "default": "255,220,160"}],
            "objects": [obj("glow.png"), obj("ring.png", number=2, **{"scale-range": "1,2"}, opacity=0.5)]},
            [(32, 32, 20, (1, 0.86, 0.63))]),
    },
}


def shape_picture(size, inside, blur):
    """White on transparent: inside(u, v) for u, v in -1..1, supersampled, softened by blur."""
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            hits = 0
            for dx in (0.25, 0.75):
                for dy in (0.25, 0.75):
                    u = (x + dx) / size * 2 - 1
                    v = (y + dy) / size * 2 - 1
                    hits += inside(u / (1 - blur * 0.5), v / (1 - blur * 0.5))
            a = hits / 4.0
            row += [255, 255, 255, int(a * (1 - blur * 0.6) * 255 + 0.5)]
        rows.append(row)
    return png_bytes(size, size, rows)


def circle(u, v):
    return u * u + v * v <= 0.81


def hexagon(u, v):
    points = [(0.9 * math.cos(math.pi / 3 * i), 0.9 * math.sin(math.pi / 3 * i)) for i in range(6)]
    return in_polygon(points, u, v)


def heart(u, v):
    x, y = u * 1.3, -v * 1.3 + 0.2
    return (x * x + y * y - 1) ** 3 - x * x * y ** 3 <= 0


SHAPES = {
    "free/bshape_t-001-circle": circle,
    "free/bshape_t-002-hexagon": hexagon,
    "zud/bshape_t-003-heart": heart,
}

SHAPE_CATEGORIES = """[shape]
title = Shapes
prefix = bshape_t
"""


def category(folder):
    prefixes = sorted({name.split("/")[1].split("-")[0] for name in PRESETS[folder]})
    return "".join("[%s]\ntitle = %s\nprefix = %s\n\n" % (p, p.title(), p) for p in prefixes).encode()


def files():
    out = []
    for folder in sorted(PRESETS):
        out.append(("%s/category.ini" % folder, category(folder)))
        subfolders = sorted({name.split("/")[0] for name in PRESETS[folder]})
        for sub in subfolders:
            for name, draw in sorted(PICTURES[folder].items()):
                out.append(("%s/%s/%s" % (folder, sub, name), draw))
            if folder == "lightleak":
                out.append(("%s/%s/%s" % (folder, sub, LIGHT_GRD), light_grd))
        for name, (scene, spots) in sorted(PRESETS[folder].items()):
            out.append(("%s/%s.len" % (folder, name), (json.dumps(scene, indent=1, sort_keys=True) + "\n").encode()))
            out.append(("%s/%s-t.png" % (folder, name), lambda spots=spots: thumbnail(spots)))
    out.append(("bshape/category.ini", SHAPE_CATEGORIES.encode()))
    for name, inside in sorted(SHAPES.items()):
        out.append(("bshape/%s.png" % name, lambda inside=inside: shape_picture(48, inside, 0.0)))
        companion = name.replace("bshape_t", "bshape")
        for i in (1, 2, 3):
            out.append(("bshape/%s-%03d.png" % (companion, i),
                        lambda inside=inside, i=i: shape_picture(64, inside, i * 0.25)))
    return out


if __name__ == "__main__":
    run_files(__doc__, files)
