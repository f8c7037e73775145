#!/usr/bin/env python3
"""Draws the intro page's tutorials into resources/res/raw/intro/: "tutorial.json", the grid
icons, the animation frames of each card and the card buttons per theme. Pure Python and
deterministic: run it again after changing a card here."""
import argparse
import json
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "res", "raw", "intro")
W, H = 781, 304  # frame space of a default card (586 x 228 shown)


class Canvas:
    def __init__(self, w, h, bg=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = bytearray(bytes(bg) * (w * h))

    def rect(self, x, y, w, h, c):
        x0, y0, x1, y1 = max(0, x), max(0, y), min(self.w, x + w), min(self.h, y + h)
        if x1 <= x0:
            return
        row = bytes(c) * (x1 - x0)
        for yy in range(y0, y1):
            i = (yy * self.w + x0) * 4
            self.px[i:i + len(row)] = row

    def circle(self, cx, cy, r, c):
        for yy in range(max(0, cy - r), min(self.h, cy + r + 1)):
            for xx in range(max(0, cx - r), min(self.w, cx + r + 1)):
                if (xx - cx) ** 2 + (yy - cy) ** 2 <= r * r:
                    i = (yy * self.w + xx) * 4
                    self.px[i:i + 4] = bytes(c)

    def frame(self, x, y, w, h, t, c):
        self.rect(x, y, w, t, c)
        self.rect(x, y + h - t, w, t, c)
        self.rect(x, y, t, h, c)
        self.rect(x + w - t, y, t, h, c)

    def save(self, path):
        raw = b"".join(b"\0" + bytes(self.px[y * self.w * 4:(y + 1) * self.w * 4]) for y in range(self.h))

        def chunk(tag, data):
            return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xffffffff)

        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(png)


BG = (38, 40, 46, 255)
PANEL = (56, 60, 70, 255)
ACCENT = (72, 204, 255, 255)
DUSK = [(236, 150, 92, 255), (120, 96, 170, 255), (84, 160, 120, 255), (210, 190, 96, 255),
        (90, 130, 200, 255), (200, 100, 120, 255)]


def window():
    c = Canvas(W, H, BG)
    c.rect(0, 0, W, 28, PANEL)
    for i in range(4):
        c.rect(12 + i * 70, 8, 56, 12, (90, 96, 110, 255))
    return c


