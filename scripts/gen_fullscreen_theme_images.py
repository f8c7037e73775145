#!/usr/bin/env python3
"""Draws the overlay images of the zoomable picture view, the loupe and the full-screen view into
resources/res/themes/basic/: previous and next arrows for the over-scroll indicator, and the
single-colour sources ("_ico") of the play, GPS, failure and remove buttons.

Run from the repository root:  python3 scripts/gen_fullscreen_theme_images.py
"""
import argparse
import math
import os

from pngwrite import mask_rows, png_bytes, seg_dist

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "resources", "res", "themes", "basic")
SS = 4


def render(size, shape, color):
    return png_bytes(size, size, mask_rows(size, size, shape, size, size, SS, color))


def ring(u, v, r=0.44, w=0.07):
    d = math.hypot(u - 0.5, v - 0.5)
    return r - w <= d <= r


def chevron(left):
    def shape(u, v):
        if left:
            u = 1 - u
        return seg_dist(u, v, 0.38, 0.2, 0.66, 0.5) < 0.07 or seg_dist(u, v, 0.66, 0.5, 0.38, 0.8) < 0.07
    return shape


def play(u, v):
    inside_triangle = u >= 0.4 and abs(v - 0.5) <= (0.72 - u) * 0.75
    return ring(u, v) or inside_triangle


def play_movie(u, v):
    frame = 0.3 <= u <= 0.7 and 0.34 <= v <= 0.66 and not (0.36 <= u <= 0.64 and 0.4 <= v <= 0.6)
    return ring(u, v) or frame or (0.44 <= u and abs(v - 0.5) <= (0.58 - u) * 0.75 and u <= 0.58)


def play_audio(u, v):
    note = math.hypot(u - 0.44, v - 0.64) <= 0.08 or (0.49 <= u <= 0.54 and 0.3 <= v <= 0.64)
    flag = seg_dist(u, v, 0.52, 0.31, 0.64, 0.4) < 0.04
    return ring(u, v) or note or flag


def failed(u, v):
    cross = seg_dist(u, v, 0.33, 0.33, 0.67, 0.67) < 0.05 or seg_dist(u, v, 0.67, 0.33, 0.33, 0.67) < 0.05
    return ring(u, v) or cross


def gps(u, v):
    head = math.hypot(u - 0.5, v - 0.4) <= 0.26 and math.hypot(u - 0.5, v - 0.4) >= 0.1
    tail = v >= 0.5 and abs(u - 0.5) <= (0.9 - v) * 0.55
    hole = math.hypot(u - 0.5, v - 0.4) < 0.1
    return (head or tail) and not hole


def remove(u, v):
    disc = math.hypot(u - 0.5, v - 0.5) <= 0.44
    bar = 0.28 <= u <= 0.72 and abs(v - 0.5) <= 0.06
    return disc and not bar


def main():
    # No arguments: the files go where the docstring says; -h prints it and writes nothing.
    argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter).parse_args()
    images = [
        ("fullscreen_prev_nor", chevron(True), (255, 255, 255), 32),
        ("fullscreen_next_nor", chevron(False), (255, 255, 255), 32),
        ("fullscreen_play_gif_ico", play, (255, 255, 255), 64),
        ("fullscreen_play_mov_ico", play_movie, (255, 255, 255), 64),
        ("fullscreen_play_audio_ico", play_audio, (255, 255, 255), 64),
        ("fullscreen_gps_ico", gps, (255, 255, 255), 32),
        ("common_loading_failed_ico", failed, (160, 160, 160), 48),
        ("common_list_remove_ico", remove, (90, 90, 90), 16),
    ]
    for name, shape, color, size in images:
        for suffix, scale in (("", 1), ("@2x", 2)):
            with open(os.path.join(OUT, name + suffix + ".png"), "wb") as f:
                f.write(render(size * scale, shape, color))


if __name__ == "__main__":
    main()
