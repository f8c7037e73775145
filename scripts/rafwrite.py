#!/usr/bin/env python3
"""A small uncompressed RAF whose photosites lie on a 45° grid (a "SuperCCD" layout) that LibRaw
identifies and develops: the 128-byte header, a tiny JPEG whose Exif names the maker and the
model, the directory of sensor sizes, layout and white balance, and the 16-bit big-endian
sensor rows.
Usage as a program: rafwrite.py <out.raf>."""
import argparse
import struct
import sys


def be(fmt, *values):
    return struct.pack(">" + fmt, *values)


def raf_bytes(raw_width, raw_height, value, model=b"FinePix DMX", wb=(302, 302, 302, 302)):
    """value(row, col): the raw value of the sensor photosite; wb: the green, red, green and blue
    white balance levels."""
    make, name = b"FUJIFILM\0", model + b"\0"
    tiff = bytearray(b"MM\0*" + be("I", 8))
    strings_at = 8 + 2 + 2 * 12 + 4
    tiff += be("H", 2)
    tiff += be("HHII", 271, 2, len(make), strings_at)
    tiff += be("HHII", 272, 2, len(name), strings_at + len(make))
    tiff += be("I", 0) + make + name
    app1 = b"Exif\0\0" + bytes(tiff)
    jpeg = b"\xff\xd8\xff\xe1" + be("H", len(app1) + 2) + app1 + b"\xff\xd9"
    entries = [
        be("HH", 0x100, 4) + be("HH", raw_height, raw_width),  # full sensor size
        be("HH", 0x121, 4) + be("HH", raw_height, raw_width),  # sensor size used
        be("HH", 0x130, 2) + bytes([0, 0]),  # layout: rows along the diagonal, on a 45° grid
        be("HH", 0x2ff0, 8) + be("HHHH", *wb),
    ]
    directory = be("I", len(entries)) + b"".join(entries)
    data = b"".join(be("H", value(r, c)) for r in range(raw_height) for c in range(raw_width))
    head = bytearray(b"FUJIFILMCCD-RAW 0201FF383501")
    head += (model + b"\0" * 32)[:32] + b"0100"
    head += b"\0" * (128 - len(head))
    jpeg_at = len(head)
    directory_at = jpeg_at + len(jpeg)
    data_at = directory_at + len(directory)
    struct.pack_into(">IIIIII", head, 84, jpeg_at, len(jpeg), directory_at, len(directory), data_at, len(data))
    return bytes(head) + jpeg + directory + data


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("out", metavar="OUT.raf", help="file written")
    with open(parser.parse_args().out, "wb") as f:
        f.write(raf_bytes(64, 96, lambda r, c: 2000))
