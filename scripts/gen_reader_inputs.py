#!/usr/bin/env python3
"""Writes the kept reader inputs under tests/fuzz-inputs/: small damaged or extreme files, each
one that a reader once mishandled. The fuzz replay runs them; the reader tests read some of
them back. Run from anywhere: python3 scripts/gen_reader_inputs.py"""
import argparse
import os
import shutil
import struct
import subprocess
import tempfile
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'fuzz-inputs')


def write(target, name, data):
    folder = os.path.join(ROOT, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


def riff_chunk(tag, data, size=None):
    pad = b'\0' if len(data) % 2 else b''
    return tag + struct.pack('<I', len(data) if size is None else size) + data + pad


def png(width, height):
    def chunk(tag, data):
        return struct.pack('>I', len(data)) + tag + data + struct.pack('>I', zlib.crc32(tag + data))
    rows = b''.join(b'\0' + bytes([200, 60, 30]) * width for _ in range(height))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(rows, 9)) + chunk(b'IEND', b''))


# --- little-endian TIFF blocks for Exif ---------------------------------------------------------
ASCII, SHORT, LONG, RATIONAL = 2, 3, 4, 5
SIZES = {ASCII: 1, SHORT: 2, LONG: 4, RATIONAL: 8}


def pack_value(kind, value):
    if kind == ASCII:
        return value
    if kind == SHORT:
        return b''.join(struct.pack('<H', v) for v in value)
    if kind == LONG:
        return b''.join(struct.pack('<I', v) for v in value)
    return b''.join(struct.pack('<II', n, d) for n, d in value)


def ifd(entries, at, next_ifd=0):
    """entries: (tag, kind, value) sorted by tag; at: offset of the IFD in the TIFF block."""
    data_at = at + 2 + 12 * len(entries) + 4
    head = struct.pack('<H', len(entries))
    tail = b''
    for tag, kind, value in entries:
        raw = pack_value(kind, value)
        count = len(raw) // SIZES[kind]
        if len(raw) <= 4:
            head += struct.pack('<HHI', tag, kind, count) + raw.ljust(4, b'\0')
        else:
            head += struct.pack('<HHII', tag, kind, count, data_at + len(tail))
            tail += raw + (b'\0' if len(raw) % 2 else b'')
    return head + struct.pack('<I', next_ifd) + tail


def exif_tiff(gps_entries, camera=True):
    ifd0 = [(0x010F, ASCII, b'Canon\0'), (0x0110, ASCII, b'Canon EOS R5\0')] if camera else []
    # The GPS pointer's value is known only once IFD0's size is: lay IFD0 out twice.
    probe = ifd(ifd0 + [(0x8825, LONG, [0])], 8)
    gps_at = 8 + len(probe)
    first = ifd(ifd0 + [(0x8825, LONG, [gps_at])], 8)
    return b'II*\0' + struct.pack('<I', 8) + first + ifd(gps_entries, gps_at)


def jpeg_with_exif(tiff, tail=b'\xff\xd9'):
    app1 = b'Exif\0\0' + tiff
    return b'\xff\xd8\xff\xe1' + struct.pack('>H', len(app1) + 2) + app1 + tail


def gps(lat, lon, lat_ref=b'N\0', lon_ref=b'E\0'):
    return [(1, ASCII, lat_ref), (2,) + lat, (3, ASCII, lon_ref), (4,) + lon]


def heif_encoded(picture, suffix):
    """The picture encoded by libheif's encoder tool, or None without it."""
    encoder = shutil.which('heif-enc')
    if not encoder:
        return None
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, 'in.png')
        target = os.path.join(folder, 'out' + suffix)
        with open(source, 'wb') as f:
            f.write(picture)
        if subprocess.run([encoder, '-q', '50', source, '-o', target], capture_output=True).returncode != 0:
            return None
        with open(target, 'rb') as f:
            return f.read()


