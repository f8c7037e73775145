#!/usr/bin/env python3
"""Draws the icons of the editor's object and brush mode bars, the object tool strip, the merge
question, the bottom bar's history, compare and file buttons and the object overlay popup's
category buttons.

They are tint sources ("themes/basic/<name>_ico.png" and "@2x"): only the alpha matters, the
icon buttons colour them per state from the theme. Shapes are predicates on plain-size pixels,
supersampled 4 x 4.

  python3 scripts/gen_mode_bar_icons.py --list        names, one a line
  python3 scripts/gen_mode_bar_icons.py --out DIR     writes them under DIR
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from iconshapes import arc, disc, icon_files, minus, ring, run, union, write_pixel_icons  # noqa: E402
from pngwrite import in_polygon, seg_dist  # noqa: E402

W = 1.0  # stroke half-width in plain pixels


def line(*pts, w=W):
    return lambda x, y: any(seg_dist(x, y, *pts[i], *pts[i + 1]) <= w for i in range(len(pts) - 1))


def rbox(x0, y0, x1, y1, r=0.0):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        if r <= 0:
            return True
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return math.hypot(x - cx, y - cy) <= r
    return inside


def frame(x0, y0, x1, y1, r=0.0, t=2 * W):
    outer = rbox(x0, y0, x1, y1, r)
    inner = rbox(x0 + t, y0 + t, x1 - t, y1 - t, max(0.0, r - t))
    return lambda x, y: outer(x, y) and not inner(x, y)


def poly(*pts):
    return lambda x, y: in_polygon(pts, x, y)


def dashed_frame(x0, y0, x1, y1):
    f = frame(x0, y0, x1, y1)
    return lambda x, y: f(x, y) and (int(x + y) // 3) % 2 == 0


# ---- 20 px mode-bar and tool-strip icons ----
S = 20
ICONS = {
    "editor_insert": (S, union(frame(2, 2, 18, 18, 2), line((10, 6), (10, 14)), line((6, 10), (14, 10)))),
    "object_sticker": (S, union(minus(disc(10, 10, 8), disc(10, 10, 6)), disc(7.5, 8, 1.2), disc(12.5, 8, 1.2),
                                arc(10, 10, 4, 20, 160))),
    "object_image": (S, union(frame(2, 3, 18, 17, 1), poly((4, 15), (8, 9), (11, 13), (13, 11), (16, 15)),
                              disc(13.5, 6.5, 1.5))),
    "object_text": (S, union(line((4, 4), (16, 4)), line((10, 4), (10, 17)), line((7, 17), (13, 17)))),
    "object_figure": (S, union(frame(2, 8, 12, 18), ring(13, 7, 5))),
    "object_magnifier": (S, union(ring(8.5, 8.5, 5.5), line((12.5, 12.5), (17.5, 17.5), w=1.5))),
    "object_mosaic": (S, union(*[rbox(2 + 6 * i, 2 + 6 * j, 6 + 6 * i, 6 + 6 * j) for i in range(3) for j in range(3)
                                if (i + j) % 2 == 0])),
    "object_smart": (S, union(ring(10, 10, 7), disc(10, 10, 2.5), line((10, 1), (10, 4)), line((10, 16), (10, 19)))),
    "object_layer": (S, union(poly((10, 3), (18, 7), (10, 11), (2, 7)), line((2, 11), (10, 15), (18, 11)))),
    "object_selectionmode": (S, poly((5, 2), (5, 17), (9, 13), (12, 19), (14, 18), (11, 12), (16, 12))),
    "object_arrow": (S, union(line((3, 17), (15, 5)), poly((17, 3), (10, 5), (15, 10)))),
    "object_line": (S, line((3, 17), (17, 3))),
    "object_box": (S, frame(3, 4, 17, 16)),
    "object_filledbox": (S, rbox(3, 4, 17, 16)),
    "object_roundedbox": (S, frame(3, 4, 17, 16, 4)),
    "object_filledroundedbox": (S, rbox(3, 4, 17, 16, 4)),
    "object_circle": (S, ring(10, 10, 6.5)),
    "object_filledcircle": (S, disc(10, 10, 7.5)),
    "editor_brush": (S, union(poly((16, 2), (18, 4), (10, 12), (8, 10)), poly((7, 11), (9, 13), (6, 17), (2, 18),
                                                                          (3, 14)))),
    "editor_outline": (S, union(frame(2, 2, 18, 18), line((7.5, 2), (7.5, 18)), line((12.5, 2), (12.5, 18)),
                                line((2, 7.5), (18, 7.5)), line((2, 12.5), (18, 12.5)))),
    # A question mark in a ring: the rotate panels' help.
    "editor_help": (S, union(ring(10, 10, 8), arc(10, 7.5, 2.8, 180, 450), line((10, 10.3), (10, 12)),
                             disc(10, 14.8, 1.1))),
    # ---- 48 px merge choices ----
    "object_merge_clip": (48, union(frame(6, 10, 42, 38), rbox(28, 20, 42, 32))),
    "object_merge_expand": (48, union(frame(6, 10, 34, 38), dashed_frame(4, 6, 46, 42), rbox(26, 18, 44, 30))),
}

# ---- brush dialog: mode buttons, size and hardness presets ----
ICONS.update({
    "editor_brush_paint": (S, union(ring(10, 10, 7), line((10, 6), (10, 14)), line((6, 10), (14, 10)))),
    "editor_brush_erase": (S, union(ring(10, 10, 7), line((6, 10), (14, 10)))),
})
for _i, _r in enumerate((2.0, 3.5, 5.0, 6.5, 8.0)):
    ICONS["editor_brush_size%d" % (_i + 1)] = (S, disc(10, 10, _r))
for _i, _r in enumerate((1.5, 3.0, 4.5, 6.0, 7.5)):
    ICONS["editor_brush_hardness%d" % (_i + 1)] = (S, union(ring(10, 10, 7.5), disc(10, 10, _r)))

# ---- liquify brush modes ----
ICONS.update({
    "editor_liquify_move": (S, union(line((3, 10), (12, 10)), poly((18, 10), (12, 5), (12, 15)),
                                     line((2, 5), (7, 5)), line((2, 15), (7, 15)))),
    "editor_liquify_remove": (S, union(arc(10, 11, 6, 180, 450), poly((1.5, 11), (8.5, 11), (5, 6.5)),
                                       disc(10, 11, 1.5))),
    "editor_liquify_grow": (S, union(ring(10, 10, 3), poly((10, 1), (6.5, 5.5), (13.5, 5.5)),
                                     poly((10, 19), (6.5, 14.5), (13.5, 14.5)), poly((1, 10), (5.5, 6.5), (5.5, 13.5)),
                                     poly((19, 10), (14.5, 6.5), (14.5, 13.5)))),
    "editor_liquify_shrink": (S, union(disc(10, 10, 2), poly((10, 6), (6.5, 1.5), (13.5, 1.5)),
                                       poly((10, 14), (6.5, 18.5), (13.5, 18.5)), poly((6, 10), (1.5, 6.5), (1.5, 13.5)),
                                       poly((14, 10), (18.5, 6.5), (18.5, 13.5)))),
    "editor_liquify_swirlcw": (S, union(arc(10, 10, 7, 0, 270), poly((14, 3), (9.5, -0.5), (9.5, 6.5)),
                                        disc(10, 10, 1.5))),
    "editor_liquify_swirlccw": (S, union(arc(10, 10, 7, -90, 180), poly((6, 3), (10.5, -0.5), (10.5, 6.5)),
                                         disc(10, 10, 1.5))),
})

# ---- glass tile page: square tiles, vertical strips, horizontal strips ----
ICONS.update({
    "editor_glasstile_tile": (S, union(*[frame(2 + 8.5 * i, 2 + 8.5 * j, 9.5 + 8.5 * i, 9.5 + 8.5 * j, t=1.5)
                                         for i in range(2) for j in range(2)])),
    "editor_glasstile_ver": (S, union(*[frame(2 + 5.6 * i, 2, 6.4 + 5.6 * i, 18, t=1.5) for i in range(3)])),
    "editor_glasstile_hor": (S, union(*[frame(2, 2 + 5.6 * j, 18, 6.4 + 5.6 * j, t=1.5) for j in range(3)])),
})

# ---- 16 px bottom-bar icons ----
N = 16
ICONS.update({
    "nav_compare_org": (N, union(frame(1, 3, 15, 13), rbox(1, 3, 8, 13))),
    "nav_compare_prev": (N, union(frame(1, 3, 15, 13), line((8, 3), (8, 13)), poly((5, 6), (2.5, 8), (5, 10)))),
    "nav_undo": (N, union(arc(8, 9, 5, 180, 450), poly((0.5, 9), (6, 9), (3.2, 5.5)))),
    "nav_redo": (N, union(arc(8, 9, 5, 90, 360), poly((15.5, 9), (10, 9), (12.8, 5.5)))),
    "nav_redo_plus": (N, union(arc(7, 9, 4.5, 90, 360), poly((13.5, 9), (8.5, 9), (11, 5.5)),
                               line((13, 12), (13, 16)), line((11, 14), (15, 14)))),
    "nav_undoall": (N, union(arc(9, 9, 5, 180, 450), poly((1.5, 9), (7, 9), (4.2, 5.5)), line((1, 2), (1, 15)))),
    "nav_open": (N, union(poly((1, 3), (6, 3), (7.5, 5), (15, 5), (15, 13), (1, 13)))),
    "editor_tools_back": (N, line((10.5, 3), (5, 8), (10.5, 13))),
    "nav_save": (N, minus(rbox(1, 1, 15, 15, 1), rbox(4, 2.5, 12, 6.5), rbox(5, 9, 11, 15.5))),
})


# ---- object overlay popup: one category button per overlay kind ----
ICONS.update({
    "objoverlay_mask": (S, minus(rbox(2, 2, 18, 18, 2), disc(10, 10, 5))),
    "objoverlay_pattern": (S, union(*[disc(4.5 + 5.5 * i, 4.5 + 5.5 * j, 1.8) for i in range(3) for j in range(3)])),
    "objoverlay_overlay": (S, union(frame(1.5, 1.5, 13.5, 13.5), rbox(6.5, 6.5, 18.5, 18.5, 1))),
    "objoverlay_oldphoto": (S, union(frame(2, 3, 18, 17), poly((4, 15), (8.5, 8.5), (12, 12.5), (14, 10.5), (16.5, 15)),
                                     disc(14, 6.5, 1.5))),
    "objoverlay_dirtscratch": (S, union(line((3, 16), (15, 3)), line((7, 18), (18, 7)), disc(4, 5, 1.4),
                                        disc(15, 15, 1.2), disc(10, 10, 1.0))),
    "objoverlay_texture": (S, union(*[rbox(2 + 4 * i, 2 + 4 * j, 5 + 4 * i, 5 + 4 * j) for i in range(4) for j in range(4)
                                      if (i + j) % 2 == 0])),
})


def outputs():
    return icon_files(ICONS)


def write(root):
    out = os.path.join(root, "themes", "basic")
    os.makedirs(out, exist_ok=True)
    write_pixel_icons(out, ICONS)


if __name__ == "__main__":
    sys.exit(run(__doc__, outputs, write))
