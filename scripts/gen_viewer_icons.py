#!/usr/bin/env python3
"""Draws the icon buttons of the viewer page, the loupe, the full-screen view and the video player
into resources/res/themes/basic/, and the zoom view's busy spinner.

The buttons are tint sources ("<name>_ico.png" and "@2x"): only their alpha matters, the icon
buttons colour them per state (normal, hover, pressed, disabled, selected) from the theme's ICO_*
definitions, so one mask serves every theme. Shapes are laid out in the pixels of the plain size
with 2-pixel strokes on whole pixels, so the plain images stay sharp; "@2x" samples the same
shapes at twice the size.

Families (plain size):
  nav_*          16  back / forward chevrons, zoom minus / plus, fit-to-window
  viewer_*       18  grid, list, loupe and full-screen modes, loupe panes, pick / reject / unflag
  viewer_exif_*  16  camera, stopwatch, aperture, "ISO", length arrow, exposure bias of the info strip
  common_*       18  close, delete, rotate left / right, share, info, edit
  loupeview_*    18  actual size "1:1", fit with margin, fit, fill (full-screen control frame)
  anigif_*, playmin_*  18  slideshow play / pause; player play, pause, volume, menu
  fullscreen_close 20, fullscreen_info_close 14
Colour images:
  cursor_x.png   20  the GIF player's close cursor: a white cross with a dark rim
  common_progress_loading02.gif  32, 12 frames: a ring of twelve dots with a bright head going
                 round clockwise, a fading grey tail, transparent background (plain size only:
                 the spinner's label takes the plain file's size)

Run from the repository root:  python3 scripts/gen_viewer_icons.py
"""
import argparse
import math
import os

from gifwrite import gif_bytes
from iconshapes import arc, disc, minus, ring, union
from pngwrite import in_polygon, mask_rows, png_bytes, seg_dist

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "resources", "res", "themes", "basic")
SS = 4  # supersampling per axis
HW = 1.0  # stroke half-width in plain pixels


# ---- shapes: predicates on (x, y) in plain pixels ----

def line(*points, w=HW):
    def inside(x, y):
        return any(seg_dist(x, y, *points[i], *points[i + 1]) <= w for i in range(len(points) - 1))
    return inside


