#!/usr/bin/env python3
"""Writes the kept flat pictures under tests/fuzz-inputs/image_file/: one colour at sizes past a
real photo, each coded by its own encoder in a coding that spends almost nothing on a flat area
(lossless WebP by cwebp, arithmetic JPEG by cjpeg). Each is a few dozen bytes; the reader tests
check that they open. Needs cwebp (Debian: webp) and cjpeg (libjpeg-turbo-progs).
Run from anywhere: python3 scripts/gen_flat_inputs.py"""
import argparse
import os
import struct
import subprocess
import tempfile
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'fuzz-inputs', 'image_file')
COLOUR = bytes((20, 140, 220))


def flat_png(path, width, height):
    def chunk(tag, data):
        return struct.pack('>I', len(data)) + tag + data + struct.pack('>I', zlib.crc32(tag + data))
    packer = zlib.compressobj(9)
    row = b'\0' + COLOUR * width
    data = b''.join(packer.compress(row) for _ in range(height)) + packer.flush()
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
                + chunk(b'IDAT', data) + chunk(b'IEND', b''))


def lossless_webp(name, side, scratch):
    png = os.path.join(scratch, 'flat.png')
    flat_png(png, side, side)
    subprocess.run(['cwebp', '-quiet', '-lossless', '-m', '0', '-q', '0', png, '-o', os.path.join(ROOT, name)],
                   check=True)


# A progression without successive approximation: a DC refinement bit is coded at a fixed even
# probability, a bit a block, which a flat picture cannot pack.
SCANS = '0,1,2: 0 0 0 0;\n0: 1 63 0 0;\n1: 1 63 0 0;\n2: 1 63 0 0;\n'


def arithmetic_jpeg(name, width, height, scans=None):
    args = ['cjpeg', '-arithmetic'] + (['-scans', scans] if scans else []) + ['-outfile', os.path.join(ROOT, name)]
    encoder = subprocess.Popen(args, stdin=subprocess.PIPE)
    encoder.stdin.write(b'P6\n%d %d\n255\n' % (width, height))
    row = COLOUR * width
    for _ in range(height):
        encoder.stdin.write(row)
    encoder.stdin.close()
    if encoder.wait() != 0:
        raise SystemExit('cjpeg failed')


def main():
    argparse.ArgumentParser(description=__doc__.split('\n\n')[0]).parse_args()
    os.makedirs(ROOT, exist_ok=True)
    with tempfile.TemporaryDirectory() as scratch:
        lossless_webp('webp-lossless-flat-12000', 12000, scratch)
        lossless_webp('webp-lossless-flat-16383', 16383, scratch)
        arithmetic_jpeg('jpeg-arithmetic-flat-30000x6000', 30000, 6000)
        scans = os.path.join(scratch, 'scans.txt')
        with open(scans, 'w') as f:
            f.write(SCANS)
        arithmetic_jpeg('jpeg-arithmetic-progressive-flat-16384', 16384, 16384, scans)


if __name__ == '__main__':
    main()
