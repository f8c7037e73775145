#!/usr/bin/env python3
"""Writes the starting inputs of the fuzz targets: small valid pictures of every format the
readers take, metadata blocks, project containers in both forms, typed JSON, path blobs, drop
payloads, instance messages and the text files of themes, languages, frames and shapes.

Everything is made here (pure Python, plus Debian's cjpeg, heif-enc and ffmpeg for the formats
that need a real encoder; those seeds are skipped when the tool is missing), so no outside file
is copied. Usage: gen_fuzz_seeds.py [--replay] <output folder>; one sub-folder per target.
--replay leaves out the seeds that reach faults still open (OPEN_FAULTS), for the test build's
replay; the fuzz runs take them all."""
import argparse
import base64
import gzip
import io
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pngwrite import png_bytes  # noqa: E402
from dngwrite import dng_bytes  # noqa: E402
from gen_raw_testfiles import broken_files, mono_dng, patches_dng  # noqa: E402
from gen_emf_fixtures import metafile as emf_metafile  # noqa: E402
from gen_emf_fixtures import text_and_image_metafile as emf_text_and_image  # noqa: E402
from gen_emf_fixtures import placeable as wmf_placeable  # noqa: E402

W, H = 12, 8


def pixels():
    """An RGBA gradient with a transparent corner, as rows of flat values."""
    rows = []
    for y in range(H):
        row = []
        for x in range(W):
            a = 0 if (x < 3 and y < 2) else 255
            row += [x * 20 % 256, y * 30 % 256, (x * y * 7) % 256, a]
        rows.append(row)
    return rows


def ppm():
    body = bytearray()
    for row in pixels():
        for i in range(0, len(row), 4):
            body += bytes(row[i:i + 3])
    return b"P6\n%d %d\n255\n" % (W, H) + bytes(body)


def bmp():
    rowsize = (W * 3 + 3) & ~3
    data = bytearray()
    for row in reversed(pixels()):
        line = bytearray()
        for i in range(0, len(row), 4):
            r, g, b = row[i:i + 3]
            line += bytes((b, g, r))
        line += b"\0" * (rowsize - len(line))
        data += line
    header = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + len(header) + len(data), 0, 0, 14 + len(header)) + header + bytes(data)


def tiny_gif(screen_w, screen_h, frame_w, frame_h):
    """A 35-byte GIF: a screen and one frame of the given sides over one LZW code."""
    out = b"GIF89a" + struct.pack("<HHBBB", screen_w, screen_h, 0x80, 0, 0) + b"\0\0\0\xff\xff\xff"
    return out + b"," + struct.pack("<HHHHB", 0, 0, frame_w, frame_h, 0) + b"\x02\x02\x44\x01\x00;"


def svg_pictures(png):
    """Drawings whose <image> holds a raster as a data: address, or names a file."""
    head = (b'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" '
            b'height="16"><rect width="24" height="16" fill="#08f"/><image width="12" height="8" xlink:href="')
    return {"svg-data-png": head + b"data:image/png;base64," + base64.b64encode(png) + b'"/></svg>',
            "svg-data-gif": head + b"data:image/gif;base64," + base64.b64encode(tiny_gif(4, 4, 4, 4)) + b'"/></svg>',
            "svg-file-reference": head + b'picture.png"/></svg>'}


def gif():
    """A two-frame 4-colour GIF with uncompressed-style LZW codes (clear code before each pixel)."""
    palette = bytes((0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255))

    def lzw(indices):
        # Code size 2: clear = 4, end = 5; a clear before every pixel keeps codes 3 bits wide.
        bits, nbits, out = 0, 0, bytearray()
        for code in [c for i in indices for c in (4, i)] + [5]:
            bits |= code << nbits
            nbits += 3
            while nbits >= 8:
                out.append(bits & 0xFF)
                bits >>= 8
                nbits -= 8
        if nbits:
            out.append(bits & 0xFF)
        blocks = b"".join(bytes((len(out[i:i + 255]),)) + bytes(out[i:i + 255]) for i in range(0, len(out), 255))
        return b"\x02" + blocks + b"\x00"

    out = b"GIF89a" + struct.pack("<HHBBB", W, H, 0xF1, 0, 0) + palette
    out += b"!\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00"
    for frame in range(2):
        out += b"!\xf9\x04\x04\x0a\x00\x00\x00"
        out += b"," + struct.pack("<HHHHB", 0, 0, W, H, 0)
        out += lzw([(x + y + frame) % 4 for y in range(H) for x in range(W)])
    return out + b";"


def psd(mode, depth, planes, version=1, packbits=False, mode_data=b"", width=W, height=H):
    """A Photoshop document with empty resource and layer sections and the merged image data;
    planes are per-channel functions of (x, y)."""
    size = depth // 8 if depth >= 8 else 0

    def row(plane, y):
        if depth == 1:
            bits = bytearray((width + 7) // 8)
            for x in range(width):
                if plane(x, y):
                    bits[x // 8] |= 0x80 >> (x % 8)
            return bytes(bits)
        return b"".join(struct.pack(">H" if size == 2 else ">B", plane(x, y)) for x in range(width))

    def pack(data):
        out = bytearray()
        for i in range(0, len(data), 128):
            chunk = data[i:i + 128]
            if chunk.count(chunk[0:1]) == len(chunk) and len(chunk) > 1:
                out += struct.pack(">b", 1 - len(chunk)) + chunk[0:1]
            else:
                out += struct.pack(">B", len(chunk) - 1) + chunk
        return bytes(out)

    out = b"8BPS" + struct.pack(">H", version) + b"\0" * 6
    out += struct.pack(">HIIHH", len(planes), height, width, depth, mode)
    out += struct.pack(">I", len(mode_data)) + mode_data + struct.pack(">I", 0)
    out += struct.pack(">Q" if version == 2 else ">I", 0)
    rows = [row(p, y) for p in planes for y in range(height)]
    if packbits:
        packed = [pack(r) for r in rows]
        out += struct.pack(">H", 1) + b"".join(struct.pack(">I" if version == 2 else ">H", len(r)) for r in packed)
        out += b"".join(packed)
    else:
        out += struct.pack(">H", 0) + b"".join(rows)
    return out


def tiff_tags():
    """The entries of the little-endian RGB TIFF strip below."""
    strip = ppm().split(b"255\n", 1)[1]
    return [(256, 3, 1, struct.pack("<H", W)), (257, 3, 1, struct.pack("<H", H)),
            (258, 3, 3, struct.pack("<HHH", 8, 8, 8)), (259, 3, 1, struct.pack("<H", 1)),
            (262, 3, 1, struct.pack("<H", 2)), (273, 4, 1, b"STRP"), (277, 3, 1, struct.pack("<H", 3)),
            (278, 3, 1, struct.pack("<H", H)), (279, 4, 1, struct.pack("<I", len(strip))),
            (282, 5, 1, struct.pack("<II", 72, 1)), (283, 5, 1, struct.pack("<II", 72, 1))]


def tiff(extra_tags=()):
    """A little-endian RGB TIFF strip with the given extra (tag, type, count, bytes) entries."""
    strip = ppm().split(b"255\n", 1)[1]
    tags = tiff_tags() + list(extra_tags)
    return tiff_file(sorted(tags), strip)


def tiff_file(tags, strip):
    count = len(tags)
    ifd_size = 2 + count * 12 + 4
    data_at = 8 + ifd_size
    blobs = bytearray()
    entries = bytearray()
    strip_at = None
    layout = []
    for tag, typ, n, value in tags:
        if value == b"STRP":
            layout.append((tag, typ, n, None))
            continue
        if len(value) <= 4:
            layout.append((tag, typ, n, value.ljust(4, b"\0")))
        else:
            if len(blobs) % 2:
                blobs += b"\0"
            layout.append((tag, typ, n, struct.pack("<I", data_at + len(blobs))))
            blobs += value
    if len(blobs) % 2:
        blobs += b"\0"
    strip_at = data_at + len(blobs)
    for tag, typ, n, value in layout:
        if value is None:
            value = struct.pack("<I", strip_at)
        entries += struct.pack("<HHI", tag, typ, n) + value
    return b"II*\0" + struct.pack("<I", 8) + struct.pack("<H", count) + bytes(entries) + b"\0\0\0\0" + bytes(blobs) + strip


def exif_tiff():
    """The TIFF structure of an Exif block: camera, dates, orientation, resolution and GPS."""
    def ascii(s):
        return s.encode() + b"\0"

    def rationals(*pairs):
        return b"".join(struct.pack("<II", a, b) for a, b in pairs)

    def ifd(entries, at, next_ifd=0):
        entries = sorted(entries)
        head = struct.pack("<H", len(entries))
        data_at = at + 2 + 12 * len(entries) + 4
        body, blobs = bytearray(), bytearray()
        for tag, typ, n, value in entries:
            if len(value) <= 4:
                body += struct.pack("<HHI", tag, typ, n) + value.ljust(4, b"\0")
            else:
                body += struct.pack("<HHII", tag, typ, n, data_at + len(blobs))
                blobs += value
                if len(blobs) % 2:
                    blobs += b"\0"
        return head + bytes(body) + struct.pack("<I", next_ifd) + bytes(blobs)

    gps = [(0, 1, 4, bytes((2, 3, 0, 0))), (1, 2, 2, b"N\0"), (2, 5, 3, rationals((52, 1), (31, 1), (1234, 100))),
           (3, 2, 2, b"E\0"), (4, 5, 3, rationals((13, 1), (24, 1), (0, 1))), (6, 5, 1, rationals((345, 10)))]
    exif = [(0x829A, 5, 1, rationals((1, 250))), (0x829D, 5, 1, rationals((28, 10))),
            (0x8827, 3, 1, struct.pack("<H", 200)), (0x9003, 2, 20, ascii("2024:02:29 13:45:10")),
            (0x9004, 2, 20, ascii("2024:02:29 13:45:10")), (0x920A, 5, 1, rationals((50, 1))),
            (0xA002, 4, 1, struct.pack("<I", W)), (0xA003, 4, 1, struct.pack("<I", H)),
            (0xA434, 2, 10, ascii("Lens 50mm")), (0xA001, 3, 1, struct.pack("<H", 1))]
    # Layout: header, IFD0, Exif IFD, GPS IFD.
    ifd0_entries = [(0x010F, 2, 9, ascii("Maker Co")), (0x0110, 2, 8, ascii("Model 7")),
                    (0x0112, 3, 1, struct.pack("<H", 6)), (0x011A, 5, 1, rationals((300, 1))),
                    (0x011B, 5, 1, rationals((300, 1))), (0x0128, 3, 1, struct.pack("<H", 2)),
                    (0x0132, 2, 20, ascii("2024:02:29 13:45:10")), (0x013B, 2, 7, ascii("Author")),
                    (0x8769, 4, 1, b"\0\0\0\0"), (0x8825, 4, 1, b"\0\0\0\0")]
    first = ifd(ifd0_entries, 8)
    exif_at = 8 + len(first)
    exif_block = ifd(exif, exif_at)
    gps_at = exif_at + len(exif_block)
    ifd0_entries = [e if e[0] not in (0x8769, 0x8825) else (e[0], 4, 1, struct.pack("<I", exif_at if e[0] == 0x8769 else gps_at))
                    for e in ifd0_entries]
    first = ifd(ifd0_entries, 8)
    return b"II*\0" + struct.pack("<I", 8) + first + exif_block + ifd(gps, gps_at)


XMP = (b'<?xpacket begin="\xef\xbb\xbf" id="W5M0MpCehiHzreSzNTczkc9d"?>'
       b'<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">'
       b'<rdf:Description rdf:about="" xmlns:xmp="http://ns.adobe.com/xap/1.0/" xmlns:dc="http://purl.org/dc/elements/1.1/"'
       b' xmp:Rating="4"><dc:subject><rdf:Bag><rdf:li>tree</rdf:li><rdf:li>lake</rdf:li></rdf:Bag></dc:subject>'
       b'</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end="w"?>')


def iptc():
    def ds(record, tag, value):
        return b"\x1c" + bytes((record, tag)) + struct.pack(">H", len(value)) + value
    data = ds(1, 90, b"\x1b%G") + ds(2, 0, b"\0\x04") + ds(2, 25, b"tree") + ds(2, 25, b"lake") + ds(2, 120, b"A caption")
    res = b"8BIM" + struct.pack(">H", 0x0404) + b"\0\0" + struct.pack(">I", len(data)) + data
    if len(res) % 2:
        res += b"\0"
    return b"Photoshop 3.0\0" + res


def segment(marker, payload):
    return b"\xff" + bytes((marker,)) + struct.pack(">H", len(payload) + 2) + payload


def jpeg_with_metadata(jpeg):
    """Inserts Exif, XMP, IPTC and a comment after the SOI of a JPEG."""
    return (jpeg[:2] + segment(0xE1, b"Exif\0\0" + exif_tiff()) + segment(0xE1, b"http://ns.adobe.com/xap/1.0/\0" + XMP)
            + segment(0xED, iptc()) + segment(0xFE, b"a comment") + jpeg[2:])


def png_with_metadata():
    png = png_bytes(W, H, pixels())

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    extra = chunk(b"pHYs", struct.pack(">IIB", 11811, 11811, 1)) + chunk(b"eXIf", exif_tiff())
    extra += chunk(b"iTXt", b"XML:com.adobe.xmp\0\0\0\0\0" + XMP) + chunk(b"tEXt", b"Comment\0hello")
    return png[:33] + extra + png[33:]


def svg(kind=0):
    if kind == 0:
        return (b'<svg xmlns="http://www.w3.org/2000/svg" width="24" height="16" viewBox="0 0 24 16">'
                b'<defs><linearGradient id="g"><stop offset="0" stop-color="#f00"/><stop offset="1" stop-color="#00f"/>'
                b'</linearGradient></defs><rect x="1" y="1" width="22" height="14" rx="3" fill="url(#g)"/>'
                b'<path d="M2 8 Q12 0 22 8 T2 8z" stroke="#000" fill="none"/><text x="4" y="12" font-size="6">Ab</text></svg>')
    return (b'<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100"><circle cx="50" cy="50" r="45"/>'
            b'<polygon points="50,5 95,95 5,95" fill="#fff" opacity="0.5"/></svg>')


def run_tool(args, out_path):
    try:
        subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(out_path, "rb") as f:
            return f.read()
    except (OSError, subprocess.CalledProcessError):
        return None


def encoded_pictures(tmp):
    """JPEG (baseline, progressive, grey, 4:2:0), HEIF/AVIF and WebP through Debian's encoders."""
    out = {}
    src = os.path.join(tmp, "in.ppm")
    with open(src, "wb") as f:
        f.write(ppm())
    pngsrc = os.path.join(tmp, "in.png")
    with open(pngsrc, "wb") as f:
        f.write(png_bytes(W, H, pixels()))
    for name, extra in (("jpeg-baseline", []), ("jpeg-progressive", ["-progressive"]),
                        ("jpeg-grey", ["-grayscale"]), ("jpeg-restart", ["-restart", "1", "-sample", "2x2"])):
        dst = os.path.join(tmp, name + ".jpg")
        data = run_tool(["cjpeg", "-quality", "80"] + extra + ["-outfile", dst, src], dst)
        if data:
            out[name] = data
    dst = os.path.join(tmp, "p.heic")
    data = run_tool(["heif-enc", "-q", "50", "-o", dst, pngsrc], dst)
    if data:
        out["heic"] = data
    dst = os.path.join(tmp, "p.avif")
    data = run_tool(["heif-enc", "-A", "-q", "50", "-o", dst, pngsrc], dst)
    if data:
        out["avif"] = data
    for name, codec in (("webp-lossy", []), ("webp-lossless", ["-lossless", "1"])):
        dst = os.path.join(tmp, name + ".webp")
        data = run_tool(["ffmpeg", "-v", "quiet", "-y", "-i", pngsrc, "-c:v", "libwebp"] + codec + [dst], dst)
        if data:
            out[name] = data
    return out


def riff_without_junk(data):
    """A RIFF file without its JUNK chunks (the room a muxer keeps for rewriting its headers).
    The index counts from the movie list, which stays as it was."""
    def chunks(body):
        out = b""
        off = 0
        while off + 8 <= len(body):
            cid = body[off:off + 4]
            size = struct.unpack("<I", body[off + 4:off + 8])[0]
            payload = body[off + 8:off + 8 + size]
            off += 8 + size + (size & 1)
            if cid == b"JUNK":
                continue
            if cid in (b"RIFF", b"LIST"):
                payload = payload[:4] + chunks(payload[4:])
            out += cid + struct.pack("<I", len(payload)) + payload + b"\0" * (len(payload) & 1)
        return out
    return chunks(data)


def video_clips(tmp):
    """Tiny clips (16 x 16, two frames in a second) in the containers and codecs Debian's FFmpeg
    writes, each within the video target's input cap."""
    out = {}
    source = ["ffmpeg", "-v", "quiet", "-y", "-f", "lavfi", "-i", "color=red:s=16x16:r=2:d=1"]
    for name, codec, extra in (("mp4-mpeg4", "mpeg4", []), ("mkv-mjpeg", "mjpeg", []),
                               ("avi-mjpeg", "mjpeg", []), ("webm-vp8", "libvpx", []),
                               ("ts-mpeg2", "mpeg2video", []), ("mov-mjpeg", "mjpeg", []),
                               ("mp4-h264", "libx264", []), ("flv-flv", "flv", []),
                               ("mp4-wide", "mpeg4", ["-aspect", "3:1"])):
        dst = os.path.join(tmp, name + "." + name.split("-")[0])
        data = run_tool(source + ["-c:v", codec, "-pix_fmt", "yuv420p"] + extra + [dst], dst)
        if data and name.startswith("avi"):
            data = riff_without_junk(data)
        if data:
            out[name] = data
    if "mp4-mpeg4" in out:
        src = os.path.join(tmp, "mp4-mpeg4.mp4")
        dst = os.path.join(tmp, "turned.mp4")
        data = run_tool(["ffmpeg", "-v", "quiet", "-y", "-i", src, "-c", "copy", "-metadata:s:v:0", "rotate=90", dst],
                        dst)
        if data:
            out["mp4-turned"] = data
    return out


def qstring(s):
    data = s.encode("utf-16-be")
    return struct.pack(">I", len(data)) + data


def qbytes(b):
    return struct.pack(">I", len(b)) + b


WARP_KEYS = ("warptopleft", "warptopright", "warpbottomright", "warpbottomleft", "warpleft1", "warpleft2",
             "warpright1", "warpright2", "warptop1", "warptop2", "warpbottom1", "warpbottom2")


# The index of a macro step id among the catalogue's sorted ids (each entry's id and its
# "BASIC_" twin), as the macro-steps target picks it from its first byte.
def macro_step_index(step_id):
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "editor", "shell", "macro",
                          "MacroFilterContainer.cpp")
    with open(source, encoding="utf-8") as f:
        ids = re.findall(r'\{"([^"]+)", QT_TRANSLATE_NOOP\("MACRO::MacroFilterContainer"', f.read())
    keys = sorted(set(ids) | {"BASIC_" + i for i in ids})
    return keys.index(step_id) % 256


def typed(tag, value):
    return {"_t": tag, "_v": value}


def typed_document():
    return {
        "version": typed("int", "1"),
        "name": typed("string", "Ünïcødé"),
        "on": typed("bool", "true"),
        "ratio": typed("double", "0.75"),
        "count": typed("ulonglong", "18446744073709551615"),
        "area": typed("rect", "1,2,30,40"),
        "areaf": typed("rectf", "0.5,0.5,10.25,3"),
        "size": typed("size", "640,480"),
        "where": typed("pointf", "-1.5,2"),
        "edge": typed("line", "0,0,10,10"),
        "font": typed("font", "DejaVu Sans"),
        "turn": typed("transform", "1,0,0,0,1,0,0,0,1"),
        "tags": typed("stringlist", ["a", "b"]),
        "steps": typed("list", [typed("int", "3"), typed("map", {"k": typed("char", "65")})]),
        "picture": typed("image", "pic0"),
        "blob": typed("bytearray", "blob0"),
    }


def project_entries():
    png = png_bytes(W, H, pixels())
    project = {"version": 1, "imageList": ["image0.png", "image1.png", "image0.png"],
               "decoration": typed("map", {"mode": typed("int", "0")})}
    macro = {"version": typed("int", "1"), "steps": typed("list", [typed("map", {"filter": typed("string", "blur"),
                                                                                       "radius": typed("int", "2")})])}
    return {
        "dmxproject.json": json.dumps(project).encode(),
        "image0.png": png,
        "image1.png": b"DUSKMEADOW-IMAGE" + struct.pack("<III", 2, 2, 0) + b"\xff\x00\x00\xff" * 4,
        "thumbnail.png": png,
        "meta.jpg": b"\xff\xd8" + segment(0xE1, b"Exif\0\0" + exif_tiff()) + b"\xff\xd9",
        "dmxmacro.json": json.dumps(macro).encode(),
        # As the writer lays it out: the thumbnail, preview and metadata routes find their entries.
        "dmxinfo.json": json.dumps({"version": 1, "format": "dmxproject", "width": W, "height": H,
                                    "thumbnail": "thumbnail.png", "image": "image0.png",
                                    "meta": "meta.jpg"}).encode(),
    }


def project_zip(entries, method=zipfile.ZIP_DEFLATED):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", method) as z:
        for name, data in entries.items():
            z.writestr(name, data)
    return buf.getvalue()


def project_stream(entries):
    out = struct.pack(">iii", 0x444D5800, 1, len(entries))
    for name, data in entries.items():
        out += qstring(name) + qbytes(data)
    return out


def path_id(components):
    out = b""
    for c in components:
        data = c.encode()
        out += struct.pack("<H", len(data) + 2) + data
    return out + b"\0\0"


def path_info(components):
    levels = [path_id(components[:i]) for i in range(len(components) + 1)]
    return struct.pack(">iii", 0xABCDEF, 0, len(levels)) + b"".join(qbytes(l) for l in levels)


def shell_items(parent, items):
    lists = [path_id(parent)] + [path_id(i) for i in items]
    header = 8 + 4 * len(items)
    offsets, at = [], header
    for l in lists:
        offsets.append(at)
        at += len(l)
    return struct.pack("<II", len(items), offsets[0]) + b"".join(struct.pack("<I", o) for o in offsets[1:]) + b"".join(lists)


def drop_record(fmt, data):
    return bytes((fmt,)) + struct.pack("<H", len(data)) + data


def instance_message(files, magic=0x444D5846):
    body = struct.pack(">II", magic, len(files)) + b"".join(qstring(f) for f in files)
    return qbytes(body)


# Seeds that reach a fault still open elsewhere (none at present): (target, seed name).
OPEN_FAULTS = set()


def sqlite_file(build, selector=0):
    """The bytes of a new SQLite file that build(connection) fills; selector goes in the header's
    application id, whose low byte the store targets read to pick their operations."""
    import sqlite3
    fd, path = tempfile.mkstemp(suffix=".sqlite")
    os.close(fd)
    try:
        db = sqlite3.connect(path)
        build(db)
        db.execute("PRAGMA application_id = %d" % selector)
        db.commit()
        db.close()
        with open(path, "rb") as f:
            return f.read()
    finally:
        os.remove(path)


def store_selectors(count):
    """Selectors naming every one of a store target's count operations, two an input."""
    return [(min(i + 1, count - 1) << 4) | i for i in range(0, count, 2)]


def input_caps():
    """Each target's largest input (libFuzzer's -max_len) as fuzz-limits.sh gives it; "*" for the rest."""
    caps = {}
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "fuzz-limits.sh")) as f:
        for line in f:
            m = re.match(r"\s*([a-z0-9_*]+)\) echo (\d+) ;;", line)
            if m:
                caps[m.group(1)] = int(m.group(2))
    return caps


