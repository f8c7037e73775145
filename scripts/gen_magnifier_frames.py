#!/usr/bin/env python3
"""Writes the magnifier's frame files: each frame SVG has a mask SVG named like it with "-m.svg"
in place of ".svg". The mask's opaque area is where the enlarged photo shows; the frame is drawn
on top of it. Usage: gen_magnifier_frames.py --list | --out DIR"""
import math
import os
import sys
from scriptargs import list_or_out

SIZE = 200


def svg(body):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n%s</svg>\n'
            % (SIZE, SIZE, SIZE, SIZE, body))


def ring_frame():
    # A round lens in a dark bezel with a thin light edge.
    frame = ('  <circle cx="100" cy="100" r="90" fill="none" stroke="#303030" stroke-width="16"/>\n'
             '  <circle cx="100" cy="100" r="82" fill="none" stroke="#d8d8d8" stroke-width="2"/>\n')
    mask = '  <circle cx="100" cy="100" r="84" fill="#ffffff"/>\n'
    return frame, mask


def square_frame():
    # A rounded square lens with a white passe-partout edge.
    frame = ('  <rect x="10" y="10" width="180" height="180" rx="24" fill="none" stroke="#ffffff" '
             'stroke-width="12"/>\n')
    mask = '  <rect x="14" y="14" width="172" height="172" rx="20" fill="#ffffff"/>\n'
    return frame, mask


def hand_lens_frame():
    # A reading glass: a round lens on a short handle towards the lower right.
    a = math.radians(45)
    x0, y0 = 100 + 78 * math.cos(a), 100 + 78 * math.sin(a)
    frame = ('  <line x1="%.1f" y1="%.1f" x2="194" y2="194" stroke="#5a3a1e" stroke-width="14" '
             'stroke-linecap="round"/>\n'
             '  <circle cx="100" cy="100" r="72" fill="none" stroke="#b0b0b0" stroke-width="12"/>\n'
             % (x0, y0))
    mask = '  <circle cx="100" cy="100" r="70" fill="#ffffff"/>\n'
    return frame, mask


FRAMES = {
    "frame-01.svg": ring_frame,
    "frame-02.svg": square_frame,
    "frame-03.svg": hand_lens_frame,
}


def names():
    for name in FRAMES:
        yield name
        yield name[:-4] + "-m.svg"


def main():
    out = list_or_out(__doc__)
    if out is None:
        print("\n".join(names()))
        return 0
    os.makedirs(out, exist_ok=True)
    for name, make in FRAMES.items():
        frame, mask = make()
        with open(os.path.join(out, name), "w", encoding="utf-8") as f:
            f.write(svg(frame))
        with open(os.path.join(out, name[:-4] + "-m.svg"), "w", encoding="utf-8") as f:
            f.write(svg(mask))
    return 0


if __name__ == "__main__":
    sys.exit(main())
