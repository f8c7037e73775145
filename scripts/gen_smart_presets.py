#!/usr/bin/env python3
"""Writes the smart object presets of the object dialog: the category file, the ".len" presets
with their thumbnails, and the models and textures of the model presets.

usage: gen_smart_presets.py --list | --out DIR"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_teapot  # noqa: E402
from iconshapes import run_files  # noqa: E402
from pngwrite import png_bytes, shaded_rows, in_polygon  # noqa: E402

CATEGORIES = """# Smart object presets: categories with the file-name prefixes they show, in order.
[shapes]
title=Shapes
prefix=polygon,ring

[models]
title=Models
prefix=model
"""

THUMB = 64
SS = 3


def slider(name, title, low, high, default, real=False):
    control = {"name": name, "title": title, "control": "sliderbox", "range": "%s,%s" % (low, high),
               "default": default}
    if real:
        control["valuetype"] = "real"
    return control


def colour(name, title, rgb):
    return {"name": name, "title": title, "control": "color", "default": "%d,%d,%d" % rgb}


def constant(name, value):
    return {"name": name, "control": "constant", "default": value}


# Rounded polygons: sides, softness, colour.
POLYGONS = {
    "polygon-triangle": (3, 8, (255, 196, 0)),
    "polygon-square": (4, 12, (64, 160, 255)),
    "polygon-pentagon": (5, 16, (240, 80, 96)),
    "polygon-hexagon": (6, 20, (96, 200, 120)),
    "polygon-octagon": (8, 24, (176, 112, 232)),
}

# Rainbow rings: thickness, inner and outer softness, gap, gap fading, reversed.
RINGS = {
    "ring-rainbow": (0.35, 0.5, 0.5, 0.0, 0.0, False),
    "ring-rainbow-soft": (0.6, 1.0, 1.0, 0.0, 0.0, False),
    "ring-rainbow-fading": (0.35, 0.4, 0.6, 0.4, 1.0, True),
}


def polygon_preset(sides, softness, rgb):
    return {"name": "singlepoly", "controls": [
        slider("sides", "Corners", 3, 12, sides),
        slider("softness", "Softness", 0, 50, softness),
        colour("color", "Colour", rgb),
    ]}


def ring_preset(thickness, inside, outside, arc, padding, reverse):
    return {"name": "rainbowring", "controls": [
        slider("thickness", "Thickness", 0.05, 1, thickness, True),
        slider("inside", "Inner edge", 0.01, 1, inside, True),
        slider("outside", "Outer edge", 0.01, 1, outside, True),
        slider("arc", "Gap", -1, 1, arc, True),
        slider("padding", "Gap fading", 0, 1, padding, True),
        {"name": "reverse", "title": "Reverse colours", "control": "checkbox", "default": reverse},
        # The ring stands on the bottom edge: its picture is half as high as wide.
        constant("aspectRatio", 0.5),
    ]}


def model_preset(shape, obj, rgb, materials, trans):
    return {"name": shape, "controls": [
        slider("rotateX", "Tilt", -180, 180, 20),
        slider("rotateY", "Turn", -180, 180, 30),
        slider("rotateZ", "Roll", -180, 180, 0),
        slider("offsetX", "Texture offset X", -100, 100, 0),
        slider("offsetY", "Texture offset Y", -100, 100, 0),
        slider("distance", "Distance", 0, 100, 10),
        slider("brightness", "Brightness", 0, 100, 35),
        slider("intensity", "Light", 0, 200, 100),
        slider("direction", "Light direction", -180, 180, 0),
        slider("shininess", "Shininess", 1, 128, 24),
        colour("color", "Colour", rgb),
        constant("obj", obj),
        constant("trans", trans),
        constant("materials", materials),
    ]}


# Models: the teapot is plain coloured, the globe carries its texture.
MODELS = {
    "model-teapot": ("teapot", "teapot.obj", (214, 90, 60), [], [0, -0.5, 0]),
    "model-earth": ("earth", "earth.obj", (40, 90, 200), [{"texture": "earth-d.png", "normal": ""}], [0, 0, 0]),
}


# ---- thumbnails ----

def polygon_points(sides, softness, size):
    """The rounded polygon as the renderer draws it, flattened, in unit coordinates."""
    c = ((size - 1) // 2 / size, (size - 1) // 2 / size)
    corners = []
    for i in range(sides):
        a = math.radians(i * 360.0 / sides)
        x, y = 0.5 - c[0], 0.0 - c[1]
        corners.append((c[0] + x * math.cos(a) - y * math.sin(a), c[1] + x * math.sin(a) + y * math.cos(a)))
    t = softness / 100.0
    points = []
    for i in range(sides):
        a, b, k = corners[i], corners[(i + 1) % sides], corners[(i + 2) % sides]
        start = (a[0] + (b[0] - a[0]) * (1 - t), a[1] + (b[1] - a[1]) * (1 - t))
        end = (b[0] + (k[0] - b[0]) * t, b[1] + (k[1] - b[1]) * t)
        for s in range(9):
            u = s / 8.0
            points.append(((1 - u) ** 2 * start[0] + 2 * u * (1 - u) * b[0] + u * u * end[0],
                           (1 - u) ** 2 * start[1] + 2 * u * (1 - u) * b[1] + u * u * end[1]))
    return points


def polygon_thumbnail(sides, softness, rgb):
    points = polygon_points(sides, softness, THUMB)
    return png_bytes(THUMB, THUMB, shaded_rows(THUMB, lambda u, v: rgb if in_polygon(points, u, v) else None, SS))


RAINBOW = [(163, 0, 206), (0, 115, 249), (0, 200, 224), (116, 249, 99), (230, 190, 0), (249, 98, 12),
           (230, 0, 115)]


def ring_thumbnail(thickness, reverse):
    inner, outer = 0.42 * (1 - thickness * 0.6), 0.42

    def shade(u, v):
        d = math.hypot(u - 0.5, v - 0.72)
        if v > 0.72 or not inner <= d <= outer:
            return None
        f = (d - inner) / (outer - inner)
        if reverse:
            f = 1 - f
        return RAINBOW[min(len(RAINBOW) - 1, int(f * len(RAINBOW)))]
    return png_bytes(THUMB, THUMB, shaded_rows(THUMB, shade, SS))


def lit(rgb, nx, ny, nz):
    light = max(0.0, (-0.4 * nx - 0.5 * ny + 0.77 * nz))
    k = 0.35 + 0.65 * light
    return tuple(min(255, round(c * k)) for c in rgb)


def teapot_thumbnail(rgb):
    def shade(u, v):
        x, y = (u - 0.5) / 0.3, (v - 0.58) / 0.24
        if x * x + y * y <= 1:
            return lit(rgb, x, y, math.sqrt(max(0.0, 1 - x * x - y * y)))
        if abs(u - 0.5) < 0.06 and 0.27 < v < 0.36:
            return lit(rgb, 0, -0.5, 0.8)
        if 0.76 < u < 0.92 and abs((v - 0.5) - (0.8 - u) * 0.9) < 0.035:
            return lit(rgb, 0.3, -0.3, 0.9)
        if abs(math.hypot(u - 0.2, v - 0.57) - 0.1) < 0.03 and u < 0.22:
            return lit(rgb, -0.6, 0, 0.8)
        return None
    return png_bytes(THUMB, THUMB, shaded_rows(THUMB, shade, SS))


def earth_thumbnail():
    def shade(u, v):
        x, y = (u - 0.5) / 0.42, (v - 0.5) / 0.42
        if x * x + y * y > 1:
            return None
        z = math.sqrt(1 - x * x - y * y)
        lat = math.asin(-y)
        lon = math.atan2(x, z) + 0.6
        return lit(earth_colour(lon, lat), x, y, z)
    return png_bytes(THUMB, THUMB, shaded_rows(THUMB, shade, SS))


# ---- models and textures ----

# Land: a few soft blobs on the sphere (longitude, latitude, radius), all made up.
LAND = [(-1.7, 0.7, 0.55), (-1.3, 0.2, 0.45), (-1.0, -0.4, 0.5), (0.2, 0.8, 0.45), (0.4, 0.1, 0.6),
        (0.5, -0.5, 0.35), (1.6, 0.7, 0.7), (2.0, 0.3, 0.5), (2.4, -0.5, 0.35), (-2.6, -0.2, 0.2)]


def earth_colour(lon, lat):
    if abs(lat) > 1.25:
        return (236, 240, 244)
    land = 0.0
    for blon, blat, r in LAND:
        d = math.acos(max(-1.0, min(1.0, math.sin(lat) * math.sin(blat)
                                    + math.cos(lat) * math.cos(blat) * math.cos(lon - blon))))
        land = max(land, 1 - d / r)
    if land > 0.0:
        if land > 0.6:
            return (150, 128, 84)
        return (70, 140, 60)
    depth = 0.6 + 0.4 * math.cos(lat)
    return (round(20 * depth), round(70 * depth), round(170 * depth))


def earth_texture(width=256, height=128):
    rows = []
    for y in range(height):
        lat = (0.5 - (y + 0.5) / height) * math.pi
        row = []
        for x in range(width):
            lon = ((x + 0.5) / width - 0.5) * 2 * math.pi
            row += list(earth_colour(lon, lat)) + [255]
        rows.append(row)
    return png_bytes(width, height, rows)


def obj_text(name, positions, texcoords, normals, faces):
    """One OBJ shape whose positions, texture coordinates and normals run in parallel."""
    lines = ["# %s, written by gen_smart_presets.py" % name, "o " + name]
    lines += ["v %.5f %.5f %.5f" % p for p in positions]
    lines += ["vt %.5f %.5f" % t for t in texcoords]
    lines += ["vn %.5f %.5f %.5f" % n for n in normals]
    lines += ["f %d/%d/%d %d/%d/%d %d/%d/%d" % (a + 1, a + 1, a + 1, b + 1, b + 1, b + 1, c + 1, c + 1, c + 1)
              for a, b, c in faces]
    return ("\n".join(lines) + "\n").encode()


def normalized(x, y, z):
    n = math.sqrt(x * x + y * y + z * z) or 1.0
    return (x / n, y / n, z / n)


def add_grid(mesh, rows, columns, point):
    """A rows x columns grid of point(i, j) -> (position, normal); faces wound counter-clockwise
    seen from outside."""
    positions, texcoords, normals, faces = mesh
    base = len(positions)
    for i in range(rows):
        for j in range(columns):
            p, n = point(i, j)
            positions.append(p)
            normals.append(normalized(*n))
            texcoords.append((j / (columns - 1), 1 - i / (rows - 1)))
    for i in range(rows - 1):
        for j in range(columns - 1):
            a = base + i * columns + j
            b, c, d = a + 1, a + columns, a + columns + 1
            faces.append((a, c, b))
            faces.append((b, c, d))


def earth_model():
    mesh = ([], [], [], [])

    def point(i, j):
        lat = math.pi / 2 - i * math.pi / 32
        lon = -math.pi + j * 2 * math.pi / 48
        n = (math.cos(lat) * math.sin(lon), math.sin(lat), math.cos(lat) * math.cos(lon))
        return n, n
    add_grid(mesh, 33, 49, point)
    return obj_text("earth", *mesh)


def teapot_model():
    """The 3D object effect's teapot, in the smart preset's own folder."""
    mesh = gen_teapot.teapot()
    return obj_text("teapot", mesh.positions, mesh.texcoords, mesh.normals, mesh.faces)


def files():
    out = [("category.ini", CATEGORIES.encode())]
    for name, (sides, softness, rgb) in sorted(POLYGONS.items()):
        out.append(("free/%s.len" % name, json.dumps(polygon_preset(sides, softness, rgb), indent=1).encode()))
        out.append(("free/%s-t.png" % name, lambda s=sides, k=softness, c=rgb: polygon_thumbnail(s, k, c)))
    for name, values in sorted(RINGS.items()):
        out.append(("free/%s.len" % name, json.dumps(ring_preset(*values), indent=1).encode()))
        out.append(("free/%s-t.png" % name, lambda v=values: ring_thumbnail(v[0], v[5])))
    for name, (shape, obj, rgb, materials, trans) in sorted(MODELS.items()):
        preset = model_preset(shape, obj, rgb, materials, trans)
        out.append(("zud/%s.len" % name, json.dumps(preset, indent=1).encode()))
    out.append(("zud/model-teapot-t.png", lambda: teapot_thumbnail(MODELS["model-teapot"][2])))
    out.append(("zud/model-earth-t.png", earth_thumbnail))
    out.append(("zud/teapot.obj", teapot_model))
    out.append(("zud/earth.obj", earth_model))
    out.append(("zud/earth-d.png", earth_texture))
    return out


if __name__ == "__main__":
    run_files(__doc__, files)
