#!/usr/bin/env python3
"""Writes the teapot model of the 3D object effect into OUT_DIR as "teapot.obj", which the build
adds to the resource tree as ":/res/shader/teapot.obj" (resources/CMakeLists.txt).

The teapot is made here from a few profile and path curves: a body and a lid turned about the
y axis, a spout and a handle swept as tubes along curves. It stands on y = 0 and is about one
unit tall, so the renderer's offset (0, -0.5, 0) centres it. Every vertex carries its own
texture coordinate and normal under the same index ("f a/a/a"), all in one object, because the
reader takes the first shape and uses the position index for all three. Triangles are wound
counter-clockwise seen from outside.

    python3 scripts/gen_teapot.py OUT_DIR
"""
import argparse
import math
import os
import sys

# Body: (radius, height) from the centre of the foot up to the rim.
BODY = [(0.0, 0.0), (0.42, 0.0), (0.5, 0.01), (0.56, 0.04), (0.66, 0.12), (0.74, 0.24), (0.78, 0.36),
        (0.77, 0.46), (0.72, 0.56), (0.64, 0.64), (0.56, 0.69), (0.5, 0.71)]
# Lid: from the rim up over the dome to the knob's top.
LID = [(0.5, 0.71), (0.52, 0.73), (0.47, 0.76), (0.36, 0.8), (0.22, 0.83), (0.1, 0.85), (0.07, 0.87),
       (0.1, 0.91), (0.11, 0.95), (0.08, 0.99), (0.04, 1.01), (0.0, 1.02)]
SEGMENTS = 64       # around the axis
SUBDIVISIONS = 4    # points per profile span
TUBE_STEPS = 40     # along a swept tube
TUBE_SIDES = 24     # around a swept tube


class Mesh:
    def __init__(self):
        self.positions = []
        self.texcoords = []
        self.normals = []
        self.faces = []

    def vertex(self, p, t, n):
        length = math.sqrt(sum(c * c for c in n)) or 1.0
        self.positions.append(p)
        self.texcoords.append(t)
        self.normals.append(tuple(c / length for c in n))
        return len(self.positions) - 1

    def triangle(self, a, b, c):
        # Wound so that the face turns the way the vertex normals point.
        pa, pb, pc = self.positions[a], self.positions[b], self.positions[c]
        u = [pb[i] - pa[i] for i in range(3)]
        v = [pc[i] - pa[i] for i in range(3)]
        face = (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])
        if sum(face[i] * i_n for i, i_n in enumerate(
                [self.normals[a][k] + self.normals[b][k] + self.normals[c][k] for k in range(3)])) < 0:
            b, c = c, b
        if len({a, b, c}) == 3:
            self.faces.append((a, b, c))

    def grid(self, rows, columns):
        """Quads between consecutive rows of a block of rows x columns vertices added last."""
        base = len(self.positions) - rows * columns
        for i in range(rows - 1):
            for j in range(columns - 1):
                c = base + i * columns + j
                d = c + columns
                self.triangle(c, c + 1, d)
                self.triangle(d, c + 1, d + 1)


def catmull_rom(points, steps):
    """A smooth curve through the points."""
    out = []
    padded = [points[0]] + points + [points[-1]]
    for k in range(1, len(padded) - 2):
        p0, p1, p2, p3 = padded[k - 1], padded[k], padded[k + 1], padded[k + 2]
        for s in range(steps):
            t = s / steps
            out.append(tuple(0.5 * (2 * p1[i] + (-p0[i] + p2[i]) * t + (2 * p0[i] - 5 * p1[i] + 4 * p2[i] - p3[i]) * t * t
                                    + (-p0[i] + 3 * p1[i] - 3 * p2[i] + p3[i]) * t * t * t) for i in range(len(p1))))
    out.append(points[-1])
    return out


