#!/usr/bin/env python3
"""Draws the object tool dialog's pictures: the vector shape catalogue (":/res/object/shapes"),
the magnifier shape thumbnails with their catalogue, the basic figure buttons and list
background of the shape picker, the layer-order and merge buttons, the layer list's visibility
boxes and the cancel icon.

  python3 scripts/gen_object_panel_images.py --list      output files, one a line
  python3 scripts/gen_object_panel_images.py --out DIR   writes them under DIR
"""
import math
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pngwrite import in_polygon, png_bytes  # noqa: E402
import gen_canvas_icons as canvas  # noqa: E402
import gen_magnifier_frames as magnifier  # noqa: E402
from scriptargs import list_or_out

CONVERT = "/usr/bin/convert-im6.q16"
INK = (225, 225, 225, 255)

SHAPES_INI = """# Vector shapes of the shape picker: categories with their file-name prefixes.
[basic]
title=Basic
icon=basic
prefix=star,heart

[arrows]
title=Arrows
icon=arrows
prefix=arrow

[signs]
title=Signs
icon=signs
prefix=sign
"""

MAGNIFIER_INI = """# Magnifier shapes: the built-in ones first, then the framed lenses.
[basic]
title=Basic
prefix=basic

[frames]
title=Frames
prefix=frame
"""


def svg(path_d, w=100, h=100):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n'
            '  <path d="%s" fill="#000000"/>\n</svg>\n' % (w, h, w, h, path_d))


def star_path(points, inner):
    d = []
    for i in range(points * 2):
        r = 48 if i % 2 == 0 else 48 * inner
        a = -math.pi / 2 + i * math.pi / points
        d.append("%s%.2f %.2f" % ("M" if i == 0 else "L", 50 + r * math.cos(a), 52 + r * math.sin(a)))
    return " ".join(d) + " Z"


HEART = "M50 88 C20 66 4 48 10 28 C16 10 40 8 50 26 C60 8 84 10 90 28 C96 48 80 66 50 88 Z"
ARROW_RIGHT = "M4 38 L60 38 L60 16 L96 50 L60 84 L60 62 L4 62 Z"
ARROW_UP = "M38 96 L38 40 L16 40 L50 4 L84 40 L62 40 L62 96 Z"
ARROW_DOUBLE = "M4 50 L30 20 L30 38 L70 38 L70 20 L96 50 L70 80 L70 62 L30 62 L30 80 Z"
SIGN_STOP = "M30 4 L70 4 L96 30 L96 70 L70 96 L30 96 L4 70 L4 30 Z"
SIGN_WARN = "M50 6 L96 92 L4 92 Z"

SHAPE_FILES = {
    "free/star-01.svg": svg(star_path(5, 0.4)),
    "free/star-02.svg": svg(star_path(6, 0.55)),
    "free/heart-01.svg": svg(HEART),
    "free/arrow-01.svg": svg(ARROW_RIGHT),
    "free/arrow-02.svg": svg(ARROW_UP),
    # A part of a composed figure: never listed on its own.
    "free/arrow-02-c.svg": svg(ARROW_UP),
    "free/sign-01.svg": svg(SIGN_STOP),
    "zud/star-03.svg": svg(star_path(8, 0.7)),
    "zud/arrow-03.svg": svg(ARROW_DOUBLE, 100, 100),
    "zud/sign-02.svg": svg(SIGN_WARN),
}


def category_icon(kind):
    def shader(u, v):
        if kind == "basic":
            pts = []
            for i in range(10):
                r = 0.45 if i % 2 == 0 else 0.19
                a = -math.pi / 2 + i * math.pi / 5
                pts.append((0.5 + r * math.cos(a), 0.53 + r * math.sin(a)))
            return INK if in_polygon(pts, u, v) else None
        if kind == "arrows":
            return INK if in_polygon([(0.06, 0.38), (0.58, 0.38), (0.58, 0.16), (0.94, 0.5), (0.58, 0.84),
                                      (0.58, 0.62), (0.06, 0.62)], u, v) else None
        return INK if in_polygon([(0.5, 0.08), (0.94, 0.9), (0.06, 0.9)], u, v) else None
    return shader


def lens_thumbnail(kind):
    # The lens as the list shows it: a disc, a rounded square or a handle lens.
    def shader(u, v):
        if kind == "basic-01":
            d = math.hypot(u - 0.5, v - 0.5)
            return INK if d <= 0.42 and d >= 0.34 else ((120, 160, 200, 200) if d < 0.34 else None)
        if kind == "basic-02":
            return (120, 160, 200, 220) if math.hypot(u - 0.5, v - 0.5) <= 0.42 else None
        if kind == "frame-02":
            d = canvas.rounded_box_distance(u, v, 0.1)
            return INK if -0.05 <= d <= 0.0 else ((120, 160, 200, 200) if d < 0 else None)
        if kind == "frame-03":
            if u > 0.62 and v > 0.62 and abs(u - v) <= 0.06 and u < 0.92:
                return INK
            d = math.hypot(u - 0.42, v - 0.42)
            return INK if 0.28 <= d <= 0.34 else ((120, 160, 200, 200) if d < 0.28 else None)
        d = math.hypot(u - 0.5, v - 0.5)
        return (60, 60, 60, 255) if 0.34 <= d <= 0.44 else ((120, 160, 200, 200) if d < 0.34 else None)
    return shader


