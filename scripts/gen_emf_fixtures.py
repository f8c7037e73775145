#!/usr/bin/env python3
"""Writes tiny enhanced metafiles for the metafile tests: a sound one and copies whose
header or record sizes lie.

usage: gen_emf_fixtures.py OUTDIR
"""
import os
import struct
import sys

EMR_HEADER = 1
EMR_EOF = 14
EMR_SELECTOBJECT = 37
EMR_CREATEBRUSHINDIRECT = 39
EMR_RECTANGLE = 43
HEADER_SIZE = 108


def record(kind, payload):
    return struct.pack('<II', kind, 8 + len(payload)) + payload


def header(bounds, total, count):
    left, top, right, bottom = bounds
    payload = struct.pack('<iiii', left, top, right, bottom)
    # frame in 0.01 mm at about 96 dpi
    payload += struct.pack('<iiii', 0, 0, min((right - left) * 26, 0x7FFFFFFF), min((bottom - top) * 26, 0x7FFFFFFF))
    payload += struct.pack('<IIIIHHIIIII', 0x464D4520, 0x10000, total, count, 2, 0, 0, 0, 0, 1920, 1080)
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


def main():
    out = sys.argv[1]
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
    for name, data in files.items():
        with open(os.path.join(out, name), 'wb') as f:
            f.write(bytes(data))


if __name__ == '__main__':
    main()
