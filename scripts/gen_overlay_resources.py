#!/usr/bin/env python3
"""Writes the object overlay assets into an output folder (run by the build; the files become
":/res/overlay/..."):

- mask/: "category.ini" with the categories "free" and "zud" (by folder for the object overlays,
  by name prefix for the film panel's mask page); mask files (".ini") with their
  pictures: plain masks (no section), a "tile" mask, and "pattern" masks that stamp their picture
  and part pictures ("<name><ext>.png") at placements on a "patternsize" canvas;
- patternmask/: SVG tiles in "free" and "zud" and "category.ini" with the "ThumbnailScale"
  section (lower-case file base names);
- oldphoto/, dirt/, texture/: pictures in "free" and "zud", each folder with a "category.ini"
  whose categories list the name prefixes (the part of a file name before its first "-") of
  their pictures (the overlay pictures come from gen_film_overlays.py);
- paper/: grey paper sheets for the paper filter, listed as they are (no "category.ini"); the
  number after a name's last "-" is the sheet's neutral level, 128 without one.

  python3 scripts/gen_overlay_resources.py --list      output files, one a line
  python3 scripts/gen_overlay_resources.py --out DIR   writes DIR/overlay/...
"""
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pngwrite import png_bytes  # noqa: E402
from scriptargs import list_or_out

SIZE = 192


def grey_rows(size, value):
    """RGBA rows of a grey picture; value(x, y) gives 0..255 for a pixel centre in 0..1."""
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            v = max(0, min(255, int(round(value((x + 0.5) / size, (y + 0.5) / size)))))
            row += [v, v, v, 255]
        rows.append(row)
    return rows


def colour_rows(size, colour):
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            r, g, b, a = colour((x + 0.5) / size, (y + 0.5) / size)
            row += [max(0, min(255, int(round(c)))) for c in (r, g, b, a)]
        rows.append(row)
    return rows


def smooth(edge, d):
    """1 inside (d < 0), 0 outside, a soft edge of the given width."""
    return max(0.0, min(1.0, 0.5 - d / edge))


def circle(x, y):
    return 255 * smooth(0.02, math.hypot(x - 0.5, y - 0.5) - 0.42)


def heart(x, y):
    u, v = (x - 0.5) * 2.6, (0.45 - y) * 2.6
    f = (u * u + v * v - 1) ** 3 - u * u * v ** 3
    return 255 if f <= 0 else 0


def vignette(x, y):
    d = math.hypot(x - 0.5, y - 0.5) / 0.7071
    return 255 * max(0.0, min(1.0, (0.95 - d) / 0.5))


def dots(x, y):
    return 255 * smooth(0.04, math.hypot(x - 0.5, y - 0.5) - 0.3)


def stripe(x, y):
    return 255 if (x + y) % 0.5 < 0.25 else 0


def star(x, y):
    a = math.atan2(y - 0.5, x - 0.5)
    r = math.hypot(x - 0.5, y - 0.5)
    edge = 0.28 + 0.16 * math.cos(5 * a)
    return 255 * smooth(0.02, r - edge)


def ring(x, y):
    return 255 * smooth(0.02, abs(math.hypot(x - 0.5, y - 0.5) - 0.32) - 0.08)


def square(x, y):
    return 255 * smooth(0.02, max(abs(x - 0.5), abs(y - 0.5)) - 0.36)


def noise_field(seed, cells):
    rnd = random.Random(seed)
    grid = [[rnd.random() for _ in range(cells + 1)] for _ in range(cells + 1)]

    def value(x, y):
        gx, gy = x * cells, y * cells
        ix, iy = min(int(gx), cells - 1), min(int(gy), cells - 1)
        fx, fy = gx - ix, gy - iy
        fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
        top = grid[iy][ix] * (1 - fx) + grid[iy][ix + 1] * fx
        bottom = grid[iy + 1][ix] * (1 - fx) + grid[iy + 1][ix + 1] * fx
        return top * (1 - fy) + bottom * fy

    return value


