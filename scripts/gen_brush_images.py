#!/usr/bin/env python3
"""Draws the brush engine's pictures into OUT_DIR, which the build adds to the resource tree
as ":/res/..." (resources/CMakeLists.txt):

- img/brushpattern.png: the tile that fills the mask preview, diagonal red stripes over a
  lighter red, half transparent so the photo shows through;
- themes/basic/editor_brush_bucket_ico.png (and "@2x"): the tint source of the brush tools'
  extra-mode button, a tipped paint bucket with a drop;
- themes/basic/editor_brush_cursor_minus.png, editor_brush_cursor_plus.png: the minus beside a
  subtracting brush cursor, the plus beside an adding one;
- themes/basic/cursor_rotate.png, cursor_resize.png: the gradient band's turn and resize
  pointers (a bent double arrow, a straight vertical double arrow);
- themes/basic/common_handle_empty.png, common_handle_linear.png: the gradient band's centre
  markers (a hollow ring while collapsed, a ring crossed by the gradient's line).
Every theme image also comes as "@2x".
- themes/basic/<tool icon>_ico.png: the tint sources of the brush tools' buttons, one simple
  glyph per tool (a tip, a bucket, a stamp ...); the filter brushes share the side menu's icons
  (gen_editor_menu_icons.py).

    python3 scripts/gen_brush_images.py OUT_DIR
    python3 scripts/gen_brush_images.py --list
"""
import argparse
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pngwrite import mask_rows, png_bytes, seg_dist, shaded_rows  # noqa: E402

PATTERN = 16
W = 0.07


