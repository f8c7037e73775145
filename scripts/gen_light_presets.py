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


PICTURES = {
    "lightleak": {
        "glow.png": lambda: glow(96),
    },
    "bokeh": {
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
    {"name": "ies_offset", "control": "constant", "valuetype": "real", "default": 0.5},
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
    [(8, 8, 36, (1, 0.5, 0.12))])



def leak_controls(size_range, size_default, shade):
    """The filter page's controls of a test leak: a size slider, a glow check box and a shade
    colour, with a colour of two numbers and a slider of one that the page leaves out."""
    return [
        {"name": "size", "control": "sliderbox", "valuetype": "real", "title": "size",
         "range": size_range, "default": size_default},
        {"name": "glow", "control": "checkbox", "title": "Glow", "default": True},
        {"name": "shade", "control": "color", "title": "color/color", "default": shade},
        {"name": "haze", "control": "color", "title": "Haze", "default": "255,200"},
        {"name": "spread", "control": "sliderbox", "title": "Spread", "range": "40", "default": 10},
    ]


# The light leak filter page's own presets ("test"), each with the three kinds of control. Their
# washes are glows, soft on every side, since the page lets the user put the light anywhere.
TEST_LEAKS = {
    "test/warm-light-02": ({
        "anchor-pos": "0,0",
        "controls": leak_controls("2,4,8", 4, "255,170,90"),
        "objects": [obj("glow.png", scale="%size", tint="%shade", opacity=0.9),
                    obj("glow.png", scale=1.2, opacity=0.7, view="%glow")]},
        [(8, 8, 44, (1, 0.65, 0.35))]),
    "test/warm-light-05": ({
        "anchor-pos": "4,0",
        "controls": leak_controls("2,3,6", 3, "255,120,60"),
        "objects": [obj("glow.png", scale="%size", scalex=1.6, tint="%shade", opacity=0.9),
                    obj("glow.png", pos="-1", scale="%size", tint="%shade", opacity=0.4),
                    obj("glow.png", scale=1, opacity=0.8, view="%glow")]},
        [(56, 8, 40, (1, 0.5, 0.25)), (8, 56, 24, (1, 0.5, 0.25))]),
    "test/cool-haze-01": ({
        "anchor-pos": "0,4",
        "controls": leak_controls("2,5,10", 5, "140,180,255"),
        "objects": [obj("glow.png", scale="%size", scaley=0.6, tint="%shade", opacity=0.8),
                    obj("glow.png", scale=1.5, opacity=0.5, view="%glow")]},
        [(8, 56, 44, (0.55, 0.7, 1))]),
}

# The bokeh pages' colour modes: mode 0 is each preset's own palette, modes 1 to 8 the palettes
# of the page's mode buttons, one colour for each of the three disc layers.
BOKEH_PALETTES = {
    1: ("128,128,128", "192,192,192", "255,255,255"),
    2: ("255,0,0", "255,64,0", "255,127,0"),
    3: ("255,127,0", "255,255,0", "128,255,0"),
    4: ("0,255,0", "0,255,128", "0,255,255"),
    5: ("0,255,255", "0,128,255", "0,0,255"),
    6: ("0,0,255", "128,0,255", "255,0,255"),
    7: ("255,0,255", "255,0,127", "255,0,0"),
    8: ("255,0,0", "0,255,0", "0,0,255"),
}

BSHAPE = ":/res/filter/bshape/free/"
BOKEH_SHAPE_DEFAULTS = [BSHAPE + "bshape_t-001-circle.png"] + [
    BSHAPE + "bshape-001-circle-%03d.png" % i for i in (1, 2, 3)]

BOKEH_CONTROLS = [
    {"name": "shape%03d" % i, "control": "constant", "valuetype": "string", "default": path}
    for i, path in enumerate(BOKEH_SHAPE_DEFAULTS)] + [
    {"name": name, "control": "constant", "valuetype": "string", "default": default}
    for name, default in (("color", "color000"), ("color0", "color000"), ("color1", "color100"),
                          ("color2", "color200"))]


# The shapes are white, and a tint keeps the lightness of what it colours: the discs are darkened
# first so that their tint shows.
SHAPE_LIGHTNESS = -110


def bokeh(own, layers):
    """A bokeh scene of three disc layers, each (shape control, copies, opacity, scale range).
    The discs take the page's shape through "%shape00N" and their tint from the colour mode's
    group; own holds the preset's palette (mode 0). The same layers drawn from the default
    circle shapes with that palette stand for them when a request carries no control values:
    every colour group hides them, and the page always sends a colour group with its shape."""
    groups = {}
    for layer, prefix in enumerate(("color0", "color1", "color2")):
        for mode in range(9):
            tint = own[layer] if mode == 0 else BOKEH_PALETTES[mode][layer]
            groups["%s%02d" % (prefix, mode)] = {"tint": tint, "lightness": SHAPE_LIGHTNESS, "view": False}
    chosen, fallback = [], []
    for layer, (shape, number, opacity, scale_range) in enumerate(layers):
        # Spread over the whole photo: along the axis and at any angle around its centre.
        spread = {"pos-range": "-1.6,1.6", "posangle-range": "0,360", "scale-range": scale_range}
        group = ("%color", "%color1", "%color2")[layer]
        chosen.append(obj("%" + shape, group=group, view="%" + shape, number=number, opacity=opacity,
                          **spread))
        fallback.append(obj(BOKEH_SHAPE_DEFAULTS[int(shape[-1])], group=group, tint=own[layer],
                            lightness=SHAPE_LIGHTNESS,
                            number=number, opacity=opacity, **spread))
    return {"controls": BOKEH_CONTROLS, "groups": groups, "objects": chosen + fallback}


def with_palettes(scene):
    """A bokeh scene of fixed pictures that still takes the colour modes: its objects pull the
    groups of the three layers' colour controls in turn; mode 0 is an empty group, the scene's
    own colours."""
    groups = {}
    for layer, prefix in enumerate(("color0", "color1", "color2")):
        groups[prefix + "00"] = {}
        for mode in range(1, 9):
            groups["%s%02d" % (prefix, mode)] = {"tint": BOKEH_PALETTES[mode][layer], "lightness": SHAPE_LIGHTNESS}
    layers = ("%color", "%color1", "%color2")
    objects = [dict(o, group=layers[i % 3]) for i, o in enumerate(scene["objects"])]
    controls = [c for c in BOKEH_CONTROLS if c["name"].startswith("color")]
    return dict(scene, objects=objects, groups=groups, controls=controls)


PRESETS = {
    "lightleak": {
        # An orange wash spread from the corner, as its tile shows: a glow as wide as the photo,
        # tinted, centred on the corner, with a brighter core there.
        "free/leak-warm": ({
            "anchor-pos": "0,0",
            "objects": [obj("glow.png", scale=24, tint="255,150,70", opacity=0.9),
                        obj("glow.png", scale=10, tint="255,160,80", opacity=0.5)]},
            [(8, 8, 40, (1, 0.6, 0.3))]),
        "free/leak-rose": ({
            "anchor-pos": "4,0",
            "objects": [obj("glow.png", scale=24, tint="255,100,160", opacity=0.9)]}, [(56, 8, 40, (1, 0.4, 0.6))]),
        "free/leak-painted": LEAK_PAINTED,
        "test/leak-painted": LEAK_PAINTED,
        **TEST_LEAKS,
        "zud/leak-double": ({
            "anchor-pos": "0,0",
            "objects": [obj("glow.png", scale=18, tint="255,150,70", opacity=0.9),
                        obj("glow.png", pos="-1", scale=18, tint="255,100,160", opacity=0.9)]},
            [(8, 8, 30, (1, 0.6, 0.3)), (56, 56, 30, (1, 0.4, 0.6))]),
    },
    "bokeh": {
        "free/bokeh-night": (bokeh(("255,170,90", "255,130,70", "255,215,140"), [
            ("shape000", 18, 0.8, "0.3,1.1"), ("shape002", 12, 0.55, "0.8,1.8"), ("shape001", 8, 0.7, "0.5,1.3")]),
            [(16, 20, 7, (1, 0.85, 0.6)), (44, 34, 9, (1, 0.7, 0.45)), (28, 50, 5, (1, 0.95, 0.85))]),
        "zud/bokeh-harbour": (bokeh(("110,170,255", "90,120,255", "170,215,255"), [
            ("shape000", 24, 0.8, "0.2,0.8"), ("shape003", 10, 0.5, "1,2.2"), ("shape001", 12, 0.65, "0.4,1")]),
            [(18, 18, 6, (0.65, 0.8, 1)), (46, 40, 10, (0.5, 0.6, 1)), (30, 52, 5, (0.86, 0.92, 1))]),
        "free/bokeh-scatter": (bokeh(("255,225,170", "200,220,255", "255,190,215"), [
            ("shape000", 12, 0.7, "0.3,1.2"), ("shape000", 8, 0.7, "0.3,1.2"), ("shape001", 6, 0.6, "0.5,1.3")]),
            [(16, 20, 6, (1, 0.9, 0.7)), (40, 30, 8, (0.8, 0.9, 1)), (28, 48, 5, (1, 0.8, 0.9))]),
        "free/bokeh-soft": (bokeh(("225,225,255", "255,225,200", "240,240,255"), [
            ("shape002", 8, 0.6, "0.5,2"), ("shape003", 6, 0.5, "0.8,2.2"), ("shape001", 6, 0.6, "0.5,1.5")]),
            [(20, 24, 10, (0.9, 0.9, 1)), (44, 40, 12, (1, 0.9, 0.8))]),
        "free/bokeh-painted": (with_palettes({
            "resources": {
                "iris": element("iris", size=0.06, sides=6, roundness=30, softness=40, color="255,230,200"),
                "poly": element("singlepoly", size=0.15, sides=5, softness=40, color="200,220,255"),
            },
            "objects": [obj("$iris", number=18, **{"pos-range": "-1.5,1.5", "scale-range": "0.5,1.5"}, opacity=0.6),
                        obj("$poly", number=10, **{"pos-range": "-1.5,1.5", "scale-range": "0.4,1.2"}, opacity=0.5)]}),
            [(18, 22, 7, (1, 0.9, 0.8)), (44, 38, 8, (0.8, 0.85, 1)), (30, 50, 5, (1, 0.9, 0.8))]),
        "zud/bokeh-hexagon": (with_palettes({
            "objects": [obj("hexagon.png", number=20, **{"pos-range": "-1.5,1.5", "scale-range": "0.5,1.5"},
                            opacity=0.7)]}),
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
        # Listed after the others in the application's testing mode.
        "test/etc-rings": ({
            "controls": [{"name": "rings", "control": "sliderbox", "title": "Rings", "range": "1,3,6",
                          "default": 3}],
            "resources": {"hoop": element("ring", size=0.5), "core": element("glow", size=0.3)},
            "objects": [obj("$core"), obj("$hoop", number="%rings", **{"scale-range": "0.6,1.6"}, opacity=0.6)]},
            [(32, 32, 22, (0.8, 0.9, 1))]),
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


def star(u, v):
    points = [((0.92 if i % 2 == 0 else 0.4) * math.cos(math.pi / 5 * i - math.pi / 2),
               (0.92 if i % 2 == 0 else 0.4) * math.sin(math.pi / 5 * i - math.pi / 2)) for i in range(10)]
    return in_polygon(points, u, v)


SHAPES = {
    "free/bshape_t-001-circle": circle,
    "free/bshape_t-002-hexagon": hexagon,
    "zud/bshape_t-003-heart": heart,
    "zud/bshape_t-004-star": star,
}

SHAPE_CATEGORIES = """[shape]
title = Shapes
prefix = bshape_t
"""


TYPED_CONSTANTS = ("real", "int", "string", "color")


def typed_controls(scene):
    """The names whose "%" references resolve: controls of a kind that gives a value type."""
    names = set()
    for control in scene.get("controls", []):
        kind = control.get("control")
        if kind in ("sliderbox", "checkbox", "color", "lightshape") or (
                kind == "constant" and control.get("valuetype") in TYPED_CONSTANTS):
            names.add(control["name"])
    return names


def reference_name(text):
    """The control a "%" reference names: cut before its last sign unless that is the first."""
    name = text[1:]
    cut = max(name.rfind("-"), name.rfind("+"))
    return name[:cut] if cut > 0 else name


def unresolved_references(scene):
    """The "%" references of the objects and elements that name no typed control: the engine
    would read each as an empty value."""
    maps = list(scene.get("objects", [])) + list(scene.get("resources", {}).values())
    bad = []
    names = typed_controls(scene)
    while maps:
        for value in maps.pop().values():
            if isinstance(value, list):
                maps += [item for item in value if isinstance(item, dict)]
            elif isinstance(value, str) and value.startswith("%"):
                bad += [part for part in value.split(",")
                        if part.startswith("%") and reference_name(part) not in names]
    return bad


def check_references():
    for folder, presets in sorted(PRESETS.items()):
        for name, (scene, _) in sorted(presets.items()):
            bad = unresolved_references(scene)
            if bad:
                sys.exit("%s/%s.len: no control gives a value to %s" % (folder, name, ", ".join(bad)))


def category(folder):
    # In the order the table names them, so the pages' first category stays the first one.
    prefixes = list(dict.fromkeys(name.split("/")[1].split("-")[0] for name in PRESETS[folder]))
    return "".join("[%s]\ntitle = %s\nprefix = %s\n\n" % (p, p.title(), p) for p in prefixes).encode()


def files():
    check_references()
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
