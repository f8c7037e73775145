#!/usr/bin/env python3
"""Draws the border page's icons into the basic theme: the ten border type buttons and the
unit, sync, corner type and circle switches.

Icons are tint sources ("<name>_ico.png" and "@2x"): only their alpha matters, the icon
buttons colour them. Each picture is a union of simple shapes in unit coordinates (u right,
v down, 0..1): the photo as a filled block, the margin as a thin outer line, the stroke as a
ring kept apart from the photo by a gap, the shadow as the part of an offset copy that shows
beside the photo.

  python3 scripts/gen_border_icons.py --list        output files, one a line
  python3 scripts/gen_border_icons.py --out DIR     writes them under DIR
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from iconshapes import disc, icon_files, minus, run, union, write_unit_icons  # noqa: E402
from pngwrite import seg_dist  # noqa: E402

SS = 3
TYPE_SIZE = 36
SWITCH_SIZE = 18
W = 0.06


def box(x0, y0, x1, y1, r=0.0):
    """A filled rectangle with corners rounded by r."""
    def inside(u, v):
        if not (x0 <= u <= x1 and y0 <= v <= y1):
            return False
        cx = min(max(u, x0 + r), x1 - r)
        cy = min(max(v, y0 + r), y1 - r)
        return math.hypot(u - cx, v - cy) <= r + 1e-9
    return inside


def grown(x0, y0, x1, y1, r, d):
    return box(x0 - d, y0 - d, x1 + d, y1 + d, r + d if r > 0 else 0.0)


def outline(x0, y0, x1, y1, r=0.0, w=0.045):
    return minus(box(x0, y0, x1, y1, r), box(x0 + w, y0 + w, x1 - w, y1 - w, max(r - w, 0.0)))


def ring(cx, cy, r, w=0.05):
    return lambda u, v: abs(math.hypot(u - cx, v - cy) - r) <= w / 2


def seg(x0, y0, x1, y1, w=W):
    return lambda u, v: seg_dist(u, v, x0, y0, x1, y1) <= w


SHADOW = 0.09   # offset of the shadow copy
GAP = 0.05      # clear space between a shape and what lies behind it


def border_icon(photo, rounded=False, margin=False, stroke=False, shadow=False, circle=False):
    """photo: (x0, y0, x1, y1) of the photo block, or (cx, cy, r) for the circle types."""
    parts = []
    if circle:
        cx, cy, r = photo
        body = disc(cx, cy, r)
        outer_r = r + 0.1 if stroke else r
        if stroke:
            parts.append(ring(cx, cy, r + 0.1, 0.06))
        if shadow:
            parts.append(minus(disc(cx + SHADOW, cy + SHADOW, outer_r + 0.03),
                               disc(cx, cy, outer_r + 0.03 + GAP)))
        parts.append(body)
        return union(*parts)
    x0, y0, x1, y1 = photo
    r = 0.1 if rounded else 0.0
    parts.append(box(x0, y0, x1, y1, r))
    ox0, oy0, ox1, oy1, orr = x0, y0, x1, y1, r
    if stroke:
        d = 0.1
        parts.append(minus(grown(x0, y0, x1, y1, r, d), grown(x0, y0, x1, y1, r, d - 0.06)))
        ox0, oy0, ox1, oy1, orr = x0 - d, y0 - d, x1 + d, y1 + d, (r + d if r > 0 else 0.0)
    if shadow:
        parts.append(minus(box(ox0 + SHADOW, oy0 + SHADOW, ox1 + SHADOW, oy1 + SHADOW, orr),
                           grown(ox0, oy0, ox1, oy1, orr, GAP)))
    if margin:
        parts.append(outline(0.08, 0.14, 0.92, 0.86, 0.0, 0.04))
    return union(*parts)


TYPE_ICONS = {
    "editor_border_round": border_icon((0.18, 0.24, 0.82, 0.76), rounded=True),
    "editor_border_roundshadow": border_icon((0.16, 0.2, 0.76, 0.7), rounded=True, shadow=True),
    "editor_border_shadow": border_icon((0.16, 0.2, 0.76, 0.7), shadow=True),
    "editor_border_margin": border_icon((0.26, 0.3, 0.74, 0.7), margin=True),
    "editor_border_marginround": border_icon((0.26, 0.3, 0.74, 0.7), rounded=True, margin=True),
    "editor_border_roundstroke": border_icon((0.28, 0.32, 0.72, 0.68), rounded=True, stroke=True),
    "editor_border_roundstrokeshadow": border_icon((0.26, 0.28, 0.66, 0.62), rounded=True, stroke=True,
                                                   shadow=True),
    "editor_border_strokeshadow": border_icon((0.26, 0.28, 0.66, 0.62), stroke=True, shadow=True),
    "editor_border_circlestroke": border_icon((0.5, 0.5, 0.22), stroke=True, circle=True),
    "editor_border_circlestrokeshadow": border_icon((0.45, 0.45, 0.2), stroke=True, shadow=True, circle=True),
}


def percent_sign():
    return union(ring(0.3, 0.3, 0.12, 0.09), ring(0.7, 0.7, 0.12, 0.09), seg(0.78, 0.18, 0.22, 0.82))


def sync_arrows():
    """Two arcs chasing each other round a circle, each with an arrow head."""
    def arc(a0, a1, cx=0.5, cy=0.5, r=0.3, w=W):
        def inside(u, v):
            if abs(math.hypot(u - cx, v - cy) - r) > w:
                return False
            a = math.degrees(math.atan2(v - cy, u - cx)) % 360
            return a0 <= a <= a1
        return inside

    def head(angle):
        a = math.radians(angle)
        px, py = 0.5 + 0.3 * math.cos(a), 0.5 + 0.3 * math.sin(a)
        tx, ty = -math.sin(a), math.cos(a)   # direction of travel
        nx, ny = math.cos(a), math.sin(a)
        bx, by = px - 0.16 * tx, py - 0.16 * ty
        return union(seg(px, py, bx + 0.12 * nx, by + 0.12 * ny), seg(px, py, bx - 0.12 * nx, by - 0.12 * ny))
    return union(arc(20, 160), arc(200, 340), head(160), head(340))


def cut_corner():
    """The top-left corner of a box cut straight across."""
    return union(seg(0.15, 0.5, 0.5, 0.15), seg(0.5, 0.15, 0.85, 0.15), seg(0.15, 0.5, 0.15, 0.85))


SWITCH_ICONS = {
    "editor_switch_pixel_percent": percent_sign(),
    "editor_sync": sync_arrows(),
    "editor_border_roundtype": cut_corner(),
    "editor_switch_circle": ring(0.5, 0.5, 0.32, 0.1),
}


def icons():
    out = {name: (TYPE_SIZE, shape) for name, shape in TYPE_ICONS.items()}
    out.update({name: (SWITCH_SIZE, shape) for name, shape in SWITCH_ICONS.items()})
    return out


def files():
    return icon_files(sorted(icons()))


def write(root):
    out = os.path.join(root, "themes", "basic")
    os.makedirs(out, exist_ok=True)
    write_unit_icons(out, icons(), SS)


if __name__ == "__main__":
    sys.exit(run(__doc__, files, write))
