#!/usr/bin/env python3
"""Draws the thumbnail cell pictures of the file browser into resources/res/themes/basic/:
placeholders for broken, loading and sound-only media, the media badges, the rating star and
the pick and reject flags.

Run from the repository root:  python3 scripts/gen_browser_theme_images.py
"""
import argparse
import math
import os

from pngwrite import png_bytes

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "resources", "res", "themes", "basic")
SS = 3


def render(size, shader):
    """shader(u, v) -> (r, g, b, a) or None, u and v in 0..1; supersampled."""
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SS):
                for sx in range(SS):
                    c = shader((x + (sx + 0.5) / SS) / size, (y + (sy + 0.5) / SS) / size)
                    if c:
                        a = c[3] / 255.0
                        acc[0] += c[0] * a
                        acc[1] += c[1] * a
                        acc[2] += c[2] * a
                        acc[3] += a
            n = SS * SS
            a = acc[3] / n
            if a > 0:
                row += [round(acc[0] / acc[3]), round(acc[1] / acc[3]), round(acc[2] / acc[3]), round(255 * a)]
            else:
                row += [0, 0, 0, 0]
        rows.append(row)
    return rows


def rounded(u, v, x0, y0, x1, y1, r):
    cx = min(max(u, x0 + r), x1 - r)
    cy = min(max(v, y0 + r), y1 - r)
    return x0 <= u <= x1 and y0 <= v <= y1 and math.hypot(u - cx, v - cy) <= r