def main():
    # No arguments: the files go where the docstring says; -h prints it and writes nothing.
    argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter).parse_args()
    # An animated cursor whose last LIST chunk claims more bytes than the file has.
    anih = struct.pack('<9I', 36, 1, 1, 1, 1, 32, 1, 10, 1)
    body = (b'ACON' + riff_chunk(b'LIST', b'INFO' + riff_chunk(b'INAM', b'cursor\0'))
            + riff_chunk(b'anih', anih)
            + riff_chunk(b'LIST', b'fram' + riff_chunk(b'icon', b'\0' * 16), size=40))
    write('metadata_bytes', 'cursor-list-past-end.ani', b'RIFF' + struct.pack('<I', len(body)) + body)

    # A small AVIF of ours whose "ftyp" box claims 7.8 MB.
    write('metadata_bytes', 'avif-ftyp-past-end.avif', bytes.fromhex(
        '0077001c667479706176696600000000617669666d6966316d696166000000ea6d657461000000000000'
        '002168646c72000000000000000070696374000000000000000000000000000000000e7069746d000000'
        '00000100000022696c6f630000000044400001000100000000010e0001000000000000001d0000002369'
        '696e6600000000000100000015696e6665020000000001000061763031000000006a697072700000004b'
        '6970636f00000013636f6c726e636c78000200020006800000000c619e314381000c0000000014697370'
        '65000000000000000800000008000000107069786900000000030808080000001769706d616100000000'
        '00000000000481820384000000256d64617412000a081808bf6081010342320f18000a28a2840000b013'
        'a89a6e4659'))

    # GPS positions: a degree of 2^31, a position stored as text, 48°51′0″ N 2°21′0″ E.
    write('metadata_bytes', 'gps-degree-2-31.jpg', jpeg_with_exif(exif_tiff(gps(
        (RATIONAL, [(2 ** 31, 1), (0, 1), (0, 1)]), (RATIONAL, [(2, 1), (21, 1), (0, 1)])))))
    write('metadata_bytes', 'gps-as-text.jpg', jpeg_with_exif(exif_tiff(gps(
        (ASCII, b'48,51.0\0'), (ASCII, b'2,21.0\0')))))
    write('metadata_bytes', 'gps-48-51-0.jpg', jpeg_with_exif(exif_tiff(gps(
        (RATIONAL, [(48, 1), (51, 1), (0, 1)]), (RATIONAL, [(2, 1), (21, 1), (0, 1)])))))

    # A camera JPEG that ends inside the segment after its Exif block.
    write('metadata_file', 'header-only.jpg', jpeg_with_exif(exif_tiff(gps(
        (RATIONAL, [(48, 1), (51, 1), (0, 1)]), (RATIONAL, [(2, 1), (21, 1), (0, 1)]))),
        tail=b'\xff\xdb\x00\x43\x00\x01\x02'))

    # Pictures of extreme shape and an SVG without area.
    for w, h in ((1, 4000), (4000, 1), (65535, 1)):
        write('image_bytes', 'png-%dx%d.png' % (w, h), png(w, h))
    # HEIC and AVIF, which reach the HEIF reader by content only when given as bytes.
    for suffix in ('.heic', '.avif'):
        encoded = heif_encoded(png(8, 8), suffix)
        if encoded:
            write('image_bytes', 'heif-8x8' + suffix, encoded)
    write('image_bytes', 'svg-zero-size.svg',
          b"<svg xmlns='http://www.w3.org/2000/svg' width='0' height='0'/>")

    # Groups that each use the next twice, without a size: every level doubles the work of
    # drawing and measuring it, 2^40 elements in 3 KB.
    chain = [b"<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'><defs>",
             b"<g id='g40'><rect width='1' height='1'/></g>"]
    for i in range(39, -1, -1):
        chain.append(b"<g id='g%d'><use xlink:href='#g%d'/><use xlink:href='#g%d' x='1'/></g>" % (i, i + 1, i + 1))
    chain.append(b"</defs><use xlink:href='#g0'/></svg>")
    for target in ('image_file', 'shape_file', 'svg_shape'):
        write(target, 'svg-use-chain-40-levels', b''.join(chain))

    # Typed JSON numbers outside the range of the type they fill, and a gradient value.
    typed = {
        'rect-edge-overflow.json': '{"r":{"_t":"rect","_v":"2147483647,0,2147483647,1"}}',
        'rect-negative-edge.json': '{"r":{"_t":"rect","_v":"-2147483648,-2147483648,0,0"}}',
        'gradient.json': '{"g":{"_t":"gradient","_v":{"_t":"string","_v":"0,4278190080,1,4294967295"}}}',
        'gradient-not-object.json': '{"g":{"_t":"gradient","_v":"0,1"}}',
        'char-above-16-bits.json': '{"c":{"_t":"char","_v":"70000"}}',
        'float-overflow.json': '{"f":{"_t":"float","_v":"1e300"},"t":{"_t":"transform","_v":"1e300,0,0,0,1,0,0,0,1"}}',
    }
    for name, text in typed.items():
        write('typed_json', name, text.encode())


if __name__ == '__main__':
    main()
