#!/usr/bin/env python3
"""Writes ":/res/img/gputestlt.png" and "gputestrb.png", the GPU test's references.

They are what the test's own save mode renders on the build machine's OpenCL device (pocl's
CPU device admitted). Without a usable device the two files are written empty: the GPU test
then fails on that build, as it must without a GPU.

Usage: gen_gputest_refs.py <dmx_gputest_refs> <output folder>
"""
import argparse
import os
import struct
import subprocess
import sys
import tempfile

NAMES = ("gputestlt.png", "gputestrb.png")


def png_size(path):
    try:
        with open(path, "rb") as f:
            head = f.read(24)
    except OSError:
        return None
    if len(head) < 24 or head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("tool", metavar="TOOL", help="the program that draws the references")
    parser.add_argument("out", metavar="OUT_DIR", help="folder the references are written into")
    args = parser.parse_args()
    tool, out = args.tool, args.out
    os.makedirs(out, exist_ok=True)
    ok = False
    with tempfile.TemporaryDirectory(prefix="dmxgpuref.") as tmp:
        env = dict(os.environ)
        # A private settings tree: the run must not touch a user's config.sqlite.
        for var, sub in (("HOME", "home"), ("XDG_CONFIG_HOME", "config"), ("XDG_DATA_HOME", "data"),
                         ("XDG_CACHE_HOME", "cache"), ("XDG_RUNTIME_DIR", "runtime")):
            path = os.path.join(tmp, sub)
            os.makedirs(path, mode=0o700, exist_ok=True)
            env[var] = path
        env.update(QT_QPA_PLATFORM="offscreen", DMX_OPENCL_ALLOW_CPU="1", ASAN_OPTIONS="detect_leaks=0")
        try:
            ok = subprocess.run([tool, out], env=env, timeout=1200).returncode == 0
        except (OSError, subprocess.TimeoutExpired) as e:
            print("gen_gputest_refs: %s" % e, file=sys.stderr)
    ok = ok and all(png_size(os.path.join(out, n)) == (100, 100) for n in NAMES)
    if not ok:
        print("gen_gputest_refs: no OpenCL device rendered the test; the references are left empty",
              file=sys.stderr)
        for n in NAMES:
            open(os.path.join(out, n), "wb").close()
    print("wrote " + " and ".join(os.path.join(out, n) for n in NAMES))


if __name__ == "__main__":
    main()