def put_store(put, target, name, count, make):
    """One seed of a store file for each selector; make(selector) gives the bytes."""
    for selector in store_selectors(count):
        put(target, "%s-ops-%x%x" % (name, selector & 15, selector >> 4), make(selector))


def userset_file(rows, selector=0):
    """A "userset.sqlite" with the store's table and the given (type, name, value, seq) rows."""
    def build(db):
        db.execute("CREATE TABLE USERSET (ID INTEGER NOT NULL,TYPE INTEGER NOT NULL,NAME VARCHAR NOT NULL,"
                   "VALUE VARCHAR,SEQ INTEGER NOT NULL,CREATE_TIME INTEGER NOT NULL,PRIMARY KEY(ID))")
        db.execute("CREATE INDEX USERSET_TYPE_IDX ON USERSET(TYPE)")
        db.executemany("INSERT INTO USERSET(TYPE,NAME,VALUE,SEQ,CREATE_TIME) VALUES(?,?,?,?,1483369449000)", rows)
    return sqlite_file(build, selector)


def favorites_file(rows, schema="ID INTEGER NOT NULL,NAME VARCHAR NOT NULL,PATH VARCHAR NOT NULL,"
                                  "SEQ INTEGER NOT NULL,PRIMARY KEY(ID)", selector=0):
    """A "favorites.sqlite" with the store's table and (name, path components, seq) rows; the
    path is stored as one path id list."""
    def build(db):
        db.execute("PRAGMA page_size = 512")
        db.execute("CREATE TABLE FAVORITES (%s)" % schema)
        db.execute("CREATE INDEX FAVORITES_SEQ_IDX ON FAVORITES(SEQ)")
        for name, components, seq in rows:
            path = struct.pack(">iii", 0xABCDEF, 0, 1) + qbytes(path_id(components))
            db.execute("INSERT INTO FAVORITES(NAME,PATH,SEQ) VALUES(?,?,?)", (name, path, seq))
    return sqlite_file(build, selector)


def config_file(rows, schema="CATEGORY VARCHAR COLLATE NOCASE NOT NULL,NAME VARCHAR COLLATE NOCASE NOT NULL,"
                             "VALUE VARCHAR,PRIMARY KEY(CATEGORY, NAME)", selector=0):
    """A "config.sqlite" with the settings table and (category, name, value) rows."""
    def build(db):
        db.execute("PRAGMA page_size = 512")
        db.execute("CREATE TABLE CONFIG (%s)" % schema)
        db.executemany("INSERT INTO CONFIG VALUES(?,?,?)", rows)
    return sqlite_file(build, selector)


def media_store(paths, images, selector=0):
    """A "media.sqlite" with the thumbnail store's tables, its folder rows and (path index,
    file name, width, height, flag, rating, taken ms) image rows."""
    def build(db):
        # Small pages keep the seed small for the mutations.
        db.execute("PRAGMA page_size = 512")
        db.execute("CREATE TABLE CONFIG (NAME VARCHAR NOT NULL PRIMARY KEY, VALUE VARCHAR)")
        db.execute("CREATE TABLE PATH3 (PATH_ID INTEGER NOT NULL PRIMARY KEY, PATH VARCHAR NOT NULL UNIQUE, "
                   "OPTIONS VARCHAR NULL, MODIFY_TIME INTEGER NOT NULL)")
        db.execute("CREATE INDEX PATH3_MODIFY_TIME_IDX ON PATH3(MODIFY_TIME)")
        db.execute("CREATE TABLE IMAGES3 (IMAGE_ID INTEGER NOT NULL PRIMARY KEY, PATH_ID INTEGER NOT NULL, "
                   "FILENAME VARCHAR NOT NULL, FILETYPE INTEGER NOT NULL, WIDTH INTEGER NOT NULL, "
                   "HEIGHT INTEGER NOT NULL, SIZE INTEGER NOT NULL, GPS INTEGER NOT NULL, LATITUDE REAL NOT NULL, "
                   "LONGITUDE REAL NOT NULL, EXIF INTEGER NOT NULL, TAKEN_TIME INTEGER NOT NULL, "
                   "RATING INTEGER NOT NULL, IMAGE_COUNT INTEGER NOT NULL, DURATION INTEGER NOT NULL, "
                   "MAKE VARCHAR NULL, MODEL VARCHAR NULL, KEYWORDS VARCHAR NULL, FLAG INTEGER NOT NULL, "
                   "MODIFY_TIME INTEGER NOT NULL, THUMBNAIL_SIZE INTEGER NOT NULL, THUMBNAIL_TIME INTEGER NOT NULL, "
                   "THUMBNAIL_FLAG INTEGER NOT NULL, UNIQUE (PATH_ID, FILENAME), FOREIGN KEY (PATH_ID) "
                   "REFERENCES PATH3(PATH_ID) ON UPDATE CASCADE ON DELETE CASCADE)")
        for i, p in enumerate(paths):
            db.execute("INSERT INTO PATH3 (PATH_ID, PATH, MODIFY_TIME) VALUES (?, ?, 1483369449000)", (i + 1, p))
        for (folder, name, width, height, flag, rating, taken) in images:
            db.execute("INSERT INTO IMAGES3 (PATH_ID, FILENAME, FILETYPE, WIDTH, HEIGHT, SIZE, GPS, LATITUDE, "
                       "LONGITUDE, EXIF, TAKEN_TIME, RATING, IMAGE_COUNT, DURATION, MAKE, MODEL, KEYWORDS, FLAG, "
                       "MODIFY_TIME, THUMBNAIL_SIZE, THUMBNAIL_TIME, THUMBNAIL_FLAG) VALUES (?, ?, 0, ?, ?, 1000, 1, "
                       "48.5, 11.25, 1, ?, ?, 1, 0, 'Maker', 'Model', 'a,b', ?, 1483369449000, 0, 0, 0)",
                       (folder + 1, name, width, height, taken, rating, flag))
    return sqlite_file(build, selector)


