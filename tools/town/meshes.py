"""Triangle meshes for the town and their files.

Triangles are wound so that cross(b - a, c - a) points out of their front (the engine's rule);
every helper here takes the intended facing and winds to match.
"""
import json
import math
import os


class Mesh:
    def __init__(self):
        self.v = []      # (x, y, z)
        self.n = []
        self.uv = []
        self.c = []      # (r, g, b, a) or empty for all white
        self.i = []
        self.coloured = False

    def __len__(self):
        return len(self.v)

    def vertex(self, p, n, uv=(0.0, 0.0), c=(1.0, 1.0, 1.0, 1.0)):
        if len(c) == 3:
            c = (c[0], c[1], c[2], 1.0)
        self.v.append(p)
        self.n.append(n)
        self.uv.append(uv)
        self.c.append(c)
        if c != (1.0, 1.0, 1.0, 1.0):
            self.coloured = True
        return len(self.v) - 1

    def tri(self, a, b, c, facing=None):
        if facing is not None:
            pa, pb, pc = self.v[a], self.v[b], self.v[c]
            u = (pb[0] - pa[0], pb[1] - pa[1], pb[2] - pa[2])
            w = (pc[0] - pa[0], pc[1] - pa[1], pc[2] - pa[2])
            cr = (u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0])
            if cr[0] * facing[0] + cr[1] * facing[1] + cr[2] * facing[2] < 0:
                b, c = c, b
        self.i.extend((a, b, c))

    def quad(self, a, b, c, d, facing):
        """a b c d go round the quad."""
        self.tri(a, b, c, facing)
        self.tri(a, c, d, facing)

    def append(self, other, offset=(0.0, 0.0, 0.0)):
        base = len(self.v)
        ox, oy, oz = offset
        self.v.extend((x + ox, y + oy, z + oz) for x, y, z in other.v)
        self.n.extend(other.n)
        self.uv.extend(other.uv)
        self.c.extend(other.c)
        self.coloured = self.coloured or other.coloured
        self.i.extend(k + base for k in other.i)

    # --- shapes --------------------------------------------------------------------------
    def strip(self, left_pts, right_pts, uv_fn=None, colour=(1.0, 1.0, 1.0, 1.0), up=True):
        """A band between two point rows (x, y, z) facing up (or down)."""
        facing = (0, 1, 0) if up else (0, -1, 0)
        prev = None
        along = 0.0
        for k, (l, r) in enumerate(zip(left_pts, right_pts)):
            if k:
                along += math.dist(mid(l, r), mid(left_pts[k - 1], right_pts[k - 1]))
            if uv_fn:
                ul, ur = uv_fn(l, along, 0), uv_fn(r, along, 1)
            else:
                ul, ur = (0.0, along / 4), (math.dist(l, r) / 4, along / 4)
            nl = normal_up(left_pts, right_pts, k, up)
            a = self.vertex(l, nl, ul, colour)
            b = self.vertex(r, nl, ur, colour)
            if prev:
                self.quad(prev[0], prev[1], b, a, facing_of(nl))
            prev = (a, b)

    def wall(self, top, bottom, outward, colour=(1.0, 1.0, 1.0, 1.0), uv_scale=0.25):
        """A vertical band: top and bottom point rows; outward is the facing (x, z) per row or
        one direction."""
        prev = None
        along = 0.0
        for k, (t, b) in enumerate(zip(top, bottom)):
            if k:
                along += math.dist(t, top[k - 1])
            o = outward[k] if isinstance(outward, list) else outward
            n = (o[0], 0.0, o[1])
            ta = self.vertex(t, n, (along * uv_scale, t[1] * uv_scale), colour)
            ba = self.vertex(b, n, (along * uv_scale, b[1] * uv_scale), colour)
            if prev:
                self.quad(prev[0], ta, ba, prev[1], n)
            prev = (ta, ba)

    def box(self, centre, size, yaw=0.0, colour=(1.0, 1.0, 1.0, 1.0), uv_scale=0.5,
            faces='all', pitch=0.0):
        """An axis box turned by yaw (radians, the game's heading) about its centre."""
        cx, cy, cz = centre
        hx, hy, hz = size[0] / 2, size[1] / 2, size[2] / 2
        cs, sn = math.cos(yaw), math.sin(yaw)
        cp, sp = math.cos(pitch), math.sin(pitch)

        def rot(x, y, z):
            # pitch about the local x axis (nose up), then yaw about y
            y, z = y * cp + z * sp, -y * sp + z * cp
            return (cx + x * cs + z * sn, cy + y, cz - x * sn + z * cs)

        def rn(x, y, z):
            y, z = y * cp + z * sp, -y * sp + z * cp
            return (x * cs + z * sn, y, -x * sn + z * cs)

        axes = [((1, 0, 0), (0, 0, 1), (0, 1, 0)), ((-1, 0, 0), (0, 0, -1), (0, 1, 0)),
                ((0, 1, 0), (1, 0, 0), (0, 0, 1)), ((0, -1, 0), (1, 0, 0), (0, 0, -1)),
                ((0, 0, 1), (-1, 0, 0), (0, 1, 0)), ((0, 0, -1), (1, 0, 0), (0, 1, 0))]
        names = ['right', 'left', 'top', 'bottom', 'front', 'back']
        for (n, u, w), name in zip(axes, names):
            if faces != 'all' and name not in faces:
                continue
            su = abs(u[0]) * hx + abs(u[1]) * hy + abs(u[2]) * hz
            sw = abs(w[0]) * hx + abs(w[1]) * hy + abs(w[2]) * hz
            c = (n[0] * hx, n[1] * hy, n[2] * hz)
            ids = []
            for du, dw in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
                p = tuple(c[j] + u[j] * su * du + w[j] * sw * dw for j in range(3))
                uv = ((du + 1) * su * uv_scale, (dw + 1) * sw * uv_scale)
                ids.append(self.vertex(rot(*p), rn(*n), uv, colour))
            self.quad(ids[0], ids[1], ids[2], ids[3], rn(*n))

    def cylinder(self, base, radius, height, sides=8, colour=(1.0, 1.0, 1.0, 1.0), top=True,
                 radius_top=None):
        bx, by, bz = base
        rt = radius if radius_top is None else radius_top
        ring = []
        for k in range(sides + 1):
            a = 2 * math.pi * k / sides
            d = (math.sin(a), math.cos(a))
            slope = (radius - rt) / height if height else 0
            n = norm3((d[0], slope, d[1]))
            b = self.vertex((bx + d[0] * radius, by, bz + d[1] * radius), n, (k / sides, 0), colour)
            t = self.vertex((bx + d[0] * rt, by + height, bz + d[1] * rt), n, (k / sides, 1), colour)
            ring.append((b, t))
            if k:
                self.quad(ring[k - 1][0], ring[k - 1][1], t, b, n)
        if top and rt > 0:
            c = self.vertex((bx, by + height, bz), (0, 1, 0), (0.5, 0.5), colour)
            tops = [self.vertex((bx + math.sin(2 * math.pi * k / sides) * rt, by + height,
                                 bz + math.cos(2 * math.pi * k / sides) * rt), (0, 1, 0),
                                (0.5, 0.5), colour) for k in range(sides + 1)]
            for k in range(sides):
                self.tri(c, tops[k], tops[k + 1], (0, 1, 0))

    def cone(self, base, radius, height, sides=8, colour=(1.0, 1.0, 1.0, 1.0)):
        bx, by, bz = base
        apex = (bx, by + height, bz)
        slope = radius / height
        for k in range(sides):
            a0 = 2 * math.pi * k / sides
            a1 = 2 * math.pi * (k + 1) / sides
            am = (a0 + a1) / 2
            n = norm3((math.sin(am), slope, math.cos(am)))
            p0 = self.vertex((bx + math.sin(a0) * radius, by, bz + math.cos(a0) * radius), n,
                             (0, 0), colour)
            p1 = self.vertex((bx + math.sin(a1) * radius, by, bz + math.cos(a1) * radius), n,
                             (1, 0), colour)
            t = self.vertex(apex, n, (0.5, 1), colour)
            self.tri(p0, p1, t, n)

    def blob(self, centre, radius, colour, rings=4, sectors=7, squash=1.0, jitter=None):
        """A low-poly sphere (tree crowns, bushes); jitter(i) gives a radius scale per vertex."""
        cx, cy, cz = centre
        ids = []
        for r in range(rings + 1):
            phi = math.pi * r / rings
            row = []
            for s in range(sectors + 1):
                th = 2 * math.pi * s / sectors
                n = (math.sin(phi) * math.sin(th), -math.cos(phi), math.sin(phi) * math.cos(th))
                k = jitter(r * 31 + (s % sectors)) if jitter and 0 < r < rings else 1.0
                p = (cx + n[0] * radius * k, cy + n[1] * radius * squash * k, cz + n[2] * radius * k)
                row.append(self.vertex(p, norm3(n), (s / sectors, r / rings), colour))
            ids.append(row)
        for r in range(rings):
            for s in range(sectors):
                a, b, c, d = ids[r][s], ids[r][s + 1], ids[r + 1][s + 1], ids[r + 1][s]
                out = self.n[a]
                nc = norm3(tuple(self.n[a][j] + self.n[c][j] for j in range(3)))
                if r == 0:
                    self.tri(a, c, d, nc)
                elif r == rings - 1:
                    self.tri(a, b, c, nc)
                else:
                    self.quad(a, b, c, d, nc)

    # --- files -----------------------------------------------------------------------------
    def to_json(self):
        def r3(v):
            return [round(x, 3) for x in v]

        def r2(v):
            return [round(x, 2) for x in v]
        d = {'vertices': [r3(p) for p in self.v],
             'normals': [r2(n) for n in self.n],
             'uv': [[round(u, 3), round(w, 3)] for u, w in self.uv],
             'indices': self.i}
        if self.coloured:
            d['colors'] = [[round(x, 3) for x in c] for c in self.c]
        return d

    def write(self, path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'w') as f:
            json.dump(self.to_json(), f, separators=(',', ':'))

    def bounds(self):
        xs = [p[0] for p in self.v]
        ys = [p[1] for p in self.v]
        zs = [p[2] for p in self.v]
        return (min(xs), min(ys), min(zs)), (max(xs), max(ys), max(zs))


