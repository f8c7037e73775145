#!/usr/bin/env python3
"""Writes the gradient pickers' resources:

- resources/res/object/gradient/curve-17-s.acv: the default duo-tone curve, a gentle S on the
  master curve (big-endian words: version 4, four curves, each a point count and output/input
  pairs), the colour curves straight;
- resources/res/curves/basic/bandicoot.acv: the "Bandicoot" look applied after grey scale: a
  firm S with lifted blacks and softened whites on the master curve, red raised and blue lowered
  in the middle tones for a warm cast;
- the style chooser's icons "editor_gradient_type_{linear,radial,conical,reflected}_ico.png"
  (tint sources, only the alpha matters) and "@2x" into resources/res/themes/basic/;
- the fill picker's transparent tile "common_transparent_nor.png" and "@2x": a grey and white
  checker crossed by a red diagonal.

Run from the repository root:  python3 scripts/gen_gradient_resources.py

With "--grd OUTDIR" it writes only the gradient editor's preset files (".grd", Photoshop gradient
format version 5, the layout the program's own writer uses) under OUTDIR, as the build does:
filter/grd/ (24 presets in two files), object/grd/opacity/ (8 opacity ramps), object/grd/poly/
(12 colour ramps) and object/grd/mono/ (8 grey ramps, tinted by the program).

With "--build OUTDIR" it writes, also under OUTDIR, the duo-tone curve presets that sit beside
curve-17-s.acv (object/gradient/curve-NN-name.acv, listed by "--build-list") and the gradient
favourites icons into themes/basic/: editor_favorite (a five-pointed star) and the list's
common_itemup, common_itemdn and common_add ("_ico.png" and "@2x"); common_apply comes with the
filter page icons.
"""
import argparse
import math
import os
import struct
import sys

from pngwrite import png_bytes

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
THEME = os.path.join(ROOT, "resources", "res", "themes", "basic")
GRADIENT = os.path.join(ROOT, "resources", "res", "object", "gradient")
CURVES = os.path.join(ROOT, "resources", "res", "curves", "basic")
SS = 4

# (input, output) points of the master curve; an S that darkens shadows and lifts highlights.
S_CURVE = [(0, 0), (64, 44), (128, 128), (192, 212), (255, 255)]
STRAIGHT = [(0, 0), (255, 255)]
BANDICOOT_MASTER = [(0, 24), (64, 52), (128, 134), (192, 208), (255, 240)]
BANDICOOT_RED = [(0, 0), (128, 146), (255, 255)]
BANDICOOT_BLUE = [(0, 0), (128, 108), (255, 236)]


def acv_bytes(curves):
    out = struct.pack(">HH", 4, len(curves))
    for points in curves:
        out += struct.pack(">H", len(points))
        for x, y in sorted(points):
            out += struct.pack(">HH", y, x)
    return out


def inset(u, v, margin=0.12):
    return margin < u < 1 - margin and margin < v < 1 - margin


def linear(u, v):
    # A square whose density rises from top to bottom.
    return 0.25 + 0.75 * (v - 0.12) / 0.76 if inset(u, v) else 0.0


def radial(u, v):
    r = math.hypot(u - 0.5, v - 0.5)
    return 1.0 - 0.75 * r / 0.4 if r < 0.4 else 0.0


def conical(u, v):
    r = math.hypot(u - 0.5, v - 0.5)
    if r >= 0.4:
        return 0.0
    a = (math.atan2(v - 0.5, u - 0.5) + math.pi) / (2 * math.pi)
    return 0.25 + 0.75 * a


def reflected(u, v):
    # Dense at the middle row, thin at the top and bottom edges.
    return 1.0 - 0.75 * abs(v - 0.5) / 0.38 if inset(u, v) else 0.0


def density_rows(size, density):
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            total = 0.0
            for sy in range(SS):
                for sx in range(SS):
                    total += max(0.0, min(1.0, density((x + (sx + 0.5) / SS) / size, (y + (sy + 0.5) / SS) / size)))
            row += [0, 0, 0, round(255 * total / (SS * SS))]
        rows.append(row)
    return rows


def write_icon(name, density, size=16, folder=THEME):
    for scale, suffix in ((1, ""), (2, "@2x")):
        s = size * scale
        with open(os.path.join(folder, "%s_ico%s.png" % (name, suffix)), "wb") as f:
            f.write(png_bytes(s, s, density_rows(s, density)))