def icc_profile(version=0x02100000, maker=None, model=None, desc=b"seed", gamma=1.0):
    """A small RGB matrix-shaper display profile with version-2 text tags."""
    def s15(v):
        return struct.pack(">i", int(round(v * 65536)))

    def xyz(x, y, z):
        return b"XYZ \0\0\0\0" + s15(x) + s15(y) + s15(z)

    def text(t):
        return (b"desc\0\0\0\0" + struct.pack(">I", len(t) + 1) + t + b"\0" + b"\0" * 8
                + b"\0\0\0" + b"\0" * 67)

    curve = b"curv\0\0\0\0" + struct.pack(">IH", 1, int(gamma * 256)) + b"\0\0"
    tags = [(b"desc", text(desc)), (b"wtpt", xyz(0.9642, 1.0, 0.8249)),
            (b"rXYZ", xyz(0.4361, 0.2225, 0.0139)), (b"gXYZ", xyz(0.3851, 0.7169, 0.0971)),
            (b"bXYZ", xyz(0.1431, 0.0606, 0.7142)), (b"rTRC", curve), (b"gTRC", curve), (b"bTRC", curve)]
    if maker is not None:
        tags.append((b"dmnd", text(maker)))
    if model is not None:
        tags.append((b"dmdd", text(model)))
    table = b""
    body = b""
    offset = 128 + 4 + 12 * len(tags)
    for sig, data in tags:
        while len(data) % 4:
            data += b"\0"
        table += sig + struct.pack(">II", offset + len(body), len(data))
        body += data
    size = offset + len(body)
    header = (struct.pack(">II", size, 0) + struct.pack(">I", version) + b"mntrRGB XYZ " + b"\0" * 12 + b"acsp"
              + b"\0" * 24 + b"\0" * 4 + s15(0.9642) + s15(1.0) + s15(0.8249) + b"\0" * 48)
    return header + struct.pack(">I", len(tags)) + table + body


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--replay", action="store_true", help="leave out the seeds of faults still open")
    parser.add_argument("root", metavar="OUTPUT_FOLDER", help="folder the seeds are written into")
    args = parser.parse_args()
    replay = args.replay
    root = args.root
    seeds = {}

    def put(target, name, data):
        if replay and (target, name) in OPEN_FAULTS:
            return
        seeds.setdefault(target, {})[name] = data

    tmp = tempfile.mkdtemp()
    try:
        encoded = encoded_pictures(tmp)
        clips = video_clips(tmp)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)

    png = png_bytes(W, H, pixels())
    pictures = {"png": png, "png-meta": png_with_metadata(), "gif": gif(), "bmp": bmp(), "tiff": tiff(),
                "svg": svg(0), "svg-small": svg(1), "ppm": ppm()}
    pictures.update(encoded)
    # Pictures inside drawings and GIF headers over next to no data: what the readers must bound.
    pictures.update(svg_pictures(png))
    pictures["gif-huge-frame"] = tiny_gif(16383, 16383, 16383, 16383)
    pictures["gif-huge-screen"] = tiny_gif(16383, 16383, 1, 1)
    if "jpeg-baseline" in encoded:
        pictures["jpeg-meta"] = jpeg_with_metadata(encoded["jpeg-baseline"])
    pictures["tiff-meta"] = tiff([(0x010F, 2, 9, b"Maker Co\0"), (0x0112, 3, 1, struct.pack("<H", 8)),
                                  (0x02BC, 1, len(XMP), XMP)])

    # image_bytes: the length picks the way of decoding, so each picture comes padded four ways.
    for name, data in pictures.items():
        for pad in range(4 if name.startswith("jpeg") else 2):
            put("image_bytes", "%s-%d" % (name, pad), data + b"\0" * pad)
    # gif_reader: the GIFs among them, and an interlaced frame off the screen's edge.
    for name, data in pictures.items():
        if data.startswith(b"GIF8"):
            put("gif_reader", name, data)
    interlaced = bytearray(pictures["gif"])
    at = interlaced.index(b",")
    interlaced[at + 1:at + 10] = struct.pack("<HHHHB", 2, 1, W, H, 0x40)
    put("gif_reader", "gif-interlaced-off-edge", bytes(interlaced))
    # png_reader: the PNGs among them.
    for name, data in pictures.items():
        if data.startswith(b"\x89PNG"):
            put("png_reader", name, data)
    # tiff_reader: the TIFFs among them, and the RGB strip as grey rows and as a palette.
    for name, data in pictures.items():
        if data.startswith(b"II*\0") or data.startswith(b"MM\0*"):
            put("tiff_reader", name, data)
    grey = [(262, 3, 1, struct.pack("<H", 1)), (277, 3, 1, struct.pack("<H", 1)), (258, 3, 1, struct.pack("<H", 8))]
    base = dict((t[0], t) for t in tiff_tags())
    for kind, extra in (("grey", grey),
                        ("palette", [(262, 3, 1, struct.pack("<H", 3)), (277, 3, 1, struct.pack("<H", 1)),
                                     (258, 3, 1, struct.pack("<H", 8)),
                                     (320, 3, 768, bytes(range(256)) * 6)])):
        tags = dict(base)
        for t in extra:
            tags[t[0]] = t
        put("tiff_reader", "tiff-" + kind, tiff_file(sorted(tags.values()), ppm().split(b"255\n", 1)[1]))
    # image_file: the content picks the suffix; an odd length asks for a thumbnail box.
    entries = project_entries()
    pictures["project"] = project_zip(entries)
    for name, data in pictures.items():
        put("image_file", name, data + b"\0" * (len(data) % 2))
        put("image_file", name + "-box", data + b"\0" * (1 - len(data) % 2))
    # image_frames: a mode byte (suffix, then the order the frames are asked in), then the file.
    for name, suffix in (("gif", 0), ("tiff", 1), ("png", 3)):
        for order in (0, 4, 8):
            put("image_frames", "%s-%d" % (name, order), bytes((suffix | order,)) + pictures[name])

    # Metadata from bytes and from files (the mode byte picks the suffix).
    metas = {k: v for k, v in pictures.items() if k in ("jpeg-meta", "png-meta", "tiff-meta", "heic", "avif", "webp-lossy", "gif")}
    metas["exif-only-jpeg"] = b"\xff\xd8" + segment(0xE1, b"Exif\0\0" + exif_tiff()) + b"\xff\xd9"
    for name, data in metas.items():
        put("metadata_bytes", name, data)
    for name, data in metas.items():
        put("metadata_file", name, data)
    put("metadata_file", "xmp-sidecar", XMP)
    # thumbnail_store: the store's file, as written by earlier runs (and a top-down BMP's height).
    # (Each store seed comes once for every pair of the target's operations; see put_store.)
    put_store(put, "thumbnail_store", "empty", 9, lambda sel: media_store([], [], sel))
    put_store(put, "thumbnail_store", "rows", 9, lambda sel: media_store(
        ["/p/a", "/p/b"], [(0, "x.jpg", 640, 480, 1, 3, 1483369449000), (0, "y.png", 10, -20, 0, 5, 0),
                           (1, "z.mp4", 1920, 1080, 2, 0, -1)], sel))
    # favorites_store: the favourites' file, sound and with the odd rows a damaged one has.
    put_store(put, "favorites_store", "empty", 8, lambda sel: favorites_file([], selector=sel))
    put_store(put, "favorites_store", "rows", 8, lambda sel: favorites_file(
        [("tmp", ["tmp"], 1), ("x", ["home", "x"], 2), ("d", ["dev"], 3)], selector=sel))
    put_store(put, "favorites_store", "odd-rows", 8, lambda sel: favorites_file(
        [("", ["tmp"], -9223372036854775808), ("same", ["tmp"], 5), ("top", ["dev"], 9223372036854775807)],
        selector=sel))
    put_store(put, "favorites_store", "loose-schema", 8, lambda sel: favorites_file(
        [("a", ["tmp"], "x"), ("b", [], None)], schema="ID,NAME,PATH,SEQ", selector=sel))
    # config_store: the settings file, with the values the pages store and some they do not.
    put_store(put, "config_store", "empty", 6, lambda sel: config_file([], selector=sel))
    put_store(put, "config_store", "rows", 6, lambda sel: config_file(
        [("Viewer", "Sort", "3"), ("viewer", "color", "-1"), ("Batch", "Save.SaveName", "mode=1&prefix=a%26b"),
         ("Editor", "Zoom", "nan"), ("General", "Language", None)], selector=sel))
    put_store(put, "config_store", "loose-schema", 6, lambda sel: config_file(
        [("Viewer", "Sort", b"\xff\x00"), (None, None, 7)], schema="CATEGORY,NAME,VALUE", selector=sel))
    # Damaged files, which go aside whole: later pages overwritten (page 1 intact), and no database.
    sound = config_file([("Fill", "k%d" % i, "x" * 100) for i in range(20)])
    put("config_store", "damaged-pages", sound[:512] + bytes((i * 131 + 17) & 0xFF for i in range(512, len(sound))))
    put("config_store", "garbage", b"g" * 4096)
    # macro_steps: a catalogue index, then the step's parameters over the worker's preset.
    for index in range(0, 256, 3):
        put("macro_steps", "step-%d" % index, bytes((index,)) + b"{}")
    put("macro_steps", "radius-amount", bytes((5,)) + b'{"radius": 3, "amount": 50, "level": 2}')
    # The 3D steps (the first two ids of the catalogue) with values far outside their panels.
    put("macro_steps", "3d-object-wild", bytes((0,)) + b'{"mode": 2, "cubetype": 3, "roundness": 1e9, '
        b'"offsetX": -1e300, "rotateX": 1e12, "distance": -5, "lights": {"brightness": 1e9}, "path": "/dev/zero"}')
    put("macro_steps", "3d-plane-fold", bytes((1,)) + b'{"mode": 15, "amount": 100, "number": 0}')
    # Stored warp maps (band type 3) through the transform worker: a fair one, then no size,
    # offsets that are no numbers and offsets far beyond any picture.
    warp_index = macro_step_index("BASIC_Warp")
    for name, org, offset in (("warp-mode3", "0,0,60,40", "-3,-2"), ("warp-zero-rect", "0,0,0,0", "-3,-2"),
                              ("warp-nan", "0,0,60,40", "nan,nan"), ("warp-far", "0,0,60,40", "2e6,-3e6")):
        band = {"mode": typed("int", "3"), "canTransform": typed("bool", "true"),
                "rect": typed("rectf", "-30,-20,60,40"),
                "topLeft": typed("pointf", "-30,-20"), "topRight": typed("pointf", "30,-20"),
                "bottomRight": typed("pointf", "30,20"), "bottomLeft": typed("pointf", "-30,20"),
                "center": typed("pointf", "30,20")}
        for key in WARP_KEYS:
            band[key] = typed("pointf", offset if key == "warptopleft" else "0,0")
        put("macro_steps", name, bytes((warp_index,)) + json.dumps({
            "mode": typed("string", "Transfrom"), "angle": typed("int", "0"), "orgRect": typed("rect", org),
            "keepOriginal": typed("bool", "true"), "transformParameters": typed("map", band)}).encode())
    # makernote: the MakerNote entry's bytes, an Olympus directory with a sub-directory.
    def makernote(big, sub_offset=None, count=None):
        e = ">" if big else "<"
        note = b"OLYMPUS\0" + (b"MM" if big else b"II") + struct.pack(e + "H", 3)
        entries = [(0x0202, 3, 1, struct.pack(e + "H", 1) + b"\0\0"), (0x2010, 13, 1, None)]
        main = len(note)
        sub = main + 2 + 12 * len(entries) + 4
        body = struct.pack(e + "H", len(entries) if count is None else count)
        for tag, kind, n, value in entries:
            value = struct.pack(e + "I", sub if sub_offset is None else sub_offset) if value is None else value
            body += struct.pack(e + "HHI", tag, kind, n) + value
        body += b"\0\0\0\0"
        lens = struct.pack(e + "HHI", 0x0201, 1, 4) + bytes((0, 0xFF, 1, 0x10))
        body += struct.pack(e + "H", 1) + lens + b"\0\0\0\0"
        return note + body
    put("makernote", "olympus-le", makernote(False))
    put("makernote", "olympus-be", makernote(True))
    put("makernote", "loop", makernote(False, sub_offset=12))
    put("makernote", "far-sub", makernote(False, sub_offset=0x7FFFFFF0))
    put("makernote", "overrunning-count", makernote(False, count=4000))
    put("makernote", "truncated", makernote(False)[:21])
    # obj_model: the whole file.
    put("obj_model", "quad", b"o quad\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
        b"vn 0 0 1\nvn 0 0 1\nvn 0 0 1\nvn 0 0 1\nf 1/1/1 2/2/2 3/3/3 4/4/4\n")
    put("obj_model", "no-normals", b"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n")
    put("obj_model", "outside-and-negative", b"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 9\nf -1 -2 -3\nf 0 1 2\n")
    put("obj_model", "material-and-groups", b"mtllib /dev/zero\nusemtl x\ng a\nv 0 0 0\nv 1 0 0\nv 0 1 0\n"
        b"f 1 2 3\ng b\nv 5 5 5\nf 2 3 4\n")
    put("obj_model", "no-shape", b"v 1 2 3\nvt 1 1\n# nothing else\n")
    # tflite_model: whole model files, small enough to run (python3-flatbuffers; skipped without it).
    try:
        import gen_tiny_tflite as tiny
    except ImportError:
        tiny = None
    if tiny and tiny.flatbuffers:
        put("tflite_model", "style-8", tiny.style_model(8, 0.5, 0.5).write())
        put("tflite_model", "x4-16", tiny.x4_model(16, 4).write())
        put("tflite_model", "conv-segment", tiny.conv_model([1, 4, 4, 3], 21, [1, 0, 0, 0, 0, 1], [0, 0], -1,
                                                              tiny.FLOAT32).write())
        put("tflite_model", "conv-matte", tiny.conv_model([1, 8, 8, 4], 1, [], [0.5], 0, tiny.FLOAT32).write())
        put("tflite_model", "conv-uint8", tiny.conv_model([1, 4, 4, 3], 1, [], [], 0, tiny.UINT8).write())
        put("tflite_model", "unsupported", tiny.unsupported_model().write())
        put("tflite_model", "mismatched", tiny.mismatched_model().write())
    # page_meshes: a byte for the photo's shape, then a page step's parameters.
    for mode in range(10, 17):
        put("page_meshes", "mode-%d" % mode, bytes((mode,)) + json.dumps({"mode": mode, "amount": 50, "amplitude": 50,
            "number": 3, "curlheight": 50, "curlpostl": 80, "curlleftamount": 60, "curlrightlevel": -40}).encode())
    put("page_meshes", "fold-no-panels", bytes((2,)) + b'{"mode": 15, "amount": -100, "number": 0}')
    put("page_meshes", "wild", bytes((7,)) + b'{"mode": 11, "curlheight": 1e300, "curlleftlevel": -1e9, '
        b'"curlrightamount": "x", "amount": 1e12}')
    # property_pages: an index among the editable steps, then the parameters the page shows.
    for index in range(0, 256, 2):
        put("property_pages", "step-%d" % index, bytes((index,)) + b"{}")
    put("property_pages", "radius-amount", bytes((5,)) + b'{"radius": 3, "amount": 50, "strength": 1.5}')
    # video_file: the whole clip (the length picks the suffix).
    for name, data in clips.items():
        put("video_file", name, data)
    # file_preview: the whole file; an odd-length TIFF is named as a raw file.
    for name, data in list(pictures.items()) + list(metas.items()):
        put("file_preview", name, data)
        if data.startswith((b"II*", b"MM\0*")):
            put("file_preview", name + "-raw", data + b"\0" * (1 - len(data) % 2))

    # exif_change: change count (with 0x80 saved and read again), four bytes a change (kind,
    # entry id, value kind, value), picture. Round trips reach the most features and fill the
    # corpus by themselves: two seeds ask for one.
    base = metas.get("jpeg-meta", metas["exif-only-jpeg"])
    put("exif_change", "none", b"\0" + base)
    put("exif_change", "rating-comment-keywords", bytes((0x83, 0, 10, 1, 6, 0, 9, 0, 6, 0, 11, 4, 1)) + base)
    put("exif_change", "resolution-gps", bytes((3, 0, 44, 2, 90, 0, 49, 3, 200, 2, 49, 0, 0)) + base)
    put("exif_change", "remove-dpi-prepare", bytes((4, 2, 22, 0, 0, 3, 0, 96, 96, 4, 0, 0, 0, 5, 0, 40, 30)) + base)
    put("exif_change", "png", bytes((2, 0, 9, 0, 6, 2, 11, 0, 0)) + metas["png-meta"])
    put("exif_change", "png-saved", bytes((0x82, 0, 9, 0, 6, 2, 11, 0, 0)) + metas["png-meta"])

    # CR3: ftyp "crx ", moov with the Canon box holding CMT1 to CMT4.
    tiff_block = exif_tiff()

    def box(kind, payload):
        return struct.pack(">I", 8 + len(payload)) + kind + payload
    canon = bytes((0x85, 0xc0, 0xb6, 0x87, 0x82, 0x0f, 0x11, 0xe0, 0x81, 0x11, 0xf4, 0xce, 0x46, 0x2b, 0x6a, 0x48))
    cmts = box(b"CMT1", tiff_block) + box(b"CMT2", tiff_block) + box(b"CMT3", b"II*\0\x08\0\0\0\0\0\0\0\0\0") + box(b"CMT4", tiff_block)
    cr3 = box(b"ftyp", b"crx \0\0\0\1crx isom") + box(b"moov", box(b"uuid", canon + cmts) + box(b"trak", b"")) + box(b"mdat", b"\0" * 16)
    put("cr3", "canon", cr3)
    put("cr3", "no-cmt3", box(b"ftyp", b"crx \0\0\0\1") + box(b"moov", box(b"uuid", canon + box(b"CMT1", tiff_block))))
    put("metadata_file", "cr3", cr3)

    # Project containers as whole files: zip (stored and deflated) and the stream form.
    zipped = project_zip(entries)
    put("project_container", "zip", zipped)
    put("project_container", "zip-stored", project_zip(entries, zipfile.ZIP_STORED))
    put("project_container", "stream", project_stream(entries))
    put("project_reader", "zip", zipped)
    put("project_reader", "stream", project_stream(entries))
    doc = dict(entries)
    doc["dmxproject.json"] = json.dumps(typed_document()).encode()
    put("project_reader", "typed", project_stream(doc))
    gradient = {"version": typed("int", "1"), "fill": typed("gradient", "0,#ff000000,1,#ffffffff")}
    doc["dmxproject.json"] = json.dumps(gradient).encode()
    put("project_reader", "gradient", project_stream(doc))
    macro_entries = {"dmxmacro.json": entries["dmxmacro.json"], "dmxinfo.json": entries["dmxinfo.json"]}
    put("macro_reader", "zip", project_zip(macro_entries))
    put("macro_reader", "stream", project_stream(macro_entries))
    put("macro_reader", "version2", project_stream({"dmxmacro.json": b'{"version":{"_t":"int","_v":"2"}}'}))
    # Batch settings files: a version-2 panel and a version-1 one that is upgraded on reading.
    def tmap(members):
        return typed("map", members)
    batch2 = {
        "version": typed("int", "2"),
        "crop": tmap({"enabled": typed("bool", "true"), "left": typed("int", "600"), "right": typed("int", "600")}),
        "resize": tmap({"axis": typed("string", "longer"), "longer": typed("int", "40000"),
                        "interpolation": typed("string", "sharper")}),
        "color": tmap({"enabled": typed("bool", "true"),
                       "Color": tmap({"contrast": typed("int", "20"), "colorFilter": typed("string", "Sepia")})}),
        "filter": tmap({"Sharpen": tmap({"amount": typed("int", "2")})}),
        "film": typed("list", [tmap({"action": typed("string", "Film"), "actionName": typed("string", "F"),
                                     "parameters": tmap({"mode": typed("string", "Kodak")}),
                                     "enabled": typed("bool", "true")})]),
    }
    put("batch_settings", "v2", project_zip({"dmxbat.json": json.dumps(batch2).encode()}))
    batch1 = {"version": typed("int", "1"),
              "color": typed("stringlist", ["Sepia", "Negative"]),
              "filter": tmap({"Decolor": typed("int", "255"), "Brighten": typed("int", "5")})}
    put("batch_settings", "v1", project_stream({"dmxbat.json": json.dumps(batch1).encode()}))
    put("batch_settings", "array", project_stream({"dmxbat.json": b"[1,2]"}))

    # Typed JSON as whole text; an odd length is read without a resource handler.
    document = json.dumps(typed_document()).encode()
    put("typed_json", "document", document + b" " * (len(document) % 2))
    put("typed_json", "no-handler", document + b" " * (1 - len(document) % 2))
    put("typed_json", "gradient", json.dumps(gradient).encode())
    put("typed_json", "nested", json.dumps({"m": typed("map", {"l": typed("list", [typed("rect", "0,0,1,1")])})}).encode())
    # Levels as project and macro files hold them: good, out-of-range and miscounted maps.
    level_channel = {"gamma": 1.5, "inputLow": 10.0, "inputHigh": 240.0, "outputLow": 0.0, "outputHigh": 255.0}
    put("level_map", "four", json.dumps({"n": 4, "c": [level_channel] * 4}).encode())
    put("level_map", "wild", json.dumps({"n": 1, "c": [{"gamma": 0, "inputLow": 300, "inputHigh": -4,
                                                          "outputLow": -1e30, "outputHigh": 1e30}]}).encode())
    put("level_map", "short", json.dumps({"n": 4, "c": [level_channel] * 3}).encode())
    put("level_map", "text", json.dumps({"n": "2", "c": [{"gamma": "x"}, 5]}).encode())

    # Gradient shape maps: a selector byte (target size, empty band), then typed JSON.
    def shape(mode, inner, outer, rect="-100,-50,200,100", centre="100,50", angle="30"):
        return json.dumps({"mode": typed("int", str(mode)), "inverted": typed("bool", "false"),
                           "rect": typed("rectf", rect), "innerPoint": inner, "outerPoint": outer,
                           "center": typed("pointf", centre), "angle": typed("double", angle)}).encode()
    put("shape_map", "circular", b"\x3a" + shape(0, typed("pointf", "16,16"), typed("pointf", "100,50")))
    put("shape_map", "linear", b"\x25" + shape(1, typed("double", "16"), typed("double", "50")))
    put("shape_map", "reflected", b"\x91" + shape(2, typed("double", "16"), typed("double", "50")))
    put("shape_map", "empty-rect", b"\x3a" + shape(1, typed("double", "16"), typed("double", "50"), rect="0,0,0,0"))
    put("shape_map", "zero-axes", b"\x3a" + shape(0, typed("pointf", "0,0"), typed("pointf", "0,0")))
    put("shape_map", "nan", b"\x3a" + shape(1, typed("double", "nan"), typed("double", "inf"), angle="inf"))
    put("shape_map", "other-mode", b"\x3a" + shape(9, typed("double", "16"), typed("double", "50")))

    # Mask clipboard data: the stream container with "dmxmask.json".
    def mask_entry(version, mask):
        return project_stream({"dmxmask.json": json.dumps({"version": typed("int", version), "mask": mask}).encode()})
    shape_mask = {"mode": typed("string", "shape"), "shapeParameters": json.loads(shape(0, typed("pointf", "4,4"), typed("pointf", "10,8")))}
    put("mask_clipboard", "shape", mask_entry("421", shape_mask))
    put("mask_clipboard", "brush-no-bitmap", mask_entry("421", {"mode": typed("string", "brush")}))
    put("mask_clipboard", "version420", mask_entry("420", shape_mask))
    put("mask_clipboard", "nan-shape", mask_entry("421", {"mode": typed("string", "shape"), "shapeParameters": json.loads(shape(1, typed("double", "nan"), typed("double", "0"), rect="0,0,0,0"))}))

    # Drawing-brush strokes: a selector byte (band threads, picture size), then typed JSON.
    def brush_stroke(points, **keys):
        base = {"mode": typed("int", "0"), "radius": typed("int", "9"), "spacing": typed("int", "10"),
                "spaceMin": typed("double", "0.01"), "spaceMax": typed("double", "2"),
                "strength": typed("double", "0.5"), "useSpacing": typed("bool", "true"),
                "orgRadius": typed("int", "45"), "opacity": typed("int", "100")}
        base.update(keys)
        base["pointList"] = typed("list", [typed("point", p) for p in points])
        return base
    def strokes(*items, tip=None):
        doc = {"strokes": typed("list", [typed("map", s) for s in items])}
        if tip is not None:
            doc["tip"] = typed("string", base64.b64encode(tip).decode())
        return json.dumps(doc).encode()
    line = ["40,20", "5,5", "5,5", "5,5"]
    put("brush_strokes", "plain", b"\x7b" + strokes(brush_stroke(line)))
    put("brush_strokes", "sync", b"\x7a" + strokes(brush_stroke(line)))
    put("brush_strokes", "jitter", b"\x7b" + strokes(brush_stroke(line, jitterParams=typed("map", {
        "jitter-color": typed("string", "255, 0, 0, 0, 0, 255"), "jitter-angle": typed("string", "-30, 30"),
        "jitter-scale": typed("string", "0.5, 2"), "jitter-count": typed("string", "3"),
        "jitter-angletype": typed("string", "follow")}))))
    put("brush_strokes", "layer-xor", b"\x5b" + strokes(brush_stroke(line, opacity=typed("int", "50"),
                                                                      blendMode=typed("int", "15"))))
    put("brush_strokes", "coverage", b"\x5b" + strokes(brush_stroke(line, drawmode=typed("int", "1"))))
    put("brush_strokes", "odd", b"\x33" + strokes(brush_stroke(["2000000000,5", "-2000000000,5", "1,1"],
                                                                 radius=typed("int", "10000000"),
                                                                 orgRadius=typed("int", "-5"))))
    put("brush_strokes", "tip-file", b"\x7b" + strokes(
        brush_stroke(line, mode=typed("int", "1"), path=typed("string", "tip"), maskType=typed("int", "2"),
                     angle=typed("int", "30"), aspect=typed("int", "-40")),
        tip=png_bytes(6, 4, [[(x * 40 + y * 60) % 256 if c < 3 else 255 for x in range(6) for c in range(4)]
                             for y in range(4)])))
    put("brush_strokes", "tip-junk", b"\x7b" + strokes(brush_stroke(line, mode=typed("int", "1"),
                                                                     path=typed("string", "tip")), tip=b"junk"))

    # Liquify and mixer strokes: a selector byte (engine, picture size), then typed JSON.
    def record(mode, points, **keys):
        base = {"mode": typed("int", str(mode)), "radius": typed("int", "6"), "radiusMax": typed("int", "12"),
                "amount": typed("double", "0.5"), "mix": typed("int", "50")}
        base.update(keys)
        base["pointList"] = typed("list", [typed("point", p) for p in points])
        return base
    def records(*items):
        return json.dumps({"strokes": typed("list", [typed("map", r) for r in items])}).encode()
    drag = ["10,10", "14,12", "20,15", "26,18"]
    put("brush_records", "liquify-move", b"\x7a" + records(record(2, drag)))
    put("brush_records", "liquify-modes", b"\x7a" + records(*[record(m, drag[:2]) for m in range(7)]))
    put("brush_records", "mixer", b"\x7b" + records(record(2, drag)))
    put("brush_records", "mixer-edges", b"\x7b" + records(record(2, ["0,0", "-40,3", "2000000000,5"]),
                                                           record(2, ["5,5"], radius=typed("int", "-3"))))
    put("brush_records", "odd", b"\x32" + records(record(2, drag, amount=typed("double", "nan"),
                                                              radius=typed("double", "inf"),
                                                              radiusMax=typed("int", "0"))))

    # Paint bucket history: a selector with both top bits (picture 26 x 36 for 0xc4), the packed
    # mask as a PNG whose alpha holds the bits (2-byte length first), then typed JSON entries.
    def packed_png(width, height):
        return png_bytes(width, height, [[v for x in range(width) for v in (0, 0, 0, 0xf0 if (x + y) % 2 else 0x0f)]
                                         for y in range(height)])
    def bucket(picture, *entries):
        return (b"\xc4" + struct.pack(">H", len(picture)) + picture
                + json.dumps({"data": typed("list", [typed("map", e) for e in entries])}).encode())
    def bucket_entry(size, **keys):
        base = {"mode": typed("int", "2"), "maskSize": typed("size", size),
                "brush": typed("string", "type=color&color=4294901760&opacity=200"), "blend": typed("int", "0"),
                "blurMask": typed("bool", "true"), "transparent": typed("bool", "false")}
        base.update(keys)
        return base
    put("brush_records", "bucket-fit", bucket(packed_png(4, 36), bucket_entry("26,36")))
    put("brush_records", "bucket-transparent", bucket(packed_png(4, 36), bucket_entry(
        "26,36", transparent=typed("bool", "true"), blend=typed("int", "99"))))
    put("brush_records", "bucket-huge", bucket(packed_png(4, 36), bucket_entry("2000000000,2000000000")))
    put("brush_records", "bucket-wrong-rows", bucket(packed_png(3, 5), bucket_entry("26,36")))
    put("brush_records", "bucket-no-mask", bucket(b"", bucket_entry("26,36"), bucket_entry("-1,-1")))
    # Brush definition files: every key, the jitter lists, and lines the reader skips.
    put("brush_definition", "image", b"# a stamped brush\nspacing=12\nstrength-range=20, 80\n"
        b"space-range=0.05,1.5\npreview-scale=0.5\nbrush-size=18\nmask-type=pattern\n")
    put("brush_definition", "internal", b"mode=internal\ninternal-name=sprinkle2\ninternal-radius=1.5\n")
    put("brush_definition", "scatter", b"mode=color\njitter-color=255, 0, 0, 0, 0, 255\n"
        b"jitter-angle=-30, 30\njitter-angletype=follow\njitter-opacity=60, 255\njitter-scale=0.2, 1.5\n"
        b"jitter-position=-2, 2\njitter-count=3\njitter-imageorder=0, 4\n")
    put("brush_definition", "hue", b"jitter-userhue=1\njitter-hue=-40, 40\njitter-colortype=absolute\n"
        b"jitter-saturation=200\njitter-lightness=140\njitter-position-x=-1, 1\njitter-position-y=0.5\n")
    put("brush_definition", "odd", b"[section]\n=5\n;c\n  spacing = -7 \nbrush-size=99999999999\n"
        b"jitter-hue=-2147483648\njitter-scale=nan, inf, 1e308\njitter-color=1, 2\n"
        b"strength-range=,\nmask-type=fixed\r\n\xef\xbb\xbfmode=\xff\xfe\n")

    # Object maps: a selector byte (style kind, text object, save mode), then typed JSON.
    object_map = {
        "rect": typed("rectf", "60,-20,-120,40"), "pos": typed("pointf", "300.25,200.5"),
        "rotation": typed("double", "12.5"), "opacity": typed("double", "0.625"),
        "visible": typed("bool", "true"), "refSize": typed("sizef", "1600,900"),
        "anchor": typed("string", "bottom-right"), "anchorX": typed("double", "-20"),
        "anchorY": typed("double", "-10"), "anchorRefRect": typed("rectf", "0,0,1600,900"),
        "compositionMode": typed("string", "multiply"),
        "distortion": typed("map", {"enabled": typed("bool", "true"), "perspective": typed("list", [
            typed("pointf", "0.1,0"), typed("pointf", "1,0"), typed("pointf", "1,1"), typed("pointf", "0,0.8")]),
            "warp": typed("map", {"id": typed("string", "arc"), "amount": typed("int", "30"),
                                  "orientation": typed("string", "vertical")})}),
        "overlay": typed("map", {"enabled": typed("bool", "true"), "type": typed("int", "2"),
                                 "items": typed("map", {"overlay1": typed("map", {"type": typed("string", "mask")})})}),
        "shadowMode": typed("string", "DropShadow"), "dropShadowLength": typed("int", "60"),
        "dropShadowRadius": typed("int", "12"), "dropShadowColor": typed("uint", "2147483648"),
        "outlineEnabled": typed("bool", "true"), "outlineColor": typed("uint", "4294901760"),
        "outlineOnly": typed("bool", "true"), "longShadowPerspective": typed("int", "250"),
        "text": typed("string", "[NAME] 1"), "fontSize": typed("double", "40"),
    }
    object_text = json.dumps(object_map).encode()
    put("object_map", "text-mode2", b"\x29" + object_text)
    put("object_map", "shape-mode0", b"\x02" + object_text)
    # Overlay stacks as stored projects may hold them: every type, shipped and missing assets,
    # wrong kinds and absurd values.
    stack = typed("map", {"enabled": typed("bool", "true"), "type": typed("string", "x"), "items": typed("map", {
        "overlay1": typed("map", {"type": typed("string", "pattern"),
                                  "path": typed("string", ":/res/overlay/patternmask/free/dots.svg"),
                                  "params": typed("map", {"scale": typed("int", "2147483647"),
                                                          "rotate": typed("double", "nan"),
                                                          "background": typed("string", "garbage")})}),
        "overlay2": typed("map", {"type": typed("string", "texture"),
                                  "path": typed("string", ":/res/overlay/texture/free/stone.png"),
                                  "params": typed("map", {"scale": typed("double", "1e300"),
                                                          "amount": typed("int", "-2147483648")})}),
        "overlay3": typed("map", {"type": typed("string", "mask"), "path": typed("string", "/nonexistent/m.ini"),
                                  "params": typed("list", [typed("int", "1")])}),
        "overlay4": typed("map", {"type": typed("int", "7"), "path": typed("list", []),
                                  "params": typed("map", {"fit": typed("string", "stretch")})}),
        "overlay5": typed("map", {"type": typed("string", "dirt"),
                                  "path": typed("string", ":/res/overlay/dirt/free/dust.png"),
                                  "params": typed("map", {"shadow": typed("bool", "true"), "type": typed("int", "2"),
                                                          "angle": typed("int", "2147483647"),
                                                          "fit": typed("int", "-5")})}),
        "overlay6": typed("string", "mask")})})
    put("object_map", "shape-overlays", b"\x02" + json.dumps(dict(object_map, overlay=stack)).encode())
    # Text warps from the catalogue, with absurd parameters and corners out of range.
    for name, warp, amount, option in (("text-warp-arc", "Arc", "2147483647", "-2147483648"),
                                       ("text-warp-circular", "Circular", "-100", "100"),
                                       ("text-warp-rise", "Rise", "100", "2147483647")):
        warped = dict(object_map, distortion=typed("map", {
            "enabled": typed("bool", "true"), "perspective": typed("list", [
                typed("pointf", "1.4,-0.2"), typed("pointf", "1,0"), typed("pointf", "0.5,0.5"), typed("pointf", "0,1")]),
            "warp": typed("map", {"id": typed("string", warp), "amount": typed("int", amount),
                                  "option": typed("int", option), "orientation": typed("string", "vertical")})}))
        put("object_map", name, b"\x29" + json.dumps(warped).encode())
    put("object_map", "filter-mode1", b"\x16" + object_text)
    glass = dict(object_map, scale=typed("int", "250"), shapeFile=typed("string", "basic-01"),
                 strokeWidth=typed("int", "6"), position=typed("pointf", "0.4,0.6"),
                 positionChanged=typed("bool", "true"))
    put("object_map", "glass-mode0", b"\x97" + json.dumps(glass).encode())
    # Filter objects: an upper-case filter, an ellipse, then a broken one (unknown filter, NaN
    # strength, a rectangle far too large for a picture).
    blur = dict(object_map, filter=typed("string", "BLUR"), strength=typed("int", "80"),
                shape=typed("string", "ellipse"), rect=typed("rectf", "-6,-4,12,8"))
    put("object_map", "filter-blur-ellipse", b"\x86" + json.dumps(blur).encode())
    jitter = dict(blur, filter=typed("string", "jitter"), angle=typed("int", "30"), shape=typed("string", ""),
                  rect=typed("rectf", "10,-2,-14,9"))
    put("object_map", "filter-jitter-mirrored", b"\x96" + json.dumps(jitter).encode())
    broken = dict(object_map, filter=typed("string", "sparkle"), strength=typed("double", "nan"),
                  rect=typed("rectf", "-1e9,-1e9,2e9,2e9"))
    put("object_map", "filter-broken", b"\xa6" + json.dumps(broken).encode())
    # Smart objects: a polygon and a rainbow ring drawn from their stored values, then a broken
    # one (a preset path that is a device, NaN and huge values, a transform that is not one).
    poly = dict(object_map, rect=typed("rectf", "-8,-6,16,12"), keepAspectRatio=typed("bool", "false"),
                transform=typed("transform", "-1,0,0,0,1,0,0,0,1"), parameters=typed("map", {
                    "path": typed("string", ":/res/object/smart/free/polygon-pentagon.len"),
                    "name": typed("string", "singlepoly"), "sides": typed("double", "5"),
                    "softness": typed("double", "20"), "color": typed("uint", "4278255360")}))
    put("object_map", "smart-polygon", b"\x85" + json.dumps(poly).encode())
    ring = dict(poly, rect=typed("rectf", "10,-3,-20,10"), parameters=typed("map", {
        "name": typed("string", "rainbowring"), "thickness": typed("double", "0.4"),
        "inside": typed("double", "0.5"), "outside": typed("double", "0.5"), "arc": typed("double", "0.6"),
        "padding": typed("double", "1"), "reverse": typed("bool", "true"), "aspectRatio": typed("double", "0.5")}))
    put("object_map", "smart-ring-mirrored", b"\x95" + json.dumps(ring).encode())
    odd = dict(object_map, rect=typed("rectf", "-1e9,-1e9,2e9,2e9"), transform=typed("string", "nan"),
               parameters=typed("map", {"path": typed("string", "/dev/zero"), "name": typed("string", "singlepoly"),
                                        "sides": typed("double", "1e300"), "softness": typed("double", "nan"),
                                        "aspectRatio": typed("double", "-inf")}))
    put("object_map", "smart-broken", b"\xa5" + json.dumps(odd).encode())
    arrow = dict(object_map, shapeType=typed("string", "Arrow"), arrowType=typed("string", "stealth_big"),
                 strokeWidth=typed("int", "250"), strokePattern=typed("string", "4::2:1"),
                 lineSegmentCount=typed("int", "3"), lineSegmentCurve=typed("bool", "false"),
                 lineSegmentVectorList=typed("list", [typed("pointf", "0.1,0.3"), typed("pointf", "nan,2")]))
    put("object_map", "shape-arrow", b"\x1f" + json.dumps(arrow).encode())
    figure = dict(object_map, shapeType=typed("string", "vector"), shapeVector=typed("string", "filePath=%2Fdev%2Fzero"),
                  keepAspectRatio=typed("bool", "true"), gradientColor0=typed("uint", "4278190335"),
                  gradientEnabled=typed("bool", "true"), brushReferenceWidth=typed("int", "-5"))
    put("object_map", "shape-vector", b"\x2f" + json.dumps(figure).encode())
    # Object lists as projects hold them: a lens with a broken scale, a far shape, kinds kept whole.
    lens = {"objectType": typed("string", "glass"), "rect": typed("rectf", "-8,-8,16,16"),
            "scale": typed("int", "0"), "shapeFile": typed("string", ":/res/object/magnifier/../x.svg"),
            "position": typed("pointf", "40,0"), "positionChanged": typed("bool", "true")}
    far = dict(object_map, objectType=typed("string", "shape"), shapeType=typed("string", "rect-fill"),
               pos=typed("pointf", "1e7,1e7"))
    kept = [{"objectType": typed("string", k), "rect": typed("rectf", "0,0,4,4"), "extra": typed("int", "7")}
            for k in ("smart", "filter", "sparkle")]
    text_object = dict(object_map, objectType=typed("string", "text"))
    put("object_list", "mixed", b"\x49" + json.dumps({"object": typed("list", [lens, far, text_object] + kept)}).encode())
    put("object_list", "scaled", b"\x2d" + json.dumps({"object": typed("list", [lens, text_object])}).encode())
    # Pasted object lists: the stream container with "dmxobject.json"; a selector byte first.
    def paste_entry(version, objects):
        return project_stream({"dmxobject.json": json.dumps({"version": typed("int", version),
                                                             "objectList": typed("list", objects)}).encode()})
    put("object_paste", "mixed", b"\x00" + paste_entry("421", [lens, far, text_object] + kept))
    put("object_paste", "topmost", b"\x01" + paste_entry("421", [text_object, far]))
    put("object_paste", "version420", b"\x00" + paste_entry("420", [text_object]))
    tiny_dashes = {"shapeType": typed("string", "roundedrect"), "rect": typed("rectf", "0,0,1e9,1e9"),
                   "refSize": typed("sizef", "10,10"), "strokePattern": typed("string", "1:1"),
                   "round": typed("int", "2147483647")}
    put("object_map", "shape-tiny-dashes", b"\x0f" + json.dumps(tiny_dashes).encode())
    wild_line = {"shapeType": typed("string", "line"), "rect": typed("rectf", "-1e300,0,1e300,-1e300"),
                 "refSize": typed("sizef", "-4,1e308"), "strokeWidth": typed("int", "-2147483648"),
                 "round": typed("int", "-2147483648"), "lineSegmentCount": typed("int", "2147483647"),
                 "lineSegmentVectorList": typed("list", [typed("pointf", "1e300,-1e300"), typed("string", "x")]),
                 "outlineEnabled": typed("bool", "true"), "outlineWidth": typed("int", "2147483647"),
                 "shadowMode": typed("string", "OuterShadow")}
    put("object_map", "shape-wild-line", b"\x3f" + json.dumps(wild_line).encode())
    wild_arrow = dict(wild_line, shapeType=typed("string", "arrow"), arrowType=typed("string", "o_open_big"),
                      rect=typed("rectf", "0,0,1e-300,1e-300"), refSize=typed("sizef", "1e9,1e9"))
    put("object_map", "shape-wild-arrow", b"\x1f" + json.dumps(wild_arrow).encode())
    hostile = {"rect": typed("rectf", "nan,0,inf,10"), "rotation": typed("double", "1e300"),
               "anchor": typed("string", "middle-center"), "anchorRefRect": typed("rectf", "0,0,1e9,1e9"),
               "shadowMode": typed("string", "OuterShadow"), "outerShadowRadius": typed("double", "inf"),
               "opacity": typed("string", "half"), "fontSize": typed("double", "nan")}
    put("object_map", "hostile-text", b"\x09" + json.dumps(hostile).encode())
    put("object_map", "hostile-image", b"\x05" + json.dumps(hostile).encode())
    # Image objects (selector 0xC0 | kind): vector bytes, a metafile and paths that must not be read.
    image_object = {"rect": typed("rectf", "-50,-25,100,50"), "refSize": typed("sizef", "400,300"),
                    "mode": typed("string", "vector"), "clipType": typed("string", "circle"),
                    "outlineEnabled": typed("bool", "true"), "shadowMode": typed("string", "OuterShadow"),
                    "svgData": typed("string", svg(1).decode()),
                    "transform": typed("transform", "-1,0,0,0,1,0,0,0,1")}
    put("object_map", "image-svg", b"\xC5" + json.dumps(image_object).encode())
    image_object.pop("svgData")
    image_object["emfData"] = typed("bytearray", base64.b64encode(bytes(emf_metafile())).decode())
    put("object_map", "image-emf", b"\xD5" + json.dumps(image_object).encode())
    image_object.pop("emfData")
    image_object.update({"mode": typed("string", "bitmap"), "sticker": typed("string", "/dev/zero"),
                         "decorationMode": typed("string", "shape"), "shapeFile": typed("string", "/dev/zero")})
    put("object_map", "image-device-paths", b"\xE5" + json.dumps(image_object).encode())
    # image_decoration: the photo's decoration map in each of its modes.
    border = {"type": typed("string", "shadow"), "margins": typed("string", "10, 20,30,40"),
              "marginsUnit": typed("string", "%"), "roundType": typed("string", "triangular"),
              "roundAmount": typed("int", "40"), "roundCorners": typed("string", "NW,SE"),
              "strokeType": typed("string", "ellipse"), "strokeAmount": typed("int", "30"),
              "strokeColor": typed("uint", "4294901760"), "backgroundBrush": typed("string", "#ff336699"),
              "shadowEnabled": typed("bool", "true"), "shadowDistance": typed("int", "12"),
              "shadowDistanceUnit": typed("string", "px"), "shadowAngle": typed("int", "135"),
              "shadowBlurRadius": typed("int", "8"), "shadowBlurRadiusUnit": typed("string", "%"),
              "shadowColor": typed("uint", "2147483648")}
    put("image_decoration", "border", json.dumps({"mode": typed("string", "border"), "border": typed("map", border)}).encode())
    wild_border = dict(border, margins=typed("string", "2147483647,-2147483648,1e300,x"),
                       shadowDistance=typed("int", "2147483647"), shadowBlurRadius=typed("int", "-2147483648"))
    put("image_decoration", "wild-border", json.dumps({"mode": typed("string", "border"), "border": typed("map", wild_border)}).encode())
    shape = {"file": typed("string", "/dev/zero"), "stretch": typed("string", "crop"), "brush": typed("string", "#80ffffff"),
             "margin": typed("int", "25"), "backgroundMode": typed("string", "cutout"),
             "transform": typed("transform", "0,1,0,-1,0,0,5,5,1")}
    put("image_decoration", "shape", json.dumps({"mode": typed("string", "shape"), "shape": typed("map", shape)}).encode())
    frame = {"file": typed("string", "frame/none.svg"), "backgroundMode": typed("string", "cutout"),
             "backgroundBrush": typed("string", "#ff000000")}
    put("image_decoration", "frame", json.dumps({"mode": typed("string", "frame"), "frame": typed("map", frame)}).encode())
    put("image_decoration", "none", b"{}")
    # object_panels: kind in the low two bits (text, shape, image, magnifier), bit 2 two objects
    # (with the magnifier's bits a filter object), bit 3 the overlay popup for the first three.
    for name, kinds, body in (("base", (0, 1, 2), object_map), ("glass", (3,), glass), ("arrow", (1,), arrow),
                              ("vector", (1,), figure), ("wild-line", (1,), wild_line), ("hostile", (0, 1, 2, 3), hostile),
                              ("image", (2,), image_object)):
        for kind in kinds:
            put("object_panels", "%s-%d" % (name, kind), bytes((kind,)) + json.dumps(body).encode())
            put("object_panels", "%s-%d-two" % (name, kind), bytes((0x14 | kind,)) + json.dumps(body).encode())
            if kind < 3 and "overlay" in body:
                put("object_panels", "%s-%d-popup" % (name, kind), bytes((0x08 | kind,)) + json.dumps(body).encode())
    put("object_panels", "overlays-0-two", b"\x1c" + json.dumps(dict(object_map, overlay=stack)).encode())
    put("object_panels", "overlays-1", b"\x09" + json.dumps(dict(object_map, overlay=stack)).encode())
    put("object_panels", "filter", b"\x07" + json.dumps(blur).encode())
    put("object_panels", "filter-broken", b"\x27" + json.dumps(broken).encode())
    # Smart objects in their frame: stored values for the harness's preset ("@preset"), then odd ones.
    shown = dict(poly, parameters=typed("map", {
        "path": typed("string", "@preset"), "name": typed("string", "singlepoly"), "sides": typed("double", "9"),
        "color": typed("uint", "4278255360"), "reverse": typed("string", "yes")}))
    put("object_panels", "smart", b"\x0b" + json.dumps(shown).encode())
    wild = dict(odd, parameters=typed("map", {
        "path": typed("string", "@preset"), "sides": typed("double", "nan"), "softness": typed("double", "-1e308"),
        "color": typed("string", "not a colour")}))
    put("object_panels", "smart-broken", b"\x2b" + json.dumps(wild).encode())

    # Path blobs: a stored list, one path value, a list of path values.
    put("pathid", "stored", path_id(["home", "user", "Pictures", "a.jpg"]) + b"trailing")
    put("pathid", "root", path_id([]))
    put("pathid", "info", path_info(["home", "user", "Ünïcødé"]))
    two = [path_info(["tmp"]), path_info(["home", "x"])]
    put("pathid", "list", struct.pack(">iii", 0xABCDEF, 0, 2) + b"".join(qbytes(p) for p in two))

    items = shell_items(["home", "user"], [["a.jpg"], ["sub", "b.png"]])
    put("shell_items", "two", items)
    put("shell_items", "root-parent", shell_items([], [["tmp"]]))

    # Drop payloads: records of format index, 16-bit length, bytes.
    put("drop_payload", "uris", drop_record(0, b"file:///tmp/a.jpg\r\nfile:///tmp/b%20c.png\r\nhttp://example.invalid/x\r\n"))
    put("drop_payload", "picture", drop_record(1, png) + drop_record(2, "Ünïcødé.png".encode()))
    put("drop_payload", "shell", drop_record(3, items) + drop_record(0, b"file:///tmp/\r\n"))
    put("drop_payload", "exif", drop_record(4, metas["exif-only-jpeg"]) + drop_record(5, b"text"))

    # Strip drops: mode byte (1 folders, 2 duplicates, 4/8 filter set, high bits a target row),
    # row byte, then records of format (0 URIs with %F for the target's folder, 1 raw path list,
    # 2 names in that folder, 3 text), 16-bit length, bytes.
    uris = (b"file://%F/a.jpg\r\nfile://%F/b.png\r\nfile://%F/with%20space.jpg\r\nfile://%F/link.jpg\r\n"
            b"file://%F/sub\r\nfile://%F/c.txt\r\nhttp://example.invalid/x.jpg\r\n")
    put("tn_drop", "uris", b"\x20\x00" + drop_record(0, uris))
    put("tn_drop", "folders-filtered", b"\x37\x01" + drop_record(0, b"file://%F/sub\r\nfile://%F/linkdir/\r\nfile://%F/a.jpg\r\n"))
    put("tn_drop", "names", b"\x12\xff" + drop_record(2, "a.jpg\nsub/d1.jpg\nmissing.jpg\nünï.png\nsub".encode()) + drop_record(3, b"a.jpg"))
    put("tn_drop", "path-list-then-uris", b"\x0b\x02" + drop_record(1, struct.pack(">iii", 0xABCDEF, 0, 1) + qbytes(path_info(["tmp"])))
        + drop_record(0, b"file://%F/b.png\nfile://%F/../strip/a.jpg\n"))
    put("tn_drop", "not-local", b"\x01\x00" + drop_record(0, b"file:a.jpg\r\n%F/b.png\r\nfile://%F/missing\r\nfile://remote.invalid%F/a.jpg\r\n"))

    # Instance messages: split byte, then the framed message.
    put("instance_message", "two-files", b"\x80" + instance_message(["/tmp/a.jpg", "/tmp/Ünïcødé.png"]))
    put("instance_message", "whole", b"\xff" + instance_message(["/tmp/x"]))
    put("instance_message", "bad-magic", b"\xff" + instance_message(["/tmp/x"], 0x12345678))

    # Resource bundles: header checks up to the digest (few rounds).
    body = b"\0" * 64
    header = b"RSC\0" + struct.pack(">IQI", 1, len(body), 16) + bytes(range(32)) + b"\0" * 32
    put("resource_bundle", "digest-mismatch", header.ljust(512, b"\0") + body)
    put("resource_bundle", "bad-version", (b"RSC\0" + struct.pack(">IQI", 2, len(body), 16)).ljust(512, b"\0") + body)

    lang = ("[main]\nok=OK\n!cancel=Cancel\n; note\n[image]\nsize=%1 x %2\nsize(win)=%1 × %2\nref=@main/ok and more\n"
            "nl=line\\nbreak\n[Ünïcødé]\nkey=値\n").encode()
    ratios = "# ratios\n16,9 =\n3,2 = Classic\n2.35,1=\n 4 , 3 = Four \n1,2,3 = no\n=4,3\n0,1 = Zero\n-4,3 = neg\n1e9,1 =\n5,4 = Groß\n".encode()
    put("crop_ratios", "page", b"\x00" + ratios)
    put("crop_ratios", "quick", b"\x03" + ratios)
    sizes = "# sizes\n1920,1080 =\n1920,1080 = Full HD\\t16:9\n0,0 = separator\n,=separator\n6000,100 = wide\n=x\n5000,5000 = max\n5001,5000 = over\n1,2,3 = three\n".encode()
    put("image_sizes", "presets", sizes)
    put("language_file", "replace", lang + b"\n" * (len(lang) % 2))
    put("language_file", "merge", lang + b"\n" * (1 - len(lang) % 2))
    # The list of temporaries: dead and live writers, parts with libzip's file beside, names that
    # are no temporary's, unclean paths, an encoded line break.
    put("writer_temporaries", "kinds",
        b"a/.dmxcopy-999999-Q7uPcU33\nb/photo.jpg.dmxpart-999999-abcdef12\n"
        b"b/photo.jpg.dmxpart-999999-abcdef12.x1Y2z3\nc/Duskmeadow-save-999999-AbCdEf12\n"
        b"d/.dmxcopy-1-abcdefgh\ne/plain.jpg\nf/../g/.dmxcopy-999999-abcdefgh\n"
        b"h/line%0Abreak/.dmxcopy-999999-abcdefgh\n/abs/.dmxcopy-999999-abcdefgh\n")
    defines = b"[Common]\nTHEME_PREFIX=dark-\nBG=#202020\nFG=@Common/BG\nwin-SIZE=12px\n"
    sheet = b"QWidget { background: [[Common/BG]]; color: [[Common/FG]]; }\nwin-QPushButton { font-size: [[SIZE]]; }\n"
    put("theme_file", "defines-sheet", struct.pack("<H", len(defines)) + defines + sheet)
    themes_ini = b"[basic]\nname=Basic\nfolder=basic\n[dark]\nname=Dark\nfolder=dark\n"
    put("theme_file", "themes-ini", struct.pack("<H", len(themes_ini)) + themes_ini + sheet)

    cats = ("# brushes\n[Animals]\ntitle=Animals\nfolder=cat, dog\nicon=paw\n[Animals]\nfolder=bird,../up,/abs\n"
            "[ThumbnailScale]\nstar=1.5\n[Shapes\nprefix=sh_, ,x_\n; none\n[]\nkey = a = b\n").encode()
    put("resource_categories", "merge-and-unsafe", cats)
    put("resource_categories", "not-utf8", b"[\xff\xfe]\nfolder=\xc3\x28\n[A]\nfolder=a\x00b\n")

    frt_png = b"type=pieces\nformat=png\nreference_size=720\ncorner=3 2 3 2\nmargin=2 2 2 2\nresize=stile\nzorder=1\n"
    frt_svg = b"type=stretch\nformat=svg\ncorner_upleft=4 4\ncorner_btright=4 4\nbackground=#ffffff\n"
    put("frame_template", "png", struct.pack("<H", len(frt_png)) + frt_png + png)
    put("frame_template", "svg", struct.pack("<H", len(frt_svg)) + frt_svg + svg(0))
    frt_crop = b"type=crop\nformat=png\nmargin=1 1 1 1\nbackground=file:back.png\n"
    put("frame_template", "crop", struct.pack("<H", len(frt_crop)) + frt_crop + png)

    # Mask descriptions: a selector byte (low bit: SVG picture), the ".ini" text, the picture.
    def mask_seed(svg_picture, text, picture):
        return bytes([1 if svg_picture else 0]) + struct.pack("<H", len(text)) + text + picture
    put("mask_image", "plain", mask_seed(False, b"[mask]\n", png))
    put("mask_image", "tile", mask_seed(False, b"[mask]\ntype=tile\npatternsize=64,32\n", png))
    put("mask_image", "pattern", mask_seed(False, b"[mask]\ntype=pattern\npatternsize=64,64\npattern=10,10;"
                                           b"30,30,45;50,20,90,2,0.5;x\nfiles=a, missing,\n[a]\next=-a\n"
                                           b"pattern=20,20,10,1,1\n", png))
    put("mask_image", "huge-canvas", mask_seed(False, b"[m]\ntype=tile\npatternsize=100000,100000\n", png))
    put("mask_image", "svg", mask_seed(True, b"[mask]\npatternsize=128\n", svg(0)))
    put("mask_image", "svg-sized", mask_seed(True, b"[mask]\npatternsize=128,96\n", svg(0)))
    put("mask_image", "escape", mask_seed(False, b"[m]\ntype=pattern\nfiles=p\n[p]\next=/../../etc/x\n"
                                          b"pattern=1,1\n", png))

    # Collage templates: a first byte picks the layout switches, the rest is the ".cgt" text.
    cgt_two = (b"size=100,80\nnode=0,0:\nnode=100,0:\nnode=100,80:\nnode=0,80:\nnode=50,0:move=1\n"
               b"node=50,80:move=1\nline=0,4,1:\nline=3,5,2:\nline=4,5:move=1\nregion=0,4,5,3\nregion=4,1,2,5\n")
    cgt_grid = (b"size=100,80\nnode=0,0:\nnode=50,0:move=1\nnode=100,0:\nnode=0,40:move=1\nnode=50,40:\n"
                b"node=100,40:move=1\nnode=0,80:\nnode=50,80:move=1\nnode=100,80:\nline=0,1,2:\nline=6,7,8:\n"
                b"line=0,3,6:\nline=2,5,8:\nline=1,4,7:move=1\nline=3,4,5:move=1\n"
                b"region=0,1,4,3\nregion=1,2,5,4\nregion=3,4,7,6\nregion=4,5,8,7\n")
    put("collage_template", "two", b"\x00" + cgt_two)
    put("collage_template", "grid-breaks-noisy", b"\x0f" + cgt_grid)
    put("collage_template", "odd-values", b"\x07size=0,1e308\nsize=5,,5\nnode=nan,1:\nnode=1e308,2:\n"
        b"node=0,0\nnode=0,0:move\nnode=0,0:\nnode=0,0:\nline=0,1,2,2:\nregion=0,0,1,2,-1,x\n")
    put("collage_template", "project-map", b"\x80" + json.dumps({
        "name": "two", "rect": [-50, -40, 100, 80],
        "node": ["-50,-40:", "50,-40:move=1", "50,40:", "-50,40:", "nan,1:", "1e308,0:"],
        "line": ["0,1:", "1,2:move=1", "0,9:"], "region": ["0,1", "0,1,2,3", "x,-1"],
        "regionData": [{"zoom": 150}, {"zoom": 900, "angle": 45, "sourceRect": "junk"}]}).encode())
    # A whole collage project: the container with its project map and one region photo.
    collage_project = {
        "template": typed("map", {
            "name": typed("string", "two"), "rect": typed("rectf", "-50,-40,100,80"),
            "node": typed("stringlist", ["-50,-40:", "50,-40:move=1", "50,40:", "-50,40:", "0,-40:", "0,40:"]),
            "line": typed("stringlist", ["0,4,1:", "3,5,2:", "4,5:move=1"]),
            "region": typed("stringlist", ["0,4,5,3", "4,1,2,5"]),
            "regionData": typed("list", [typed("map", {"image": typed("image", typed("string", "embed0.png")),
                                                       "zoom": typed("int", "150"),
                                                       "angle": typed("int", "90"),
                                                       "flipX": typed("bool", "true"),
                                                       "sourceRect": typed("rectf", "1,1,4,3"),
                                                       "sourceRectOffset": typed("pointf", "0.5,-0.5")}),
                                         typed("map", {})])}),
        "object": typed("list", []),
        "size": typed("size", "30000,0"),
        "round": typed("int", "250"),
        "spacing": typed("int", "80"), "spacingUnit": typed("string", "px"),
        "margin": typed("int", "12"), "marginUnit": typed("string", "%"),
        "background": typed("string", "color=4294901760"),
    }
    put("collage_template", "project-container", b"\x00" + project_zip(
        {"dmxcol.json": json.dumps(collage_project).encode(), "embed0.png": png_bytes(W, H, pixels())}))
    put("shape_file", "heart", svg(1))
    put("shape_file", "gradient", svg(0))

    # SVG shape outlines and composite shape files.
    for name, data in svg_pictures(png).items():
        put("svg_shape", name, data)
        put("shape_file", name, data)
    put("svg_shape", "heart", svg(1))
    put("svg_shape", "gradient", svg(0))
    put("svg_shape", "groups", b'<svg viewBox="10 20 100 50"><g transform="translate(10,0)" stroke="#000">'
        b'<circle r="5"/><path d="m10 10 l5 0 l0 5 z l5 5 A10 10 0 0 1 20 0 S1 2 3 4 T5 6 q1 2 3 4"/>'
        b'<polygon points="0,0 10,0 5 5"/></g><rect width="10" height="10" opacity="0.99"/></svg>')
    put("svg_shape", "arc-nan", b'<svg><path d="M0 0 A1e400 1 1e308 1 1 1e308 -1e308 A nan 1 0 0 1 5 5"/>'
        b'<rect width="5" height="5" transform="scale(1e400 1e300)"/></svg>')
    put("svg_shape", "fill-rules", b'<svg viewBox="0,0 , 300  100"><g fill-rule="evenodd" transform="scale(2) translate(4)">'
        b'<path d="M0 0H100V100H0z M25 25H75V75H25z"/><path style="fill-rule: nonzero" d="M0 0H9V9H0z M2 2H7V7H2z"/>'
        b'</g><path fill-rule="inherit" d="M0 0 a25,25 0 10-25,25 a5 5 0 0 1 1 1 2 2 0 1 0 3 3"/></svg>')
    put("svg_shape", "bad-flags", b'<svg><path d="M0 0 a25,25 0 2 0 5 5"/><path d="M0 0 a1 1 0 0"/>'
        b'<rect width="5" height="5" transform="translate(1) wobble(2) scale(3"/><g><g transform="rotate(9 1 1)">'
        b'<circle r="3"/></g></g></g></svg>')
    put("svg_shape", "entities", b'<?xml version="1.0"?><!DOCTYPE svg [<!ENTITY a "aaaaaaaaaa">'
        b'<!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;"><!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">]>'
        b'<svg><path d="&c;"/></svg>')
    put("vector_shape", "composite", b"\x00" + json.dumps({"type": "left-right", "spacing": 0.5,
        "left": {"file": "l.svg"}, "right": {"file": "../r.svg", "transform": "180"}}).encode())
    put("vector_shape", "part", b"\x01<svg><path d='M0 0L5 5'/><rect width=\"3\" height=\"4\"/></svg>")
    put("vector_shape", "state", b"\x02filePath=%2Fdev%2Fzero&transform=-1%2C0%2C0%2C0%2C1%2C0%2C0%2C0%2C1")
    # Image object vector content: byte 0 even for metafile bytes, odd for SVG bytes.
    rect = bytes(emf_metafile())
    put("image_vector", "emf-rect", b"\x00" + rect)
    lying = bytearray(rect)
    struct.pack_into("<I", lying, 48, len(lying) + 4096)
    put("image_vector", "emf-lying-total", b"\x00" + bytes(lying))
    put("image_vector", "emf-huge-bounds", b"\x00" + bytes(emf_metafile(bounds=(0, 0, 2000000000, 9))))
    put("image_vector", "emf-text-bitmap", b"\x00" + bytes(emf_text_and_image()))
    put("image_vector", "wmf-rect", b"\x02" + bytes(wmf_placeable()))
    put("image_vector", "wmf-inch-box", b"\x02" + bytes(wmf_placeable(box=(0, 0, 1440, 720), inch=1440,
                                                                        shape=(0, 0, 720, 720))))
    lying_wmf = wmf_placeable()
    struct.pack_into("<I", lying_wmf, 28, len(lying_wmf))
    put("image_vector", "wmf-lying-words", b"\x02" + bytes(lying_wmf))
    put("image_vector", "svg", b"\x01" + svg(0))
    put("image_vector", "svgz", b"\x01" + gzip.compress(svg(1)))
    put("image_vector", "svg-huge", b'\x01<svg xmlns="http://www.w3.org/2000/svg" width="1e9" height="1e9"><rect width="1e9" height="1e9"/></svg>')

    # Curve presets: a road byte (odd: through a file), then the preset's big-endian words.
    def acv(version, curves, count=None):
        out = struct.pack(">HH", version, len(curves) if count is None else count)
        for points in curves:
            out += struct.pack(">H", len(points)) + b"".join(struct.pack(">HH", y, x) for x, y in points)
        return out
    line = [(0, 0), (255, 255)]
    s_curve = [(0, 0), (64, 44), (128, 128), (192, 212), (255, 255)]
    for road in (0, 1):
        put("acv", "s-curve-%d" % road, bytes((road,)) + acv(4, [s_curve, line, line, line]))
    put("acv", "version1-44-bytes", b"\0" + acv(1, [line, [(0, 255), (255, 0)], line, line]))
    put("acv", "fifth-curve", b"\0" + acv(4, [line, line, line, s_curve, line]))
    put("acv", "clamped-300-400", b"\1" + acv(4, [[(0, 0), (400, 300)], line, line, line]))
    put("acv", "same-input-twice", b"\0" + acv(4, [[(128, 40), (128, 90)], line, line, line]))

    # Gradient texts: a mode byte (rectangle, encoding), then the percent-encoded key=value text.
    def gradient_text(**over):
        keys = {"angle": "0", "duoColor0": "4294901862", "duoColor1": "4294940928",
                "duoCurve": "%3A%2Fres%2Fobject%2Fgradient%2Fcurve-17-s.acv", "enabled": "true", "hue": "0",
                "monoColor": "4294967295", "monoColorGradient": "0%3D4283914071%260.49585%3D4290887872%261%3D4285887861",
                "monoOpacityGradient": "0%3D4294967295%261%3D4294967295", "offsetx": "0", "offsety": "0",
                "polyColorGradient": "0%3D4294901760%261%3D4294953728",
                "polyOpacityGradient": "0%3D4294967295%261%3D4294967295", "reverse": "false", "saturation": "0",
                "scale": "100", "style": "0", "type": "duo"}
        keys.update(over)
        return "&".join("%s=%s" % kv for kv in sorted(keys.items())).encode()
    put("gradient_data", "duo", b"\0" + gradient_text())
    put("gradient_data", "mono-radial", b"\1" + gradient_text(type="mono", style="1", hue="40", saturation="-30"))
    put("gradient_data", "poly-reflected", b"\2" + gradient_text(
        type="poly", style="3", angle="135", scale="250", offsety="-20", reverse="true",
        polyColorGradient="0%3D4294901760%26%3D4278255360%260.3%3D4278190335%261%3D4294967295"))
    put("gradient_data", "angular-zero-height", b"\1" + gradient_text(style="2", scale="200"))
    put("gradient_data", "empty", b"\0")

    # Pattern catalogues: the shipped layout, shared and empty prefixes, odd scales and lines.
    put("pattern_catalogue", "categories",
        b"[basic]\ntitle=Basic\nicon=basic\nprefix=a01\n[grid]\ntitle=Grid\nprefix=a01-2\n"
        b"[ThumbnailScale]\nA01-2-001=0.5\nB01-001=2\n")
    put("pattern_catalogue", "odd-lines",
        b"lead=ignored\n[a\n title = T \nprefix= a, ,b\n[b]]x\ntitle=U\nprefix=A\n=no\n;c\n#d\n"
        b"[ThumbnailScale]\nx=nan\ny=inf\nz=-3\nw=1e308\n[Misc]\ntitle=only\n")
    put("pattern_catalogue", "empty", b"")

    # Photoshop documents of every colour mode the reader converts, raw and PackBits, PSD and PSB.
    red, green, blue = (lambda x, y: x * 20 % 256), (lambda x, y: y * 30 % 256), (lambda x, y: (x * y) % 256)
    alpha = lambda x, y: 0 if x < 3 else 200
    for name in ("webp-lossy", "webp-lossless"):
        if name in encoded:
            put("webp", name, encoded[name])
            # Past its frame chunk, a chunk the decoder never reads.
            data = encoded[name]
            put("webp", name + "-junk", b"RIFF" + struct.pack("<I", len(data) - 8 + 24) + data[8:]
                + b"JUNK" + struct.pack("<I", 16) + bytes(16))
    put("psd", "rgb", psd(3, 8, [red, green, blue]))
    put("psd", "rgba-packbits", psd(3, 8, [red, green, blue, alpha], packbits=True))
    put("psd", "psb-packbits", psd(3, 8, [red, green, blue], version=2, packbits=True))
    put("psd", "rgb16", psd(3, 16, [lambda x, y: x * 5000, green, blue, alpha]))
    put("psd", "grey-alpha", psd(1, 8, [red, alpha]))
    put("psd", "indexed", psd(2, 8, [red], mode_data=bytes(range(256)) * 3))
    put("psd", "cmyk16-alpha", psd(4, 16, [red, green, blue, lambda x, y: 65535, alpha]))
    put("psd", "lab", psd(9, 8, [red, lambda x, y: 128, blue]))
    put("psd", "bitmap", psd(0, 1, [lambda x, y: (x + y) & 1], width=10))
    put("psd", "duotone", psd(8, 8, [red]))

    # transform: a selector byte (the operation) before a JPEG or GIF file.
    for op in range(7):
        put("transform", "gif-%d" % op, bytes([op]) + gif())
        if "jpeg-baseline" in encoded:
            put("transform", "jpeg-%d" % op, bytes([op]) + encoded["jpeg-baseline"])
    if "jpeg-meta" in pictures:
        put("transform", "jpeg-meta-rotate90", bytes([3]) + pictures["jpeg-meta"])
    if "jpeg-progressive" in encoded:
        put("transform", "jpeg-progressive", bytes([5]) + encoded["jpeg-progressive"])
    put("transform", "png", bytes([3]) + png)


    # Gradient preset files: the built-in presets, an empty list, other colour models and a
    # noise gradient, a list cut short and one nested too deep. Each preset keeps its first four
    # gradients, which fit the target's cap.
    import gen_gradient_resources as grd
    for rel, gradients in grd.GRD_FILES.items():
        put("grd", os.path.basename(rel)[:-4], grd.grd_bytes(gradients[:4]))
    put("grd", "empty-list", grd.grd_bytes([]))
    two = grd.grd_bytes(grd.GRD_FILES["object/grd/poly/poly.grd"][:2])
    put("grd", "cut-short", two[:len(two) * 2 // 3])
    put("grd", "nested-deep", two[:40] + struct.pack(">i", 1) + (b"VlLs" + struct.pack(">i", 1)) * 200
        + b"long" + struct.pack(">i", 1))
    g = grd.Grd()
    g.out += two[:40]
    g.int32(2)
    g.obj("Gradient", "Grdn", 1)
    g.id("Grad")
    g.obj("Gradient", "Grdn", 2)
    g.id("Nm  ")
    g.code("TEXT")
    g.unicode("Models")
    g.id("Clrs")
    g.code("VlLs")
    g.int32(2)
    g.obj("", "Clrt", 3)
    g.id("Clr ")
    g.obj("", "CMYC", 4)
    for key, v in (("Cyn ", 10.0), ("Mgnt", 50.0), ("Ylw ", 90.0), ("Blck", 5.0)):
        g.id(key)
        g.code("doub")
        g.double(v)
    g.place(25, 10)
    g.obj("", "Clrt", 3)
    g.id("Clr ")
    g.obj("", "HSBC", 3)
    g.id("H   ")
    g.code("UntF")
    g.code("#Ang")
    g.double(200.0)
    for key, v in (("Strt", 80.0), ("Brgh", 60.0)):
        g.id(key)
        g.code("doub")
        g.double(v)
    g.place(100, 0)
    g.obj("Gradient", "Grdn", 1)
    g.id("Grad")
    g.obj("Noise", "Grdn", 1)
    g.id("GrdF")
    g.code("enum")
    g.id("GrdF")
    g.id("ClNs")
    put("grd", "colour-models-and-noise", bytes(g.out))


    # Favourite gradients (even mode byte duo, odd poly): the stored forms, the empty list,
    # short fields, odd stop lists, positions outside 0..1 and twelve entries.
    put("gradient_favorites", "duo", b"\0" + b"4294901862,4294940928|4278190080,4294967295")
    put("gradient_favorites", "duo-empty", b"\0|")
    put("gradient_favorites", "duo-short", b"\0" + b"1,2|3|x,y,z||")
    put("gradient_favorites", "duo-twelve", b"\0" + b"|".join(b"%d,%d" % (i, i + 1) for i in range(12)))
    put("gradient_favorites", "poly", b"\1" + b"0,4294901760,1,4294967295:0,4294967295,1,4278190080")
    put("gradient_favorites", "poly-odd", b"\1" + b"0,1,1:0,4294967295,1,4294967295|0,1,1,2:a:b|0,1,1,2:0,3,2,4")
    put("gradient_favorites", "poly-range", b"\1" + b"-1,5,0.5,6,nan,7,1,8:0.123456789,9,1e-9,10")

    # Plain JSON data files: an object, an array, text that is no JSON, deep nesting.
    put("json_file", "object", json.dumps({"n": 1.5, "s": "x", "b": True, "z": None,
                                           "l": [1, "two", [False]], "m": {"k": {"_t": "size", "_v": [1, 2]}}}).encode())
    put("json_file", "array", b"[1, 2, {\"a\": 3}]")
    put("json_file", "no-json", b"curve = soft\n")
    put("json_file", "deep", b"{\"a\":" * 200 + b"1" + b"}" * 200)

    # Light presets: a scene with controls, groups, defines and ranges; huge copy counts and
    # element sizes; a top-level array; deep nesting.
    put("light_preset", "scene", json.dumps({
        "defines": {"c": [0.5, 0.25], "w": "255,128,0"},
        "groups": {"g": {"angle": 9, "scale": 7}},
        "controls": [{"name": "size", "control": "sliderbox", "valuetype": "real"},
                     {"name": "on", "control": "checkbox"}],
        "resources": {"flare": {"type": "sparkle", "length": 50, "size": "%size+1"}},
        "objects": [{"file": "$flare", "center": "#c", "tint": "#w", "group": "g", "view": "%on"},
                    {"file": "dot.png", "number": 3, "pos-range": "-1,1,center,0,5", "clip": "0.5,0.5,0.2,ellipse",
                     "opacity-ani": "0,1,1,0", "hue": "background", "scale": "2,1"}, 5]}).encode())
    put("light_preset", "huge-counts", json.dumps({
        "resources": {"r": {"type": "ring", "outside": 1e300, "size": 1e9, "scalex": 1e9}},
        "objects": [{"file": "$r", "number": 1e300, "scale-range": "0,1e300"}]}).encode())
    put("light_preset", "page-controls", json.dumps({
        "controls": [{"name": "ies_number", "control": "sliderbox", "range": "8,nan,1", "default": 1e300},
                     {"name": "ies_rotate", "control": "checkbox", "default": "true"},
                     {"name": "$tint", "control": "color", "default": "300,-5"},
                     {"name": "k", "control": "constant", "valuetype": "int", "default": 2}]
                    + [{"name": "s%d" % i, "control": "sliderbox", "reverse": True} for i in range(100)],
        "objects": []}).encode())
    painted = ["glow", "glowball", "glowring", "disc", "fadering", "ring", "spikeball", "starfilter", "stripe",
               "randomfan", "sparkle", "chromafan", "chromahoop", "shimmer", "sunray", "singlepoly", "iris",
               "gradient"]
    put("light_preset", "painted-elements", json.dumps({
        "resources": dict([(t, {"type": t, "scaletype": "scale", "size": 2, "random": 9}) for t in painted]
                          + [("ring-gap", {"type": "ring", "scaletype": "scale", "arc": 0.5, "padding": -0.5,
                                           "gradient": True, "reverse": True}),
                             ("fan-dense", {"type": "randomfan", "scaletype": "scale", "density": 2.5, "count": 3})]),
        "objects": [{"file": "$" + t} for t in painted + ["ring-gap", "fan-dense"]]}).encode())
    put("light_preset", "painted-bad-values", json.dumps({
        "resources": dict((t, {"type": t, "scaletype": "scale", "count": 1e9, "density": 1e9, "width": "nan",
                               "ringcolor": 1e9, "ringtaper": -5, "outside": 3, "curve": "inf", "length": -1e9,
                               "sides": 1e9, "roundness": -1e9, "softness": "nan", "cycles": 1e9,
                               "complexity": 1e9, "gradient": "../../x.grd", "list": [{"index": 1e9}]})
                          for t in painted),
        "objects": [{"file": "$" + t} for t in painted]}).encode())
    put("light_preset", "array", b"[{\"objects\": []}]")
    put("light_preset", "panel", b"{\"controls\": [{\"name\": \"on\", \"control\": \"checkbox\"},"
        b"{\"name\": \"c\", \"control\": \"color\", \"default\": \"1,2,3\", \"pos\": \"right\"},"
        b"{\"name\": \"shape\", \"control\": \"lightshape\", \"pos\": \"right\", \"title\": [\"a\", 5]},"
        b"{\"name\": \"size\", \"control\": \"sliderbox\", \"range\": \"100,x,50,0\", \"reverse\": true},"
        b"{\"name\": \"few\", \"control\": \"sliderbox\", \"range\": \"1\"}], \"objects\": []}")
    put("light_preset", "deep", b"{\"objects\":" + b"[" * 3000 + b"]" * 3000 + b"}")

    # IES photometric files: a full lamp, commas and tabs, keyword lines, tilt data, bad counts,
    # decreasing angles, text after END, a short file and counts no text could fill.
    ies_head = b"IESNA:LM-63-2002\r\n[TEST] seed\r\n[LUMINAIRE] spot\r\nTILT=NONE\r\n"
    put("ies", "lamp", ies_head + b"1 1000 1 5 1 1 2 0 0 0\r\n1 1 0\r\n0 22.5 45 67.5 90\r\n0\r\n"
        b"1000 800 400 100 0\r\nEND\r\n")
    put("ies", "planes", b"IESNA91\nTILT = NONE\n1,-1,2 3 4 1 2 0 0 0\n1 1 0\n0,,90\t180\n0, 90 180,270\n"
        + b" ".join(b"%d" % (i * 37 % 500) for i in range(12)) + b"\n")
    put("ies", "unknown-version", b"MY LAMP\nTILT=NONE\n1 1 1 2 1 1 2 0 0 0 1 1 0 0 90 0 5 5\n")
    put("ies", "tilt-include", ies_head.replace(b"TILT=NONE", b"TILT=INCLUDE") + b"1 1 1 1 1 1 1 0 0 0\n")
    put("ies", "no-tilt", b"IESNA:LM-63-1995\n[TEST] x\n")
    put("ies", "bad-counts", ies_head + b"-1 1 1 1 1 1 1 0 0 0\n")
    put("ies", "huge-counts", ies_head + b"1 1 1 32767 32767 1 1 0 0 0\n1 1 0\n")
    put("ies", "decreasing", ies_head + b"1 1 1 3 1 1 1 0 0 0\n1 1 0\n0 90 45\n0\n1 2 3\n")
    put("ies", "after-end", ies_head + b"1 1 1 1 1 1 1 0 0 0\n1 1 0\n0\n0\n5\nEND 7\n")
    put("ies", "numbers", ies_head + b"1e38 1e39 nan 2 2 1 1 inf -inf 0\n1 1 0\n0 1e30\n-1e30 0\n1e38 -1e38 5 nan\n")
    put("ies", "zero-angles", ies_head + b"1 1 1 0 0 1 1 0 0 0\n1 1 0\n")

    # Colour texts (even road byte) and colour preset files (odd road byte).
    put("color_text", "argb-hash", b"\0#80FF0000")
    put("color_text", "rgb", b"\0ffaa00")
    put("color_text", "two-hashes", b"\0##ff0000")
    put("color_text", "preset", b"\1# title\nff0000, word, 00ff00\n; 123456\n 1ffeedd , ,abc\n")

    # Lens identification: metadata entries and maker-note keys as "name=value" lines.
    put("lens_identification", "nikon", b"make=NIKON CORPORATION\nNikon.LensIDNumber=0\nNikon.LensFStops=0\n"
        b"Nikon.MinFocalLength=0\nNikon.MaxFocalLength=0\nNikon.MaxApertureAtMinFocal=0\n"
        b"Nikon.MaxApertureAtMaxFocal=0\nNikon.MCUVersion=0\nNikon.LensType=1\nNikon.Lens=500/10 500/10 14/10 14/10")
    put("lens_identification", "canon", b"make=Canon\nCanon.LensID=137\nCanon.Lens=70 24 0\nCanon.LensType=EF")
    put("lens_identification", "pentax", b"make=PENTAX\nmodel=K-5 II\nfocallength=50/0\nPentax.LensType=3 23\n"
        b"Pentax.LensInfo=" + b" ".join(b"%d" % (i * 13 % 256) for i in range(40)))
    put("lens_identification", "sony", b"make=SONY\nSony.LensID=44\nmaxaperture=14/10\nlensspecification=50/1 50/1 14/10 14/10")
    put("lens_identification", "olympus", b"make=OLYMPUS\nOlympus.Equipment.LensType=0 0 1 16 0 0\n"
        b"Olympus.Equipment.LensModel=x")
    put("lens_identification", "odd", b"make=SAMSUNG\nSamsung.LensType=zz\nDNG.LensInfo=1/0 2/0 3/0 4/0\n"
        b"lensmodel=A 18-200mm f/3.5-6.3\nx=mm f/\ny=f/-1e308-nan")

    # Locations as text: the program's own form, letters and marks, decimal pairs, bad texts.
    put("gps_text", "own-form", "37°33′35.9″N, 126°58′40.7″E".encode())
    put("gps_text", "letters", b"37d33m35,9sS/126g58m40.7sW")
    put("gps_text", "no-seconds", b"37\xc2\xb033'N 126\xc2\xb058'E")
    put("gps_text", "decimal", b"37.5665, 126.978")
    put("gps_text", "three-parts", b"37.5665,126.978,0")
    put("gps_text", "two-latitudes", b"10 0 0 N 20 0 0 S")

    # ICC profiles: the engine's own version-2 ones with gamma and slope texts, others as opened.
    put("icc_profile", "quillfen-srgb", icc_profile(maker=b"Quillfen", model=b"g2.4s12.92!"))
    put("icc_profile", "quillfen-power", icc_profile(maker=b"Quillfen", model=b"g1.8s0!"))
    put("icc_profile", "quillfen-no-mark", icc_profile(maker=b"Quillfen", model=b"g2.2s4.5"))
    put("icc_profile", "quillfen-bad-number", icc_profile(maker=b"Quillfen", model=b"g1e999s-1!"))
    put("icc_profile", "version-4", icc_profile(version=0x04300000, maker=b"Quillfen", model=b"g2.4s12.92!"))
    put("icc_profile", "other-maker", icc_profile(maker=b"Someone", gamma=2.2))
    put("icc_profile", "cut", icc_profile(maker=b"Quillfen", model=b"g2.4s12.92!")[:300])
    put("icc_profile", "text", b"This is no colour profile.\n")
    # Working-space definitions: comments, keys in any case, matrices, files, bad entries.
    put("working_spaces", "matrix", b'// c\n{"working_spaces": [{"name": "fz", /* b */ "matrix": [1,0,0,0,1,0,0,0,1]}]}')
    put("working_spaces", "keys-case", b'{"Working_Spaces": [{"NAME": "fz2", "Matrix": [0.5,0,0,0,0.5,0,0,0,0.5]}]}')
    put("working_spaces", "file", b'{"working_spaces": [{"name": "fz3", "file": "profile.icc"}, {"name": "fz4", "file": "/no/such.icc"}]}')
    put("working_spaces", "bad", b'{"working_spaces": [{"name": "fz5", "matrix": [1,0,0,0,1,0,0,0]}, {"matrix": []}]}')
    put("working_spaces", "singular-inf", b'{"working_spaces": {"a": {"name": "fz6", "matrix": [1e999,1,1,1,1,1,0,0,1]}}}')
    # Camera constants: names, matrices and ranges, one malformed entry.
    put("camconst", "cameras", b'// c\n{"camera_constants": [{"make_model": ["Fuzz Camera", "Other"], '
        b'"dcraw_matrix": [1,2,3,4,5,6,7,8,9], "ranges": {"black": 1, "white": 2}}]}')
    put("camconst", "malformed", b'{"camera_constants": [{"make_model": 5}]}')
    put("camconst", "no-json", b'{ "camera_constants": [')

    # Camera raw files: the first byte picks the extension (0 dng, 1 arw, 2 nef, 3 tif), with 4
    # the system codec first, and in bits 3 and 4 the reads (0 decode, 1 thumbnail, 2 the held
    # bytes, 3 the probe, the size and the held bytes); with bits 5 to 7 the decode develops with
    # the engine's tone curve.
    curve = 0xe0
    paris = [48, 1, 51, 1, 2964, 100, 2, 1, 17, 1, 4032, 100]
    put("raw", "dng-system", b"\4" + dng_bytes())
    put("raw", "dng-builtin-gps", bytes([curve]) + dng_bytes(gps=paris))
    put("raw", "arw", b"\5" + dng_bytes(width=8, height=6))
    put("raw", "dng-cut-strip", b"\0" + dng_bytes()[:-100])
    put("raw", "dng-claims-huge", b"\4" + dng_bytes(claimed=(1 << 15, 1 << 15)))
    put("raw", "tif-plain", b"\7" + tiff())
    # The built-in kernels' route on the raw test script's grey patches and its damaged copies.
    put("raw", "patches-builtin", b"\0" + patches_dng(40, 32))
    put("raw", "patches-builtin-curve", bytes([curve]) + patches_dng(40, 32))
    put("raw", "mono-builtin", b"\0" + mono_dng(40, 32))
    put("raw", "mono-builtin-curve", bytes([curve]) + mono_dng(40, 32))
    for reads, name in ((1, "thumbnail"), (2, "held"), (3, "probe")):
        put("raw", "patches-" + name, bytes([reads << 3]) + patches_dng(40, 32))
    for reads, name in ((0, "decode"), (1, "thumbnail"), (2, "held"), (3, "probe")):
        put("raw", "dng-gps-" + name, bytes([4 | reads << 3]) + dng_bytes(gps=paris))
    # Damaged files through the full development and the thumbnail's half-size one in turn.
    for i, (name, data) in enumerate(sorted(broken_files(40, 32).items())):
        put("raw", "builtin-" + name[:-4], bytes([(i & 1) << 3]) + data)

    # Save settings texts as the store keeps them; the first byte picks the reading options.
    put("save_config", "name-advanced", b"\0mode=advanced&basicType=prefix&basicPrefix=batch_&prefix=trip_"
        b"&nameFormat=DNS&suffix=&separator=-&dateType=exif&dateFormat=YYYY-MM-DD&timeFormat=HHMMSS"
        b"&serialNumber=7&serialDigit=3")
    put("save_config", "name-replace", b"\2mode=basic&basicType=replace&basicReplaceFrom=holiday&basicReplaceTo=trip")
    put("save_config", "location-subfolder", b"\1type=subfolder&subfolder=..%2Fout&customfolder=%2Ftmp")
    put("save_config", "options", b"\4backup=false&keepExif=true&keepFileTime=true&dpi=300&format=webp")
    put("save_config", "unsafe-parts", b"\0mode=advanced&prefix=..%2F&separator=%5C&serialDigit=-9")

    # The text template store: real SQLite files, one sound, one with odd rows.
    put_store(put, "userset_store", "templates", 6, lambda sel: userset_file([
        (1, "a", json.dumps({"object": {"_t": "map", "_v": {"text": {"_t": "string", "_v": "[NAME] [DATE-H]"}}}}), 1),
        (1, "b", "{}", 2), (1, "c", "not json", 3), (2, "other", None, 1)], sel))
    put_store(put, "userset_store", "odd-rows", 6, lambda sel: userset_file(
        [(1, "  spaced  ", "[1,2]", -5), (1, "", "", 9223372036854775807)], sel))

    # 3D table files: a road byte (bit 0 through a file, bit 1 a capital extension), then the text.
    def lut_lines(n, red_fastest, scale=1.0, integers=False):
        out = []
        for i in range(n ** 3):
            fast, mid, slow = i % n, (i // n) % n, i // (n * n)
            r, b = (fast, slow) if red_fastest else (slow, fast)
            v = [c * scale / (n - 1) for c in (r, mid, b)]
            out.append(" ".join(str(int(round(x))) if integers else "%.6g" % x for x in v))
        return ("\n".join(out) + "\n").encode()
    def look_data(n):
        hexes = []
        for h in range(n ** 3):
            r, g, b = h // (n * n), (h % (n * n)) // n, h % n
            hexes.append("".join(struct.pack("<f", c / (n - 1)).hex().upper() for c in (b, g, r)))
        return "".join(hexes).encode()
    cube = b"TITLE \"t\"\nLUT_3D_SIZE 3\nDOMAIN_MAX 1 1 1\n" + lut_lines(3, True)
    put("lut_cube", "identity-3", b"\0" + cube)
    put("lut_cube", "identity-file", b"\3" + cube)
    put("lut_cube", "domain-2-indented", b"\0LUT_3D_SIZE 2\nDOMAIN_MAX 2 2 2\n 0 0 0\n-1 0 0\n" + lut_lines(2, True))
    put("lut_cube", "negative-entry", b"\0LUT_3D_SIZE 2\n-0.25 -0.5 -1e-3\n   1 0 0\n" + b"\n".join(lut_lines(2, True).split(b"\n")[2:]))
    put("lut_cube", "shaper-1d", b"\1LUT_1D_SIZE 3\nLUT_1D_INPUT_RANGE 0 2\nLUT_3D_SIZE 2\n"
        b"0 0 0\n0.25 0.5 nan\n1 1 1\n" + lut_lines(2, True))
    put("lut_cube", "shaper-1d-only", b"\0LUT_1D_SIZE 2\n0 0 0\n1 1 1\n")
    put("lut_cube", "shaper-1d-short", b"\0LUT_1D_SIZE 5\nLUT_3D_SIZE 2\n0 0 0\n" + lut_lines(2, True))
    put("lut_cube", "domain-0-2-before", b"\0DOMAIN_MIN 0 0 0\nDOMAIN_MAX 2 2 inf\nLUT_3D_SIZE 2\n" + lut_lines(2, True, 2.0))
    put("lut_cube", "input-range-3d", b"\1LUT_3D_INPUT_RANGE -1 1\nLUT_3D_SIZE 2\n" + lut_lines(2, True))
    put("lut_cube", "size-2-31", b"\0LUT_3D_SIZE 2147483648\n0 0 0\n")
    put("lut_cube", "truncated", b"\0" + cube[:60])
    put("lut_cube", "long-line", b"\1# " + b"x" * 700 + b"\nLUT_3D_SIZE 2\n" + lut_lines(2, True))
    put("lut_3dl", "identity-5", b"\0" + " ".join(str(i * 1023 // 4) for i in range(5)).encode() + b"\n"
        + lut_lines(5, False, 4095, True))
    put("lut_3dl", "shaper-16383", b"\1# c\n0 16383\n" + lut_lines(2, False, 16383, True))
    put("lut_3dl", "out-16-bit", b"\0" + b"0 1023\n" + lut_lines(2, False, 65535, True))
    put("lut_3dl", "out-10-bit", b"\1" + b"0 1023\n" + lut_lines(2, False, 1023, True))
    put("lut_3dl", "own-dark", b"\0# Created by DuskmeadowX\n0 1023\n" + lut_lines(2, False, 800, True))
    put("lut_3dl", "one-value", b"\0" + b"1023\n0 0 0\n")
    # Without a size the table is of 33 points a side: its first lines, as many as the cap holds.
    put("lut_dat", "no-size-33-short", b"\0" + b"\n".join(lut_lines(33, False).split(b"\n")[:200]) + b"\n")
    put("lut_dat", "size-4-huge", b"\1" + b"3DLUTSIZE 4\n1e39 -1e39 nan\ninf\n" + lut_lines(4, False))
    put("lut_dat", "size-1", b"\0" + b"3DLUTSIZE 1\n0 0 0\n")
    look = b"<?xml version=\"1.0\" ?>\n<look>\n <LUT>\n  <size>\"2\"</size>\n  <data>\n" + look_data(2) + b"\n  </data>\n </LUT>\n</look>\n"
    put("lut_look", "identity-2", b"\0" + look)
    put("lut_look", "nan-and-1.5", b"\1" + look.replace(b"<data>\n", b"<data>\n0000C07F0000C03F"))
    put("lut_look", "early-end", b"\0" + look[:120])
    m3d = b"in 8\nout 256\nformat float\nvalues blue green red\n" + lut_lines(2, False, 255)
    put("lut_m3d", "identity-2-bgr", b"\0" + m3d)
    put("lut_m3d", "in-35938", b"\1" + b"in 35938\nout 4096\nvalues red green blue\n0 0 0 0\n")
    put("lut_m3d", "in-2-31", b"\0" + b"in 2147483647\nout 2\nvalues r g b\n0 0 0\n")
    csp = (b"CSPLUTV100\n3D\n\n2\n0.0 1.0\n0.0 1.0\n2\n0.0 1.0\n0.0 1.0\n2\n0.0 1.0\n0.0 1.0\n\n3 3 3\n"
           + lut_lines(3, True))
    put("lut_csp", "identity-3", b"\0" + csp)
    put("lut_csp", "prelut-metadata", b"\1" + csp.replace(b"3D\n\n2\n0.0 1.0\n0.0 1.0\n",
        b"3D\nBEGIN METADATA\nx\nEND METADATA\n3\n0.0 0.5 2.0\n0.0 0.25 1.0\n", 1))
    put("lut_csp", "prelut-decreasing", b"\0" + csp.replace(b"3D\n\n2\n0.0 1.0\n", b"3D\n\n2\n1.0 0.0\n", 1))
    put("lut_csp", "prelut-long", b"\0" + csp.replace(b"3D\n\n2\n0.0 1.0\n0.0 1.0\n",
        b"3D\n\n400\n" + " ".join("%.6f" % (i / 399) for i in range(400)).encode() + b"\n"
        + " ".join("%.6f" % ((i / 399) ** 2) for i in range(400)).encode() + b"\n", 1))
    put("lut_csp", "size-1", b"\1" + b"CSPLUTV100\n3D\n1 1 1\n0 0 0\n")
    put("lut_csp", "no-header", b"\0" + csp[11:])
    # hald_image: a mode byte (block scale 1, 2, 1 or 4, or a standard level 3, 4, 5 or 2, pixel
    # format, a row or column missing), then pixel writes of three offset bytes and one value.
    writes = b"".join(struct.pack("<I", (i * 40503) & 0xFFFFFF)[:3] + bytes(((i * 37) & 0xFF,)) for i in range(64))
    for name, mode in (("identity-1-argb", 0), ("rgb32-2", 1 | 1 << 2), ("premultiplied-1", 2 | 2 << 2),
                       ("margin-4", 3), ("rgb888-1", 3 << 2), ("rgb16-1", 4 << 2), ("grey-1", 5 << 2),
                       ("rgba64-1", 6 << 2), ("rgba8888-1", 2 | 7 << 2)):
        put("hald_image", name, bytes((mode,)))
        put("hald_image", name + "-changed", bytes((mode,)) + writes)
    put("hald_image", "standard-level-3", bytes((0x80,)))
    put("hald_image", "standard-level-2-changed", bytes((0x83,)) + writes)
    put("hald_image", "standard-level-4-rgb888", bytes((0x81 | 3 << 2,)) + writes)
    put("hald_image", "standard-level-5-row-missing", bytes((0xA2,)))
    put("hald_image", "row-missing", bytes((0x20,)))
    put("hald_image", "column-missing-2", bytes((0x41,)))
    put("hald_image", "both-missing", bytes((0x60,)) + writes)

    # A seed over its target's input cap would reach the target cut short: none may be.
    caps = input_caps()
    over = ["%s/%s (%d > %d bytes)" % (target, name, len(data), caps.get(target, caps["*"]))
            for target, files in seeds.items() for name, data in files.items()
            if len(data) > caps.get(target, caps["*"])]
    if over:
        sys.exit("seeds over their target's cap in fuzz-limits.sh: " + ", ".join(over))
    for target, files in seeds.items():
        folder = os.path.join(root, target)
        os.makedirs(folder, exist_ok=True)
        for name, data in files.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
    print("fuzz seeds written to %s (%d targets)" % (root, len(seeds)))


if __name__ == "__main__":
    main()