def texture(seed, cells):
    field = noise_field(seed, cells)
    fine = noise_field(seed + 1, cells * 4)
    return lambda x, y: 128 + 70 * (field(x, y) - 0.5) + 50 * (fine(x, y) - 0.5)


def scratches(seed):
    rnd = random.Random(seed)
    lines = [(rnd.random(), rnd.random(), rnd.uniform(-0.3, 0.3)) for _ in range(7)]
    specks = [(rnd.random(), rnd.random(), rnd.uniform(0.004, 0.012)) for _ in range(30)]

    def value(x, y):
        v = 0.0
        for lx, ly, slope in lines:
            d = abs((x - lx) - slope * (y - ly)) / math.sqrt(1 + slope * slope)
            v = max(v, 230 * smooth(0.003, d - 0.002))
        for sx, sy, r in specks:
            v = max(v, 255 * smooth(0.004, math.hypot(x - sx, y - sy) - r))
        return v

    return value


def sepia_paper(seed):
    field = noise_field(seed, 6)

    def colour(x, y):
        edge = max(abs(x - 0.5), abs(y - 0.5)) * 2
        dark = 1 - 0.45 * max(0.0, edge - 0.7) / 0.3
        n = 0.85 + 0.3 * (field(x, y) - 0.5)
        return (225 * dark * n, 200 * dark * n, 160 * dark * n, 255)

    return colour


def svg(body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="120" height="120" viewBox="0 0 120 120">\n'
            '%s\n</svg>\n' % body)


PATTERN_TILES = {
    "dots": svg('<rect width="120" height="120" fill="black"/><circle cx="60" cy="60" r="36" fill="white"/>'),
    "checks": svg('<rect width="120" height="120" fill="black"/><rect width="60" height="60" fill="white"/>'
                  '<rect x="60" y="60" width="60" height="60" fill="white"/>'),
    "stripes": svg('<rect width="120" height="120" fill="black"/><rect width="120" height="40" fill="white"/>'
                   '<rect y="80" width="120" height="40" fill="white"/>'),
    "diamonds": svg('<rect width="120" height="120" fill="black"/>'
                    '<polygon points="60,6 114,60 60,114 6,60" fill="white"/>'),
    "hearts": svg('<rect width="120" height="120" fill="black"/><path d="M60 100 C10 65 20 20 60 40 '
                  'C100 20 110 65 60 100 Z" fill="white"/>'),
}

PATTERN_CATEGORY = """# Pattern cut-out tiles; ThumbnailScale enlarges the list thumbnails of fine tiles.
[basic]
title=Basic
folder=free,zud
prefix=dots,checks,stripes,diamonds,hearts

[ThumbnailScale]
dots=0.5
checks=
stripes=1.5
"""

MASK_CATEGORY = """# Mask files of the object overlays: plain, tiled and stamped masks.
[free]
title=Free
folder=free
prefix=circle,heart,dots,stars

[zud]
title=Zud
folder=zud
prefix=vignette,stripe,confetti
"""

PLAIN = "# A plain mask: its picture as it is.\n"

MASKS = {
    "free/circle": (PLAIN, circle, {}),
    "free/heart": (PLAIN, heart, {}),
    "free/dots": ("[mask]\ntype=tile\npatternsize=1024,1024\n", dots, {}),
    "free/stars": ("[mask]\ntype=pattern\npatternsize=1024,1024\n"
                   "pattern=512,512,0,2,2;200,220,20;820,240,-15;230,800,40;800,790,10\n"
                   "files=rings,squares\n\n"
                   "[rings]\next=-ring\npattern=512,150;512,880;140,512;880,512\n\n"
                   "[squares]\next=-square\npattern=340,340,45,0.6,0.6;690,690,45,0.6,0.6\n",
                   star, {"-ring": ring, "-square": square}),
    "zud/vignette": (PLAIN, vignette, {}),
    "zud/stripe": ("[mask]\ntype=tile\n", stripe, {}),
    "zud/confetti": ("[mask]\ntype=pattern\npattern=300,300;1000,400,30;1700,350,60;400,1100,15;"
                     "1100,1000,45,2,2;1750,1200;500,1750,75;1200,1700,20;1800,1800\n", dots, {}),
}

