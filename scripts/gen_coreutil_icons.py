#!/usr/bin/env python3
"""Draws the compiled-in toolkit icons (":/res/themes/coreutil") and compiles them in, with the
colour picker's two preset palettes (":/res/coreutil/colorpreset1.ini" and "colorpreset2.ini",
from gen_color_presets.py).

Writes OUT_DIR/*.png (plain and "@2x") and OUT_DIR/presets/*.ini with their coreutil.qrc and,
through Qt's rcc, CPP_FILE, which registers them in the resource tree. The build runs it (common/CMakeLists.txt);
nothing it writes is kept in the repository.
The icons are tint sources: only their alpha matters, the colour comes from the theme.

    python3 scripts/gen_coreutil_icons.py OUT_DIR CPP_FILE [RCC]
"""
import argparse
import math
import os
import subprocess
import sys

from gen_color_presets import write_presets
from pngwrite import png_bytes

SS = 4  # supersampling per axis


def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    cx, cy = ax + t * dx, ay + t * dy
    return math.hypot(px - cx, py - cy)


def render(size, coverage):
    """coverage(x, y) -> bool in unit coordinates (0..1); returns RGBA rows (black, alpha = coverage)."""
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            hits = 0
            for sy in range(SS):
                for sx in range(SS):
                    ux = (x + (sx + 0.5) / SS) / size
                    uy = (y + (sy + 0.5) / SS) / size
                    if coverage(ux, uy):
                        hits += 1
            alpha = round(255 * hits / (SS * SS))
            row += [0, 0, 0, alpha]
        rows.append(row)
    return rows


def cancel_shape(ux, uy):
    # A filled disc with a cross cut out of it.
    r = math.hypot(ux - 0.5, uy - 0.5)
    if r > 0.47:
        return False
    half = 0.055
    d1 = seg_dist(ux, uy, 0.32, 0.32, 0.68, 0.68)
    d2 = seg_dist(ux, uy, 0.68, 0.32, 0.32, 0.68)
    return min(d1, d2) > half


def close_shape(ux, uy):
    # A plain cross.
    half = 0.075
    d1 = seg_dist(ux, uy, 0.15, 0.15, 0.85, 0.85)
    d2 = seg_dist(ux, uy, 0.85, 0.15, 0.15, 0.85)
    return min(d1, d2) <= half


def in_rect(ux, uy, x0, y0, x1, y1):
    return x0 <= ux <= x1 and y0 <= uy <= y1


def recommended_shape(ux, uy):
    # Three rows of three swatches: the tints and shades page.
    for row in range(3):
        for col in range(3):
            x0 = 0.08 + col * 0.30
            y0 = 0.08 + row * 0.30
            if in_rect(ux, uy, x0, y0, x0 + 0.24, y0 + 0.24):
                return True
    return False


def swatch_shape(ux, uy):
    # A fanned stack of swatch cards.
    for k, angle in enumerate((-0.5, -0.15, 0.2)):
        ca, sa = math.cos(angle), math.sin(angle)
        # Rotate about the bottom centre of the card.
        dx, dy = ux - 0.5, uy - 0.9
        rx = ca * dx + sa * dy
        ry = -sa * dx + ca * dy
        inside = -0.12 <= rx <= 0.12 and -0.8 <= ry <= 0.0
        border = -0.07 <= rx <= 0.07 and -0.75 <= ry <= -0.05
        if inside and (k == 2 or not border):
            return True
    return False


def spectrum_shape(ux, uy):
    # The saturation and value square with its hue bar.
    square = in_rect(ux, uy, 0.06, 0.1, 0.7, 0.9)
    bar = in_rect(ux, uy, 0.8, 0.1, 0.94, 0.9)
    # Shading gaps so the square reads as a gradient.
    gap = square and ux > 0.12 and uy > 0.16 and ((ux - 0.06) + (0.9 - uy)) % 0.2 < 0.05
    return (square and not gap) or bar


def wheel_shape(ux, uy):
    # A ring cut into six sectors around a centre dot.
    r = math.hypot(ux - 0.5, uy - 0.5)
    if r < 0.1:
        return True
    if 0.22 <= r <= 0.46:
        a = math.degrees(math.atan2(uy - 0.5, ux - 0.5)) % 60
        return 4 <= a <= 56
    return False


def rgb_shape(ux, uy):
    # Three slider lines with their knobs.
    for row, knob in ((0.22, 0.7), (0.5, 0.35), (0.78, 0.55)):
        if abs(uy - row) <= 0.04 and 0.06 <= ux <= 0.94:
            return True
        if math.hypot(ux - knob, uy - row) <= 0.11:
            return True
    return False


