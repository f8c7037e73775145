#!/usr/bin/env python3
"""Every generator script in scripts/ answers --help with its usage and writes nothing: neither
a folder named "--help" where it runs nor the files it makes in the tree. Each runs on a copy of
scripts/ inside a scratch tree, so a script that writes into the tree writes into the copy."""
import os
import shutil
import subprocess
import sys
import tempfile

SOURCE = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../.."))
SCRIPTS = os.path.join(SOURCE, "scripts")


def generators():
    """The scripts that are programs (modules such as pngwrite.py only lend functions)."""
    for name in sorted(os.listdir(SCRIPTS)):
        if name.endswith(".py") and (name.startswith("gen") or name.endswith("write.py")):
            with open(os.path.join(SCRIPTS, name), encoding="utf-8") as f:
                if "__main__" in f.read():
                    yield name


def snapshot(root):
    found = set()
    for folder, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if d != "__pycache__"]
        for entry in dirs + files:
            path = os.path.join(folder, entry)
            found.add((os.path.relpath(path, root), os.path.getmtime(path) if os.path.isfile(path) else 0))
    return found


def main():
    failures = []
    for name in generators():
        with tempfile.TemporaryDirectory() as tree:
            shutil.copytree(SCRIPTS, os.path.join(tree, "scripts"), ignore=shutil.ignore_patterns("__pycache__"))
            work = os.path.join(tree, "work")
            os.mkdir(work)
            before = snapshot(tree)
            done = subprocess.run([sys.executable, "-B", os.path.join(tree, "scripts", name), "--help"], cwd=work,
                                  capture_output=True, text=True, timeout=120)
            written = sorted(path for path, _ in snapshot(tree) - before)
            if written:
                failures.append("%s --help wrote %s" % (name, ", ".join(written[:5])))
            if done.returncode != 0 or "usage:" not in done.stdout:
                failures.append("%s --help: exit %d, no usage on its output (%s)"
                                % (name, done.returncode, (done.stdout + done.stderr).strip()[:120]))
    for failure in failures:
        print(failure)
    print("%d generators, %d failures" % (len(list(generators())), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