def pattern_rows():
    rows = []
    for y in range(PATTERN):
        row = []
        for x in range(PATTERN):
            # Stripes four pixels wide along the diagonal; the tile repeats seamlessly.
            stripe = ((x + y) // 4) % 2 == 0
            row += [230, 40, 40, 170] if stripe else [255, 120, 120, 110]
        rows.append(row)
    return rows


def bucket(u, v):
    # A bucket turned a little to the right: its outline, the handle and a drop at the lip.
    c, s = math.cos(0.5), math.sin(0.5)
    x, y = (u - 0.45) * c + (v - 0.5) * s, -(u - 0.45) * s + (v - 0.5) * c
    body = abs(y) < 0.22 and abs(x) < 0.2 + 0.06 * (y + 0.22) / 0.44
    hollow = abs(y) < 0.15 and abs(x) < 0.13 + 0.06 * (y + 0.15) / 0.3
    handle = abs(math.hypot(x, y + 0.22) - 0.2) < W and y < -0.22
    drop = math.hypot(u - 0.8, v - 0.72) < 0.08 or seg_dist(u, v, 0.8, 0.56, 0.8, 0.7) < 0.04
    return (body and not hollow) or handle or drop


LIGHT = (250, 250, 250)
DARK = (30, 30, 34)


def minus(u, v):
    if abs(v - 0.5) < 0.14 and abs(u - 0.5) < 0.38:
        return LIGHT
    if abs(v - 0.5) < 0.26 and abs(u - 0.5) < 0.48:
        return DARK
    return None


def plus(u, v):
    if (abs(v - 0.5) < 0.14 and abs(u - 0.5) < 0.38) or (abs(u - 0.5) < 0.14 and abs(v - 0.5) < 0.38):
        return LIGHT
    if (abs(v - 0.5) < 0.26 and abs(u - 0.5) < 0.48) or (abs(u - 0.5) < 0.26 and abs(v - 0.5) < 0.48):
        return DARK
    return None


def arrow_heads(u, v, w):
    # Two heads on the vertical axis, pointing up and down.
    return (seg_dist(u, v, 0.5, 0.1, 0.3, 0.3) < w or seg_dist(u, v, 0.5, 0.1, 0.7, 0.3) < w or
            seg_dist(u, v, 0.5, 0.9, 0.3, 0.7) < w or seg_dist(u, v, 0.5, 0.9, 0.7, 0.7) < w)


def resize(u, v):
    if seg_dist(u, v, 0.5, 0.12, 0.5, 0.88) < 0.05 or arrow_heads(u, v, 0.05):
        return LIGHT
    if seg_dist(u, v, 0.5, 0.12, 0.5, 0.88) < 0.1 or arrow_heads(u, v, 0.1):
        return DARK
    return None


def rotate(u, v):
    r = math.hypot(u - 0.5, v - 0.5)
    a = math.atan2(v - 0.5, u - 0.5)
    on_arc = abs(r - 0.32) < 0.05 and a < 2.4
    heads = (seg_dist(u, v, 0.5 + 0.32 * math.cos(2.4), 0.5 + 0.32 * math.sin(2.4), 0.12, 0.62) < 0.05 or
             seg_dist(u, v, 0.5 + 0.32 * math.cos(2.4), 0.5 + 0.32 * math.sin(2.4), 0.32, 0.92) < 0.05)
    if on_arc or heads:
        return LIGHT
    rim = (abs(r - 0.32) < 0.1 and a < 2.5) or \
        seg_dist(u, v, 0.5 + 0.32 * math.cos(2.4), 0.5 + 0.32 * math.sin(2.4), 0.12, 0.62) < 0.1 or \
        seg_dist(u, v, 0.5 + 0.32 * math.cos(2.4), 0.5 + 0.32 * math.sin(2.4), 0.32, 0.92) < 0.1
    return DARK if rim else None


def ring(u, v):
    r = math.hypot(u - 0.5, v - 0.5)
    if abs(r - 0.33) < 0.06:
        return LIGHT
    if abs(r - 0.33) < 0.13:
        return DARK
    return None


def ring_line(u, v):
    if abs(v - 0.5) < 0.05 and abs(u - 0.5) < 0.46:
        return LIGHT
    c = ring(u, v)
    if c is not None:
        return c
    if abs(v - 0.5) < 0.1 and abs(u - 0.5) < 0.5:
        return DARK
    return None


def disc_at(u, v, x, y, r):
    return math.hypot(u - x, v - y) < r


def ring_at(u, v, x, y, r, w=W):
    return abs(math.hypot(u - x, v - y) - r) < w


def handle_stroke(u, v):
    # The handle of a brush running to the top right.
    return seg_dist(u, v, 0.45, 0.55, 0.85, 0.15) < 0.06


def tip(u, v):
    return handle_stroke(u, v) or disc_at(u, v, 0.32, 0.68, 0.17)


def squiggle(u, v):
    return any(seg_dist(u, v, 0.1 + 0.1 * i, 0.5 + (0.15 if i % 2 else -0.15), 0.2 + 0.1 * i,
                        0.5 + (-0.15 if i % 2 else 0.15)) < W for i in range(8))


def dots(u, v):
    return any(disc_at(u, v, x, y, 0.08) for x, y in ((0.25, 0.3), (0.6, 0.2), (0.45, 0.55), (0.8, 0.6),
                                                        (0.3, 0.8), (0.7, 0.85)))


def eraser(u, v):
    c, s_ = math.cos(0.7), math.sin(0.7)
    x, y = (u - 0.5) * c + (v - 0.5) * s_, -(u - 0.5) * s_ + (v - 0.5) * c
    return abs(x) < 0.32 and abs(y) < 0.16 and not (abs(x) < 0.25 and abs(y) < 0.09 and x > 0)


def sun(u, v):
    r = math.hypot(u - 0.5, v - 0.5)
    a = math.atan2(v - 0.5, u - 0.5)
    return r < 0.18 or (0.26 < r < 0.42 and abs(math.sin(4 * a)) < 0.3)







def eye(u, v):
    lens = abs(v - 0.5) < 0.25 * math.sqrt(max(0.0, 1 - ((u - 0.5) / 0.42) ** 2))
    return (lens and not abs(v - 0.5) < 0.17 * math.sqrt(max(0.0, 1 - ((u - 0.5) / 0.34) ** 2))) or \
        disc_at(u, v, 0.5, 0.5, 0.12)


def spot(u, v):
    return ring_at(u, v, 0.5, 0.5, 0.3) or disc_at(u, v, 0.5, 0.5, 0.1)


def swirl(u, v):
    r = math.hypot(u - 0.5, v - 0.5)
    a = math.atan2(v - 0.5, u - 0.5) % (2 * math.pi)
    return any(abs(r - (a + 2 * math.pi * k) / (2 * math.pi) * 0.14) < 0.04 for k in range(3)) and r < 0.44


def patch(u, v):
    return (0.2 < u < 0.8 and 0.2 < v < 0.8 and not (0.3 < u < 0.7 and 0.3 < v < 0.7)) or \
        disc_at(u, v, 0.5, 0.5, 0.09)


def stamp(u, v):
    return (0.2 < u < 0.8 and 0.7 < v < 0.85) or (0.4 < u < 0.6 and 0.35 < v < 0.7) or \
        disc_at(u, v, 0.5, 0.25, 0.14)


def mixer(u, v):
    return tip(u, v) or ring_at(u, v, 0.7, 0.72, 0.14)


def freckles(u, v):
    return any(disc_at(u, v, x, y, 0.06) for x, y in ((0.3, 0.35), (0.5, 0.28), (0.68, 0.4), (0.4, 0.55),
                                                        (0.62, 0.62))) or ring_at(u, v, 0.5, 0.5, 0.4, 0.04)


TOOL_ICONS = [
    ("editor_draw", squiggle), ("editor_scatter", dots), ("editor_paintbrush", tip), ("editor_bucket", bucket),
    ("editor_eraser", eraser), ("editor_brighten", sun), ("editor_redeye", eye),
    ("editor_moleremove", spot), ("editor_mixerbrush", mixer), ("editor_inpaint", patch),
    ("editor_liquify", swirl), ("editor_clonestamp", stamp), ("editor_fremoval", freckles),
    ("editor_tools_paint", tip), ("editor_tools_redeye", eye), ("editor_tools_mole", spot),
    ("editor_tools_spothealing", patch), ("editor_tools_liquify", swirl), ("editor_tools_clonestamp", stamp),
    ("editor_tools_freckleremoval", freckles),
]


THEME_IMAGES = [
    ("editor_brush_cursor_minus", 9, minus),
    ("editor_brush_cursor_plus", 9, plus),
    ("cursor_rotate", 24, rotate),
    ("cursor_resize", 24, resize),
    ("common_handle_empty", 13, ring),
    ("common_handle_linear", 13, ring_line),
]


def names():
    out = ["img/brushpattern.png", "themes/basic/editor_brush_bucket_ico.png",
           "themes/basic/editor_brush_bucket_ico@2x.png"]
    for name, _, _ in THEME_IMAGES:
        out += ["themes/basic/%s.png" % name, "themes/basic/%s@2x.png" % name]
    for name, _ in TOOL_ICONS:
        out += ["themes/basic/%s_ico.png" % name, "themes/basic/%s_ico@2x.png" % name]
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--list", action="store_true", help="print the names of the files written, one a line")
    parser.add_argument("out", metavar="OUT_DIR", nargs="?", help="folder the pictures are written into")
    args = parser.parse_args()
    if args.list:
        print("\n".join(names()))
        return
    if not args.out:
        parser.error("the output folder is missing")
    out = args.out
    os.makedirs(os.path.join(out, "img"), exist_ok=True)
    os.makedirs(os.path.join(out, "themes", "basic"), exist_ok=True)
    with open(os.path.join(out, "img", "brushpattern.png"), "wb") as f:
        f.write(png_bytes(PATTERN, PATTERN, pattern_rows()))
    for scale, suffix in ((1, ""), (2, "@2x")):
        size = 16 * scale
        path = os.path.join(out, "themes", "basic", "editor_brush_bucket_ico%s.png" % suffix)
        with open(path, "wb") as f:
            f.write(png_bytes(size, size, mask_rows(size, size, bucket, size, size, 4)))
    for name, base, shade in THEME_IMAGES:
        for scale, suffix in ((1, ""), (2, "@2x")):
            size = base * scale
            with open(os.path.join(out, "themes", "basic", "%s%s.png" % (name, suffix)), "wb") as f:
                f.write(png_bytes(size, size, shaded_rows(size, shade, 4)))
    for name, inside in TOOL_ICONS:
        for scale, suffix in ((1, ""), (2, "@2x")):
            size = 20 * scale
            with open(os.path.join(out, "themes", "basic", "%s_ico%s.png" % (name, suffix)), "wb") as f:
                f.write(png_bytes(size, size, mask_rows(size, size, inside, size, size, 4)))


if __name__ == "__main__":
    main()