def mid(a, b):
    return tuple((x + y) / 2 for x, y in zip(a, b))


def norm3(v):
    n = math.sqrt(sum(x * x for x in v))
    return tuple(x / n for x in v) if n > 1e-12 else (0.0, 1.0, 0.0)


def facing_of(n):
    return n


def normal_up(left_pts, right_pts, k, up):
    """Normal of a band at row k from its across and along directions."""
    l, r = left_pts[k], right_pts[k]
    a = left_pts[max(0, k - 1)]
    b = left_pts[min(len(left_pts) - 1, k + 1)]
    across = (r[0] - l[0], r[1] - l[1], r[2] - l[2])
    along = (b[0] - a[0], b[1] - a[1], b[2] - a[2])
    n = (across[1] * along[2] - across[2] * along[1],
         across[2] * along[0] - across[0] * along[2],
         across[0] * along[1] - across[1] * along[0])
    n = norm3(n)
    if (n[1] < 0) == up:
        n = (-n[0], -n[1], -n[2])
    return n


class Buckets:
    """Meshes gathered per chunk of the map and per material, so each chunk draws in a few
    calls and is culled as a whole."""

    def __init__(self, chunk=300.0):
        self.chunk = chunk
        self.meshes = {}

    def key(self, x, z):
        return (int(math.floor(x / self.chunk)), int(math.floor(z / self.chunk)))

    def get(self, layer, material, x, z, collide=False):
        k = (layer, material, collide) + self.key(x, z)
        m = self.meshes.get(k)
        if m is None:
            m = self.meshes[k] = Mesh()
        return m
