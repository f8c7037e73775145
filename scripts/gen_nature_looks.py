#!/usr/bin/env python3
"""Writes the film panel's nature pictures and colour looks:

- overlay/nature/: "category.ini" (sections "sky", "weather", "bow" with "prefix" lists and a
  "thumbscale") and pictures in "free" and "zud"; they are laid over the photo in screen mode,
  so black leaves the photo as it is and only the light parts show;
- 3dlut/: "category.ini" and ".3dl" colour tables ("Group-Title.3dl") in "free" and "zud":
  a header of 17 input levels 0..1023, then 17^3 output triples 0..4095, blue fastest.

Usage: gen_nature_looks.py --list | --out OUTDIR (the build writes OUTDIR).
"""
import colorsys
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pngwrite import png_bytes  # noqa: E402
from scriptargs import list_or_out

W, H = 240, 160
LUT_SIZE = 17


def clamp(v):
    return max(0, min(255, int(round(v))))


def noise_field(seed, cells):
    """Smooth value noise in 0..1 over the unit square."""
    rnd = random.Random(seed)
    grid = [[rnd.random() for _ in range(cells + 1)] for _ in range(cells + 1)]

    def value(x, y):
        gx, gy = x * cells, y * cells
        ix, iy = min(int(gx), cells - 1), min(int(gy), cells - 1)
        fx, fy = gx - ix, gy - iy
        fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
        a = grid[iy][ix] + (grid[iy][ix + 1] - grid[iy][ix]) * fx
        b = grid[iy + 1][ix] + (grid[iy + 1][ix + 1] - grid[iy + 1][ix]) * fx
        return a + (b - a) * fy
    return value


def picture(colour):
    """Opaque RGBA rows; colour(x, y) gives (r, g, b) for a pixel centre, x and y in 0..1."""
    rows = []
    for y in range(H):
        row = []
        for x in range(W):
            r, g, b = colour((x + 0.5) / W, (y + 0.5) / H)
            row += [clamp(r), clamp(g), clamp(b), 255]
        rows.append(row)
    return rows


def clouds(seed, tint, cover):
    big, fine = noise_field(seed, 4), noise_field(seed + 7, 12)

    def colour(x, y):
        v = 0.7 * big(x, y) + 0.3 * fine(x, y)
        d = max(0.0, (v - cover) / (1 - cover))
        d *= 1.0 - 0.5 * y
        return tuple(c * d for c in tint)
    return colour


def glow(cx, cy, tint, radius):
    def colour(x, y):
        d = math.hypot((x - cx) * W / H, y - cy) / radius
        k = math.exp(-d * d * 2.2)
        return tuple(c * k for c in tint)
    return colour


def beams(origin_x, spread, count, seed):
    rnd = random.Random(seed)
    angles = [math.pi / 2 + spread * (rnd.random() - 0.5) for _ in range(count)]
    widths = [0.02 + 0.04 * rnd.random() for _ in range(count)]

    def colour(x, y):
        dx, dy = (x - origin_x) * W / H, y + 0.15
        a = math.atan2(dy, dx)
        v = 0.0
        for angle, width in zip(angles, widths):
            v += math.exp(-((a - angle) / width) ** 2)
        v = min(1.0, v) * max(0.0, 1.0 - 0.6 * y)
        return (255 * v, 236 * v, 190 * v)
    return colour


def streaks(seed, count, length, slant, brightness):
    rnd = random.Random(seed)
    drops = [(rnd.random() * 1.2 - 0.1, rnd.random(), 0.4 + 0.6 * rnd.random()) for _ in range(count)]
    field = [[0.0] * W for _ in range(H)]
    for sx, sy, k in drops:
        steps = int(length * H)
        for i in range(steps):
            px = int((sx + slant * i / H) * W)
            py = int(sy * H) + i
            if 0 <= px < W and 0 <= py < H:
                field[py][px] = max(field[py][px], k * (1 - abs(2 * i / steps - 1)))

    def colour(x, y):
        v = field[min(H - 1, int(y * H))][min(W - 1, int(x * W))] * brightness
        return (v * 0.9, v * 0.95, v)
    return colour


def flakes(seed, count, size):
    rnd = random.Random(seed)
    spots = [(rnd.random(), rnd.random(), size * (0.4 + rnd.random())) for _ in range(count)]

    def colour(x, y):
        v = 0.0
        for sx, sy, r in spots:
            dx, dy = (x - sx) * W / H, y - sy
            if abs(dx) < r * 3 and abs(dy) < r * 3:
                v += math.exp(-(dx * dx + dy * dy) / (r * r))
        v = min(1.0, v) * 255
        return (v, v, v)
    return colour