def picker_shape(ux, uy):
    # An eyedropper: a bulb at the top right and a tube down to the tip at the bottom left.
    if math.hypot(ux - 0.76, uy - 0.24) <= 0.16:
        return True
    if seg_dist(ux, uy, 0.56, 0.3, 0.7, 0.44) <= 0.06:
        return True
    return seg_dist(ux, uy, 0.62, 0.38, 0.16, 0.84) <= 0.07


ICONS = [
    ("common_cancel_ico", 16, cancel_shape),
    ("popup_close_ico", 12, close_shape),
    ("color_recommended_ico", 20, recommended_shape),
    ("color_swatch_ico", 20, swatch_shape),
    ("color_spectrum_ico", 20, spectrum_shape),
    ("color_wheel_ico", 20, wheel_shape),
    ("color_rgb_ico", 20, rgb_shape),
    ("colorpicker_ico", 16, picker_shape),
]


def combo_shape(ux, uy):
    # A small arrow pointing down.
    if uy < 0.38 or uy > 0.62:
        return False
    return abs(ux - 0.5) <= (0.62 - uy) * 1.05


# The picker's state images: a disabled state is the same shape at a third of the alpha.
STATE_ALPHA = {"_nor": 1.0, "_hov": 1.0, "_pre": 1.0, "_dis": 0.35}
STATE_ICONS = [
    ("color_recommended", 20, recommended_shape, ("_nor", "_dis")),
    ("color_rgb", 20, rgb_shape, ("_nor", "_dis")),
    ("color_spectrum", 20, spectrum_shape, ("_nor", "_dis")),
    ("color_swatch", 20, swatch_shape, ("_nor", "_dis")),
    ("color_wheel", 20, wheel_shape, ("_nor", "_dis")),
    ("colorpicker", 16, picker_shape, ("_nor", "_hov", "_pre")),
    ("combo", 12, combo_shape, ("_nor",)),
]


def scaled_alpha(rows, factor):
    if factor == 1.0:
        return rows
    out = []
    for row in rows:
        row = list(row)
        for i in range(3, len(row), 4):
            row[i] = round(row[i] * factor)
        out.append(row)
    return out


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("out_dir", metavar="OUT_DIR", help="folder the pictures and the .qrc are written into")
    parser.add_argument("cpp_file", metavar="CPP_FILE", help="C++ file rcc writes")
    parser.add_argument("rcc", metavar="RCC", nargs="?", default="/usr/lib/qt5/bin/rcc", help="Qt's rcc")
    args = parser.parse_args(argv)
    out = os.path.abspath(args.out_dir)
    target = os.path.abspath(args.cpp_file)
    rcc = args.rcc
    if not os.path.exists(rcc):
        rcc = "rcc"
    os.makedirs(out, exist_ok=True)
    files = []
    for name, size, shape in ICONS:
        for scale, suffix in ((1, ""), (2, "@2x")):
            px = size * scale
            data = png_bytes(px, px, render(px, shape))
            file_name = name + suffix + ".png"
            with open(os.path.join(out, file_name), "wb") as f:
                f.write(data)
            files.append(file_name)
    for name, size, shape, states in STATE_ICONS:
        for scale, suffix in ((1, ""), (2, "@2x")):
            px = size * scale
            rows = render(px, shape)
            for state in states:
                data = png_bytes(px, px, scaled_alpha(rows, STATE_ALPHA[state]))
                file_name = name + state + suffix + ".png"
                with open(os.path.join(out, file_name), "wb") as f:
                    f.write(data)
                files.append(file_name)

    presets = write_presets(os.path.join(out, "presets"))

    qrc = os.path.join(out, "coreutil.qrc")
    with open(qrc, "w") as f:
        f.write('<!DOCTYPE RCC><RCC version="1.0">\n<qresource prefix="/res/themes/coreutil">\n')
        for file_name in files:
            f.write("  <file>%s</file>\n" % file_name)
        f.write('</qresource>\n<qresource prefix="/res/coreutil">\n')
        for file_name in presets:
            f.write('  <file alias="%s">presets/%s</file>\n' % (file_name, file_name))
        f.write("</qresource>\n</RCC>\n")

    # Run inside the icon folder so the generated file names no absolute paths.
    subprocess.check_call([rcc, "--format-version", "2", "-name", "coreutil", "-o", target, "coreutil.qrc"], cwd=out)
    # rcc comments each blob with its absolute source path; keep only the file name.
    with open(target) as f:
        text = f.read()
    text = text.replace(out + os.sep, "")
    with open(target, "w") as f:
        f.write(text)
    print("wrote", ", ".join(files + presets), "and", target)


if __name__ == "__main__":
    sys.exit(main())