def layer_icon(kind):
    def shader(u, v):
        back = 0.18 <= u <= 0.62 and 0.18 <= v <= 0.62
        front = 0.38 <= u <= 0.82 and 0.38 <= v <= 0.82
        if kind == "duplicate":
            if front:
                return INK if (u < 0.44 or u > 0.76 or v < 0.44 or v > 0.76) else None
            return INK if back and (u < 0.24 or v < 0.24) else None
        top, bottom = (front, back) if kind == "forward" else (back, front)
        if top:
            return INK
        if bottom:
            return (225, 225, 225, 110)
        return None
    return shader


def cancel_icon(u, v):
    d1 = canvas.segment_distance(u, v, (0.25, 0.25), (0.75, 0.75))
    d2 = canvas.segment_distance(u, v, (0.75, 0.25), (0.25, 0.75))
    return INK if min(d1, d2) <= 0.07 else None


FIGURES = [("arrow", "arrow", False), ("line", "line", False), ("box", "box", False),
           ("filledbox", "box", True), ("roundedbox", "rounded", False), ("filledroundedbox", "rounded", True),
           ("circle", "ellipse", False), ("filledcircle", "ellipse", True)]


def merge_icon(u, v):
    # Two layers flattened onto one: a stacked pair above a single plate.
    upper = 0.2 <= u <= 0.8 and 0.12 <= v <= 0.34
    middle = 0.2 <= u <= 0.8 and 0.4 <= v <= 0.62
    arrow = in_polygon([(0.42, 0.64), (0.58, 0.64), (0.58, 0.72), (0.68, 0.72), (0.5, 0.86), (0.32, 0.72),
                        (0.42, 0.72)], u, v)
    if upper:
        return (225, 225, 225, 110)
    if middle or arrow:
        return INK
    return None


def checkbox_image(checked):
    # The layer list's visibility box: a framed square, ticked for a visible object.
    def shader(u, v):
        d = canvas.rounded_box_distance(u, v, 0.12)
        if d > 0.0:
            return None
        if d > -0.09:
            return (200, 200, 200, 255)
        if checked and min(canvas.segment_distance(u, v, (0.26, 0.52), (0.44, 0.7)),
                           canvas.segment_distance(u, v, (0.44, 0.7), (0.76, 0.32))) <= 0.07:
            return (80, 170, 255, 255)
        return (40, 40, 40, 200)
    return shader


def png_images():
    images = {}
    for icon in ("basic", "arrows", "signs"):
        images["object/shapes/category/%s_ico.png" % icon] = (24, category_icon(icon))
    for name in ("basic-01", "basic-02", "frame-01", "frame-02", "frame-03"):
        images["object/magnifier/free/%s-t.png" % name] = (64, lens_thumbnail(name))
    for name, kind, filled in FIGURES:
        images["themes/basic/object_figure_%s_ico.png" % name] = (32, canvas.shape_thumbnail(kind, filled))
    for kind in ("duplicate", "forward", "backward"):
        images["themes/basic/object_layer_%s_ico.png" % kind] = (24, layer_icon(kind))
    images["themes/basic/common_cancel_ico.png"] = (20, cancel_icon)
    images["themes/basic/object_merge_ico.png"] = (24, merge_icon)
    images["themes/basic/css_checkbox_sel.png"] = (16, checkbox_image(True))
    images["themes/basic/css_checkbox_nor.png"] = (16, checkbox_image(False))
    return images


def text_files():
    files = {"object/shapes/category.ini": SHAPES_INI, "object/magnifier/category.ini": MAGNIFIER_INI}
    for name, text in SHAPE_FILES.items():
        files["object/shapes/" + name] = text
    for name, make in magnifier.FRAMES.items():
        frame, mask = make()
        files["object/magnifier/free/" + name] = magnifier.svg(frame)
        files["object/magnifier/free/" + name[:-4] + "-m.svg"] = magnifier.svg(mask)
    return files


BACKGROUND = "themes/basic/object_figure_bg.jpg"


def outputs():
    return sorted(list(text_files()) + list(png_images()) + [BACKGROUND])


def background_ppm(w, h):
    # A dark vertical wash with a soft light band, behind the white shape previews.
    rows = bytearray()
    for y in range(h):
        for x in range(w):
            t = y / (h - 1)
            band = math.exp(-((t - 0.5) ** 2) / 0.08)
            g = int(40 + 28 * band + 6 * math.sin(x / 23.0))
            rows += bytes((g, g + 4, g + 10))
    return b"P6\n%d %d\n255\n" % (w, h) + bytes(rows)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb" if isinstance(data, bytes) else "w") as f:
        f.write(data)


def main(argv):
    root = list_or_out(__doc__, argv[1:])
    if root is None:
        print("\n".join(outputs()))
        return 0
    for name, text in text_files().items():
        write(os.path.join(root, name), text)
    for name, (size, shader) in png_images().items():
        write(os.path.join(root, name), png_bytes(size, size, canvas.render(size, shader)))
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "bg.ppm")
        write(src, background_ppm(320, 240))
        target = os.path.join(root, BACKGROUND)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        subprocess.run([CONVERT, src, "-quality", "85", target], check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