def photo(c, x, y, w, h, col):
    c.rect(x, y, w, h, col)
    c.circle(x + w * 3 // 4, y + h // 3, max(3, h // 8), (250, 240, 210, 255))
    c.rect(x, y + h * 2 // 3, w, h - h * 2 // 3, tuple(max(0, v - 50) for v in col[:3]) + (255,))


def grid(c, sel):
    for i in range(12):
        x, y = 24 + (i % 6) * 124, 44 + (i // 6) * 124
        photo(c, x, y, 108, 108, DUSK[i % len(DUSK)])
        if i == sel:
            c.frame(x - 4, y - 4, 116, 116, 4, ACCENT)


def frames_browse():
    out = []
    for n, sel in enumerate((0, 3, 8)):
        c = window()
        grid(c, sel)
        name = "frames/browse_%d" % n
        c.save(os.path.join(ROOT, name + ".png"))
        out.append(name)
    return out


def frames_view():
    out = []
    for n, col in enumerate((DUSK[0], DUSK[1], DUSK[2])):
        c = window()
        photo(c, 120, 40, 540, 250, col)
        c.circle(40, 165, 16, PANEL)
        c.circle(W - 40, 165, 16, PANEL)
        name = "frames/view_%d" % n
        c.save(os.path.join(ROOT, name + ".png"))
        out.append(name)
    return out


def frames_edit():
    out = []
    for n, level in enumerate((0, 1, 2)):
        c = window()
        col = tuple(min(255, v + level * 30) for v in DUSK[4][:3]) + (255,)
        photo(c, 24, 40, 520, 250, col)
        c.rect(564, 40, 200, 250, PANEL)
        for k in range(3):
            y = 70 + k * 70
            c.rect(580, y, 168, 6, (110, 116, 130, 255))
            c.circle(600 + (level + k) % 3 * 60, y + 3, 10, ACCENT)
        name = "frames/edit_%d" % n
        c.save(os.path.join(ROOT, name + ".png"))
        out.append(name)
    return out


def spot():
    c = Canvas(36, 36)
    c.circle(18, 18, 17, (72, 204, 255, 150))
    c.circle(18, 18, 8, (255, 255, 255, 220))
    c.save(os.path.join(ROOT, "frames/spot.png"))
    return "frames/spot"


def shade(col, k):
    """The card colour darkened (k < 1) or lightened towards white (k > 1), opaque: a glyph
    with alpha would show the page's ground through it, white under the white caption in a
    light theme."""
    if k <= 1:
        return tuple(int(v * k + 0.5) for v in col[:3]) + (255,)
    t = k - 1
    return tuple(int(v + (255 - v) * t + 0.5) for v in col[:3]) + (255,)


def icon(name, col, glyph):
    c = Canvas(120, 120, col)
    plate, knob = shade(col, 0.6), shade(col, 1.35)
    if glyph == "grid":
        for i in range(9):
            c.rect(18 + (i % 3) * 30, 18 + (i // 3) * 30, 24, 24, plate)
    elif glyph == "view":
        c.rect(16, 28, 88, 64, plate)
        c.circle(80, 46, 8, knob)
    else:
        for k in range(3):
            c.rect(20, 34 + k * 26, 80, 5, plate)
            c.circle(36 + k * 24, 36 + k * 26, 8, knob)
    c.save(os.path.join(ROOT, "icons", name + ".png"))
    return "icons/" + name


def buttons():
    for theme, tone in (("basic", (80, 84, 96)), ("darkgray", (64, 66, 72))):
        for state, lift in (("_nor", 0), ("_hov", 40), ("_pre", 70)):
            col = tuple(min(255, v + lift) for v in tone) + (255,)
            b = Canvas(96, 24, col)
            b.rect(8, 7, 10, 10, ACCENT)
            b.save(os.path.join(ROOT, theme, "tutorial_screencast" + state + ".png"))
            l = Canvas(92, 24, (0, 0, 0, 0))
            l.circle(12, 12, 8, col)
            l.circle(12, 12, 3, ACCENT)
            if state == "_nor":
                l.save(os.path.join(ROOT, theme, "tutorial_location.png"))


def card(name, location, locname, helpid, frames, transitions, spots=None):
    out = []
    for i, f in enumerate(frames):
        fr = {"images": [{"name": f}], "timerWait": 1.5 if i else 1.0}
        t = transitions[i % len(transitions)]
        if t:
            fr["transition"] = t
        if spots and i in spots:
            fr["spots"] = {"name": "frames/spot", "pos": spots[i], "load": True}
        out.append(fr)
    return {"name": name, "location": location, "locationname": locname, "helpid": helpid, "frames": out}


def main():
    # No arguments: the files go where the docstring says; -h prints it and writes nothing.
    argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter).parse_args()
    fb, fv, fe = frames_browse(), frames_view(), frames_edit()
    spot()
    buttons()
    ib = icon("browse", (70, 110, 160, 255), "grid")
    isort = icon("sort", (60, 130, 110, 255), "grid")
    iv = icon("view", (150, 90, 70, 255), "view")
    islide = icon("slide", (120, 80, 150, 255), "view")
    ie = icon("edit", (150, 120, 50, 255), "edit")
    ilabel = icon("start", (90, 90, 100, 255), "edit")
    doc = {
        "display": [
            {"name": "browse", "label": "$intro/tutorial_browsing$",
             "list": [["browse_folders", ib, 10, "Browse\nfolders"], ["browse_select", isort, 10, "Select\nphotos"]]},
            {"name": "view", "label": "$intro/tutorial_viewing$",
             "list": [["view_step", iv, 10, "Step\nthrough"], ["view_zoom", islide, 10, "Zoom\nin"]]},
            {"name": "edit", "label": "$intro/tutorial_editing$",
             "list": [["edit_adjust", ie, 10, "Adjust\nlight"], ["edit_start", ilabel, 10, "Start\nediting"]]},
        ],
        "list": {
            "browse_folders": card("Browse your folders", "$intro/tutorial_where$ ", "$intro/tutorial_browser$",
                                   "browse", fb, ["swipeleft"]),
            "browse_select": card("Pick the photos you want", "$intro/tutorial_where$ ", "$intro/tutorial_browser$",
                                  "select", fb, [""], {1: [310, 152], 2: [310, 276]}),
            "view_step": card("Step from photo to photo", "$intro/tutorial_where$ ", "$intro/tutorial_viewer$",
                              "view", fv, ["moveleft"]),
            "view_zoom": card("Look closer", "$intro/tutorial_where$ ", "$intro/tutorial_viewer$",
                              "zoom", fv, ["swiperight_half", ""]),
            "edit_adjust": card("Adjust light and colour", "$intro/tutorial_where$ ", "$intro/tutorial_editor$",
                                "adjust", fe, [""], {0: [620, 73], 1: [680, 143], 2: [740, 213]}),
            "edit_start": dict(card("Open a photo in the editor", "", "$intro/tutorial_openeditor$", "editor",
                                    fe, ["moveright"]), type="label", contentSize="781,120"),
        },
    }
    with open(os.path.join(ROOT, "tutorial.json"), "w", encoding="utf-8") as f:
        json.dump(doc, f, indent=1, ensure_ascii=False)
        f.write("\n")


if __name__ == "__main__":
    main()
