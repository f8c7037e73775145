#!/usr/bin/env python3
"""scripts/check-picture-paths on small trees: every door to a decoder in the fixture
(tests/scripts/picture-doors.cpp, each marked "door") is named by file and line, whatever its
argument is called; pictures made in memory, copies and sizes pass; the reader's own files and the
resource-only reader pass; the libraries' decoders are named outside the files that own them
(twenty-four calls in the fixture, twenty-four findings) and pass inside them; and the product tree itself
passes."""
import os
import re
import subprocess
import sys
import tempfile

SOURCE = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../.."))
CHECK = os.path.join(SOURCE, "scripts", "check-picture-paths")
FIXTURE = os.path.join(SOURCE, "tests", "scripts", "picture-doors.cpp")

# Files the check leaves alone: the reader decodes, and the resource reader reads the program's own.
ALLOWED = {
    "image/Image.cpp": "QImageReader reader(path);\nQImage picture(path);\n",
    "common/shell/ResourcePicture.cpp": 'QImage image(const QString& path) { return QImage(path); }\n'
                                        'QMovie* m = new QMovie(path);\n',
    "common/Made.cpp": "void f(const QImage& other, QSize size) {\nQImage image(size, QImage::Format_ARGB32);\n"
                       "QImage copy(other);\n}\n"
                       "QImage readPicture(const QString& path);\nusing Reader = QImage (*)(const QString& path);\n"
                       "const auto* band = pointer<const QImage>(rows, \"mask\");\n",
    # Owners of a library's decoder.
    "image/JpegReader.cpp": "jpeg_read_header(&cinfo, TRUE);\njpeg_start_decompress(&cinfo);\n",
    "image/heif/HeifReader.cpp": "heif_context_read_from_file(context, name, nullptr);\n",
    "raw/RawImage.cpp": "auto* p = new LibRaw(LIBRAW_OPTIONS_NONE);\nrc = m_raw->unpack();\n",
    "image/metafile/MetadataFiles.cpp": "return Exiv2::ImageFactory::open(path);\n",
    "browser/media/VideoFrameGrabber.cpp": "avformat_open_input(&f, name, nullptr, nullptr);\n"
                                           "sws_scale(sws, src, stride, 0, h, dst, dstStride);\n",
    "image/metafile/WmfToSvg.cpp": "wmf_api_create(&api, flags, &options);\nwmf_play(api, 0, &box);\n",
}
LIBRARY_FINDING = "decodes a picture outside the files that own it"


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as f:
                f.write(text)
        done = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        return done.returncode, done.stdout


def main():
    failures = []
    code, out = run(ALLOWED)
    if code != 0:
        failures.append(f"tree of allowed files: exit {code}\n{out}")

    with open(FIXTURE) as f:
        fixture = f.read()
    doors = [n + 1 for n, line in enumerate(fixture.split("\n")) if re.search(r"//\s*door\s*$", line)]
    files = dict(ALLOWED)
    files["editor/objects/Doors.cpp"] = fixture
    code, out = run(files)
    if code != 1:
        failures.append(f"fixture: exit {code}, wanted 1")
    named = {int(m.group(1)) for m in re.finditer(r"^editor/objects/Doors\.cpp:(\d+):", out, re.M)}
    for line in doors:
        if line not in named:
            failures.append(f"fixture line {line} not named: {fixture.split(chr(10))[line - 1].strip()}")
    for line in sorted(named - set(doors)):
        failures.append(f"fixture line {line} named, but it is no door: {fixture.split(chr(10))[line - 1].strip()}")

    library = [n for n in named if re.search(r"^editor/objects/Doors\.cpp:%d: .*%s" % (n, LIBRARY_FINDING), out, re.M)]
    if len(library) != 24:
        failures.append(f"fixture: {len(library)} calls of the libraries' decoders named, wanted 24")

    # Owning one library's decoder is no leave for another's.
    owner = dict(ALLOWED)
    owner["image/JpegReader.cpp"] += "TIFF* tif = TIFFOpen(name, \"r\");\n"
    code, out = run(owner)
    if code != 1 or not re.search(r"^image/JpegReader\.cpp:3: libtiff " + LIBRARY_FINDING, out, re.M):
        failures.append(f"libtiff in the JPEG reader's file: exit {code}\n{out}")

    done = subprocess.run([sys.executable, CHECK, SOURCE], capture_output=True, text=True)
    if done.returncode != 0:
        failures.append("the product tree decodes outside the reader:\n" + done.stdout)
    for failure in failures:
        print("FAIL " + failure)
    total = len(doors) + 5
    print(f"{total - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
