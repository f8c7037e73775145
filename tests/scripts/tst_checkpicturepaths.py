#!/usr/bin/env python3
"""scripts/check-picture-paths on small trees: resources and pictures made in memory pass, a
picture opened by path outside the one reader fails naming file and line, and the product tree
itself passes."""
import os
import subprocess
import sys
import tempfile

SOURCE = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../.."))
CHECK = os.path.join(SOURCE, "scripts", "check-picture-paths")

CLEAN = {
    "common/Icons.cpp": 'QIcon icon(QStringLiteral(":/res/icons/a.png"));\n'
                        'QPixmap p(themeImagePath(QStringLiteral("b.png")));\n'
                        'const QString path = themeImagePath(name);\nQPixmap q(path);\n'
                        'QImage image(size, QImage::Format_ARGB32);\nQImageReader reader(&buffer);\n'
                        'QImage copy(other);\nQImage readPicture(const QString& path);\n',
    "image/Image.cpp": "QImageReader reader(path);\n",
}

CASES = [
    ("QImage of a path", {"editor/basic/Page.cpp": "\n\nQImage picture(filePath);\n"}, "editor/basic/Page.cpp:3"),
    ("QImageReader of a path", {"common/Brush.cpp": "QSize s = QImageReader(path).size();\n"}, "common/Brush.cpp:1"),
    ("QPixmap of a file name", {"browser/View.cpp": "auto p = QPixmap(dir.filePath(\"x.png\"));\n"}, "browser/View.cpp:1"),
    ("QSvgRenderer of a path", {"tools/T.cpp": "QSvgRenderer r(fileName);\n"}, "tools/T.cpp:1"),
    ("QIcon of a plain file", {"app/A.cpp": 'setWindowIcon(QIcon("/usr/share/a.png"));\n'}, "app/A.cpp:1"),
    ("a load of a path", {"raw/R.cpp": "QImage image;\nimage.load(path);\n"}, "raw/R.cpp:2"),
]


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
    code, out = run(CLEAN)
    if code != 0:
        failures.append(f"clean tree: exit {code}\n{out}")
    for name, change, expected in CASES:
        files = dict(CLEAN)
        files.update(change)
        code, out = run(files)
        if code != 1 or expected not in out:
            failures.append(f"{name}: exit {code}, wanted 1 and '{expected}' in:\n{out}")
    done = subprocess.run([sys.executable, CHECK, SOURCE], capture_output=True, text=True)
    if done.returncode != 0:
        failures.append("the product tree opens pictures by path:\n" + done.stdout)
    for failure in failures:
        print("FAIL " + failure)
    total = len(CASES) + 2
    print(f"{total - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
