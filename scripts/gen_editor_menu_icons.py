#!/usr/bin/env python3
"""Draws the editor side menu's filter icons and its menu-button icons into the basic theme.

Icons are tint sources ("<name>_ico.png" and "@2x"): only their alpha matters, the icon
buttons and the favourites menu colour them. Each glyph is a few shapes in unit coordinates
(u right, v down, both 0..1); no two icons may come out alike, which the script checks.

  python3 scripts/gen_editor_menu_icons.py --list        output files, one a line
  python3 scripts/gen_editor_menu_icons.py --out DIR     writes them under DIR
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from iconshapes import minus, run_unit_icons, union  # noqa: E402
from pngwrite import in_polygon, seg_dist  # noqa: E402

SIZE = 18
SS = 3
W = 0.055  # stroke half-width


# ---- shapes: each returns a predicate inside(u, v) ----

def xor(a, b):
    return lambda u, v: a(u, v) != b(u, v)


def clip(a, b):
    return lambda u, v: a(u, v) and b(u, v)


def disc(cx, cy, r):
    return lambda u, v: (u - cx) ** 2 + (v - cy) ** 2 <= r * r


def ring(cx, cy, r, w=W):
    return lambda u, v: abs(math.hypot(u - cx, v - cy) - r) <= w


def rect(x0, y0, x1, y1):
    return lambda u, v: x0 <= u <= x1 and y0 <= v <= y1


def frame(x0, y0, x1, y1, w=W):
    return minus(rect(x0 - w, y0 - w, x1 + w, y1 + w), rect(x0 + w, y0 + w, x1 - w, y1 - w))


def seg(x0, y0, x1, y1, w=W):
    return lambda u, v: seg_dist(u, v, x0, y0, x1, y1) <= w


def path(points, w=W, closed=False):
    pts = list(points) + ([points[0]] if closed else [])
    segs = [seg(pts[i][0], pts[i][1], pts[i + 1][0], pts[i + 1][1], w) for i in range(len(pts) - 1)]
    return union(*segs)


def poly(points):
    return lambda u, v: in_polygon(points, u, v)


def arc(cx, cy, r, a0, a1, w=W):
    # Angles in degrees, counter-clockwise on screen (v grows downwards).
    def inside(u, v):
        if abs(math.hypot(u - cx, v - cy) - r) > w:
            return False
        a = math.degrees(math.atan2(cy - v, u - cx)) % 360
        lo, hi = a0 % 360, a1 % 360
        return lo <= a <= hi if lo <= hi else (a >= lo or a <= hi)
    return inside


def wave(y, amp, periods, w=W, x0=0.12, x1=0.88, phase=0.0):
    def inside(u, v):
        if not (x0 <= u <= x1):
            return False
        t = (u - x0) / (x1 - x0)
        return abs(v - (y + amp * math.sin(2 * math.pi * (periods * t + phase)))) <= w
    return inside


def dots(points, r=0.06):
    return union(*[disc(x, y, r) for x, y in points])


def star(cx, cy, ro, ri, n=5, turn=0.0):
    pts = []
    for i in range(2 * n):
        r = ro if i % 2 == 0 else ri
        a = -math.pi / 2 + turn + i * math.pi / n
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return poly(pts)


def rays(cx, cy, r0, r1, n, w=W, turn=0.0):
    out = []
    for i in range(n):
        a = turn + 2 * math.pi * i / n
        out.append(seg(cx + r0 * math.cos(a), cy + r0 * math.sin(a), cx + r1 * math.cos(a), cy + r1 * math.sin(a), w))
    return union(*out)


def grid(x0, y0, x1, y1, n, w=W * 0.7):
    lines = [frame(x0, y0, x1, y1, w)]
    for i in range(1, n):
        x = x0 + (x1 - x0) * i / n
        y = y0 + (y1 - y0) * i / n
        lines += [seg(x, y0, x, y1, w), seg(x0, y, x1, y, w)]
    return union(*lines)


def checker(x0, y0, x1, y1, n, odd=0):
    def inside(u, v):
        if not (x0 <= u < x1 and y0 <= v < y1):
            return False
        i = int((u - x0) / (x1 - x0) * n)
        j = int((v - y0) / (y1 - y0) * n)
        return (i + j) % 2 == odd
    return inside


def arrow(x0, y0, x1, y1, head=0.16, w=W):
    a = math.atan2(y1 - y0, x1 - x0)
    l = (x1 - head * math.cos(a - 0.5), y1 - head * math.sin(a - 0.5))
    r = (x1 - head * math.cos(a + 0.5), y1 - head * math.sin(a + 0.5))
    return union(seg(x0, y0, x1, y1, w), poly([(x1, y1), l, r]))


def halfplane(a, b, c):
    return lambda u, v: a * u + b * v <= c


def hatch(x0, y0, x1, y1, step, slope=1.0, w=W * 0.6):
    def inside(u, v):
        if not (x0 <= u <= x1 and y0 <= v <= y1):
            return False
        k = (u + slope * v) / step
        return abs(k - round(k)) * step <= w
    return inside


def bars(heights, x0=0.14, x1=0.86, base=0.84, w=0.07):
    n = len(heights)
    out = []
    for i, h in enumerate(heights):
        cx = x0 + (x1 - x0) * (i + 0.5) / n
        out.append(rect(cx - w, base - h, cx + w, base))
    return union(*out)


def curve(points, w=W):
    # A smooth line through the points (Catmull-Rom, sampled).
    pts = [points[0]] + list(points) + [points[-1]]
    samples = []
    for i in range(1, len(pts) - 2):
        p0, p1, p2, p3 = pts[i - 1], pts[i], pts[i + 1], pts[i + 2]
        for k in range(8):
            t = k / 8
            t2, t3 = t * t, t * t * t
            samples.append(tuple(0.5 * (2 * p1[j] + (-p0[j] + p2[j]) * t + (2 * p0[j] - 5 * p1[j] + 4 * p2[j] - p3[j]) * t2
                                       + (-p0[j] + 3 * p1[j] - 3 * p2[j] + p3[j]) * t3) for j in (0, 1)))
    samples.append(points[-1])
    return path(samples, w)


HALF_L = rect(0.0, 0.0, 0.5, 1.0)
MOUNTAIN = poly([(0.16, 0.76), (0.4, 0.42), (0.56, 0.6), (0.68, 0.5), (0.84, 0.76)])
LENS = union(ring(0.5, 0.5, 0.3), disc(0.5, 0.5, 0.12))

ICONS = {
    # The menu buttons and group titles.
    "editor_star": star(0.5, 0.53, 0.42, 0.18),
    "editor_macro": union(path([(0.16, 0.3), (0.84, 0.3)]), path([(0.16, 0.5), (0.6, 0.5)]),
                          path([(0.16, 0.7), (0.5, 0.7)]), poly([(0.64, 0.56), (0.64, 0.86), (0.88, 0.71)])),
    "editor_quickmenu": union(poly([(0.56, 0.1), (0.26, 0.56), (0.48, 0.56), (0.42, 0.9), (0.74, 0.42), (0.52, 0.42)])),
    "editor_plus": union(seg(0.5, 0.22, 0.5, 0.78), seg(0.22, 0.5, 0.78, 0.5)),
    "editor_anonymous": union(arc(0.5, 0.36, 0.16, -60, 200), seg(0.57, 0.5, 0.5, 0.6), disc(0.5, 0.8, 0.06)),
    # The basic rows.
    "editor_rotate": union(arc(0.5, 0.5, 0.3, 30, 330), poly([(0.76, 0.2), (0.84, 0.46), (0.6, 0.4)])),
    "editor_straighten": union(seg(0.12, 0.62, 0.88, 0.38), seg(0.12, 0.78, 0.88, 0.78, W * 0.7), arc(0.2, 0.78, 0.3, 0, 20)),
    "common_fliph": union(seg(0.5, 0.1, 0.5, 0.9, W * 0.6), poly([(0.42, 0.24), (0.42, 0.76), (0.12, 0.76)]),
                          path([(0.58, 0.24), (0.58, 0.76), (0.88, 0.76)], closed=True)),
    "common_flipv": union(seg(0.1, 0.5, 0.9, 0.5, W * 0.6), poly([(0.24, 0.42), (0.76, 0.42), (0.76, 0.12)]),
                          path([(0.24, 0.58), (0.76, 0.58), (0.76, 0.88)], closed=True)),
    "editor_resize": union(frame(0.14, 0.14, 0.86, 0.86, W * 0.6), rect(0.14, 0.52, 0.48, 0.86), arrow(0.48, 0.52, 0.8, 0.2)),
    "editor_crop": union(path([(0.3, 0.08), (0.3, 0.7), (0.92, 0.7)]), path([(0.08, 0.3), (0.7, 0.3), (0.7, 0.92)])),
    "editor_miniature": union(frame(0.12, 0.2, 0.88, 0.8), rect(0.12, 0.44, 0.88, 0.56), MOUNTAIN),
    "editor_magic_color": union(seg(0.16, 0.84, 0.62, 0.38, W * 1.2), star(0.74, 0.26, 0.18, 0.07, 4)),
    "editor_bloom": union(disc(0.5, 0.5, 0.16), ring(0.5, 0.5, 0.3, W * 0.6), ring(0.5, 0.5, 0.42, W * 0.4)),
    "editor_hdr": union(rect(0.12, 0.3, 0.36, 0.7), frame(0.42, 0.3, 0.6, 0.7, W * 0.7), hatch(0.66, 0.3, 0.88, 0.7, 0.08)),
    "editor_grayscale": union(ring(0.5, 0.5, 0.34), clip(disc(0.5, 0.5, 0.34), HALF_L)),
    "editor_sepia": union(ring(0.5, 0.5, 0.34), clip(disc(0.5, 0.5, 0.34), hatch(0, 0, 1, 1, 0.12))),
    "editor_bandicoot": union(ring(0.5, 0.55, 0.3), dots([(0.4, 0.5), (0.6, 0.5)], 0.05), poly([(0.22, 0.36), (0.3, 0.1), (0.42, 0.28)]),
                              poly([(0.78, 0.36), (0.7, 0.1), (0.58, 0.28)])),
    "editor_bw": union(frame(0.16, 0.16, 0.84, 0.84), clip(rect(0.16, 0.16, 0.84, 0.84), halfplane(1, 1, 1.0))),
    "editor_negative": xor(rect(0.16, 0.16, 0.84, 0.84), disc(0.5, 0.5, 0.22)),
    # Adjustment.
    "editor_autocolor": union(ring(0.42, 0.58, 0.26), star(0.76, 0.24, 0.16, 0.06, 4)),
    "editor_autolevel": union(bars([0.2, 0.45, 0.62, 0.4]), star(0.78, 0.2, 0.14, 0.05, 4)),
    "editor_autocontrast": union(ring(0.42, 0.58, 0.26), clip(disc(0.42, 0.58, 0.26), HALF_L), star(0.78, 0.22, 0.15, 0.05, 4)),
    "editor_surrealistic": union(curve([(0.12, 0.7), (0.35, 0.3), (0.6, 0.65), (0.88, 0.25)]), dots([(0.25, 0.22), (0.75, 0.78)])),
    "editor_sharpen": poly([(0.5, 0.1), (0.86, 0.86), (0.14, 0.86)]),
    "editor_blur": union(disc(0.5, 0.5, 0.2), ring(0.5, 0.5, 0.32, W * 0.5)),
    "editor_addnoise": dots([(0.2, 0.2), (0.5, 0.3), (0.8, 0.18), (0.3, 0.55), (0.7, 0.5), (0.18, 0.82), (0.52, 0.78), (0.84, 0.8)]),
    "editor_grain": dots([(0.25, 0.25), (0.5, 0.25), (0.75, 0.25), (0.37, 0.5), (0.63, 0.5), (0.25, 0.75), (0.5, 0.75), (0.75, 0.75)], 0.045),
    "editor_denoise": union(rect(0.14, 0.6, 0.86, 0.68), dots([(0.2, 0.3), (0.5, 0.2), (0.8, 0.32)], 0.05)),
    "editor_despeckle": union(ring(0.5, 0.5, 0.32), dots([(0.4, 0.42), (0.6, 0.58)], 0.05), seg(0.28, 0.72, 0.72, 0.28, W * 0.6)),
    "editor_smartblur": union(disc(0.36, 0.5, 0.16), ring(0.36, 0.5, 0.26, W * 0.5), seg(0.72, 0.2, 0.72, 0.8)),
    "editor_bokeh": union(ring(0.3, 0.34, 0.16), disc(0.66, 0.42, 0.14), ring(0.46, 0.74, 0.12, W * 0.8)),
    # The bokeh page's automatic palette: disks of three sizes inside a circle.
    "editor_light_bokeh_automode": union(ring(0.5, 0.5, 0.42, W * 0.6), disc(0.34, 0.38, 0.1), disc(0.64, 0.34, 0.07),
                                         disc(0.52, 0.66, 0.13)),
    "editor_dehaze": union(wave(0.3, 0.05, 2), wave(0.5, 0.05, 2), MOUNTAIN),
    "editor_highlightshadow": union(ring(0.5, 0.5, 0.32), clip(disc(0.5, 0.5, 0.32), halfplane(0, 1, 0.5)), rays(0.5, 0.5, 0.4, 0.48, 8, W * 0.6)),
    "editor_coloremphasis": union(frame(0.14, 0.14, 0.86, 0.86, W * 0.6), disc(0.5, 0.5, 0.18)),
    # An eyedropper: bulb at the top right, the tube down to the tip at the bottom left.
    "editor_colorpicker": union(disc(0.74, 0.26, 0.13), seg(0.66, 0.34, 0.24, 0.76, W * 1.4), seg(0.24, 0.76, 0.14, 0.86, W * 0.8)),
    "editor_colorreplacement": union(disc(0.3, 0.34, 0.16), ring(0.7, 0.66, 0.16), arrow(0.38, 0.66, 0.56, 0.66, 0.1)),
    "editor_wb": union(path([(0.5, 0.12), (0.5, 0.66)]), ring(0.5, 0.74, 0.13), seg(0.62, 0.24, 0.74, 0.24, W * 0.6),
                       seg(0.62, 0.4, 0.74, 0.4, W * 0.6)),
    "editor_vignette": minus(rect(0.1, 0.18, 0.9, 0.82), disc(0.5, 0.5, 0.3)),
    "editor_fill": union(poly([(0.2, 0.5), (0.5, 0.2), (0.8, 0.5), (0.5, 0.8)]), disc(0.84, 0.78, 0.08)),
    "editor_fill_pattern": clip(rect(0.14, 0.14, 0.86, 0.86), checker(0.14, 0.14, 0.86, 0.86, 4)),
    "editor_dilate": union(disc(0.5, 0.5, 0.14), arrow(0.5, 0.5, 0.5, 0.08, 0.12), arrow(0.5, 0.5, 0.92, 0.5, 0.12),
                           arrow(0.5, 0.5, 0.5, 0.92, 0.12), arrow(0.5, 0.5, 0.08, 0.5, 0.12)),
    "editor_erode": union(disc(0.5, 0.5, 0.1), arrow(0.5, 0.06, 0.5, 0.32, 0.12), arrow(0.94, 0.5, 0.68, 0.5, 0.12),
                          arrow(0.5, 0.94, 0.5, 0.68, 0.12), arrow(0.06, 0.5, 0.32, 0.5, 0.12)),
    "editor_curve": union(frame(0.12, 0.12, 0.88, 0.88, W * 0.5), curve([(0.12, 0.88), (0.4, 0.45), (0.88, 0.12)])),
    "editor_level": union(bars([0.3, 0.5, 0.66, 0.42, 0.2], base=0.7), poly([(0.14, 0.9), (0.22, 0.76), (0.3, 0.9)]),
                          poly([(0.7, 0.9), (0.78, 0.76), (0.86, 0.9)])),
    "editor_colorbalance": union(seg(0.12, 0.5, 0.88, 0.5), poly([(0.5, 0.44), (0.3, 0.8), (0.7, 0.8)]), disc(0.24, 0.34, 0.08),
                                 disc(0.76, 0.34, 0.08)),
    "editor_channelmixer": union(ring(0.38, 0.38, 0.2, W * 0.7), ring(0.62, 0.38, 0.2, W * 0.7), ring(0.5, 0.6, 0.2, W * 0.7)),
    "editor_selectivecolor": union(ring(0.38, 0.38, 0.2, W * 0.7), ring(0.62, 0.38, 0.2, W * 0.7), ring(0.5, 0.6, 0.2, W * 0.7),
                                   clip(disc(0.38, 0.38, 0.2), disc(0.62, 0.38, 0.2))),
    "editor_hs": union(ring(0.5, 0.5, 0.34, W * 1.4), seg(0.5, 0.5, 0.76, 0.3)),
    "editor_rcc": union(ring(0.5, 0.5, 0.3), seg(0.22, 0.78, 0.78, 0.22), dots([(0.5, 0.5)], 0.08)),
    "editor_colorize": union(poly([(0.2, 0.86), (0.34, 0.6), (0.44, 0.7)]), seg(0.4, 0.64, 0.82, 0.18, W * 1.3)),
    "editor_fill_gradient": union(frame(0.14, 0.14, 0.86, 0.86, W * 0.6), hatch(0.14, 0.14, 0.5, 0.86, 0.07, 0.0),
                                  hatch(0.5, 0.14, 0.86, 0.86, 0.16, 0.0)),
    "editor_gradient_map": union(rect(0.12, 0.62, 0.88, 0.74), hatch(0.12, 0.26, 0.88, 0.5, 0.12, 0.0), seg(0.12, 0.26, 0.88, 0.26, W * 0.5)),
    "editor_bwadjust": union(frame(0.16, 0.16, 0.84, 0.84), clip(rect(0.16, 0.16, 0.84, 0.84), halfplane(1, 0, 0.5)),
                             seg(0.3, 0.92, 0.7, 0.92, W * 0.6)),
    "editor_ca": union(ring(0.44, 0.5, 0.26), ring(0.58, 0.5, 0.26, W * 0.5)),
    "editor_opacity": union(frame(0.16, 0.16, 0.84, 0.84, W * 0.5), clip(rect(0.16, 0.16, 0.84, 0.84), checker(0.16, 0.16, 0.84, 0.84, 3, 1))),
    "editor_gradient_opacity": union(frame(0.16, 0.16, 0.84, 0.84, W * 0.5), clip(rect(0.16, 0.16, 0.5, 0.84), checker(0.16, 0.16, 0.84, 0.84, 6))),
    "editor_enhance": union(frame(0.14, 0.24, 0.72, 0.84), star(0.72, 0.26, 0.2, 0.08, 4)),
    # Effect.
    "editor_threshold": union(path([(0.1, 0.8), (0.5, 0.8), (0.5, 0.2), (0.9, 0.2)])),
    "editor_jitter": path([(0.12, 0.5), (0.24, 0.3), (0.36, 0.66), (0.5, 0.26), (0.62, 0.72), (0.76, 0.34), (0.88, 0.5)]),
    "editor_edge": union(frame(0.2, 0.2, 0.8, 0.8), frame(0.36, 0.36, 0.64, 0.64, W * 0.6)),
    "editor_embossing": union(poly([(0.14, 0.86), (0.14, 0.14), (0.86, 0.14)]), frame(0.14, 0.14, 0.86, 0.86, W * 0.5)),
    "editor_watercolorpencil": union(seg(0.22, 0.78, 0.74, 0.26, W * 1.3), poly([(0.14, 0.86), (0.18, 0.72), (0.28, 0.82)]),
                                     disc(0.8, 0.76, 0.1)),
    "editor_colorpencil": union(seg(0.22, 0.78, 0.74, 0.26, W * 1.3), poly([(0.14, 0.86), (0.18, 0.72), (0.28, 0.82)]),
                                wave(0.86, 0.04, 1.5, W * 0.6, 0.4, 0.9)),
    "editor_posterize": union(rect(0.14, 0.6, 0.38, 0.84), rect(0.38, 0.4, 0.62, 0.84), rect(0.62, 0.2, 0.86, 0.84)),
    "editor_cellophane": union(wave(0.36, 0.1, 1), wave(0.64, 0.1, 1, phase=0.5), frame(0.12, 0.16, 0.88, 0.84, W * 0.4)),
    "editor_newsprint": dots([(0.22 + 0.19 * i, 0.22 + 0.19 * j) for i in range(4) for j in range(4)], 0.03 + 0.015 * 1),
    "editor_dithering": checker(0.14, 0.14, 0.86, 0.86, 6),
    "editor_stipple": dots([(0.3, 0.22), (0.56, 0.2), (0.76, 0.34), (0.2, 0.46), (0.46, 0.44), (0.7, 0.6), (0.34, 0.7), (0.56, 0.82),
                            (0.82, 0.8)], 0.045),
    "editor_strokes": union(seg(0.14, 0.3, 0.62, 0.2), seg(0.24, 0.54, 0.86, 0.42), seg(0.14, 0.8, 0.7, 0.7)),
    "editor_mosaic": grid(0.14, 0.14, 0.86, 0.86, 3),
    "editor_kaleidoscope": union(ring(0.5, 0.5, 0.36, W * 0.6), rays(0.5, 0.5, 0.0, 0.36, 6, W * 0.6), star(0.5, 0.5, 0.16, 0.07, 6)),
    "editor_triangles": union(path([(0.1, 0.8), (0.3, 0.2), (0.5, 0.8), (0.7, 0.2), (0.9, 0.8)]), seg(0.1, 0.8, 0.9, 0.8), seg(0.3, 0.2, 0.7, 0.2)),
    "editor_crystallize": union(path([(0.5, 0.1), (0.86, 0.36), (0.74, 0.84), (0.26, 0.84), (0.14, 0.36)], closed=True),
                                seg(0.5, 0.1, 0.5, 0.5, W * 0.6), seg(0.5, 0.5, 0.74, 0.84, W * 0.6), seg(0.5, 0.5, 0.14, 0.36, W * 0.6)),
    "editor_frostedglass": union(frame(0.16, 0.16, 0.84, 0.84), dots([(0.34, 0.34), (0.62, 0.3), (0.4, 0.62), (0.66, 0.66)], 0.05)),
    "editor_stainedglass": union(frame(0.14, 0.14, 0.86, 0.86, W * 0.7), seg(0.14, 0.5, 0.6, 0.14, W * 0.7), seg(0.4, 0.86, 0.86, 0.4, W * 0.7),
                                 seg(0.35, 0.33, 0.62, 0.62, W * 0.7)),
    "editor_glasstile": union(grid(0.14, 0.14, 0.86, 0.86, 2), seg(0.2, 0.2, 0.3, 0.2, W * 0.8), seg(0.56, 0.56, 0.66, 0.56, W * 0.8)),
    "editor_illusion": union(ring(0.5, 0.5, 0.12, W * 0.7), ring(0.5, 0.5, 0.24, W * 0.7), ring(0.5, 0.5, 0.36, W * 0.7),
                             minus(rect(0.44, 0.0, 0.56, 1.0), disc(0.5, 0.5, 0.06))),
    "editor_motionblur": union(disc(0.7, 0.5, 0.16), seg(0.1, 0.4, 0.46, 0.4, W * 0.6), seg(0.16, 0.5, 0.5, 0.5, W * 0.6), seg(0.1, 0.6, 0.46, 0.6, W * 0.6)),
    "editor_zoomblur": union(rays(0.5, 0.5, 0.18, 0.42, 8), frame(0.42, 0.42, 0.58, 0.58, W * 0.6)),
    "editor_radialblur": union(arc(0.5, 0.5, 0.16, 0, 300), arc(0.5, 0.5, 0.28, 40, 340), arc(0.5, 0.5, 0.4, 80, 20)),
    "editor_swirl": curve([(0.5, 0.5), (0.6, 0.42), (0.58, 0.3), (0.42, 0.26), (0.28, 0.4), (0.3, 0.62), (0.5, 0.74), (0.74, 0.66),
                           (0.84, 0.42)]),
    "editor_wave": union(wave(0.34, 0.1, 1.5), wave(0.66, 0.1, 1.5)),
    "editor_swim": union(wave(0.76, 0.06, 2), poly([(0.2, 0.44), (0.5, 0.28), (0.72, 0.44), (0.5, 0.58)]), poly([(0.72, 0.44), (0.86, 0.3), (0.86, 0.58)])),
    "editor_lines": union(seg(0.14, 0.22, 0.86, 0.22), seg(0.14, 0.42, 0.86, 0.42), seg(0.14, 0.62, 0.86, 0.62), seg(0.14, 0.82, 0.86, 0.82)),
    "editor_concentric": union(ring(0.5, 0.5, 0.1), ring(0.5, 0.5, 0.24), ring(0.5, 0.5, 0.38)),
    "editor_radialspeedlines": union(rays(0.5, 0.5, 0.26, 0.46, 12, W * 0.5)),
    "editor_spotlight": union(minus(poly([(0.42, 0.12), (0.58, 0.12), (0.84, 0.8), (0.16, 0.8)]),
                                    poly([(0.46, 0.24), (0.54, 0.24), (0.74, 0.72), (0.26, 0.72)])),
                              rect(0.1, 0.84, 0.9, 0.9)),
    # Transformations.
    "editor_tinyplanet": union(disc(0.5, 0.56, 0.22), rays(0.5, 0.56, 0.28, 0.42, 7, W * 0.6, -math.pi / 2)),
    "editor_textmask": union(seg(0.2, 0.2, 0.8, 0.2, W * 1.3), seg(0.5, 0.2, 0.5, 0.84, W * 1.3), frame(0.1, 0.1, 0.9, 0.9, W * 0.4)),
    "editor_stretch": union(rect(0.32, 0.3, 0.68, 0.7), arrow(0.3, 0.5, 0.06, 0.5, 0.12), arrow(0.7, 0.5, 0.94, 0.5, 0.12)),
    "editor_scissor": union(ring(0.28, 0.74, 0.12), ring(0.72, 0.74, 0.12), seg(0.34, 0.64, 0.7, 0.12), seg(0.66, 0.64, 0.3, 0.12)),
    "editor_fisheye": union(ring(0.5, 0.5, 0.36), curve([(0.2, 0.5), (0.5, 0.34), (0.8, 0.5)]), curve([(0.2, 0.66), (0.5, 0.58), (0.8, 0.66)], W * 0.6)),
    "editor_reflection": union(poly([(0.24, 0.46), (0.5, 0.12), (0.76, 0.46)]), seg(0.1, 0.54, 0.9, 0.54, W * 0.5),
                               path([(0.24, 0.62), (0.5, 0.9), (0.76, 0.62)], W * 0.6, True)),
    "editor_perspective": path([(0.26, 0.2), (0.74, 0.2), (0.9, 0.8), (0.1, 0.8)], closed=True),
    "editor_margin": union(frame(0.1, 0.1, 0.9, 0.9, W * 0.5), rect(0.28, 0.28, 0.72, 0.72)),
    "editor_offset": union(frame(0.1, 0.1, 0.62, 0.62, W * 0.6), rect(0.38, 0.38, 0.9, 0.9)),
    "editor_borderline": union(frame(0.14, 0.14, 0.86, 0.86, W * 1.4), frame(0.34, 0.34, 0.66, 0.66, W * 0.4)),
    "editor_replace": union(frame(0.1, 0.1, 0.5, 0.5, W * 0.6), rect(0.5, 0.5, 0.9, 0.9), arrow(0.62, 0.2, 0.8, 0.38, 0.1)),
    "editor_matte": union(frame(0.12, 0.12, 0.88, 0.88, W * 0.5), disc(0.5, 0.4, 0.12), poly([(0.26, 0.88), (0.34, 0.6), (0.66, 0.6), (0.74, 0.88)])),
    "editor_lpc": union(LENS, seg(0.74, 0.74, 0.92, 0.92, W * 1.2)),
    "editor_lc": union(ring(0.5, 0.5, 0.34), curve([(0.3, 0.2), (0.22, 0.5), (0.3, 0.8)], W * 0.7), curve([(0.7, 0.2), (0.78, 0.5), (0.7, 0.8)], W * 0.7)),
    "editor_transform": union(path([(0.2, 0.3), (0.7, 0.16), (0.84, 0.7), (0.3, 0.84)], closed=True), dots([(0.2, 0.3), (0.7, 0.16), (0.84, 0.7), (0.3, 0.84)], 0.07)),
    "editor_warp": union(curve([(0.14, 0.2), (0.5, 0.36), (0.86, 0.2)]), curve([(0.14, 0.8), (0.5, 0.64), (0.86, 0.8)]), seg(0.14, 0.2, 0.14, 0.8),
                         seg(0.86, 0.2, 0.86, 0.8)),
    "editor_3dobject": union(path([(0.5, 0.12), (0.86, 0.3), (0.86, 0.7), (0.5, 0.88), (0.14, 0.7), (0.14, 0.3)], closed=True),
                             path([(0.14, 0.3), (0.5, 0.48), (0.86, 0.3)]), seg(0.5, 0.48, 0.5, 0.88)),
    "editor_3dplane": union(path([(0.3, 0.3), (0.9, 0.3), (0.7, 0.72), (0.1, 0.72)], closed=True), seg(0.5, 0.12, 0.5, 0.5, W * 0.6)),
    # The 3D object panel's object types.
    "editor_3dobject_gallerywrap": union(frame(0.14, 0.22, 0.7, 0.86), path([(0.14, 0.22), (0.3, 0.12), (0.86, 0.12), (0.86, 0.76), (0.7, 0.86)]),
                                         seg(0.7, 0.22, 0.86, 0.12)),
    "editor_3dobject_sphere": union(ring(0.5, 0.5, 0.36), curve([(0.14, 0.5), (0.5, 0.64), (0.86, 0.5)], W * 0.6),
                                    curve([(0.5, 0.14), (0.36, 0.5), (0.5, 0.86)], W * 0.6)),
    "editor_3dobject_cube": union(frame(0.12, 0.32, 0.68, 0.88), frame(0.32, 0.12, 0.88, 0.68, W * 0.5), seg(0.12, 0.32, 0.32, 0.12, W * 0.5),
                                  seg(0.68, 0.88, 0.88, 0.68, W * 0.5)),
    "editor_3dobject_torus": union(ring(0.5, 0.5, 0.36), ring(0.5, 0.5, 0.13)),
    "editor_3dobject_cone": union(path([(0.16, 0.74), (0.5, 0.1), (0.84, 0.74)]), curve([(0.16, 0.74), (0.5, 0.9), (0.84, 0.74)]),
                                  curve([(0.16, 0.74), (0.5, 0.6), (0.84, 0.74)], W * 0.5)),
    "editor_3dobject_teapot": union(disc(0.46, 0.58, 0.26), seg(0.66, 0.52, 0.9, 0.3, W * 1.1), ring(0.18, 0.56, 0.12), rect(0.36, 0.22, 0.56, 0.3)),
    "editor_3dobject_badge": union(ring(0.5, 0.5, 0.38), ring(0.5, 0.5, 0.26, W * 0.5), disc(0.5, 0.5, 0.1)),
    "editor_3dobject_square": union(frame(0.12, 0.12, 0.78, 0.78), rect(0.78, 0.22, 0.88, 0.88), rect(0.22, 0.78, 0.88, 0.88)),
    "editor_geometriccollage": union(rect(0.12, 0.12, 0.46, 0.46), disc(0.7, 0.3, 0.17), poly([(0.3, 0.54), (0.48, 0.88), (0.12, 0.88)]),
                                     frame(0.58, 0.58, 0.86, 0.86, W * 0.7)),
    # Tests with glyphs of their own, and the "Color" page.
    "editor_color": union(ring(0.5, 0.5, 0.34), disc(0.38, 0.4, 0.07), disc(0.6, 0.36, 0.07), disc(0.66, 0.58, 0.07)),
    "editor_lensflare": union(disc(0.3, 0.3, 0.14), ring(0.58, 0.58, 0.1, W * 0.6), disc(0.78, 0.78, 0.06), seg(0.1, 0.1, 0.9, 0.9, W * 0.4)),
    "editor_lut3d": union(grid(0.12, 0.3, 0.7, 0.88, 2), path([(0.12, 0.3), (0.3, 0.12), (0.88, 0.12), (0.88, 0.7), (0.7, 0.88)]), seg(0.7, 0.3, 0.88, 0.12)),
    "editor_sres": union(checker(0.12, 0.12, 0.48, 0.48, 2), frame(0.52, 0.52, 0.88, 0.88, W * 0.6), arrow(0.4, 0.6, 0.46, 0.6, 0.08)),
    "editor_sunrays": union(disc(0.24, 0.24, 0.14), rays(0.24, 0.24, 0.3, 0.8, 8, W * 0.5, 0.1)),
    # The miniature page's focus shapes.
    "editor_miniature_linear": union(frame(0.12, 0.2, 0.88, 0.8), rect(0.12, 0.5, 0.88, 0.8)),
    "editor_miniature_reflected": union(frame(0.12, 0.2, 0.88, 0.8), rect(0.12, 0.2, 0.88, 0.36), rect(0.12, 0.64, 0.88, 0.8)),
    "editor_miniature_circular": union(frame(0.12, 0.2, 0.88, 0.8), minus(rect(0.12, 0.2, 0.88, 0.8), disc(0.5, 0.5, 0.22))),
    # The mask frame's brush mode and its fill and clear buttons.
    "editor_mask_brush": union(seg(0.2, 0.8, 0.62, 0.38, W * 1.2), disc(0.7, 0.3, 0.14)),
    "editor_mask_fill": union(frame(0.14, 0.14, 0.86, 0.86, W * 0.6), rect(0.26, 0.26, 0.74, 0.74)),
    "editor_mask_clear": union(frame(0.14, 0.14, 0.86, 0.86, W * 0.6), seg(0.3, 0.3, 0.7, 0.7), seg(0.3, 0.7, 0.7, 0.3)),
    # The object overlay list's category buttons.
    "objoverlay_mask": union(frame(0.16, 0.16, 0.84, 0.84, W * 0.6), disc(0.5, 0.5, 0.24)),
    "objoverlay_pattern": dots([(u, v) for v in (0.25, 0.5, 0.75) for u in (0.25, 0.5, 0.75)], 0.08),
    "objoverlay_overlay": union(frame(0.12, 0.12, 0.62, 0.62), rect(0.38, 0.38, 0.88, 0.88)),
    "objoverlay_oldphoto": union(frame(0.14, 0.18, 0.86, 0.82, W * 0.7), MOUNTAIN, poly([(0.14, 0.18), (0.34, 0.18), (0.14, 0.38)])),
    "objoverlay_dirtscratch": union(seg(0.2, 0.15, 0.45, 0.85, W * 0.5), seg(0.6, 0.1, 0.8, 0.6, W * 0.5),
                                    dots([(0.7, 0.8), (0.3, 0.4), (0.85, 0.3)], 0.05)),
    "objoverlay_texture": union(frame(0.14, 0.14, 0.86, 0.86, W * 0.6), clip(rect(0.14, 0.14, 0.86, 0.86), hatch(0.14, 0.14, 0.86, 0.86, 0.14))),
    # The ends of the perspective page's tilt sliders.
    "editor_lc_vertical_01": path([(0.32, 0.2), (0.68, 0.2), (0.86, 0.8), (0.14, 0.8)], closed=True),
    "editor_lc_vertical_02": path([(0.14, 0.2), (0.86, 0.2), (0.68, 0.8), (0.32, 0.8)], closed=True),
    "editor_lc_horizontal_01": path([(0.2, 0.32), (0.8, 0.14), (0.8, 0.86), (0.2, 0.68)], closed=True),
    "editor_lc_horizontal_02": path([(0.2, 0.14), (0.8, 0.32), (0.8, 0.68), (0.2, 0.86)], closed=True),
    # The ends of the lens correction page's distortion and rotation sliders.
    "editor_lc_distortion_01": path([(0.14, 0.14), (0.5, 0.3), (0.86, 0.14), (0.7, 0.5), (0.86, 0.86), (0.5, 0.7), (0.14, 0.86), (0.3, 0.5)], closed=True),
    "editor_lc_distortion_02": path([(0.14, 0.14), (0.5, 0.04), (0.86, 0.14), (0.96, 0.5), (0.86, 0.86), (0.5, 0.96), (0.14, 0.86), (0.04, 0.5)], closed=True),
    "editor_lc_rotation_01": union(arc(0.5, 0.5, 0.3, 90, 330), poly([(0.2, 0.24), (0.46, 0.14), (0.4, 0.4)])),
    "editor_lc_rotation_02": union(arc(0.5, 0.5, 0.3, 210, 450), poly([(0.8, 0.24), (0.54, 0.14), (0.6, 0.4)])),
    # The page-curl panel's shapes.
    "editor_3dplane_curling01": union(path([(0.14, 0.14), (0.86, 0.14), (0.86, 0.58), (0.58, 0.86), (0.14, 0.86)], closed=True),
                                      poly([(0.58, 0.86), (0.86, 0.58), (0.62, 0.62)])),
    "editor_3dplane_curling02": union(path([(0.3, 0.14), (0.86, 0.14), (0.86, 0.86), (0.3, 0.86)]),
                                      arc(0.3, 0.5, 0.16, 90, 270), seg(0.3, 0.14, 0.3, 0.86, W * 0.6)),
    "editor_3dplane_wave": union(wave(0.3, 0.08, 1.5), wave(0.7, 0.08, 1.5), seg(0.12, 0.3, 0.12, 0.7), seg(0.88, 0.3, 0.88, 0.7)),
    "editor_3dplane_bend": union(arc(0.5, -0.3, 0.6, 225, 315), arc(0.5, 0.1, 0.6, 235, 305), seg(0.08, 0.12, 0.15, 0.55), seg(0.92, 0.12, 0.85, 0.55)),
    "editor_3dplane_dome": union(arc(0.5, 0.7, 0.36, 0, 180), seg(0.14, 0.7, 0.86, 0.7), arc(0.5, 0.7, 0.18, 0, 180, W * 0.6)),
    "editor_3dplane_fold01": path([(0.1, 0.3), (0.3, 0.7), (0.5, 0.3), (0.7, 0.7), (0.9, 0.3)]),
    "editor_3dplane_fold02": union(path([(0.1, 0.7), (0.34, 0.42), (0.66, 0.42), (0.9, 0.7)]), seg(0.34, 0.42, 0.34, 0.3, W * 0.5), seg(0.66, 0.42, 0.66, 0.3, W * 0.5)),
    # The basic bar's menu buttons.
    "editor_edit": union(seg(0.24, 0.76, 0.72, 0.28, W * 1.3), poly([(0.14, 0.86), (0.18, 0.7), (0.3, 0.82)]), seg(0.14, 0.9, 0.86, 0.9, W * 0.6)),
    "editor_film": union(frame(0.14, 0.2, 0.86, 0.8), dots([(0.24, 0.3), (0.24, 0.5), (0.24, 0.7), (0.76, 0.3), (0.76, 0.5), (0.76, 0.7)], 0.04),
                         rect(0.36, 0.32, 0.64, 0.68)),
    "editor_light": union(ring(0.5, 0.42, 0.24), rect(0.4, 0.7, 0.6, 0.86), rays(0.5, 0.42, 0.3, 0.4, 6, W * 0.5)),
    "editor_frame": union(frame(0.12, 0.12, 0.88, 0.88, W * 1.4), frame(0.3, 0.3, 0.7, 0.7, W * 0.6)),
}


if __name__ == "__main__":
    sys.exit(run_unit_icons(__doc__, ICONS, SIZE, SS))
