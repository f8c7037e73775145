#!/usr/bin/env python3
"""scripts/check-layers on small trees: a clean one passes, each kind of breach fails naming
file and line, and the product tree itself passes."""
import os
import subprocess
import sys
import tempfile

SOURCE = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../.."))
CHECK = os.path.join(SOURCE, "scripts", "check-layers")

TABLE = """# Tree

## Layout

### Layers, bottom first

| row | layer | folders |
|---|---|---|
| 1 | base | `common/` |
| 2 | floor | `editor/kernels/` |
| 3 | effects | `editor/basic/` `editor/color/` |
| 4 | shell | `editor/shell/` |
"""


def run(files, readme=TABLE):
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "docs"))
        with open(os.path.join(root, "docs", "ARCHITECTURE.md"), "w") as f:
            f.write(readme)
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as f:
                f.write(text)
        done = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        return done.returncode, done.stdout


CLEAN = {
    "common/Util.h": "#pragma once\n",
    "editor/kernels/Blur.h": '#include "common/Util.h"\n',
    "editor/basic/Page.cpp": '#include "editor/kernels/Blur.h"\n#include "common/Util.h"\n',
    "editor/color/Curve.cpp": '#include "editor/kernels/Blur.h"\n',
    "editor/shell/Factory.cpp": '#include "editor/basic/Page.cpp"\n#include "editor/color/Curve.cpp"\n',
}

CASES = [
    # name, extra or replaced files, text the output must hold
    ("an include up the order", {"editor/kernels/Blur.h": '#include "common/Util.h"\n#include "editor/shell/Factory.cpp"\n'},
     "editor/kernels/Blur.h:2"),
    ("an include between two folders of one row", {"editor/basic/Page.cpp": '\n\n#include "editor/color/Curve.cpp"\n'},
     "editor/basic/Page.cpp:3"),
    ("a library including a higher one", {"common/Util.h": '#pragma once\n#include "editor/kernels/Blur.h"\n'},
     "common/Util.h:2"),
    ("a folder missing from the table", {"editor/newfolder/Thing.cpp": '#include "common/Util.h"\n'},
     "editor/newfolder"),
    ("a cycle is named whole", {"editor/kernels/Blur.h": '#include "editor/basic/Page.cpp"\n'},
     "cycle among 2 folders: editor/basic editor/kernels"),
]


def main():
    failures = []
    code, out = run(CLEAN)
    if code != 0:
        failures.append(f"clean tree: exit {code}\n{out}")
    for name, change, expected in CASES:
        files = dict(CLEAN)
        files.update(change)
        code, out = run(files)
        if code != 1 or expected not in out:
            failures.append(f"{name}: exit {code}, wanted 1 and '{expected}' in:\n{out}")
    code, out = run(CLEAN, readme="# no table\n")
    if code != 1:
        failures.append(f"an architecture page without the table: exit {code}")
    code, out = subprocess.run([sys.executable, CHECK, SOURCE], capture_output=True, text=True).returncode, ""
    if code != 0:
        failures.append("the product tree breaks its own order: run scripts/check-layers")
    for failure in failures:
        print("FAIL " + failure)
    total = len(CASES) + 3
    print(f"{total - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