# Pictures by folder and file ("free/..." or "zud/..."); file names give the list prefixes.
PICTURES = {
    "oldphoto": {"free/oldphoto_a-01": sepia_paper(3), "free/oldphoto_a-02": sepia_paper(5),
                 "zud/oldphoto_b-01": sepia_paper(8)},
    "dirt": {"free/dirtdust-1": scratches(42), "free/dirtscratches-1": scratches(11),
             "zud/dirtscratches-2": scratches(23)},
    "texture": {"free/canvas-fine": texture(5, 8), "free/stone-1": texture(9, 4), "zud/grain-1": texture(13, 16),
                "zud/canvas-coarse": texture(17, 5)},
}

# The categories of each picture folder: section, title and its prefixes.
PICTURE_CATEGORIES = {
    "oldphoto": [("paper", "Paper", "oldphoto_a"), ("worn", "Worn", "oldphoto_b")],
    "dirt": [("dust", "Dust", "dirtdust"), ("scratches", "Scratches", "dirtscratches")],
    "texture": [("canvas", "Canvas", "canvas"), ("stone", "Stone", "stone,grain")],
}

def paper(seed, cells, level):
    """Paper grain about its neutral level: broad fibres and a fine tooth."""
    field = noise_field(seed, cells)
    fine = noise_field(seed + 1, cells * 6)
    return lambda x, y: level + 36 * (field(x, y) - 0.5) + 44 * (fine(x, y) - 0.5)


PAPERS = {"cotton": paper(31, 6, 128), "kraft-140": paper(37, 10, 140), "washi-120": paper(41, 3, 120)}

def folder_category(folder):
    text = "# Pictures of the %s overlays: each category lists its name prefixes.\n" % folder
    for section, title, prefixes in PICTURE_CATEGORIES[folder]:
        text += "[%s]\ntitle=%s\nfolder=free,zud\nprefix=%s\n\n" % (section, title, prefixes)
    return text


def outputs():
    files = {}
    files["overlay/mask/category.ini"] = MASK_CATEGORY.encode()
    for name, (ini, picture, parts) in MASKS.items():
        files["overlay/mask/%s.ini" % name] = ini.encode()
        files["overlay/mask/%s.png" % name] = ("png", picture)
        for ext, part in parts.items():
            files["overlay/mask/%s%s.png" % (name, ext)] = ("png", part)
    files["overlay/patternmask/category.ini"] = PATTERN_CATEGORY.encode()
    for name, text in PATTERN_TILES.items():
        sub = "zud" if name in ("diamonds", "hearts") else "free"
        files["overlay/patternmask/%s/%s.svg" % (sub, name)] = text.encode()
    for folder, pictures in PICTURES.items():
        files["overlay/%s/category.ini" % folder] = folder_category(folder).encode()
        for name, picture in pictures.items():
            kind = "rgba" if folder == "oldphoto" else "png"
            files["overlay/%s/%s.png" % (folder, name)] = (kind, picture)
    for name, picture in PAPERS.items():
        files["overlay/paper/%s.png" % name] = ("png", picture)
    return files


def render(entry):
    if isinstance(entry, bytes):
        return entry
    kind, function = entry
    if kind == "rgba":
        return png_bytes(SIZE, SIZE, colour_rows(SIZE, function))
    return png_bytes(SIZE, SIZE, grey_rows(SIZE, function))


def main(argv):
    files = outputs()
    folder = list_or_out(__doc__, argv[1:])
    if folder is None:
        print("\n".join(sorted(files)))
        return 0
    for rel, entry in sorted(files.items()):
        path = os.path.join(folder, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        data = render(entry)
        tmp = path + ".tmp"
        with open(tmp, "wb") as out:
            out.write(data)
        os.replace(tmp, path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
