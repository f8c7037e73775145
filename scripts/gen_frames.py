#!/usr/bin/env python3
"""Writes the frame templates of ":/res/frames": "category.ini" and the "free", "zud" and "test"
folders, each template a ".frt" text with its picture (SVG or PNG) beside it, optional "-m" masks
and "-b.svg" or "file:" backgrounds, and a "-t.png" thumbnail for the list.
Every picture is an opaque band around a transparent window, so a frame always shows at its
edges and never over the middle of the photo.
Usage: gen_frames.py --list | --out DIR"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from iconshapes import run_files  # noqa: E402
from pngwrite import png_bytes  # noqa: E402

CATEGORIES = """[classic]
title = Classic
prefix = classic

[simple]
title = Simple
prefix = plain,edge

[zud]
title = More Frames
prefix = zud
"""


def svg(w, h, body):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n%s</svg>\n'
            % (w, h, w, h, body))


def band(w, h, l, t, r, b, colour):
    # The whole picture minus the window: an even-odd path keeps the window transparent.
    return ('  <path fill-rule="evenodd" fill="%s" d="M0 0H%dV%dH0Z M%d %dV%dH%dV%dZ"/>\n'
            % (colour, w, h, l, t, h - b, w - r, t))


def corners(w, h, l, t, r, b, colour):
    # A small ornament in each corner piece, inset from the outer edge.
    out = ""
    for x, y, cw, ch in ((0, 0, l, t), (w - r, 0, r, t), (0, h - b, l, b), (w - r, h - b, r, b)):
        if cw > 8 and ch > 8:
            out += ('  <rect x="%d" y="%d" width="%d" height="%d" fill="%s"/>\n'
                    % (x + cw // 4, y + ch // 4, cw // 2, ch // 2, colour))
    return out


def png_band(w, h, l, t, r, b, rgb, clear_line=None):
    # clear_line (near, far): a transparent line in the band, from near to far pixels out of
    # the window.
    def outside(x, y, d):
        return not (l - d <= x < w - r + d and t - d <= y < h - b + d)
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            inside = l <= x < w - r and t <= y < h - b
            if clear_line and outside(x, y, clear_line[0]) and not outside(x, y, clear_line[1]):
                inside = True
            row += [0, 0, 0, 0] if inside else [rgb[0], rgb[1], rgb[2], 255]
        rows.append(row)
    return png_bytes(w, h, rows)


def thumbnail(rgb, kind):
    # 64 x 64: the frame's colour as a band; edge frames show only two sides.
    size, k = 64, 10
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            if kind == "horizontal":
                on = y < k or y >= size - k
            elif kind == "vertical":
                on = x < k or x >= size - k
            else:
                on = x < k or y < k or x >= size - k or y >= size - k
            row += [rgb[0], rgb[1], rgb[2], 255] if on else [236, 236, 236, 255]
        rows.append(row)
    return png_bytes(size, size, rows)


def hexcolour(rgb):
    return "#%02x%02x%02x" % rgb


def templates():
    """(relative path, bytes) of every file."""
    files = [("category.ini", CATEGORIES.encode())]

    def add(folder, name, frt, picture, ext, rgb, kind="all", extra=()):
        files.append(("%s/%s.frt" % (folder, name), frt.encode()))
        files.append(("%s/%s.%s" % (folder, name, ext), picture if isinstance(picture, bytes) else picture.encode()))
        files.append(("%s/%s-t.png" % (folder, name), thumbnail(rgb, kind)))
        for suffix, data in extra:
            files.append(("%s/%s%s" % (folder, name, suffix), data if isinstance(data, bytes) else data.encode()))

    # Pieces, tiled edges: 480 x 360 with 40-unit corners around a 400 x 280 window.
    wood = (122, 78, 40)
    add("free", "classic-01",
        "# Pieces with tiled edges\ncorner = 40 40 40 40\nmargin = 40 40 40 40\n",
        svg(480, 360, band(480, 360, 40, 40, 40, 40, hexcolour(wood)) +
            corners(480, 360, 40, 40, 40, 40, "#e0c080")), "svg", wood)
    # Pieces, stiled edges, a mask that cuts a round hole into each corner ornament.
    gold = (190, 150, 60)
    mask = "".join('  <circle cx="%d" cy="%d" r="6" fill="#000000"/>\n' % (x, y)
                   for x, y in ((20, 20), (460, 20), (20, 340), (460, 340)))
    add("free", "classic-02",
        "type = pieces\ncorner = 40 40 40 40\nmargin = 40 40 40 40\nresize = stile\n",
        svg(480, 360, band(480, 360, 40, 40, 40, 40, hexcolour(gold)) +
            corners(480, 360, 40, 40, 40, 40, "#6a4a10")), "svg", gold,
        extra=[("-m.svg", svg(480, 360, mask))])
    # Pieces, justified edges over the frame fill: "fill" lays the chosen background under the
    # whole frame, so it shows in the gaps the justified pieces leave. (A background drawing
    # would be stretched with the frame while the pieces keep their margins.)
    slate = (70, 80, 96)
    add("free", "classic-03",
        "corner = 48 48 48 48\nmargin = 48 48 48 48\nresize = justify\nzorder = 1\nbackground = fill\n",
        svg(480, 360, band(480, 360, 48, 48, 48, 48, hexcolour(slate))), "svg", slate)
    # Stretch: the window lies on the photo, the frame stretched with it.
    white = (246, 246, 240)
    add("free", "plain-01",
        "type = stretch\nmargin = 20 20 20 20\n",
        svg(400, 300, band(400, 300, 20, 20, 20, 20, hexcolour(white)) +
            '  <rect x="4" y="4" width="392" height="292" fill="none" stroke="#c0c0c0" stroke-width="2"/>\n'),
        "svg", white)
    # Crop, PNG picture, a "file:" background beside it. The drawing is the window, where the
    # photo shows; the fill shows through the clear line the band leaves around the window (a
    # crop frame is scaled evenly, so the drawing stays on the window).
    black = (24, 24, 24)
    add("free", "plain-02",
        "type = crop\nformat = png\nmargin = 24 24 24 24\nbackground = file:plain-02-bg.svg\n",
        png_band(240, 180, 24, 24, 24, 24, black, clear_line=(4, 8)), "png", black,
        extra=[("-bg.svg", svg(240, 180, '  <rect x="24" y="24" width="192" height="132" fill="#000000"/>\n'))])
    # Edge frames: two bands only, horizontal and vertical; the window is the whole picture, so
    # the bands lie over the photo's own edges.
    teal = (30, 120, 120)
    add("free", "edge-01",
        "type = edge\ncorner_upmid = 300 30\ncorner_btmid = 300 30\n",
        svg(300, 200, '  <rect x="0" y="0" width="300" height="30" fill="%s"/>\n'
                      '  <rect x="0" y="170" width="300" height="30" fill="%s"/>\n'
            % (hexcolour(teal), hexcolour(teal))), "svg", teal, kind="horizontal")
    plum = (110, 50, 100)
    add("free", "edge-02",
        "type = edge\ncorner_ctleft = 30 200\ncorner_ctright = 30 200\n",
        svg(200, 200, '  <rect x="0" y="0" width="30" height="200" fill="%s"/>\n'
                      '  <rect x="170" y="0" width="30" height="200" fill="%s"/>\n'
            % (hexcolour(plum), hexcolour(plum))), "svg", plum, kind="vertical")
    # Pieces as PNG, stretched edges, a PNG mask that is recorded only.
    red = (150, 30, 40)
    add("zud", "zud-01",
        "format = png\ncorner = 32 32 32 32\nmargin = 32 32 32 32\nresize = stretch\nreference_size = 720\n",
        png_band(320, 240, 32, 32, 32, 32, red), "png", red,
        extra=[("-m.png", png_band(320, 240, 0, 0, 0, 0, (0, 0, 0)))])
    # Pieces, tiled edges in a second colour, so the classic row of four is full.
    moss = (70, 100, 60)
    add("free", "classic-04",
        "corner = 40 40 40 40\nmargin = 40 40 40 40\n",
        svg(480, 360, band(480, 360, 40, 40, 40, 40, hexcolour(moss)) +
            corners(480, 360, 40, 40, 40, 40, "#c8d8a0")), "svg", moss)
    # More PNG pieces, one for each way the edges follow the photo.
    for name, rgb, resize in (("zud-02", (40, 70, 130), "tile"), ("zud-03", (200, 120, 40), "stile"),
                              ("zud-04", (90, 90, 90), "justify")):
        add("zud", name,
            "format = png\ncorner = 32 32 32 32\nmargin = 32 32 32 32\nresize = %s\nreference_size = 720\n" % resize,
            png_band(320, 240, 32, 32, 32, 32, rgb), "png", rgb)
    # Testing mode only.
    add("test", "test-01", "corner = 20 20 20 20\nmargin = 20 20 20 20\n",
        svg(200, 200, band(200, 200, 20, 20, 20, 20, "#ff00ff")), "svg", (255, 0, 255))
    add("test", "test-02", "type = stretch\nmargin = 10 10 10 10\n",
        svg(200, 200, band(200, 200, 10, 10, 10, 10, "#00c000")), "svg", (0, 192, 0))
    return files


if __name__ == "__main__":
    run_files(__doc__, templates)