def transparent_rows(size):
    cell = size // 4
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            grey = 255 if ((x // cell) + (y // cell)) % 2 == 0 else 204
            # The red stroke from bottom-left to top-right that marks "no fill".
            if abs((x + 0.5) - (size - (y + 0.5))) < size / 16:
                row += [230, 40, 40, 255]
            else:
                row += [grey, grey, grey, 255]
        rows.append(row)
    return rows


def main():
    os.makedirs(GRADIENT, exist_ok=True)
    with open(os.path.join(GRADIENT, "curve-17-s.acv"), "wb") as f:
        f.write(acv_bytes([S_CURVE, STRAIGHT, STRAIGHT, STRAIGHT]))
    os.makedirs(CURVES, exist_ok=True)
    with open(os.path.join(CURVES, "bandicoot.acv"), "wb") as f:
        f.write(acv_bytes([BANDICOOT_MASTER, BANDICOOT_RED, STRAIGHT, BANDICOOT_BLUE]))
    write_icon("editor_gradient_type_linear", linear)
    write_icon("editor_gradient_type_radial", radial)
    write_icon("editor_gradient_type_conical", conical)
    write_icon("editor_gradient_type_reflected", reflected)
    for scale, suffix in ((1, ""), (2, "@2x")):
        s = 24 * scale
        with open(os.path.join(THEME, "common_transparent_nor%s.png" % suffix), "wb") as f:
            f.write(png_bytes(s, s, transparent_rows(s)))


# ---- Gradient presets (.grd) ----
# A stop is (location percent, midpoint -50..50, value): an (r, g, b) colour or an opacity percent.
OPAQUE = [(0, 0, 100), (100, 0, 100)]
GREY_RAMP = [(0, 0, (0, 0, 0)), (100, 0, (255, 255, 255))]

FILTER_BASIC = [
    ("Black, White", [(0, 0, (0, 0, 0)), (100, 0, (255, 255, 255))], OPAQUE),
    ("White, Black", [(0, 0, (255, 255, 255)), (100, 0, (0, 0, 0))], OPAQUE),
    ("Black to Clear", [(0, 0, (0, 0, 0)), (100, 0, (0, 0, 0))], [(0, 0, 100), (100, 0, 0)]),
    ("White to Clear", [(0, 0, (255, 255, 255)), (100, 0, (255, 255, 255))], [(0, 0, 100), (100, 0, 0)]),
    ("Grey Ridge", [(0, 0, (40, 40, 40)), (50, 0, (230, 230, 230)), (100, 0, (40, 40, 40))], OPAQUE),
    ("Soft Shadow", [(0, 0, (0, 0, 0)), (100, 20, (0, 0, 0))], [(0, 0, 80), (100, -20, 0)]),
    ("Rainbow", [(0, 0, (255, 0, 0)), (17, 0, (255, 160, 0)), (33, 0, (255, 255, 0)), (50, 0, (0, 200, 0)),
                 (67, 0, (0, 160, 255)), (83, 0, (60, 0, 220)), (100, 0, (170, 0, 200))], OPAQUE),
    ("Red, Green", [(0, 0, (220, 30, 30)), (100, 0, (30, 170, 60))], OPAQUE),
    ("Blue, Yellow", [(0, 0, (20, 50, 200)), (100, 0, (250, 220, 40))], OPAQUE),
    ("Violet, Orange", [(0, 0, (110, 30, 160)), (100, 0, (250, 140, 30))], OPAQUE),
    ("Chrome", [(0, 0, (30, 60, 110)), (45, 10, (230, 240, 255)), (52, 0, (90, 70, 40)), (100, -10, (240, 230, 210))],
     OPAQUE),
    ("Transparent Stripes", [(0, 0, (0, 0, 0)), (100, 0, (0, 0, 0))],
     [(0, 0, 100), (20, 0, 0), (40, 0, 100), (60, 0, 0), (80, 0, 100), (100, 0, 0)]),
]

FILTER_COLOURS = [
    ("Dawn", [(0, 0, (40, 30, 90)), (55, 0, (230, 110, 120)), (100, 0, (255, 215, 150))], OPAQUE),
    ("Dusk Meadow", [(0, 0, (25, 40, 70)), (50, 10, (120, 90, 140)), (100, 0, (240, 170, 90))], OPAQUE),
    ("Sea Shallows", [(0, 0, (0, 60, 100)), (60, 0, (0, 170, 180)), (100, 0, (220, 245, 230))], OPAQUE),
    ("Forest Floor", [(0, 0, (30, 45, 20)), (50, 0, (100, 130, 50)), (100, 0, (210, 200, 120))], OPAQUE),
    ("Copper", [(0, 0, (60, 25, 10)), (40, 15, (200, 110, 60)), (70, 0, (250, 200, 160)), (100, 0, (120, 60, 30))],
     OPAQUE),
    ("Gold Leaf", [(0, 0, (120, 80, 10)), (50, 0, (250, 220, 120)), (100, 0, (150, 100, 20))], OPAQUE),
    ("Ice", [(0, 0, (255, 255, 255)), (100, 0, (120, 180, 230))], OPAQUE),
    ("Ember", [(0, 0, (20, 0, 0)), (40, 0, (200, 40, 0)), (80, 0, (255, 190, 40)), (100, 0, (255, 250, 210))], OPAQUE),
    ("Lavender Fog", [(0, 0, (150, 130, 200)), (100, 0, (150, 130, 200))], [(0, 0, 100), (100, 0, 10)]),
    ("Lime, Teal", [(0, 0, (180, 230, 40)), (100, 0, (0, 120, 130))], OPAQUE),
    ("Rose, Cream", [(0, 0, (200, 50, 90)), (100, -15, (250, 240, 215))], OPAQUE),
    ("Night Sky", [(0, 0, (5, 5, 25)), (70, 20, (30, 40, 110)), (100, 0, (90, 120, 200))], OPAQUE),
]

OPACITY = [
    ("Opaque to Clear", [(0, 0, 100), (100, 0, 0)]),
    ("Clear to Opaque", [(0, 0, 0), (100, 0, 100)]),
    ("Clear Middle", [(0, 0, 100), (50, 0, 0), (100, 0, 100)]),
    ("Opaque Middle", [(0, 0, 0), (50, 0, 100), (100, 0, 0)]),
    ("Late Fade", [(0, 0, 100), (60, 0, 100), (100, 0, 0)]),
    ("Early Fade", [(0, 0, 100), (40, 0, 0), (100, 0, 0)]),
    ("Half Clear", [(0, 0, 100), (100, 0, 50)]),
    ("Soft Edge", [(0, 0, 100), (100, 30, 0)]),
]

POLY = [
    ("Spectrum", [(0, 0, (255, 0, 0)), (25, 0, (255, 255, 0)), (50, 0, (0, 255, 0)), (75, 0, (0, 0, 255)),
                  (100, 0, (255, 0, 255))]),
    ("Sunset", [(0, 0, (60, 20, 80)), (45, 0, (240, 80, 60)), (100, 0, (255, 210, 90))]),
    ("Ocean", [(0, 0, (0, 30, 80)), (100, 0, (60, 200, 220))]),
    ("Meadow", [(0, 0, (50, 90, 30)), (60, 0, (170, 200, 80)), (100, 0, (250, 240, 170))]),
    ("Fire", [(0, 0, (120, 0, 0)), (50, 0, (255, 120, 0)), (100, 0, (255, 240, 120))]),
    ("Steel", [(0, 0, (60, 70, 80)), (50, 0, (200, 210, 220)), (100, 0, (80, 90, 100))]),
    ("Peach", [(0, 0, (255, 180, 140)), (100, 0, (255, 230, 200))]),
    ("Mint", [(0, 0, (180, 240, 210)), (100, 0, (40, 160, 120))]),
    ("Berry", [(0, 0, (90, 10, 60)), (100, 10, (220, 60, 120))]),
    ("Sand", [(0, 0, (190, 160, 110)), (100, 0, (245, 230, 200))]),
    ("Sky", [(0, 0, (40, 110, 200)), (100, 0, (200, 230, 255))]),
    ("Plum, Gold", [(0, 0, (80, 30, 90)), (50, -10, (190, 90, 110)), (100, 0, (240, 200, 80))]),
]

MONO = [
    ("Dark to Light", [(0, 0, (0, 0, 0)), (100, 0, (255, 255, 255))]),
    ("Light to Dark", [(0, 0, (255, 255, 255)), (100, 0, (0, 0, 0))]),
    ("Shade to Mid", [(0, 0, (0, 0, 0)), (100, 0, (128, 128, 128))]),
    ("Mid to Light", [(0, 0, (128, 128, 128)), (100, 0, (255, 255, 255))]),
    ("Dark Ridge", [(0, 0, (255, 255, 255)), (50, 0, (0, 0, 0)), (100, 0, (255, 255, 255))]),
    ("Light Ridge", [(0, 0, (0, 0, 0)), (50, 0, (255, 255, 255)), (100, 0, (0, 0, 0))]),
    ("Soft Light", [(0, 0, (64, 64, 64)), (100, 25, (255, 255, 255))]),
    ("Soft Dark", [(0, 0, (192, 192, 192)), (100, -25, (32, 32, 32))]),
]


class Grd:
    def __init__(self):
        self.out = bytearray()

    def code(self, c):
        assert len(c) == 4
        self.out += c.encode("ascii")

    def int32(self, v):
        self.out += struct.pack(">i", v)

    def double(self, v):
        self.out += struct.pack(">d", v)

    def id(self, c):
        self.int32(0)
        self.code(c)

    def unicode(self, text):
        units = text.encode("utf-16-be")
        self.int32(len(units) // 2 + 1)
        self.out += units + b"\0\0"

    def obj(self, name, cls, items):
        self.code("Objc")
        self.unicode(name)
        self.id(cls)
        self.int32(items)

    def place(self, location, midpoint):
        self.id("Lctn")
        self.code("long")
        self.int32(int(location * 4096 / 100 + 0.5))
        self.id("Mdpn")
        self.code("long")
        self.int32(midpoint + 50)


def grd_bytes(gradients):
    """gradients: (name, colour stops, opacity stops) in file order."""
    g = Grd()
    g.code("8BGR")
    g.out += struct.pack(">h", 5)
    g.int32(16)
    g.int32(1)
    g.out += b"\0\0"
    g.id("null")
    g.int32(1)
    g.int32(0)
    g.code("GrdL")
    g.code("VlLs")
    g.int32(len(gradients))
    for name, colours, opacities in gradients:
        g.obj("Gradient", "Grdn", 1)
        g.id("Grad")
        g.obj("Gradient", "Grdn", 5)
        g.id("Nm  ")
        g.code("TEXT")
        g.unicode(name)
        g.id("GrdF")
        g.code("enum")
        g.id("GrdF")
        g.id("CstS")
        g.id("Intr")
        g.code("doub")
        g.double(4096.0)
        g.id("Clrs")
        g.code("VlLs")
        g.int32(len(colours))
        for location, midpoint, (r, gr, b) in colours:
            g.obj("", "Clrt", 4)
            g.id("Clr ")
            g.obj("", "RGBC", 3)
            for key, v in (("Rd  ", r), ("Grn ", gr), ("Bl  ", b)):
                g.id(key)
                g.code("doub")
                g.double(float(v))
            g.id("Type")
            g.code("enum")
            g.id("Clry")
            g.id("UsrS")
            g.place(location, midpoint)
        g.id("Trns")
        g.code("VlLs")
        g.int32(len(opacities))
        for location, midpoint, percent in opacities:
            g.obj("", "Trns", 3)
            g.id("Opct")
            g.code("UntF")
            g.code("#Prc")
            g.double(float(percent))
            g.place(location, midpoint)
    return bytes(g.out)


GRD_FILES = {
    "filter/grd/gradients-1.grd": FILTER_BASIC,
    "filter/grd/gradients-2.grd": FILTER_COLOURS,
    "object/grd/opacity/opacity.grd": [(n, [(0, 0, (255, 255, 255)), (100, 0, (255, 255, 255))], o)
                                       for n, o in OPACITY],
    "object/grd/poly/poly.grd": [(n, c, OPAQUE) for n, c in POLY],
    "object/grd/mono/mono.grd": [(n, c, OPAQUE) for n, c in MONO],
}


def write_grd(out_dir):
    for rel, gradients in GRD_FILES.items():
        path = os.path.join(out_dir, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        data = grd_bytes(gradients)
        # Rewritten only when the bytes change, so the resource tree is not rebuilt for nothing.
        try:
            with open(path, "rb") as f:
                if f.read() == data:
                    continue
        except OSError:
            pass
        with open(path, "wb") as f:
            f.write(data)


# ---- Duo-tone curve presets and the favourites icon (build time) ----
# Master curves as (input, output) points; the colour curves stay straight.
CURVE_PRESETS = [
    ("curve-01-linear", [(0, 0), (255, 255)]),
    ("curve-02-soft-s", [(0, 0), (64, 54), (192, 202), (255, 255)]),
    ("curve-03-hard-s", [(0, 0), (64, 30), (128, 128), (192, 226), (255, 255)]),
    ("curve-04-inverse-s", [(0, 0), (64, 84), (192, 172), (255, 255)]),
    ("curve-05-lighten", [(0, 0), (128, 168), (255, 255)]),
    ("curve-06-darken", [(0, 0), (128, 88), (255, 255)]),
    ("curve-07-shadows-up", [(0, 0), (48, 80), (160, 180), (255, 255)]),
    ("curve-08-highlights-down", [(0, 0), (96, 80), (208, 176), (255, 255)]),
    ("curve-09-faded", [(0, 40), (128, 132), (255, 224)]),
    ("curve-10-crushed", [(0, 0), (40, 0), (216, 255), (255, 255)]),
    ("curve-11-midtone-band", [(0, 0), (96, 32), (128, 128), (160, 224), (255, 255)]),
    ("curve-12-reverse", [(0, 255), (255, 0)]),
    ("curve-13-peak", [(0, 0), (128, 255), (255, 0)]),
    ("curve-14-valley", [(0, 255), (128, 0), (255, 255)]),
    ("curve-15-two-bands", [(0, 0), (64, 255), (128, 0), (192, 255), (255, 0)]),
    ("curve-16-gamma-low", [(0, 0), (64, 110), (128, 180), (192, 224), (255, 255)]),
    ("curve-18-gamma-high", [(0, 0), (64, 20), (128, 70), (192, 150), (255, 255)]),
]


def star(u, v):
    # A five-pointed star, point up: inside when the polygon's winding test passes.
    points = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        r = 0.46 if i % 2 == 0 else 0.19
        points.append((0.5 + r * math.cos(a), 0.53 + r * math.sin(a)))
    inside = False
    j = len(points) - 1
    for i in range(len(points)):
        xi, yi = points[i]
        xj, yj = points[j]
        if (yi > v) != (yj > v) and u < (xj - xi) * (v - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return 1.0 if inside else 0.0


def seg(u, v, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((u - ax) * dx + (v - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(u - ax - t * dx, v - ay - t * dy)


def chevron_up(u, v):
    return 1.0 if min(seg(u, v, 0.2, 0.65, 0.5, 0.35), seg(u, v, 0.5, 0.35, 0.8, 0.65)) < 0.07 else 0.0


def chevron_down(u, v):
    return chevron_up(u, 1.0 - v)


def plus(u, v):
    return 1.0 if min(seg(u, v, 0.5, 0.2, 0.5, 0.8), seg(u, v, 0.2, 0.5, 0.8, 0.5)) < 0.07 else 0.0


# The favourites list's buttons: tint sources, only the alpha matters.
BUILD_ICONS = [("editor_favorite", star), ("common_itemup", chevron_up), ("common_itemdn", chevron_down),
               ("common_add", plus)]


def build_names():
    names = ["object/gradient/%s.acv" % name for name, _ in CURVE_PRESETS]
    for icon, _ in BUILD_ICONS:
        names += ["themes/basic/%s_ico.png" % icon, "themes/basic/%s_ico@2x.png" % icon]
    return names


def write_build(out_dir):
    folder = os.path.join(out_dir, "object", "gradient")
    os.makedirs(folder, exist_ok=True)
    for name, master in CURVE_PRESETS:
        with open(os.path.join(folder, name + ".acv"), "wb") as f:
            f.write(acv_bytes([master, STRAIGHT, STRAIGHT, STRAIGHT]))
    theme = os.path.join(out_dir, "themes", "basic")
    os.makedirs(theme, exist_ok=True)
    for icon, shape in BUILD_ICONS:
        write_icon(icon, shape, 16, theme)


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    mode = parser.add_mutually_exclusive_group()
    mode.add_argument("--grd", metavar="OUTDIR", help="write only the gradient editor's preset files under OUTDIR")
    mode.add_argument("--build-list", action="store_true", help="print the paths --build writes, one a line")
    mode.add_argument("--build", metavar="OUTDIR", help="write the duo-tone presets and favourites icons under OUTDIR")
    args = parser.parse_args()
    if args.grd:
        write_grd(args.grd)
    elif args.build_list:
        print("\n".join(build_names()))
    elif args.build:
        write_build(args.build)
    else:
        main()