def rainbow(cx, cy, radius, width):
    def colour(x, y):
        d = math.hypot((x - cx) * W / H, y - cy)
        t = (d - radius) / width
        if t < 0 or t > 1:
            return (0, 0, 0)
        r, g, b = colorsys.hsv_to_rgb(0.8 * t, 1.0, 1.0)
        k = math.sin(math.pi * t) * 0.8 * max(0.0, 1.0 - y)
        return (255 * r * k, 255 * g * k, 255 * b * k)
    return colour


NATURE_CATEGORY = """# Nature pictures: the part of a file name before its first "-" names its group.
[sky]
title=Sky
prefix=sky, sunbeam
thumbscale=1

[weather]
title=Weather
prefix=rain, snow
thumbscale=2

[bow]
title=Rainbow
prefix=rainbow
"""

NATURE = {
    "free/sky-clouds": clouds(3, (235, 235, 240), 0.45),
    "free/sky-sunset": glow(0.7, 0.95, (255, 150, 60), 0.8),
    "free/sunbeam-left": beams(0.15, 0.9, 7, 5),
    "free/rain-light": streaks(11, 160, 0.12, 0.15, 190),
    "free/snow-soft": flakes(17, 70, 0.012),
    "zud/sky-dawn": glow(0.3, 1.0, (120, 170, 255), 0.9),
    "zud/sunbeam-top": beams(0.5, 1.4, 9, 9),
    "zud/rain-heavy": streaks(23, 420, 0.2, 0.25, 230),
    "zud/snow-flakes": flakes(29, 35, 0.025),
    "zud/rainbow-arc": rainbow(0.5, 1.1, 0.75, 0.18),
}

LUT_CATEGORY = """# Colour looks: the part of a file name before its first "-" names its group.
[warm]
title=Warm
prefix=Warm

[cool]
title=Cool
prefix=Cool

[classic]
title=Classic
prefix=Mono, Fade
"""


def mix(a, b, t):
    return a + (b - a) * t


def warm(strength):
    def look(r, g, b):
        return (min(1.0, r * (1 + 0.18 * strength) + 0.03 * strength), g * (1 + 0.04 * strength),
                b * (1 - 0.22 * strength))
    return look


def cool(shadow_tint):
    def look(r, g, b):
        luma = 0.299 * r + 0.587 * g + 0.114 * b
        k = 1 - luma
        return (r * 0.9 + 0.02, g * 0.97 + shadow_tint * 0.06 * k, min(1.0, b * 1.08 + 0.12 * k))
    return look


def mono(tint):
    def look(r, g, b):
        luma = 0.299 * r + 0.587 * g + 0.114 * b
        curve = luma * luma * (3 - 2 * luma)
        return tuple(min(1.0, mix(luma, curve, 0.5) * c) for c in tint)
    return look


def fade(r, g, b):
    return tuple(0.08 + 0.84 * c for c in colorsys.hls_to_rgb(
        *(lambda h, l, s: (h, l, s * 0.7))(*colorsys.rgb_to_hls(r, g, b))))


LOOKS = {
    "free/Warm-Sunset": warm(1.0),
    "free/Warm-Gold-Hour": warm(0.6),
    "free/Cool-Blue": cool(0.0),
    "free/Mono-Silver": mono((1.0, 1.0, 1.0)),
    "zud/Cool-Teal": cool(1.0),
    "zud/Mono-Sepia": mono((1.05, 0.92, 0.74)),
    "zud/Fade-Matte": fade,
}


def lut_text(look):
    n = LUT_SIZE
    lines = ["# Colour look written by gen_nature_looks.py",
             " ".join(str(int(round(i * 1023 / (n - 1)))) for i in range(n))]
    for ri in range(n):
        for gi in range(n):
            for bi in range(n):
                out = look(ri / (n - 1), gi / (n - 1), bi / (n - 1))
                lines.append(" ".join(str(max(0, min(4095, int(round(c * 4095))))) for c in out))
    return ("\n".join(lines) + "\n").encode()


def outputs():
    files = {"overlay/nature/category.ini": NATURE_CATEGORY.encode(), "3dlut/category.ini": LUT_CATEGORY.encode()}
    for name, colour in NATURE.items():
        files["overlay/nature/%s.png" % name] = ("png", colour)
    for name, look in LOOKS.items():
        files["3dlut/%s.3dl" % name] = ("3dl", look)
    return files


def render(entry):
    if isinstance(entry, bytes):
        return entry
    kind, function = entry
    if kind == "png":
        return png_bytes(W, H, picture(function))
    return lut_text(function)


def main(argv):
    files = outputs()
    folder = list_or_out(__doc__, argv[1:])
    if folder is None:
        print("\n".join(sorted(files)))
        return 0
    for rel, entry in sorted(files.items()):
        path = os.path.join(folder, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        tmp = path + ".tmp"
        with open(tmp, "wb") as out:
            out.write(render(entry))
        os.replace(tmp, path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
