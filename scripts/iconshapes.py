"""Helpers shared by the icon generator scripts: shape combinators (each shape is a predicate
inside(x, y)), the icon file names, the loops that draw tint-source icons and the
"--list" / "--out DIR" command line."""
import math
import os
import sys

from pngwrite import mask_rows, png_bytes
from scriptargs import list_or_out


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def minus(shape, *holes):
    return lambda x, y: shape(x, y) and not any(h(x, y) for h in holes)


def disc(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) <= r


def ring(cx, cy, r, w=1.0):
    """A circle's outline of half-width w (by default one plain pixel)."""
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) <= w


def arc(cx, cy, r, a0, a1, w=1.0):
    """Degrees, clockwise on screen from 3 o'clock, a0 < a1."""
    def inside(x, y):
        if abs(math.hypot(x - cx, y - cy) - r) > w:
            return False
        a = math.degrees(math.atan2(y - cy, x - cx)) % 360
        return any(a0 <= a + k <= a1 for k in (-360, 0, 360))
    return inside


def icon_files(names):
    """The plain and @2x tint-source files of the named icons, in the given order."""
    return ["themes/basic/%s_ico%s.png" % (name, suffix) for name in names for suffix in ("", "@2x")]


def write_unit_icons(out, icons, ss):
    """Draws icons given as name -> (size, inside) with inside on unit coordinates into the
    folder out, by name. Stops on an icon that draws nothing or looks like another."""
    seen = {}
    for name, (size, inside) in sorted(icons.items()):
        for scale, suffix in ((1, ""), (2, "@2x")):
            s = size * scale
            rows = mask_rows(s, s, inside, s, s, ss)
            if scale == 1:
                key = bytes(b for row in rows for b in row[3::4])
                if not any(key):
                    raise SystemExit("%s draws nothing" % name)
                if key in seen:
                    raise SystemExit("%s looks like %s" % (name, seen[key]))
                seen[key] = name
            with open(os.path.join(out, "%s_ico%s.png" % (name, suffix)), "wb") as f:
                f.write(png_bytes(s, s, rows))


def write_pixel_icons(out, icons):
    """Draws icons given as name -> (size, inside) with inside on plain-size pixels into the
    folder out, in the given order, supersampled 4 x 4."""
    for name, (size, shape) in icons.items():
        for scale, suffix in ((1, ""), (2, "@2x")):
            px = size * scale
            with open(os.path.join(out, "%s_ico%s.png" % (name, suffix)), "wb") as f:
                f.write(png_bytes(px, px, mask_rows(px, px, shape, scale, scale, 4)))


def run_unit_icons(doc, icons, size, ss):
    """The command line of a script whose icons (name -> inside, on unit coordinates) all share
    one size, written under "themes/basic" by name."""
    def write(root):
        out = os.path.join(root, "themes", "basic")
        os.makedirs(out, exist_ok=True)
        write_unit_icons(out, {name: (size, inside) for name, inside in icons.items()}, ss)
    return run(doc, lambda: icon_files(sorted(icons)), write)


def run(doc, files, write):
    """"--list" prints files(), "--out DIR" calls write(DIR); -h or anything else prints usage."""
    out = list_or_out(doc)
    if out is None:
        print("\n".join(files()))
        return 0
    write(out)
    return 0


def run_files(doc, files):
    """"--list" prints the paths of files(), pairs of a path and its bytes (or a callable that
    makes them); "--out DIR" writes each below DIR through a temporary file, so a stopped run
    leaves no half file; -h or anything else prints usage."""
    out = list_or_out(doc)
    if out is None:
        for path, _ in files():
            print(path)
        return
    for path, data in files():
        target = os.path.join(out, path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target + ".tmp", "wb") as f:
            f.write(data() if callable(data) else data)
        os.replace(target + ".tmp", target)
