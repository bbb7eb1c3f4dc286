"""Writes glTF 2.0 binary models (.glb) from meshes built in the game's own space.

The game is left-handed: +X right, +Y up, +Z forward (a model's front), metres, triangles wound
so that cross(b - a, c - a) points out of the front face. glTF is right-handed with +X the
model's left; this module converts on writing (x negated, winding reversed, v flipped, colours
from sRGB to linear), so the files are plain glTF that any viewer shows the right way round and
the game's loader turns back exactly.

    from glb import Glb, Mesh
    m = Glb()
    paint = m.material("Paint", color=(0.8, 0.1, 0.1))
    box = Mesh().box((0, 1, 0), (2, 2, 4))
    m.node("Body", m.mesh("Body", [(box, paint)]))
    m.write("assets/models/thing.glb")

Scene files then use "models/thing#Body" as a mesh, "models/thing#Paint" as a material, or
{"template": "models/thing"} for the whole node tree.
"""
import json
import math
import struct


def srgb_to_linear(c):
    c = min(max(float(c), 0.0), 1.0)
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def _sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def _cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def _dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def normalized(v):
    n = math.sqrt(_dot(v, v))
    return (v[0] / n, v[1] / n, v[2] / n) if n > 1e-12 else (0.0, 1.0, 0.0)


class Mesh:
    """Triangles with per-vertex normal, uv and colour, in the game's space."""

    def __init__(self):
        self.positions, self.normals, self.uvs, self.colors, self.indices = [], [], [], [], []

    def vertex(self, p, n=(0, 1, 0), uv=(0, 0), color=(1, 1, 1, 1)):
        self.positions.append(tuple(float(x) for x in p))
        self.normals.append(normalized(n))
        self.uvs.append((float(uv[0]), float(uv[1])))
        c = tuple(color) + (1.0,) * (4 - len(color))
        self.colors.append(tuple(float(x) for x in c))
        return len(self.positions) - 1

    def tri(self, a, b, c, facing=None):
        """Adds a triangle; with facing given, winds it so its front looks that way."""
        if facing is not None:
            p = self.positions
            if _dot(_cross(_sub(p[b], p[a]), _sub(p[c], p[a])), facing) < 0:
                b, c = c, b
        self.indices += [a, b, c]

    def quad(self, a, b, c, d, facing=None):
        self.tri(a, b, c, facing)
        self.tri(a, c, d, facing)

    def face(self, corners, normal, color=(1, 1, 1, 1), uvs=None):
        """A flat convex polygon (corners in order round it) facing normal."""
        idx = [self.vertex(p, normal, uvs[i] if uvs else (0, 0), color)
               for i, p in enumerate(corners)]
        for i in range(1, len(idx) - 1):
            self.tri(idx[0], idx[i], idx[i + 1], normal)
        return self

    def box(self, centre, size, color=(1, 1, 1, 1)):
        cx, cy, cz = centre
        hx, hy, hz = size[0] / 2, size[1] / 2, size[2] / 2
        for axis in range(3):
            for sign in (-1, 1):
                n = [0, 0, 0]
                n[axis] = sign
                u, v = [a for a in range(3) if a != axis]
                corners = []
                for du, dv in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
                    p = [0, 0, 0]
                    p[axis] = sign * (hx, hy, hz)[axis]
                    p[u] = du * (hx, hy, hz)[u]
                    p[v] = dv * (hx, hy, hz)[v]
                    corners.append((cx + p[0], cy + p[1], cz + p[2]))
                uv = [((du + 1) / 2, (dv + 1) / 2) for du, dv in ((-1, -1), (1, -1), (1, 1), (-1, 1))]
                self.face(corners, tuple(n), color, uv)
        return self

    def cylinder(self, centre, radius, length, axis=0, sides=16, color=(1, 1, 1, 1), caps=True):
        """A cylinder along the x (0), y (1) or z (2) axis."""
        def place(r_cos, r_sin, along):
            p = [0.0, 0.0, 0.0]
            o = [a for a in range(3) if a != axis]
            p[axis] = along
            p[o[0]], p[o[1]] = r_cos, r_sin
            return tuple(centre[i] + p[i] for i in range(3))

        ring = []
        for i in range(sides + 1):
            a = 2 * math.pi * i / sides
            c, s = math.cos(a), math.sin(a)
            n = place(c, s, 0)
            n = _sub(n, centre)
            ring.append((self.vertex(place(radius * c, radius * s, -length / 2), n, (i / sides, 0), color),
                         self.vertex(place(radius * c, radius * s, length / 2), n, (i / sides, 1), color), n))
        for i in range(sides):
            a0, a1, n0 = ring[i]
            b0, b1, n1 = ring[i + 1]
            self.quad(a0, b0, b1, a1, normalized(tuple(n0[k] + n1[k] for k in range(3))))
        if caps:
            for sign in (-1, 1):
                n = [0, 0, 0]
                n[axis] = sign
                pts = [place(radius * math.cos(2 * math.pi * i / sides),
                             radius * math.sin(2 * math.pi * i / sides), sign * length / 2)
                       for i in range(sides)]
                self.face(pts, tuple(n), color)
        return self

    def extend(self, other, offset=(0, 0, 0)):
        base = len(self.positions)
        for p, n, uv, c in zip(other.positions, other.normals, other.uvs, other.colors):
            self.vertex((p[0] + offset[0], p[1] + offset[1], p[2] + offset[2]), n, uv, c)
        self.indices += [i + base for i in other.indices]
        return self

    def bounds(self):
        lo = [min(p[i] for p in self.positions) for i in range(3)]
        hi = [max(p[i] for p in self.positions) for i in range(3)]
        return lo, hi