def lathe(mesh, profile, v0, v1):
    # The pot stands flat on y = 0: the curve's overshoot below the foot is cut.
    curve = [(r, max(y, 0.0)) for r, y in catmull_rom(profile, SUBDIVISIONS)]
    rows = len(curve)
    for i, (r, y) in enumerate(curve):
        # The profile's tangent turned outwards gives the normal in the (radius, y) plane.
        prev_r, prev_y = curve[max(i - 1, 0)]
        next_r, next_y = curve[min(i + 1, rows - 1)]
        dr, dy = next_r - prev_r, next_y - prev_y
        nr, ny = dy, -dr
        if nr == 0 and ny == 0:
            ny = 1.0
        for j in range(SEGMENTS + 1):
            a = 2 * math.pi * j / SEGMENTS
            mesh.vertex((r * math.cos(a), y, r * math.sin(a)), (j / SEGMENTS, v0 + (v1 - v0) * i / (rows - 1)),
                        (nr * math.cos(a), ny, nr * math.sin(a)))
    mesh.grid(rows, SEGMENTS + 1)


def sweep(mesh, path, radii, v0, v1):
    """A tube of the given radii along a path in the z = 0 plane."""
    centre = catmull_rom(path, TUBE_STEPS // (len(path) - 1))
    radius = catmull_rom([(r,) for r in radii], TUBE_STEPS // (len(radii) - 1))
    count = min(len(centre), len(radius))
    for i in range(count):
        px, py = centre[i][0], centre[i][1]
        qx, qy = centre[min(i + 1, count - 1)][0], centre[min(i + 1, count - 1)][1]
        ox, oy = centre[max(i - 1, 0)][0], centre[max(i - 1, 0)][1]
        tx, ty = qx - ox, qy - oy
        length = math.hypot(tx, ty) or 1.0
        tx, ty = tx / length, ty / length
        # The tube's cross-section spans the in-plane side (-ty, tx) and z.
        sx, sy = -ty, tx
        r = radius[i][0]
        for j in range(TUBE_SIDES + 1):
            a = 2 * math.pi * j / TUBE_SIDES
            n = (sx * math.cos(a), sy * math.cos(a), math.sin(a))
            mesh.vertex((px + r * n[0], py + r * n[1], r * n[2]),
                        (j / TUBE_SIDES, v0 + (v1 - v0) * i / (count - 1)), n)
    mesh.grid(count, TUBE_SIDES + 1)


def teapot():
    mesh = Mesh()
    lathe(mesh, BODY, 0.0, 0.7)
    lathe(mesh, LID, 0.7, 1.0)
    # The spout leaves the belly on +x and rises to its mouth; the handle bows out on -x.
    sweep(mesh, [(0.55, 0.24), (0.82, 0.3), (0.96, 0.46), (1.06, 0.62), (1.16, 0.7)],
          [0.17, 0.12, 0.085, 0.07, 0.065], 0.0, 1.0)
    sweep(mesh, [(-0.7, 0.58), (-0.92, 0.62), (-1.06, 0.5), (-1.0, 0.3), (-0.76, 0.18)],
          [0.055, 0.055, 0.055, 0.055, 0.055], 0.0, 1.0)
    return mesh


def write(mesh, path):
    lines = ["# Teapot of the 3D object effect, written by scripts/gen_teapot.py", "o teapot"]
    lines += ["v %.5f %.5f %.5f" % p for p in mesh.positions]
    lines += ["vt %.5f %.5f" % t for t in mesh.texcoords]
    lines += ["vn %.5f %.5f %.5f" % n for n in mesh.normals]
    lines += ["f %d/%d/%d %d/%d/%d %d/%d/%d" % (a + 1, a + 1, a + 1, b + 1, b + 1, b + 1, c + 1, c + 1, c + 1)
              for a, b, c in mesh.faces]
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("out", metavar="OUT_DIR", help="folder teapot.obj is written into")
    out = parser.parse_args().out
    os.makedirs(out, exist_ok=True)
    mesh = teapot()
    # The renderer reads 16-bit indices.
    assert len(mesh.positions) <= 65536, len(mesh.positions)
    write(mesh, os.path.join(out, "teapot.obj"))


if __name__ == "__main__":
    main()
