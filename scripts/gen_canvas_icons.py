#!/usr/bin/env python3
"""Draws the canvas background switch icon, the empty rating star, the metadata modified mark and
the text, shape, magnifier and filter objects' list pictures into the basic theme.

  python3 scripts/gen_canvas_icons.py --list        output files, one a line
  python3 scripts/gen_canvas_icons.py --out DIR     writes them under DIR
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from iconshapes import run  # noqa: E402
from pngwrite import in_polygon, png_bytes  # noqa: E402


def star_points():
    pts = []
    for i in range(10):
        r = 0.46 if i % 2 == 0 else 0.19
        a = -math.pi / 2 + i * math.pi / 5
        pts.append((0.5 + r * math.cos(a), 0.53 + r * math.sin(a)))
    return pts


STAR = star_points()


def pattern_switch(u, v):
    # A checkerboard in a rounded frame: the patterned canvas behind a picture.
    if not (0.12 <= u <= 0.88 and 0.12 <= v <= 0.88):
        return None
    if u < 0.2 or u > 0.8 or v < 0.2 or v > 0.8:
        return (0, 0, 0, 255)
    cell = int((u - 0.2) / 0.15) + int((v - 0.2) / 0.15)
    return (0, 0, 0, 255) if cell % 2 == 0 else (0, 0, 0, 90)


def empty_star(u, v):
    return (150, 150, 150, 255) if in_polygon(STAR, u, v) else None


def text_thumbnail(u, v):
    # A capital T on a light card: the picture a text object shows in object lists.
    if 0.3 <= u <= 0.7 and 0.22 <= v <= 0.34:
        return (60, 60, 60, 255)
    if 0.44 <= u <= 0.56 and 0.22 <= v <= 0.8:
        return (60, 60, 60, 255)
    if 0.08 <= u <= 0.92 and 0.08 <= v <= 0.92:
        return (235, 235, 235, 255)
    return None


def magnifier_thumbnail(u, v):
    # A round lens with a handle: the picture a magnifier shows in object lists.
    d = math.hypot(u - 0.42, v - 0.42)
    if 0.24 <= d <= 0.31:
        return SHAPE_INK
    if d < 0.24:
        return (120, 160, 200, 200)
    if u > 0.6 and v > 0.6 and abs(u - v) <= 0.06 and u < 0.9:
        return SHAPE_INK
    return None


def filter_card(u, v):
    # The photo a filter thumbnail starts from: a warm sky over a green hill on a card.
    if not (0.08 <= u <= 0.92 and 0.08 <= v <= 0.92):
        return None
    if v > 0.62 - 0.18 * math.sin(u * math.pi):
        return (70, 150, 80, 255)
    if math.hypot(u - 0.68, v - 0.3) <= 0.11:
        return (250, 210, 90, 255)
    return (120, 170, 220, 255)


def filter_thumbnail(kind):
    # The card as each filter object's filter shows it, in object lists.
    def shader(u, v):
        if not (0.08 <= u <= 0.92 and 0.08 <= v <= 0.92):
            return None
        if kind == "mosaic":
            cell = 0.12
            return filter_card(0.08 + (int((u - 0.08) / cell) + 0.5) * cell,
                               0.08 + (int((v - 0.08) / cell) + 0.5) * cell) or filter_card(u, v)
        if kind == "blur":
            acc = [0, 0, 0]
            taps = [(-0.05, 0), (0.05, 0), (0, -0.05), (0, 0.05), (0, 0)]
            for du, dv in taps:
                c = filter_card(min(max(u + du, 0.08), 0.92), min(max(v + dv, 0.08), 0.92))
                acc = [acc[i] + c[i] for i in range(3)]
            return (acc[0] // 5, acc[1] // 5, acc[2] // 5, 255)
        if kind == "jitter":
            return filter_card(u + 0.04 * math.sin(v * 97.0), v + 0.04 * math.cos(u * 89.0))
        if kind == "crystallize":
            seeds = [(0.2 + 0.22 * i + 0.06 * math.sin(7 * i + 3 * j), 0.2 + 0.22 * j + 0.06 * math.cos(5 * i + j))
                     for i in range(4) for j in range(4)]
            best = min(seeds, key=lambda p: (p[0] - u) ** 2 + (p[1] - v) ** 2)
            return filter_card(*best)
        if kind == "frostedglass":
            return filter_card(u + 0.025 * math.sin(u * 211.0 + v * 37.0), v + 0.025 * math.cos(v * 197.0 - u * 53.0))
        if kind == "newsprint":
            c = filter_card(u, v)
            cell = 0.08
            cu = (int(u / cell) + 0.5) * cell
            cv = (int(v / cell) + 0.5) * cell
            dark = 1.0 - (c[0] + c[1] + c[2]) / 765.0
            if math.hypot(u - cu, v - cv) <= cell * 0.7 * math.sqrt(dark):
                return (40, 40, 40, 255)
            return (240, 240, 235, 255)
        return filter_card(u, v)
    return shader


def modified_off(u, v):
    # A faint ring: the field is as the files have it.
    d = math.hypot(u - 0.5, v - 0.5)
    return (150, 150, 150, 120) if 0.2 <= d <= 0.3 else None


def modified_on(u, v):
    # A filled dot: the field will be written.
    return (230, 120, 30, 255) if math.hypot(u - 0.5, v - 0.5) <= 0.3 else None


SHAPE_INK = (225, 225, 225, 255)


def segment_distance(u, v, a, b):
    dx, dy = b[0] - a[0], b[1] - a[1]
    t = max(0.0, min(1.0, ((u - a[0]) * dx + (v - a[1]) * dy) / (dx * dx + dy * dy)))
    return math.hypot(u - a[0] - t * dx, v - a[1] - t * dy)


def rounded_box_distance(u, v, radius):
    # Signed distance to a centred box from 0.14 to 0.86 with rounded corners (negative inside).
    qx = abs(u - 0.5) - (0.36 - radius)
    qy = abs(v - 0.5) - (0.36 - radius)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - radius


def shape_thumbnail(kind, filled):
    # The figure of a shape type: a band of the outline, or the whole figure when filled.
    def shader(u, v):
        if kind == "line":
            d = segment_distance(u, v, (0.18, 0.82), (0.82, 0.18))
            return SHAPE_INK if d <= 0.045 else None
        if kind == "arrow":
            head = [(0.84, 0.16), (0.52, 0.26), (0.74, 0.48)]
            if in_polygon(head, u, v):
                return SHAPE_INK
            d = segment_distance(u, v, (0.18, 0.82), (0.66, 0.34))
            return SHAPE_INK if d <= 0.045 else None
        if kind == "ellipse":
            d = math.hypot(u - 0.5, v - 0.5) - 0.36
        else:
            d = rounded_box_distance(u, v, 0.12 if kind == "rounded" else 0.0)
        if filled:
            return SHAPE_INK if d <= 0.0 else None
        return SHAPE_INK if abs(d) <= 0.045 else None
    return shader


IMAGES = {
    "themes/basic/bg_pattern_switch_ico.png": (20, pattern_switch),
    "themes/basic/common_metadata_rating_nor.png": (16, empty_star),
    "themes/basic/common_metadata_modified_nor.png": (16, modified_off),
    "themes/basic/common_metadata_modified_sel.png": (16, modified_on),
    "themes/basic/batch_thumbnail_text_nor.png": (48, text_thumbnail),
    "themes/basic/batch_thumbnail_magnifier_nor.png": (48, magnifier_thumbnail),
    "themes/basic/batch_thumbnail_line_nor.png": (48, shape_thumbnail("line", False)),
    "themes/basic/batch_thumbnail_arrow_nor.png": (48, shape_thumbnail("arrow", False)),
    "themes/basic/batch_thumbnail_box_nor.png": (48, shape_thumbnail("box", False)),
    "themes/basic/batch_thumbnail_filledbox_nor.png": (48, shape_thumbnail("box", True)),
    "themes/basic/batch_thumbnail_roundedbox_nor.png": (48, shape_thumbnail("rounded", False)),
    "themes/basic/batch_thumbnail_filledroundedbox_nor.png": (48, shape_thumbnail("rounded", True)),
    "themes/basic/batch_thumbnail_circle_nor.png": (48, shape_thumbnail("ellipse", False)),
    "themes/basic/batch_thumbnail_filledcircle_nor.png": (48, shape_thumbnail("ellipse", True)),
}
for _kind in ("blur", "mosaic", "crystallize", "frostedglass", "jitter", "newsprint"):
    IMAGES["themes/basic/batch_thumbnail_%s_nor.png" % _kind] = (48, filter_thumbnail(_kind))


def render(size, shader, ss=4):
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(ss):
                for sx in range(ss):
                    c = shader((x + (sx + 0.5) / ss) / size, (y + (sy + 0.5) / ss) / size)
                    if c:
                        a = c[3]
                        acc[0] += c[0] * a
                        acc[1] += c[1] * a
                        acc[2] += c[2] * a
                        acc[3] += a
            n = ss * ss
            alpha = acc[3] / n
            if acc[3]:
                row += [round(acc[0] / acc[3]), round(acc[1] / acc[3]), round(acc[2] / acc[3]), round(alpha)]
            else:
                row += [0, 0, 0, 0]
        rows.append(row)
    return rows


def outputs():
    names = []
    for name in IMAGES:
        stem, ext = os.path.splitext(name)
        names += [name, stem + "@2x" + ext]
    return names


def write(out):
    for name, (size, shader) in IMAGES.items():
        stem, ext = os.path.splitext(name)
        for scale, path in ((1, name), (2, stem + "@2x" + ext)):
            target = os.path.join(out, path)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            with open(target, "wb") as f:
                f.write(png_bytes(size * scale, size * scale, render(size * scale, shader)))


if __name__ == "__main__":
    sys.exit(run(__doc__, outputs, write))
