#!/usr/bin/env python3
"""Writes a libFuzzer dictionary of the program's own words: every string literal of the sources
that reads as a name (JSON and map keys, type names, file markers), bare and as a quoted JSON
string. The readers look such names up in Qt's maps and strings, whose compares the fuzzer's
tracing does not see, so without them a mutation finds a key only by chance.
    gen_fuzz_dict.py <source root> <dictionary file>"""
import argparse
import pathlib
import re
import sys

FOLDERS = ("app", "common", "image", "imageworker", "raw", "browser", "editor", "tools")
LITERAL = re.compile(r'"((?:[^"\\\n]|\\.){2,40})"')
NAME = re.compile(r"[A-Za-z_][A-Za-z0-9_.\-]*")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("root", metavar="SOURCE_ROOT", help="the source tree read")
    parser.add_argument("dictionary", metavar="DICTIONARY", help="dictionary file written")
    args = parser.parse_args()
    root = pathlib.Path(args.root)
    words = set()
    for folder in FOLDERS:
        for path in sorted((root / folder).rglob("*.cpp")) + sorted((root / folder).rglob("*.h")):
            for match in LITERAL.finditer(path.read_text(errors="ignore")):
                if NAME.fullmatch(match.group(1)):
                    words.add(match.group(1))
    with open(args.dictionary, "w") as out:
        for word in sorted(words):
            out.write('"%s"\n' % word)
            out.write('"\\"%s\\""\n' % word)
    print("%d words written to %s" % (len(words), args.dictionary))


if __name__ == "__main__":
    main()
