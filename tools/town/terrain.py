"""The ground: a height grid from the plan's hills and sea, with the roads cut into it."""
import math

import geom as g
import plan

CELL = 10.0
X0, X1 = -1300.0, 1300.0
Z0, Z1 = -1300.0, 1000.0


def noise(x, z, seed=0):
    """Smooth value noise in about -1 … 1."""
    def h(i, j):
        n = (i * 374761393 + j * 668265263 + seed * 982451653) & 0xffffffff
        n = ((n ^ (n >> 13)) * 1274126177) & 0xffffffff
        return ((n ^ (n >> 16)) & 0xffff) / 32767.5 - 1.0
    i, j = math.floor(x), math.floor(z)
    fx, fz = x - i, z - j
    sx, sz = fx * fx * (3 - 2 * fx), fz * fz * (3 - 2 * fz)
    a = h(i, j) + (h(i + 1, j) - h(i, j)) * sx
    b = h(i, j + 1) + (h(i + 1, j + 1) - h(i, j + 1)) * sx
    return a + (b - a) * sz


class RoadIndex:
    """Road centrelines in a coarse grid, to ask which road is nearest a point."""

    def __init__(self, net, cell=40.0):
        self.cell = cell
        self.cells = {}
        for e in net.edges:
            pts = e.line.pts
            for k in range(len(pts) - 1):
                a, b = pts[k], pts[k + 1]
                s_mid = (e.line.s[k] + e.line.s[k + 1]) / 2
                info = (a, b, e, e.line.s[k], e.line.s[k + 1])
                x0, x1 = sorted((a[0], b[0]))
                z0, z1 = sorted((a[1], b[1]))
                for i in range(int(math.floor(x0 / cell)) - 1, int(math.floor(x1 / cell)) + 2):
                    for j in range(int(math.floor(z0 / cell)) - 1, int(math.floor(z1 / cell)) + 2):
                        self.cells.setdefault((i, j), []).append(info)

    def nearest(self, p, reach=60.0):
        """(distance, edge, arc length) of the nearest road centreline within reach, or None."""
        i, j = int(math.floor(p[0] / self.cell)), int(math.floor(p[1] / self.cell))
        best = None
        r = int(math.ceil(reach / self.cell))
        for di in range(-r, r + 1):
            for dj in range(-r, r + 1):
                for a, b, e, s0, s1 in self.cells.get((i + di, j + dj), ()):
                    d, t = g.point_segment_distance(p, a, b)
                    if d < reach and (best is None or d < best[0]):
                        best = (d, e, s0 + (s1 - s0) * t)
        return best


