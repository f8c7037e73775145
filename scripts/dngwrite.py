#!/usr/bin/env python3
"""A small uncompressed Bayer DNG (RGGB, 16 bits, one strip) that LibRaw identifies and
develops: one IFD with the tags a CFA DNG needs, optionally a GPS IFD.
Usage as a program: dngwrite.py <out.dng> [width height]."""
import argparse
import struct
import sys


def dng_bytes(width=16, height=12, values=(1000, 2000, 1600), black=0, white=4095,
              neutral=(0.5, 1.0, 0.8), gps=None, claimed=None, strip=None, changes=None):
    """values: raw value of red, green and blue sites; gps: 12 rationals words or None;
    claimed: (width, height) written into the header instead of the real size; strip: the
    sensor data itself (little-endian 16-bit samples, RGGB), instead of values; changes: tag
    to (type, values) put in place of the written entry (or added), None to drop it."""
    w, h = claimed or (width, height)
    if strip is None:
        strip = bytearray()
        for y in range(height):
            for x in range(width):
                c = (0 if x % 2 == 0 else 1) if y % 2 == 0 else (1 if x % 2 == 0 else 2)
                strip += struct.pack("<H", values[c])
    matrix = (3.2406, -1.5372, -0.4986, -0.9689, 1.8758, 0.0415, 0.0557, -0.2040, 1.0570)
    entries = [
        (254, 4, [0]), (256, 4, [w]), (257, 4, [h]), (258, 3, [16]), (259, 3, [1]),
        (262, 3, [32803]), (273, 4, [0]), (277, 3, [1]), (278, 4, [h]), (279, 4, [len(strip)]),
        (284, 3, [1]), (33421, 3, [2, 2]), (33422, 1, [0, 1, 1, 2]),
        (50706, 1, [1, 4, 0, 0]), (50708, 2, b"Duskmeadow Test Camera\0"),
        (50714, 3, [black]), (50717, 3, [white]),
        (50721, 10, [v for m in matrix for v in (round(m * 10000), 10000)]),
        (50728, 5, [v for n in neutral for v in (round(n * 10000), 10000)]),
        (50778, 3, [21]),
    ]
    if gps:
        entries.append((34853, 4, [0]))
    for tag, change in (changes or {}).items():
        entries = [e for e in entries if e[0] != tag]
        if change is not None:
            entries.append((tag, change[0], list(change[1])))
    entries.sort(key=lambda e: e[0])
    fmt = {1: "B", 2: "B", 3: "H", 4: "I", 5: "I", 10: "i"}

    def packed(kind, vals):
        if kind == 2:
            return bytes(vals)
        return b"".join(struct.pack("<" + fmt[kind], v) for v in vals)

    def count(kind, vals):
        return len(vals) // 2 if kind in (5, 10) else len(vals)

    ifd_at = 8
    extra_at = ifd_at + 2 + 12 * len(entries) + 4
    ifd = struct.pack("<H", len(entries))
    values_blob = bytearray()
    patches = {}
    for tag, kind, vals in entries:
        data = packed(kind, vals)
        ifd += struct.pack("<HHI", tag, kind, count(kind, vals))
        if tag in (273, 34853):
            patches[tag] = 8 + len(ifd)
        if len(data) <= 4:
            ifd += data + b"\0" * (4 - len(data))
        else:
            ifd += struct.pack("<I", extra_at + len(values_blob))
            values_blob += data
            if len(values_blob) % 2:
                values_blob += b"\0"
    ifd += struct.pack("<I", 0)
    out = bytearray(b"II*\0" + struct.pack("<I", ifd_at)) + ifd + values_blob
    if gps:
        gps_at = len(out)
        struct.pack_into("<I", out, patches[34853], gps_at)
        data_at = gps_at + 2 + 12 * 4 + 4
        g = struct.pack("<H", 4)
        g += struct.pack("<HHI", 1, 2, 2) + b"N\0\0\0"
        g += struct.pack("<HHII", 2, 5, 3, data_at)
        g += struct.pack("<HHI", 3, 2, 2) + b"E\0\0\0"
        g += struct.pack("<HHII", 4, 5, 3, data_at + 24)
        g += struct.pack("<I", 0) + b"".join(struct.pack("<I", v) for v in gps)
        out += g
    struct.pack_into("<I", out, patches[273], len(out))
    return bytes(out + strip)


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("out", metavar="OUT.dng", help="file written")
    parser.add_argument("size", metavar="N", type=int, nargs="*", help="width and height (16 12 unless given)")
    args = parser.parse_args()
    if len(args.size) not in (0, 2):
        parser.error("give both the width and the height, or neither")
    with open(args.out, "wb") as f:
        f.write(dng_bytes(*(args.size or (16, 12))))
