#!/usr/bin/env python3
"""Writes the colour popup's preset files colorpreset1.ini (the recommended page: tints and
shades of twelve hues and a grey line) and colorpreset2.ini (the swatch page: the grey line,
muted tones and five-colour palettes) into OUT_DIR. The build compiles them into the program
as ":/res/coreutil/" beside the toolkit icons (scripts/gen_coreutil_icons.py).

One group of colours per line, "#" lines are group titles.

    python3 scripts/gen_color_presets.py OUT_DIR
"""
import argparse
import os
import sys

GREYS = "ffffff, aaaaaa, 7a7a7a, 444444, 000000"

# base, light line (tints up to the pure hue), dark line (shades down to a greyish dark)
HUES = [
    ("FF0000", "FFE6E6, FFBFBF, FF8080, FF4040, FF0000", "E10808, CC0D0D, 9A1A1A, 662626, 482E2E"),
    ("FF9900", "FFF5E6, FFE5BF, FFCD80, FFB340, FF9900", "E18A08, CC800D, 9A671A, 664C26, 483D2E"),
    ("FFFF00", "FFFFE6, FFFFBF, FFFF80, FFFF40, FFFF00", "E1E108, CCCC0D, 9A9A1A, 666626, 48482E"),
    ("66FF00", "F0FFE6, D9FFBF, B3FF80, 8DFF40, 66FF00", "5FE108, 5ACC0D, 4D9A1A, 406626, 38482E"),
    ("00FF00", "E6FFE6, BFFFBF, 80FF80, 40FF40, 00FF00", "08E108, 0DCC0D, 1A9A1A, 266626, 2E482E"),
    ("00FF99", "E6FFF5, BFFFE5, 80FFCD, 40FFB3, 00FF99", "08E18A, 0DCC80, 1A9A67, 26664C, 2E483D"),
    ("00FFFF", "E6FFFF, BFFFFF, 80FFFF, 40FFFF, 00FFFF", "08E1E1, 0DCCCC, 1A9A9A, 266666, 2E4848"),
    ("0066FF", "E6F0FF, BFD9FF, 80B3FF, 408DFF, 0066FF", "085FE1, 0D5ACC, 1A4D9A, 264066, 2E3848"),
    ("0000FF", "E6E6FF, BFBFFF, 8080FF, 4040FF, 0000FF", "0808E1, 0D0DCC, 1A1A9A, 262666, 2E2E48"),
    ("9900FF", "F5E6FF, E5BFFF, CD80FF, B340FF, 9900FF", "8A08E1, 800DCC, 671A9A, 4C2666, 3D2E48"),
    ("FF00FF", "FFE6FF, FFBFFF, FF80FF, FF40FF, FF00FF", "E108E1, CC0DCC, 9A1A9A, 662666, 482E48"),
    ("FF0066", "FFE6F0, FFBFD9, FF80B3, FF408D, FF0066", "E1085F, CC0D5A, 9A1A4D, 662640, 482E38"),
]

MUTED = [
    "d4dce4, a6bbcd, 4b7293, 3a566d, 2d4459",
    "e3e8e1, 98a590, 4d6742, 30492a, 203017",
    "fdeacb, e2bf88, a47747, 5c422d, 443020",
    "f0b09b, eb8a67, dd5730, b4491c, 943a17",
    "e8928d, ba3e44, 932027, 6d0000, 490000",
    "b0abbe, 807796, 605975, 423e50, 302d3a",
]

PALETTES = [
    "69d2e7, a7dbdb, e0e4cc, f38630, fa6900",
    "e94c6f, 3f1d26, 56655d, c3d2ca, faef00",
    "db3340, b89115, f7eac8, 1fda9a, 28abe3",
    "588c73, f2e394, f2ae72, d96459, 8c4646",
    "d0c91f, 85c4b9, 008bba, df514c, dc403b",
    "00c8f8, 59c4c5, ffc33c, fbe2b4, ff4c65",
    "5e412f, fcebb6, 78c0a8, f07818, f0a830",
    "de4d4e, da4624, de593a, ffd041, 6e9dce",
    "b1eb00, 53bbf4, ff85cb, ff432e, fcaa00",
    "354458, 3a9ad9, 29aba4, e9e0d6, eb7260",
    "4298b5, adc4cc, 92b06a, e19d29, dd5f32",
    "bccf02, 5bb12f, 73c5e1, 9b539c, eb65a0",
    "ffa200, 00a03e, 24a8ac, 0087cb, 982395",
    "260126, 59323c, f2eeb3, bfaf80, 8c6954",
    "bff073, 0dc9f7, 7f7f7f, f05b47, ed1c24",
    "3b3a35, 20457c, 5e3448, fb6648, ecdfbd",
    "e45f56, a3d39c, 7accc8, 4aaaa5, 35404f",
    "dc2742, afa577, aba918, 8bad39, 14b8b1",
    "f2671f, c91b26, 9c0f5f, 60047a, 160a47",
]


def recommended():
    lines = []
    # Blocks of three hues: their light lines, then their dark lines.
    for start in range(0, len(HUES), 3):
        block = HUES[start:start + 3]
        lines.append("# " + " ".join(base for base, _, _ in block))
        lines += [light for _, light, _ in block]
        lines += [dark for _, _, dark in block]
    lines.append("# grey")
    lines.append(GREYS)
    return lines


def swatches():
    return ["# grey", GREYS, "# muted"] + MUTED + ["# palettes"] + PALETTES


def write_presets(out):
    """Writes both preset files into the folder out; returns their names."""
    os.makedirs(out, exist_ok=True)
    names = []
    for name, lines in (("colorpreset1.ini", recommended()), ("colorpreset2.ini", swatches())):
        with open(os.path.join(out, name), "w", encoding="utf-8", newline="\n") as f:
            f.write("\n".join(lines) + "\n")
        names.append(name)
    return names


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("out_dir", metavar="OUT_DIR", help="folder the two preset files are written into")
    args = parser.parse_args(argv)
    write_presets(args.out_dir)
    return 0


if __name__ == "__main__":
    sys.exit(main())
