#!/usr/bin/env python3
"""Spectral tables of the raw engine's colour temperature code, written at build time as one C++
source on the 5 nm grid 350..830 nm (97 samples):
- the CIE 1931 2-degree observer, the CIE daylight components S0, S1, S2 and the CIE fluorescent
  illuminants F1..F12 (x 100), read from Debian's colord-data spectral files;
- nine lamp spectra and twenty test reflectances of the project's own: smooth curves through a
  few anchor points (monotone cubic, so no curve overshoots its anchors: the peaks stay where
  they are put, reflectances stay inside 0..1).
Usage: gen_colour_data.py <colord share folder> <out.cpp>"""
import argparse
import os
import sys

GRID = [350 + 5 * i for i in range(97)]


def read_sets(path):
    """The data sets of a colord .cmf/.sp file as {wavelength: value} dictionaries."""
    start = end = None
    sets = []
    in_data = False
    with open(path, encoding="utf-8") as f:
        for line in f:
            words = line.split()
            if not words:
                continue
            if words[0] == "SPECTRAL_START_NM":
                start = float(words[1])
            elif words[0] == "SPECTRAL_END_NM":
                end = float(words[1])
            elif words[0] == "BEGIN_DATA":
                in_data = True
            elif words[0] == "END_DATA":
                in_data = False
            elif in_data:
                sets.append([float(w) for w in words])
    if start is None or end is None or not sets:
        raise SystemExit("gen_colour_data: no spectral data in " + path)
    out = []
    for values in sets:
        step = (end - start) / (len(values) - 1)
        if abs(step - 5.0) > 1e-9:
            raise SystemExit("gen_colour_data: %s is not on a 5 nm grid" % path)
        out.append({int(round(start + k * step)): v for k, v in enumerate(values)})
    return out


def on_grid(samples, scale=1.0):
    # Ten significant digits keep every published value as written.
    return [float("%.10g" % (samples.get(w, 0.0) * scale)) for w in GRID]


def monotone_curve(anchors, lo, hi, digits=None):
    """Fritsch-Carlson monotone cubic through (wavelength, value) anchors, zero outside lo..hi."""
    xs = [a[0] for a in anchors]
    ys = [a[1] for a in anchors]
    n = len(xs)
    d = [(ys[k + 1] - ys[k]) / (xs[k + 1] - xs[k]) for k in range(n - 1)]
    m = [0.0] * n
    m[0], m[-1] = d[0], d[-1]
    for k in range(1, n - 1):
        m[k] = 0.0 if d[k - 1] * d[k] <= 0 else (d[k - 1] + d[k]) / 2
    for k in range(n - 1):
        if d[k] == 0:
            m[k] = m[k + 1] = 0.0
            continue
        a, b = m[k] / d[k], m[k + 1] / d[k]
        s = a * a + b * b
        if s > 9:
            t = 3 / s ** 0.5
            m[k], m[k + 1] = t * a * d[k], t * b * d[k]
    out = []
    for w in GRID:
        if w < lo or w > hi:
            out.append(0.0)
            continue
        k = max(i for i in range(n - 1) if xs[i] <= w) if w < xs[-1] else n - 2
        h = xs[k + 1] - xs[k]
        t = (w - xs[k]) / h
        h00 = 2 * t ** 3 - 3 * t ** 2 + 1
        h10 = t ** 3 - 2 * t ** 2 + t
        h01 = -2 * t ** 3 + 3 * t ** 2
        h11 = t ** 3 - t ** 2
        v = h00 * ys[k] + h10 * h * m[k] + h01 * ys[k + 1] + h11 * h * m[k + 1]
        out.append(round(v, digits) if digits is not None else round(v, 6))
    return out


