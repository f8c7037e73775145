#!/usr/bin/env python3
"""Writes the sticker picker's resources: "stickers/category.ini", the SVG stickers of each
category's folders, the category icons and backgrounds, and the theme's pattern laid over the
backgrounds ("themes/basic/store_bg_pattern.png").

usage: gen_stickers.py --list | --out DIR"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from iconshapes import run_files  # noqa: E402
from pngwrite import png_bytes, in_polygon  # noqa: E402

COLOURS = {
    "red": "#e8323c", "pink": "#ff7eb6", "purple": "#9b59d0", "gold": "#f5b700", "silver": "#b8c2cc",
    "blue": "#2f8fea", "green": "#2fb36b", "orange": "#ff8a1f", "grey": "#7d8791",
}


def svg(body, size=128):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 128 128">%s</svg>\n'
            % (size, size, body)).encode()


def heart(colour, outline=False):
    path = "M64 112 C20 80 8 56 20 36 C32 16 56 20 64 40 C72 20 96 16 108 36 C120 56 108 80 64 112 Z"
    if outline:
        return svg('<path d="%s" fill="none" stroke="%s" stroke-width="8"/>' % (path, colour))
    return svg('<path d="%s" fill="%s"/>' % (path, colour))


def star(colour, points=5, inner=0.45):
    pts = []
    for i in range(points * 2):
        r = 56 if i % 2 == 0 else 56 * inner
        a = math.pi * i / points - math.pi / 2
        pts.append("%.1f,%.1f" % (64 + r * math.cos(a), 66 + r * math.sin(a)))
    return svg('<polygon points="%s" fill="%s" stroke="#ffffff" stroke-width="3"/>' % (" ".join(pts), colour))


def sun():
    rays = "".join('<line x1="64" y1="64" x2="%.1f" y2="%.1f" stroke="#f5b700" stroke-width="8"/>'
                   % (64 + 58 * math.cos(math.pi * i / 6), 64 + 58 * math.sin(math.pi * i / 6)) for i in range(12))
    return svg(rays + '<circle cx="64" cy="64" r="30" fill="#ffd23f"/>')


def cloud(colour="#dfe6ee"):
    return svg('<g fill="%s"><circle cx="44" cy="72" r="24"/><circle cx="72" cy="58" r="30"/>'
               '<circle cx="96" cy="78" r="20"/><rect x="40" y="72" width="60" height="26"/></g>' % colour)


def drop(colour="#2f8fea"):
    return svg('<path d="M64 14 C84 50 100 70 100 86 A36 36 0 0 1 28 86 C28 70 44 50 64 14 Z" fill="%s"/>' % colour)


def moon():
    return svg('<path d="M80 16 A50 50 0 1 0 112 92 A40 40 0 1 1 80 16 Z" fill="#f3e27a"/>')


def badge(colour, text):
    return svg('<circle cx="64" cy="64" r="56" fill="%s"/><circle cx="64" cy="64" r="46" fill="none" '
               'stroke="#ffffff" stroke-width="4"/><text x="64" y="78" font-size="40" font-family="sans-serif" '
               'font-weight="bold" text-anchor="middle" fill="#ffffff">%s</text>' % (colour, text))


def arrow(colour, angle):
    return svg('<g transform="rotate(%d 64 64)"><polygon points="16,52 76,52 76,28 116,64 76,100 76,76 16,76" '
               'fill="%s"/></g>' % (angle, colour))


STICKERS = {
    "hearts": {
        "red-heart.big.svg": heart(COLOURS["red"]),
        "red-heart.outline.svg": heart(COLOURS["red"], True),
        "pink-heart.svg": heart(COLOURS["pink"]),
        "pink-heart.outline.svg": heart(COLOURS["pink"], True),
        "purple-heart.svg": heart(COLOURS["purple"]),
        "gold-heart.svg": heart(COLOURS["gold"]),
        "blue-heart.outline.svg": heart(COLOURS["blue"], True),
    },
    "stars": {
        "star-gold.svg": star(COLOURS["gold"]),
        "star-silver.svg": star(COLOURS["silver"]),
        "star-blue.six.svg": star(COLOURS["blue"], 6, 0.55),
        "star-red.four.svg": star(COLOURS["red"], 4, 0.4),
        "star-green.eight.svg": star(COLOURS["green"], 8, 0.6),
    },
    "weather": {
        "sun.svg": sun(),
        "moon.svg": moon(),
    },
    "sky": {
        "cloud.svg": cloud(),
        "cloud-dark.svg": cloud("#8a96a3"),
        "raindrop.svg": drop(),
    },
    "badges": {
        "badge-new.svg": badge(COLOURS["red"], "NEW"),
        "badge-top.svg": badge(COLOURS["gold"], "TOP"),
        "badge-ok.svg": badge(COLOURS["green"], "OK"),
        "badge-hot.svg": badge(COLOURS["orange"], "HOT"),
    },
    "arrows": {
        "arrow-right.svg": arrow(COLOURS["blue"], 0),
        "arrow-down.svg": arrow(COLOURS["blue"], 90),
        "arrow-left.svg": arrow(COLOURS["orange"], 180),
        "arrow-up.svg": arrow(COLOURS["orange"], 270),
        "arrow-curve.svg": svg('<path d="M20 100 Q20 28 92 28" fill="none" stroke="#2fb36b" stroke-width="12"/>'
                               '<polygon points="84,8 118,28 84,48" fill="#2fb36b"/>'),
    },
}

# Sections in the order the column shows them; "folder" lists sub-folders in their order.
CATEGORIES = """# Sticker categories of the sticker picker.
[hearts]
title=Hearts
folder=hearts
prefix=red,pink,purple
displayname=^(.+)\\.(svg|webp)$
icon=icon_hearts.png
background=bg_hearts.png

