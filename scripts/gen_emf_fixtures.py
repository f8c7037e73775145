#!/usr/bin/env python3
"""Writes tiny enhanced metafiles for the metafile tests: a sound one and copies whose
header or record sizes lie; and placeable Windows metafiles the same way (".wmf").

usage: gen_emf_fixtures.py OUTDIR
"""
import argparse
import os
import struct
import sys

EMR_HEADER = 1
EMR_EOF = 14
EMR_SETTEXTCOLOR = 24
EMR_SELECTOBJECT = 37
EMR_CREATEPEN = 38
EMR_CREATEBRUSHINDIRECT = 39
EMR_RECTANGLE = 43
EMR_STRETCHDIBITS = 81
EMR_EXTCREATEFONTINDIRECTW = 82
EMR_EXTTEXTOUTW = 84
EMR_POLYGON16 = 86
HEADER_SIZE = 108


def record(kind, payload):
    return struct.pack('<II', kind, 8 + len(payload)) + payload


def header(bounds, total, count, handles=2):
    left, top, right, bottom = bounds
    payload = struct.pack('<iiii', left, top, right, bottom)
    # frame in 0.01 mm at about 96 dpi
    payload += struct.pack('<iiii', 0, 0, min((right - left) * 26, 0x7FFFFFFF), min((bottom - top) * 26, 0x7FFFFFFF))
    payload += struct.pack('<IIIIHHIIIII', 0x464D4520, 0x10000, total, count, handles, 0, 0, 0, 0, 1920, 1080)
    payload += struct.pack('<II', 508, 285)
    payload += b'\0' * (HEADER_SIZE - 8 - len(payload))
    return record(EMR_HEADER, payload)


def metafile(bounds=(10, 10, 110, 60), shape=(20, 20, 100, 50)):
    body = record(EMR_CREATEBRUSHINDIRECT, struct.pack('<IIII', 1, 0, 0x000000FF, 0))
    body += record(EMR_SELECTOBJECT, struct.pack('<I', 1))
    body += record(EMR_RECTANGLE, struct.pack('<iiii', *shape))
    body += record(EMR_EOF, struct.pack('<III', 0, 16, 20))
    total = HEADER_SIZE + len(body)
    return bytearray(header(bounds, total, 5) + body)


def text_and_image_metafile():
    """A pen, a polygon, a font with a line of text and a 2 x 2 bitmap: the records that carry
    offsets of their own (string, spacing, bitmap header and bits), for the fuzzer to vary."""
    bounds = (0, 0, 100, 60)
    body = record(EMR_CREATEPEN, struct.pack('<IIiiI', 1, 0, 2, 0, 0x0000FF00))
    body += record(EMR_SELECTOBJECT, struct.pack('<I', 1))
    body += record(EMR_POLYGON16, struct.pack('<iiiiI', 5, 5, 60, 50, 3) + struct.pack('<6h', 5, 5, 60, 5, 30, 50))
    face = 'Sans'.encode('utf-16-le').ljust(64, b'\0')
    body += record(EMR_EXTCREATEFONTINDIRECTW,
                   struct.pack('<I5i8B', 2, -12, 0, 0, 0, 400, 0, 0, 0, 1, 0, 0, 0, 0) + face)
    body += record(EMR_SELECTOBJECT, struct.pack('<I', 2))
    body += record(EMR_SETTEXTCOLOR, struct.pack('<I', 0x00FF0000))
    text = 'Hi'.encode('utf-16-le')
    # Bounds, graphics mode, scales, then the text block: reference, count, string offset,
    # options, clip rectangle, spacing offset; the string and the spacing follow at 76 and 80.
    body += record(EMR_EXTTEXTOUTW,
                   struct.pack('<iiiiIff', 10, 10, 40, 30, 1, 1.0, 1.0)
                   + struct.pack('<iiIIIiiiiI', 10, 20, 2, 76, 0, 0, 0, 0, 0, 80) + text + struct.pack('<ii', 8, 8))
    # Destination, source, bitmap header at 80 (40 bytes), bits at 120 (16 bytes), copy.
    bitmap_header = struct.pack('<IiiHHIIiiII', 40, 2, 2, 1, 32, 0, 16, 0, 0, 0, 0)
    bits = struct.pack('<4I', 0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF)
    body += record(EMR_STRETCHDIBITS,
                   struct.pack('<iiiiiiiiiiIIIIIIii', 70, 10, 90, 30, 70, 10, 0, 0, 2, 2, 80, 40, 120, 16, 0,
                               0x00CC0020, 20, 20) + bitmap_header + bits)
    body += record(EMR_EOF, struct.pack('<III', 0, 16, 20))
    return bytearray(header(bounds, HEADER_SIZE + len(body), 10, handles=3) + body)