class Terrain:
    def __init__(self, net):
        self.nx = int((X1 - X0) / CELL) + 1
        self.nz = int((Z1 - Z0) / CELL) + 1
        self.index = RoadIndex(net, 40.0)
        self.h = [[0.0] * self.nx for _ in range(self.nz)]
        for j in range(self.nz):
            z = Z0 + j * CELL
            row = self.h[j]
            for i in range(self.nx):
                x = X0 + i * CELL
                row[i] = self._height(x, z)

    def _height(self, x, z):
        h0 = plan.terrain_height(x, z)
        near = self.index.nearest((x, z), 45.0)
        if near is None:
            return h0
        d, e, s = near
        if e.on_bridge(s):
            return h0
        yr = e.y(s)
        p = e.profile
        w = max(p.outer(1), p.outer(-1)) + 1.5
        dip = min(0.35, abs(h0 - yr) * 2.0)
        band = yr - 0.02 - dip
        if d <= w:
            return band
        t = g.smoothstep(w, w + 30.0, d)
        return band + (h0 - band) * t

    def at(self, x, z):
        """Height of the ground mesh at a point (bilinear in the grid)."""
        fx = (x - X0) / CELL
        fz = (z - Z0) / CELL
        i = max(0, min(self.nx - 2, int(math.floor(fx))))
        j = max(0, min(self.nz - 2, int(math.floor(fz))))
        tx, tz = fx - i, fz - j
        tx, tz = max(0.0, min(1.0, tx)), max(0.0, min(1.0, tz))
        h = self.h
        # the grid's triangles split each cell from (i, j) to (i + 1, j + 1)
        if tx >= tz:
            return h[j][i] + (h[j][i + 1] - h[j][i]) * tx + (h[j + 1][i + 1] - h[j][i + 1]) * tz
        return h[j][i] + (h[j + 1][i] - h[j][i]) * tz + (h[j + 1][i + 1] - h[j + 1][i]) * tx

    def colour(self, x, z, y):
        n = noise(x / 37.0, z / 37.0, 3) * 0.5 + noise(x / 9.0, z / 9.0, 7) * 0.25
        grass = (0.36 + 0.05 * n, 0.52 + 0.07 * n, 0.25 + 0.03 * n)
        if y > 8:   # hill pasture, drier
            t = min(1.0, (y - 8) / 30.0)
            grass = (grass[0] + 0.08 * t, grass[1] - 0.02 * t, grass[2] + 0.02 * t)
        beach = g.smoothstep(640.0, 668.0, z) if abs(x) > 330 or z > 700 else 0.0
        sand = (0.80 + 0.04 * n, 0.73 + 0.04 * n, 0.55 + 0.03 * n)
        c = tuple(grass[k] + (sand[k] - grass[k]) * beach for k in range(3))
        if y < plan.WATER_Y - 0.2:
            t = min(1.0, (plan.WATER_Y - y) / 4.0)
            wet = (0.55, 0.5, 0.38)
            c = tuple(c[k] + (wet[k] - c[k]) * t for k in range(3))
        return (c[0], c[1], c[2], 1.0)

    def emit(self, buckets):
        """Ground patches, one mesh per chunk, with vertex colours."""
        chunk = buckets.chunk
        per = int(chunk / CELL)
        for cj in range(0, self.nz - 1, per):
            for ci in range(0, self.nx - 1, per):
                i1 = min(ci + per, self.nx - 1)
                j1 = min(cj + per, self.nz - 1)
                x = X0 + (ci + i1) / 2 * CELL
                z = Z0 + (cj + j1) / 2 * CELL
                m = buckets.get('ground', 'ground', x, z, collide=True)
                # Flat ground needs no fine grid (the neighbours' shared edge stays straight).
                hs = [self.h[j][i] for j in range(cj, j1 + 1) for i in range(ci, i1 + 1)]
                flat = max(hs) - min(hs) < 0.05 and (i1 - ci) % 3 == 0 and (j1 - cj) % 3 == 0
                step = 3 if flat else 1
                ids = {}
                for j in range(cj, j1 + 1, step):
                    for i in range(ci, i1 + 1, step):
                        px, pz = X0 + i * CELL, Z0 + j * CELL
                        y = min(hs) if flat else self.h[j][i]   # flat: just under every road
                        n = self._normal(i, j)
                        ids[(i, j)] = m.vertex((px, y, pz), n, (px / 8.0, pz / 8.0),
                                               self.colour(px, pz, y))
                for j in range(cj, j1, step):
                    for i in range(ci, i1, step):
                        a, b = ids[(i, j)], ids[(i + step, j)]
                        c, d = ids[(i + step, j + step)], ids[(i, j + step)]
                        m.tri(a, b, c, (0, 1, 0))
                        m.tri(a, c, d, (0, 1, 0))

    def _normal(self, i, j):
        h = self.h
        i0, i1 = max(0, i - 1), min(self.nx - 1, i + 1)
        j0, j1 = max(0, j - 1), min(self.nz - 1, j + 1)
        dx = (h[j][i1] - h[j][i0]) / ((i1 - i0) * CELL)
        dz = (h[j1][i] - h[j0][i]) / ((j1 - j0) * CELL)
        n = (-dx, 1.0, -dz)
        k = math.sqrt(sum(v * v for v in n))
        return tuple(v / k for v in n)