[stars]
title=Stars
folder=stars
displayname=^star-([a-z]+)
icon=icon_stars.png
background=bg_stars.png

[weather]
title=Weather
folder=weather,sky
displayname=^([a-z-]+)\\.
icon=icon_weather.png
background=bg_weather.png

[badges]
title=Badges
folder=badges
prefix=badge-new,badge-hot
displayname=^badge-([a-z]+)
icon=icon_badges.png

[arrows]
title=Arrows
folder=arrows
icon=icon_arrows.png
"""

ICON = 64


def icon_png(kind):
    """A white tile with the category's mark in its colour."""
    colour = {"hearts": (232, 50, 60), "stars": (245, 183, 0), "weather": (47, 143, 234),
              "badges": (47, 179, 107), "arrows": (255, 138, 31)}[kind]
    rows = []
    for y in range(ICON):
        row = []
        for x in range(ICON):
            u, v = (x + 0.5) / ICON * 2 - 1, (y + 0.5) / ICON * 2 - 1
            if kind == "hearts":
                inside = (u * u + (v * 1.2 + 0.25 - math.sqrt(abs(u)) * 0.7) ** 2) < 0.45
            elif kind == "stars":
                pts = [(0.7 * (1 if i % 2 == 0 else 0.45) * math.cos(math.pi * i / 5 - math.pi / 2),
                        0.7 * (1 if i % 2 == 0 else 0.45) * math.sin(math.pi * i / 5 - math.pi / 2)) for i in range(10)]
                inside = in_polygon(pts, u, v)
            elif kind == "weather":
                inside = u * u + v * v < 0.3
            elif kind == "badges":
                inside = 0.2 < u * u + v * v < 0.55
            else:
                inside = in_polygon([(-0.7, -0.2), (0.1, -0.2), (0.1, -0.55), (0.7, 0), (0.1, 0.55), (0.1, 0.2),
                                     (-0.7, 0.2)], u, v)
            row += list(colour) + [255] if inside else [255, 255, 255, 255]
        rows.append(row)
    return png_bytes(ICON, ICON, rows)


def background_png(top, bottom, w=212, h=254):
    rows = []
    for y in range(h):
        t = y / (h - 1)
        c = [round(top[i] + (bottom[i] - top[i]) * t) for i in range(3)]
        rows.append((c + [255]) * w)
    return png_bytes(w, h, rows)


def pattern_png():
    """A faint dot every fourth pixel, light enough to keep the background readable."""
    rows = []
    for y in range(8):
        row = []
        for x in range(8):
            row += [255, 255, 255, 60 if (x % 4 == 0 and y % 4 == 0) else 0]
        rows.append(row)
    return png_bytes(8, 8, rows)


def files():
    out = [("stickers/category.ini", CATEGORIES.encode())]
    for folder, stickers in STICKERS.items():
        for name in sorted(stickers):
            out.append(("stickers/%s/%s" % (folder, name), stickers[name]))
    for kind in ("hearts", "stars", "weather", "badges", "arrows"):
        out.append(("stickers/icon_%s.png" % kind, lambda k=kind: icon_png(k)))
    out.append(("stickers/bg_hearts.png", lambda: background_png((255, 236, 240), (255, 204, 214))))
    out.append(("stickers/bg_stars.png", lambda: background_png((30, 36, 70), (70, 60, 120))))
    out.append(("stickers/bg_weather.png", lambda: background_png((190, 225, 255), (240, 248, 255))))
    out.append(("themes/basic/store_bg_pattern.png", pattern_png))
    return out


if __name__ == "__main__":
    run_files(__doc__, files)
