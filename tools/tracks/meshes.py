"""Mesh files for the engine (assets/.../NAME.mesh.json): vertices, optional colours and uv,
triangles wound to face a given side (the engine recalculates normals from the winding)."""

import json
import math
import os


def sub(a, b):
    return a[0] - b[0], a[1] - b[1], a[2] - b[2]


def cross(a, b):
    return a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


class Mesh:
    def __init__(self, colors=False, uv=False):
        self.vertices, self.colors, self.uvs, self.indices = [], [], [], []
        self.with_colors, self.with_uv = colors, uv

    def vertex(self, p, color=(1, 1, 1, 1), uv=(0, 0)):
        self.vertices.append(p)
        if self.with_colors:
            self.colors.append(color)
        if self.with_uv:
            self.uvs.append(uv)
        return len(self.vertices) - 1

    def triangle(self, a, b, c, facing):
        """Front side towards `facing`: the engine takes cross(b - a, c - a) as the front."""
        v = self.vertices
        n = cross(sub(v[b], v[a]), sub(v[c], v[a]))
        if dot(n, facing) < 0:
            b, c = c, b
        self.indices += [a, b, c]

    def quad(self, a, b, c, d, facing):
        """a b c d go round the quad."""
        self.triangle(a, b, c, facing)
        self.triangle(a, c, d, facing)

    def face(self, corners, facing, color=(1, 1, 1, 1), uvs=None):
        """A flat quad of its own four vertices (hard edges, one colour)."""
        ids = [self.vertex(p, color, uvs[i] if uvs else (0, 0)) for i, p in enumerate(corners)]
        self.quad(*ids, facing)

    def box(self, centre, size, color, yaw=0.0):
        """An axis box turned by yaw (radians about y), all six sides."""
        cx, cy, cz = centre
        hx, hy, hz = (s / 2 for s in size)
        c, s = math.cos(yaw), math.sin(yaw)

        def at(x, y, z):
            return (cx + x * c + z * s, cy + y, cz - x * s + z * c)

        for axis in range(3):
            for sign in (-1, 1):
                corners = []
                for u, w in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
                    p = [0, 0, 0]
                    p[axis] = sign
                    p[(axis + 1) % 3] = u
                    p[(axis + 2) % 3] = w
                    corners.append(at(p[0] * hx, p[1] * hy, p[2] * hz))
                n = [0, 0, 0]
                n[axis] = sign
                facing = at(*n)
                facing = sub(facing, (cx, cy, cz))
                self.face(corners, facing, color)

    def empty(self):
        return not self.indices

    def write(self, path):
        os.makedirs(os.path.dirname(path), exist_ok=True)

        def r(v, digits=2):
            out = round(v, digits)
            return 0 if out == 0 else (int(out) if out == int(out) else out)

        doc = {"vertices": [[r(c) for c in v] for v in self.vertices]}
        if self.with_colors:
            doc["colors"] = [[r(c) for c in col] for col in self.colors]
        if self.with_uv:
            doc["uv"] = [[r(c, 3) for c in uv] for uv in self.uvs]
        doc["indices"] = self.indices
        with open(path, "w") as f:
            json.dump(doc, f, separators=(",", ":"))
            f.write("\n")
