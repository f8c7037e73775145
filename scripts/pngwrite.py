"""Small helpers shared by the image generator scripts: an RGBA PNG writer, the distance from a
point to a segment, a point-in-polygon test, supersampled masks and shaded
images. Pure Python, so the generators need nothing installed."""
import math
import struct
import zlib


def png_bytes(width, height, rows):
    """An 8-bit RGBA PNG of the given rows (each a flat list of r, g, b, a values)."""
    raw = b"".join(b"\x00" + bytes(row) for row in rows)

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def seg_dist(px, py, ax, ay, bx, by):
    """Distance from (px, py) to the segment from (ax, ay) to (bx, by)."""
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def in_polygon(points, x, y):
    """Whether (x, y) lies inside the polygon (even-odd rule)."""
    hit = False
    j = len(points) - 1
    for i in range(len(points)):
        xi, yi = points[i]
        xj, yj = points[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            hit = not hit
        j = i
    return hit


def mask_rows(width, height, inside, unit_x, unit_y, ss, colour=(0, 0, 0)):
    """RGBA rows of one colour (black by default) whose alpha is the share of ss x ss samples
    per pixel for which inside(x / unit_x, y / unit_y) holds, x and y in pixels."""
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            hits = 0
            for sy in range(ss):
                for sx in range(ss):
                    if inside((x + (sx + 0.5) / ss) / unit_x, (y + (sy + 0.5) / ss) / unit_y):
                        hits += 1
            row += [colour[0], colour[1], colour[2], round(255 * hits / (ss * ss))]
        rows.append(row)
    return rows


def shaded_rows(size, shade, ss):
    """Square RGBA rows from shade(u, v) on unit coordinates, an (r, g, b) or None outside:
    each pixel the mean colour of its ss x ss samples that hit, its alpha their share."""
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            acc = [0.0, 0.0, 0.0]
            hits = 0
            for sy in range(ss):
                for sx in range(ss):
                    c = shade((x + (sx + 0.5) / ss) / size, (y + (sy + 0.5) / ss) / size)
                    if c is not None:
                        hits += 1
                        for i in range(3):
                            acc[i] += c[i]
            if hits:
                row += [round(acc[0] / hits), round(acc[1] / hits), round(acc[2] / hits),
                        round(255 * hits / (ss * ss))]
            else:
                row += [0, 0, 0, 0]
        rows.append(row)
    return rows