class Glb:
    def __init__(self):
        self._materials, self._meshes, self._nodes, self._roots = [], [], [], []
        self._images, self._textures = [], []
        self._bin = bytearray()
        self._views, self._accessors = [], []

    def material(self, name, color=(1, 1, 1, 1), emissive=None, unlit=False, blend=False,
                 double_sided=False, texture_png=None, roughness=0.7, metallic=0.0):
        """color and emissive as the game shows them (sRGB 0…1); texture_png: PNG bytes."""
        c = tuple(color) + (1.0,) * (4 - len(color))
        pbr = {"baseColorFactor": [srgb_to_linear(x) for x in c[:3]] + [float(c[3])],
               "metallicFactor": metallic, "roughnessFactor": roughness}
        if texture_png is not None:
            view = self._view(texture_png)
            self._images.append({"bufferView": view, "mimeType": "image/png", "name": name})
            self._textures.append({"source": len(self._images) - 1, "sampler": 0})
            pbr["baseColorTexture"] = {"index": len(self._textures) - 1}
        m = {"name": name, "pbrMetallicRoughness": pbr}
        if emissive:
            m["emissiveFactor"] = [srgb_to_linear(x) for x in emissive[:3]]
        if unlit:
            m.setdefault("extensions", {})["KHR_materials_unlit"] = {}
        if blend:
            m["alphaMode"] = "BLEND"
        if double_sided:
            m["doubleSided"] = True
        self._materials.append(m)
        return len(self._materials) - 1

    def mesh(self, name, primitives):
        """primitives: a list of (Mesh, material index); empty meshes are left out."""
        prims = []
        for mesh, mat in primitives:
            if not mesh.indices:
                continue
            attrs = {
                "POSITION": self._accessor([(-p[0], p[1], p[2]) for p in mesh.positions], "VEC3", bounds=True),
                "NORMAL": self._accessor([(-n[0], n[1], n[2]) for n in mesh.normals], "VEC3"),
                "TEXCOORD_0": self._accessor([(u, 1 - v) for u, v in mesh.uvs], "VEC2"),
            }
            if any(c != (1.0, 1.0, 1.0, 1.0) for c in mesh.colors):
                attrs["COLOR_0"] = self._accessor(
                    [tuple(srgb_to_linear(x) for x in c[:3]) + (c[3],) for c in mesh.colors], "VEC4")
            flipped = []
            for i in range(0, len(mesh.indices), 3):
                a, b, c = mesh.indices[i:i + 3]
                flipped += [a, c, b]
            prims.append({"attributes": attrs, "indices": self._indices(flipped, len(mesh.positions)),
                          "material": mat, "mode": 4})
        self._meshes.append({"name": name, "primitives": prims})
        return len(self._meshes) - 1

    def node(self, name, mesh=None, position=None, rotation=None, scale=None, parent=None):
        """rotation: a quaternion (x, y, z, w) in the game's space. Returns the node index."""
        n = {"name": name}
        if mesh is not None and self._meshes[mesh]["primitives"]:
            n["mesh"] = mesh
        if position is not None:
            n["translation"] = [-float(position[0]), float(position[1]), float(position[2])]
        if rotation is not None:
            x, y, z, w = rotation
            n["rotation"] = [float(x), -float(y), -float(z), float(w)]
        if scale is not None:
            n["scale"] = [float(s) for s in scale]
        self._nodes.append(n)
        index = len(self._nodes) - 1
        if parent is None:
            self._roots.append(index)
        else:
            self._nodes[parent].setdefault("children", []).append(index)
        return index

    def write(self, path):
        doc = {"asset": {"version": "2.0", "generator": "Jalan tools/glb.py"},
               "scene": 0, "scenes": [{"nodes": self._roots}], "nodes": self._nodes,
               "meshes": self._meshes, "materials": self._materials,
               "accessors": self._accessors, "bufferViews": self._views,
               "buffers": [{"byteLength": len(self._bin)}]}
        if self._images:
            doc.update(images=self._images, textures=self._textures,
                       samplers=[{"magFilter": 9729, "minFilter": 9987}])
        if any("extensions" in m for m in self._materials):
            doc["extensionsUsed"] = ["KHR_materials_unlit"]
        text = json.dumps(doc, separators=(",", ":")).encode()
        text += b" " * (-len(text) % 4)
        data = bytes(self._bin) + b"\0" * (-len(self._bin) % 4)
        total = 12 + 8 + len(text) + 8 + len(data)
        with open(path, "wb") as f:
            f.write(struct.pack("<4sII", b"glTF", 2, total))
            f.write(struct.pack("<I4s", len(text), b"JSON") + text)
            f.write(struct.pack("<I4s", len(data), b"BIN\0") + data)

    def _view(self, data, target=None):
        self._bin += b"\0" * (-len(self._bin) % 4)
        view = {"buffer": 0, "byteOffset": len(self._bin), "byteLength": len(data)}
        if target:
            view["target"] = target
        self._bin += data
        self._views.append(view)
        return len(self._views) - 1

    def _accessor(self, values, kind, bounds=False):
        width = len(values[0])
        data = struct.pack("<%df" % (len(values) * width), *[x for v in values for x in v])
        a = {"bufferView": self._view(data, 34962), "componentType": 5126, "count": len(values),
             "type": kind}
        if bounds:
            a["min"] = [min(v[i] for v in values) for i in range(width)]
            a["max"] = [max(v[i] for v in values) for i in range(width)]
        self._accessors.append(a)
        return len(self._accessors) - 1

    def _indices(self, indices, vertex_count):
        wide = vertex_count > 65535
        data = struct.pack("<%d%s" % (len(indices), "I" if wide else "H"), *indices)
        self._accessors.append({"bufferView": self._view(data, 34963),
                                "componentType": 5125 if wide else 5123,
                                "count": len(indices), "type": "SCALAR"})
        return len(self._accessors) - 1