def box(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def rbox(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return math.hypot(x - cx, y - cy) <= r
    return inside


def frame(x0, y0, x1, y1, r=0.0, t=2 * HW):
    """An outline of thickness t drawn inside the given bounds."""
    outer = rbox(x0, y0, x1, y1, r)
    inner = rbox(x0 + t, y0 + t, x1 - t, y1 - t, max(0.0, r - t))
    return lambda x, y: outer(x, y) and not inner(x, y)


def polygon(*points):
    def inside(x, y):
        return in_polygon(points, x, y)
    return inside


def mirror(shape, size):
    return lambda x, y: shape(size - x, y)


# ---- nav_* (16) ----

def chevron_left(s):
    return line((10, 3.5), (5.5, 8), (10, 12.5))


def minus_sign(s):
    return box(3, 7, 13, 9)


def plus_sign(s):
    return union(box(3, 7, 13, 9), box(7, 3, 9, 13))


def fit(s):
    # A picture fitted into the window: a frame with a filled page touching its top and bottom.
    return union(frame(1, 2, s - 1, s - 2, 1), box(s / 2 - 3, 4, s / 2 + 3, s - 4))


# ---- viewer_* (18) ----

def grid_mode(s):
    return union(rbox(3, 3, 8, 8, 1), rbox(10, 3, 15, 8, 1), rbox(3, 10, 8, 15, 1), rbox(10, 10, 15, 15, 1))


def list_mode(s):
    rows = []
    for y in (3, 8, 13):
        rows += [box(2, y, 4, y + 2), box(6, y, 16, y + 2)]
    return union(*rows)


def loupe_mode(s):
    return union(ring(7.5, 7.5, 4.5), line((11, 11), (15.5, 15.5), w=1.4))


def full_screen(s):
    # Four arrows pointing out of the corners.
    parts = []
    for sx, sy in ((1, 1), (-1, 1), (1, -1), (-1, -1)):
        cx = 2 if sx > 0 else s - 2
        cy = 2 if sy > 0 else s - 2
        parts.append(line((cx + sx * 5, cy), (cx, cy), (cx, cy + sy * 5)))
        parts.append(line((cx, cy), (cx + sx * 4.5, cy + sy * 4.5)))
    return union(*parts)


def pane_one(s):
    return frame(2, 3, 16, 15, 1)


def pane_two(s):
    return union(frame(1, 3, 9, 15, 1), frame(10, 3, 17, 15, 1))


def flag_pole(s):
    return box(2, 1, 4, 17)


def pennant(s):
    return polygon((4, 2), (16, 2), (13, 6.5), (16, 11), (4, 11))


def flag_unflagged(s):
    # The flag's outline only: no flag set.
    inner = polygon((5.5, 3.5), (13.2, 3.5), (11.2, 6.5), (13.2, 9.5), (5.5, 9.5))
    return union(flag_pole(s), minus(pennant(s), inner))


def flag_picked(s):
    return union(flag_pole(s), pennant(s))


def flag_rejected(s):
    # The flag with a cross cut out of it.
    cross = union(line((6.5, 4), (10.5, 9), w=0.8), line((10.5, 4), (6.5, 9), w=0.8))
    return union(flag_pole(s), minus(pennant(s), cross))


# ---- viewer_exif_* (16) ----

def exif_model(s):
    body = frame(1, 4, 15, 14, 1.5)
    hump = box(5, 2, 10, 4)
    return union(body, hump, ring(8, 9, 2.5))


def exif_shutter(s):
    return union(ring(8, 9.5, 5.5), box(6, 1, 10, 2.5), box(7, 2.5, 9, 4), line((8, 9.5), (8, 6.5)),
                 line((8, 9.5), (10.5, 9.5)))


def exif_aperture(s):
    # A ring with six blades closing round a hexagonal opening.
    parts = [ring(8, 8, 6.5)]
    for k in range(6):
        a = math.radians(60 * k - 90)
        b = math.radians(60 * k - 30)
        p = (8 + 2.6 * math.cos(a), 8 + 2.6 * math.sin(a))
        q = (8 + 6.5 * math.cos(b), 8 + 6.5 * math.sin(b))
        parts.append(line(p, q, w=0.7))
    return union(*parts)


def exif_iso(s):
    # The letters on pixel centres with 1-pixel strokes, so they stay readable at 16 pixels.
    w = 0.55
    letter_i = line((2.5, 5.5), (2.5, 11.5), w=w)
    letter_s = line((8.5, 5.5), (5.5, 5.5), (4.5, 6.5), (4.5, 7.5), (5.5, 8.5), (7.5, 8.5), (8.5, 9.5), (8.5, 10.5),
                    (7.5, 11.5), (4.5, 11.5), w=w)
    letter_o = frame(10, 5, 15, 12, 1.5, t=1.1)
    return union(letter_i, letter_s, letter_o)


def exif_focal(s):
    # A length between two stops: a double-headed arrow between bars.
    arrow = union(box(4, 7.5, 12, 8.5), polygon((3, 8), (6.5, 4.5), (6.5, 11.5)), polygon((13, 8), (9.5, 4.5), (9.5, 11.5)))
    return union(box(1, 3, 2.5, 13), box(13.5, 3, 15, 13), arrow)


def exif_exposure(s):
    # The exposure-bias sign: "+" over "-" on either side of a diagonal.
    return union(frame(1, 1, 15, 15, 1, t=1.5), line((14, 2), (2, 14), w=0.6), box(3, 5, 8, 6), box(5, 3, 6, 8),
                 box(9, 11, 13.5, 12))


# ---- common_* (18) ----

def close_cross(s, m=4.5):
    return union(line((m, m), (s - m, s - m)), line((s - m, m), (m, s - m)))


def delete(s):
    lid = box(2.5, 4, 15.5, 6)
    handle = frame(6.5, 1.5, 11.5, 4.5, 0.5, t=1.5)
    can = minus(polygon((4, 6), (14, 6), (13, 16.5), (5, 16.5)), polygon((5.9, 7.5), (12.1, 7.5), (11.3, 15), (6.7, 15)))
    return union(lid, handle, can, box(8.25, 8, 9.75, 14))


def rotate_left(s):
    # Three quarters of a circle, open at the top left, with the head at the top pointing left.
    body = arc(9.5, 10, 5.5, 270, 540)
    head = polygon((4.5, 4.5), (10, 0.5), (10, 8.5))
    return union(body, head)


def rotate_right(s):
    return mirror(rotate_left(s), s)


def share(s):
    dots = union(disc(13.5, 4, 2.3), disc(4.5, 9, 2.3), disc(13.5, 14, 2.3))
    return union(dots, line((13.5, 4), (4.5, 9), (13.5, 14), w=0.8))


def info(s):
    return union(ring(9, 9, 7), box(8, 8, 10, 13.5), box(8, 4.5, 10, 6.5))


def edit(s):
    # A pencil lying from bottom left to top right.
    shaft = polygon((12, 2.5), (15.5, 6), (6.5, 15), (3, 11.5))
    cut = line((11, 3.5), (14.5, 7), w=0.5)
    tip = polygon((3, 11.5), (6.5, 15), (1.8, 16.2))
    return union(minus(shaft, cut), tip)


# ---- loupeview_* (18) ----

def one_to_one(s):
    one_a = union(box(3, 5, 5, 14), line((2.3, 6.3), (4, 5), w=0.9))
    one_b = union(box(13, 5, 15, 14), line((12.3, 6.3), (14, 5), w=0.9))
    colon = union(box(8, 7, 10, 9), box(8, 11, 10, 13))
    return union(one_a, one_b, colon)


def fit_smart(s):
    return union(frame(1, 2, 17, 16, 1), box(5, 6, 13, 12))


def fit_screen(s):
    return union(frame(1, 2, 17, 16, 1), box(5, 4, 13, 14))


def fit_fill(s):
    # The page fills the window's width and is cropped above and below.
    return union(frame(1, 4, 17, 14, 1), box(4, 1, 14, 17))


# ---- anigif_*, playmin_* (18) ----

def play(s):
    return polygon((5, 3), (15, 9), (5, 15))


def pause(s):
    return union(box(4.5, 3, 7.5, 15), box(10.5, 3, 13.5, 15))


def speaker(s):
    return polygon((2, 6.5), (5, 6.5), (9, 3), (9, 15), (5, 11.5), (2, 11.5))


def volume_full(s):
    return union(speaker(s), arc(9, 9, 3.5, -50, 50), arc(9, 9, 7, -50, 50))


def volume_low(s):
    return union(speaker(s), arc(9, 9, 3.5, -50, 50))


def menu(s):
    return union(box(3, 4, 15, 6), box(3, 8, 15, 10), box(3, 12, 15, 14))


# ---- rendering ----

def alpha_rows(size, scale, shape):
    px = size * scale
    return mask_rows(px, px, shape, scale, scale, SS)


ICONS = [
    ("nav_backward", 16, chevron_left),
    ("nav_forward", 16, lambda s: mirror(chevron_left(s), s)),
    ("nav_minus", 16, minus_sign),
    ("nav_plus", 16, plus_sign),
    ("nav_zoomfit", 16, fit),
    ("viewer_grid_mode", 18, grid_mode),
    ("viewer_list_mode", 18, list_mode),
    ("viewer_loupe_mode", 18, loupe_mode),
    ("viewer_fullscreen", 18, full_screen),
    ("viewer_loupeview_basic", 18, pane_one),
    ("viewer_loupeview_2up", 18, pane_two),
    ("viewer_flag_unflagged", 18, flag_unflagged),
    ("viewer_flag_picked", 18, flag_picked),
    ("viewer_flag_rejected", 18, flag_rejected),
    ("viewer_exif_model", 16, exif_model),
    ("viewer_exif_shutter_speed", 16, exif_shutter),
    ("viewer_exif_aperture", 16, exif_aperture),
    ("viewer_exif_iso", 16, exif_iso),
    ("viewer_exif_focal_length", 16, exif_focal),
    ("viewer_exif_exposure", 16, exif_exposure),
    ("common_close", 18, close_cross),
    ("common_delete", 18, delete),
    ("common_rotate270", 18, rotate_left),
    ("common_rotate90", 18, rotate_right),
    ("common_share", 18, share),
    ("common_info", 18, info),
    ("common_edit", 18, edit),
    ("loupeview_fitorg", 18, one_to_one),
    ("loupeview_fitsmart", 18, fit_smart),
    ("loupeview_fit", 18, fit_screen),
    ("loupeview_fitfull", 18, fit_fill),
    ("anigif_play", 18, play),
    ("anigif_pause", 18, pause),
    ("playmin_play", 18, play),
    ("playmin_pause", 18, pause),
    ("playmin_volume", 18, volume_full),
    ("playmin_volume02", 18, volume_low),
    ("playmin_menu", 18, menu),
    ("fullscreen_close", 20, lambda s: close_cross(s, 4)),
    ("fullscreen_info_close", 14, lambda s: close_cross(s, 3)),
]


def cursor_rows(size, scale):
    """White cross with a dark rim, so it shows on light and dark pictures."""
    px = size * scale
    m = 4.0
    centre = lambda x, y, w: min(seg_dist(x, y, m, m, size - m, size - m), seg_dist(x, y, size - m, m, m, size - m)) <= w
    rows = []
    for y in range(px):
        row = []
        for x in range(px):
            white = dark = 0
            for sy in range(SS):
                for sx in range(SS):
                    u, v = (x + (sx + 0.5) / SS) / scale, (y + (sy + 0.5) / SS) / scale
                    if centre(u, v, 1.3):
                        white += 1
                    elif centre(u, v, 2.5):
                        dark += 1
            n = SS * SS
            a = (white + dark) / n
            if a == 0:
                row += [0, 0, 0, 0]
            else:
                g = round(255 * white / (white + dark) + 40 * dark / (white + dark))
                row += [g, g, g, round(255 * a)]
        rows.append(row)
    return rows


def spinner(size=32, dots=12):
    # Index 0 transparent; 1 is the faint tail grey, rising to 15, the theme accent blue.
    grey, blue = (168, 168, 174), (47, 127, 216)
    palette = [(0, 0, 0)] + [tuple(round(grey[c] + (blue[c] - grey[c]) * t) for c in range(3))
                             for t in (i / 14 for i in range(15))]
    centres = []
    for d in range(dots):
        a = 2 * math.pi * d / dots - math.pi / 2
        centres.append((size / 2 + math.cos(a) * size * 0.36, size / 2 + math.sin(a) * size * 0.36))
    frames = []
    for step in range(dots):
        pixels = []
        for y in range(size):
            for x in range(size):
                value = 0
                for d, (cx, cy) in enumerate(centres):
                    age = (step - d) % dots
                    radius = size * (0.095 - 0.003 * age)
                    if math.hypot(x + 0.5 - cx, y + 0.5 - cy) < radius:
                        value = max(value, 15 - round(age * 14 / (dots - 1)))
                pixels.append(value)
        frames.append(pixels)
    return gif_bytes(size, frames, palette, 8)


def main():
    # No arguments: the files go where the docstring says; -h prints it and writes nothing.
    argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter).parse_args()
    written = []
    for name, size, make in ICONS:
        shape = make(size)
        for scale, suffix in ((1, ""), (2, "@2x")):
            file_name = "%s_ico%s.png" % (name, suffix)
            with open(os.path.join(OUT, file_name), "wb") as f:
                f.write(png_bytes(size * scale, size * scale, alpha_rows(size, scale, shape)))
            written.append(file_name)
    for scale, suffix in ((1, ""), (2, "@2x")):
        with open(os.path.join(OUT, "cursor_x%s.png" % suffix), "wb") as f:
            f.write(png_bytes(20 * scale, 20 * scale, cursor_rows(20, scale)))
    with open(os.path.join(OUT, "common_progress_loading02.gif"), "wb") as f:
        f.write(spinner())
    print("wrote %d icon files, cursor_x.png and common_progress_loading02.gif" % len(written))


if __name__ == "__main__":
    main()