def seg(u, v, ax, ay, bx, by, w):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((u - ax) * dx + (v - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(u - (ax + t * dx), v - (ay + t * dy)) <= w


def triangle(u, v, pts):
    (x1, y1), (x2, y2), (x3, y3) = pts
    d = (y2 - y3) * (x1 - x3) + (x3 - x2) * (y1 - y3)
    a = ((y2 - y3) * (u - x3) + (x3 - x2) * (v - y3)) / d
    b = ((y3 - y1) * (u - x3) + (x1 - x3) * (v - y3)) / d
    return a >= 0 and b >= 0 and a + b <= 1


def star(u, v, cx=0.5, cy=0.53, ro=0.48, ri=0.2):
    ang = math.atan2(v - cy, u - cx) + math.pi / 2
    dist = math.hypot(u - cx, v - cy)
    k = (ang % (2 * math.pi / 5)) / (2 * math.pi / 5)
    edge = ri + (ro - ri) * abs(1 - 2 * k) ** 1.6
    return dist <= edge


GREY = (150, 150, 150, 255)
LIGHT = (225, 225, 225, 255)
RED = (205, 60, 60, 255)


def sheet(u, v):
    return rounded(u, v, 0.2, 0.12, 0.8, 0.88, 0.06)


def placeholder(symbol):
    def shade(u, v):
        if symbol(u, v):
            return symbol(u, v)
        if sheet(u, v):
            return LIGHT if not rounded(u, v, 0.23, 0.15, 0.77, 0.85, 0.04) else (245, 245, 245, 255)
        return None
    return shade


def broken(u, v):
    if seg(u, v, 0.35, 0.35, 0.65, 0.65, 0.035) or seg(u, v, 0.65, 0.35, 0.35, 0.65, 0.035):
        return RED
    return None


def film(u, v):
    if rounded(u, v, 0.3, 0.38, 0.62, 0.62, 0.03):
        return GREY
    if triangle(u, v, [(0.62, 0.5), (0.72, 0.4), (0.72, 0.6)]):
        return GREY
    return None


def note(u, v):
    if math.hypot(u - 0.42, v - 0.64) <= 0.07 or seg(u, v, 0.48, 0.64, 0.48, 0.34, 0.025) or seg(u, v, 0.48, 0.34, 0.6, 0.4, 0.025):
        return GREY
    return None


def dots(u, v):
    for cx in (0.38, 0.5, 0.62):
        if math.hypot(u - cx, v - 0.5) <= 0.035:
            return GREY
    return None


def both(a, b):
    return lambda u, v: a(u, v) or b(u, v)


def badge(color, symbol):
    def shade(u, v):
        if symbol(u, v):
            return (255, 255, 255, 255)
        if rounded(u, v, 0.04, 0.04, 0.96, 0.96, 0.22):
            return color
        return None
    return shade


def play(u, v):
    return triangle(u, v, [(0.36, 0.28), (0.36, 0.72), (0.74, 0.5)])


def gif_sym(u, v):
    return rounded(u, v, 0.24, 0.3, 0.56, 0.7, 0.04) and not rounded(u, v, 0.3, 0.36, 0.5, 0.64, 0.02) \
        or rounded(u, v, 0.44, 0.3, 0.76, 0.7, 0.04) and not rounded(u, v, 0.5, 0.36, 0.7, 0.64, 0.02)


def pin(u, v):
    if math.hypot(u - 0.5, v - 0.42) <= 0.2 and not math.hypot(u - 0.5, v - 0.42) <= 0.08:
        return True
    return triangle(u, v, [(0.33, 0.5), (0.67, 0.5), (0.5, 0.82)]) and not math.hypot(u - 0.5, v - 0.42) <= 0.08


def layers(u, v):
    return seg(u, v, 0.28, 0.38, 0.72, 0.38, 0.05) or seg(u, v, 0.28, 0.52, 0.72, 0.52, 0.05) or seg(u, v, 0.28, 0.66, 0.72, 0.66, 0.05)


def note_sym(u, v):
    return math.hypot(u - 0.42, v - 0.66) <= 0.1 or seg(u, v, 0.5, 0.66, 0.5, 0.26, 0.04) or seg(u, v, 0.5, 0.26, 0.68, 0.34, 0.04)


IMAGES = {
    "viewer_file_img_broken.png": (96, placeholder(broken)),
    "viewer_file_psd_loading.png": (96, placeholder(both(dots, lambda u, v: None))),
    "viewer_file_mov_broken.png": (96, placeholder(both(film, broken))),
    "viewer_file_mov_loading.png": (96, placeholder(both(film, lambda u, v: dots(u, v + 0.22)))),
    "viewer_file_mov_audio.png": (96, placeholder(both(film, lambda u, v: note(u, v - 0.12)))),
    "viewer_file_audio_broken.png": (96, placeholder(both(note, broken))),
    "viewer_file_audio.png": (96, placeholder(note)),
    "viewer_badge_audio_nor.png": (24, badge((60, 60, 60, 200), note_sym)),
    "viewer_badge_audio_hov.png": (24, badge((44, 89, 215, 230), note_sym)),
    "viewer_badge_gif_nor.png": (24, badge((60, 60, 60, 200), gif_sym)),
    "viewer_badge_gif_hov.png": (24, badge((44, 89, 215, 230), gif_sym)),
    "viewer_badge_gps_nor.png": (24, badge((60, 60, 60, 200), pin)),
    "viewer_badge_gps_hov.png": (24, badge((44, 89, 215, 230), pin)),
    "viewer_badge_project_nor.png": (24, badge((60, 60, 60, 200), layers)),
    "viewer_badge_video_nor.png": (24, badge((60, 60, 60, 200), play)),
    "viewer_badge_video_hov.png": (24, badge((44, 89, 215, 230), play)),
    "common_metadata_rating_sel.png": (16, lambda u, v: (250, 190, 40, 255) if star(u, v) else None),
    "viewer_flag_state_picked.png": (16, lambda u, v: (255, 255, 255, 255) if (seg(u, v, 0.3, 0.52, 0.45, 0.68, 0.07) or seg(u, v, 0.45, 0.68, 0.72, 0.34, 0.07)) else ((40, 160, 70, 255) if math.hypot(u - 0.5, v - 0.5) <= 0.46 else None)),
    "viewer_flag_state_rejected.png": (16, lambda u, v: (255, 255, 255, 255) if (seg(u, v, 0.33, 0.33, 0.67, 0.67, 0.07) or seg(u, v, 0.67, 0.33, 0.33, 0.67, 0.07)) else ((200, 50, 50, 255) if math.hypot(u - 0.5, v - 0.5) <= 0.46 else None)),
}


def main():
    # No arguments: the files go where the docstring says; -h prints it and writes nothing.
    argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter).parse_args()
    for name, (size, shader) in IMAGES.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(png_bytes(size, size, render(size, shader)))
        stem, ext = os.path.splitext(name)
        with open(os.path.join(OUT, stem + "@2x" + ext), "wb") as f:
            f.write(png_bytes(size * 2, size * 2, render(size * 2, shader)))


if __name__ == "__main__":
    main()