WMF_KEY = 0x9AC6CDD7
META_EOF = 0x0000
META_SETWINDOWORG = 0x020B
META_SETWINDOWEXT = 0x020C
META_CREATEBRUSHINDIRECT = 0x02FC
META_CREATEPENINDIRECT = 0x02FA
META_SELECTOBJECT = 0x012D
META_RECTANGLE = 0x041B


def wmf_record(function, payload):
    return struct.pack('<IH', 3 + len(payload) // 2, function) + payload


def placeable(box=(0, 0, 100, 50), inch=96, shape=None):
    """A placeable Windows metafile: a red rectangle without outline over shape (the whole box
    unless given), its box in units of 1/inch inch."""
    left, top, right, bottom = box
    sl, st, sr, sb = shape or box
    records = wmf_record(META_SETWINDOWORG, struct.pack('<hh', top, left))
    records += wmf_record(META_SETWINDOWEXT, struct.pack('<hh', bottom - top, right - left))
    records += wmf_record(META_CREATEBRUSHINDIRECT, struct.pack('<HIH', 0, 0x000000FF, 0))
    records += wmf_record(META_SELECTOBJECT, struct.pack('<H', 0))
    records += wmf_record(META_CREATEPENINDIRECT, struct.pack('<HhhI', 5, 0, 0, 0))
    records += wmf_record(META_SELECTOBJECT, struct.pack('<H', 1))
    records += wmf_record(META_RECTANGLE, struct.pack('<hhhh', sb, sr, st, sl))
    records += wmf_record(META_EOF, b'')
    words = (18 + len(records)) // 2
    header = struct.pack('<HHHIHIH', 1, 9, 0x300, words, 2, 8, 0)
    head = struct.pack('<IHhhhhHI', WMF_KEY, 0, left, top, right, bottom, inch, 0)
    checksum = 0
    for (w,) in struct.iter_unpack('<H', head):
        checksum ^= w
    return bytearray(head + struct.pack('<H', checksum) + header + records)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("out", metavar="OUTDIR", help="folder the metafiles are written into")
    out = parser.parse_args().out
    os.makedirs(out, exist_ok=True)
    files = {}
    files['rect.emf'] = metafile()
    lying = metafile()
    struct.pack_into('<I', lying, 48, len(lying) + 4096)  # total size past the end
    files['total-too-large.emf'] = lying
    header_lie = metafile()
    struct.pack_into('<I', header_lie, 4, 0x7FFFFFF0)  # header record size past the end
    files['header-too-large.emf'] = header_lie
    record_lie = metafile()
    struct.pack_into('<I', record_lie, HEADER_SIZE + 4, 0xFFFFFFF8)  # first record size
    files['record-too-large.emf'] = record_lie
    small = metafile()
    struct.pack_into('<I', small, HEADER_SIZE + 4, 4)  # a record shorter than its own header
    files['record-too-small.emf'] = small
    files['huge-bounds.emf'] = metafile(bounds=(0, 0, 2000000000, 2000000000))
    files['empty-bounds.emf'] = metafile(bounds=(10, 10, 10, 60))
    files['truncated.emf'] = metafile()[:60]
    no_end = metafile()
    no_end = no_end[:-20]
    struct.pack_into('<I', no_end, 48, len(no_end))
    files['no-end.emf'] = no_end
    files['rect.wmf'] = placeable()
    files['short.wmf'] = placeable()[:40]
    lying_words = placeable()
    struct.pack_into('<I', lying_words, 28, len(lying_words))  # twice the bytes there are
    files['lying-words.wmf'] = lying_words
    files['no-units.wmf'] = placeable(inch=0)
    files['empty-box.wmf'] = placeable(box=(10, 10, 10, 60))
    record_lie_wmf = placeable()
    struct.pack_into('<I', record_lie_wmf, 22 + 18, 0x7FFFFFFF)  # first record size
    files['record-too-large.wmf'] = record_lie_wmf
    files['inch-box.wmf'] = placeable(box=(0, 0, 1440, 720), inch=1440, shape=(0, 0, 720, 720))
    for name, data in files.items():
        with open(os.path.join(out, name), 'wb') as f:
            f.write(bytes(data))


if __name__ == '__main__':
    main()