# Lamps: (anchors, first and last non-zero wavelength, decimals kept).
LAMPS = [
    ("HMI Lamp", [(380, 9.66), (450, 30.2), (500, 36.1), (550, 39.48), (580, 40.24), (650, 34.8),
                  (735, 21.5)], 380, 735, 2),
    ("GTI Lamp", [(380, 3.26), (450, 33.7), (550, 62.04), (620, 44.9), (700, 19.86), (735, 13.2)],
     380, 735, 2),
    ("JudgeIII Lamp", [(380, 4.08), (450, 24.6), (550, 36.59), (620, 21.7), (700, 8.34), (735, 5.9)],
     380, 735, 2),
    ("Solux Lamp 3500K", [(350, 0.5268), (450, 19.8), (550, 54.015), (710, 83.614), (830, 61.2)],
     350, 830, 4),
    ("Solux Lamp 4100K", [(350, 0.5717), (450, 24.9), (550, 46.9), (770, 63.834), (830, 60.3)],
     350, 830, 4),
    ("Solux Lamp 4700K", [(350, 0.459), (450, 8.9), (550, 13.399), (575, 13.65), (700, 12.1),
                          (830, 9.2)], 350, 830, 4),
    ("NG Solux Lamp 4700K", [(380, 139), (450, 381), (550, 432), (610, 491), (700, 418), (780, 302)],
     380, 780, 0),
    ("LED LSI Lumelex 2040", [(380, 4.1), (450, 272.2), (480, 151.0), (550, 416.2), (640, 729.0),
                              (700, 402.0), (780, 51.3)], 380, 780, 1),
    ("LED CRS SP12 WWMR16", [(405, 6.2), (450, 260.5), (480, 139.8), (550, 424.7), (635, 654.3),
                             (700, 371.4), (780, 38.6)], 405, 780, 1),
]

# Test reflectances: values at 450, 550 and 650 nm, held flat to 380 and to 730 nm.
SAMPLES = [
    (0.0447, 0.0426, 0.6577), (0.0542, 0.1944, 0.5944), (0.0567, 0.6551, 0.7598),
    (0.0765, 0.5579, 0.3108), (0.0652, 0.2964, 0.095), (0.3611, 0.1929, 0.0732),
    (0.143, 0.0519, 0.161), (0.313, 0.1038, 0.7232), (0.0615, 0.0845, 0.1772),
    (0.3724, 0.3707, 0.356), (0.2064, 0.2728, 0.5902), (0.3294, 0.1884, 0.1322),
    (0.7677, 0.5948, 0.5359), (0.1523, 0.2827, 0.516), (0.484, 0.6142, 0.7975),
    (0.9092, 0.9248, 0.9288), (0.0601, 0.1742, 0.1068), (0.0073, 0.0071, 0.0068),
    (0.1389, 0.1287, 0.165), (0.5103, 0.0174, 0.0029),
]


def sample_curve(v450, v550, v650):
    anchors = [(380, v450 * 0.9), (450, v450), (550, v550), (650, v650), (730, v650 * 0.97)]
    return monotone_curve(anchors, 380, 730, 4)


def table(name, rows, per_row):
    lines = ["const double %s[%d][%d] = {" % (name, len(rows), per_row)]
    for row in rows:
        lines.append("    {" + ", ".join(repr(float(v)) for v in row) + "},")
    lines.append("};")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("share", metavar="COLORD_DIR", help="colord's data folder")
    parser.add_argument("out_path", metavar="OUT.cpp", help="C++ source written")
    args = parser.parse_args()
    share, out_path = args.share, args.out_path
    observer = read_sets(os.path.join(share, "cmf", "CIE1931-2deg-XYZ.cmf"))
    daylight = read_sets(os.path.join(share, "ref", "CIE-1986-daylight-SPD.cmf"))
    if len(observer) != 3 or len(daylight) != 3:
        raise SystemExit("gen_colour_data: the observer and daylight files need three sets")
    obs = [on_grid(s) for s in observer]
    day = [on_grid(s) for s in daylight]
    fluo = [on_grid(read_sets(os.path.join(share, "illuminant", "CIE-F%d.sp" % k))[0], 100.0)
            for k in range(1, 13)]
    lamps = [monotone_curve(a, lo, hi, digits) for _, a, lo, hi, digits in LAMPS]
    samples = [sample_curve(*s) for s in SAMPLES]

    text = [
        "// Generated by scripts/gen_colour_data.py from colord-data; do not edit.",
        '#include "raw/color/ColorTempData.h"',
        "",
        "namespace ColorTempData {",
        table("cieObserver1931", list(zip(*obs)), 3),
        table("daylightComponents", list(zip(*day)), 3),
        table("fluorescent", fluo, 97),
        table("lamps", lamps, 97),
        table("criTestSamples", samples, 97),
        "} // namespace ColorTempData",
        "",
    ]
    tmp = out_path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write("\n".join(text))
    os.replace(tmp, out_path)


if __name__ == "__main__":
    main()
