"""Pictures of the tracks: tiling surface textures, the facade and banner pictures, and each
track's course map."""

import math
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from ui_sprites import write_png  # noqa: E402


def tiling_noise(size, cells, seed):
    """Smooth value noise that wraps at the picture's edges, 0 … 1."""
    rng = random.Random(seed)
    lattice = [[rng.random() for _ in range(cells)] for _ in range(cells)]

    def at(x, y):
        fx, fy = x / size * cells, y / size * cells
        ix, iy = int(fx), int(fy)
        tx, ty = fx - ix, fy - iy
        tx, ty = tx * tx * (3 - 2 * tx), ty * ty * (3 - 2 * ty)
        a = lattice[iy % cells][ix % cells]
        b = lattice[iy % cells][(ix + 1) % cells]
        c = lattice[(iy + 1) % cells][ix % cells]
        d = lattice[(iy + 1) % cells][(ix + 1) % cells]
        return (a * (1 - tx) + b * tx) * (1 - ty) + (c * (1 - tx) + d * tx) * ty

    return at


def surface(path, size, base, spread, seed, speckle=0.0):
    """A tiling surface: base colour varied by two octaves of noise and fine speckle."""
    coarse, fine = tiling_noise(size, 8, seed), tiling_noise(size, 32, seed + 1)
    rng = random.Random(seed + 2)
    grain = [[rng.uniform(-1, 1) for _ in range(size)] for _ in range(size)]

    def pixel(x, y):
        v = (coarse(x, y) - 0.5) * spread + (fine(x, y) - 0.5) * spread * 0.5
        v += grain[int(y)][int(x)] * speckle
        return tuple(max(0.0, min(1.0, c * (1 + v))) for c in base) + (1,)

    write_png(path, size, size, pixel)


def chequer(path, columns, rows, cell=8):
    def pixel(x, y):
        on = (int(x // cell) + int(y // cell)) % 2
        return (0.95, 0.95, 0.95, 1) if on else (0.06, 0.06, 0.07, 1)

    write_png(path, columns * cell, rows * cell, pixel)


def facade(path, columns, rows, seed):
    """A building side: white wall (tinted by the material) with rows of windows; some lit."""
    rng = random.Random(seed)
    w, h = 16 * columns, 20 * rows
    lit = {(c, r): rng.random() < 0.25 for c in range(columns) for r in range(rows)}

    def pixel(x, y):
        c, r = int(x // 16), int(y // 20)
        fx, fy = x - c * 16, y - r * 20
        if 3 <= fx <= 12 and 4 <= fy <= 15 and r < rows:
            if lit[(c, r)]:
                return (0.95, 0.88, 0.6, 1)
            shade = 0.25 + 0.15 * (fy - 4) / 11
            return (shade * 0.7, shade * 0.85, shade, 1)
        return (1, 1, 1, 1)

    write_png(path, w, h, pixel)


def banner(path, colours, seed):
    """An advertising board: bands and a roundel in the given colours."""
    rng = random.Random(seed)
    a, b, c = colours
    split = rng.uniform(0.35, 0.6)

    def pixel(x, y):
        u, v = x / 256, y / 64
        if math.hypot(u - 0.18, (v - 0.5) * 0.25) < 0.1:
            return c + (1,)
        if abs(v - 0.5) < 0.08 and u > 0.32:
            return c + (1,)
        return (a if u < split else b) + (1,)

    write_png(path, 256, 64, pixel)


class Canvas:
    """A small RGBA raster for the course maps, drawn with soft round pens."""

    def __init__(self, size):
        self.size = size
        self.px = [[(0, 0, 0, 0)] * size for _ in range(size)]

    def blend(self, x, y, colour, a):
        if not (0 <= x < self.size and 0 <= y < self.size) or a <= 0:
            return
        r, g, b, da = self.px[y][x]
        sa = colour[3] * a
        out = sa + da * (1 - sa)
        if out <= 0:
            return
        mix = [(colour[i] * sa + (r, g, b)[i] * da * (1 - sa)) / out for i in range(3)]
        self.px[y][x] = (mix[0], mix[1], mix[2], out)

    def stroke(self, points, width, colour, closed=True):
        """A line of the given width through pixel points, with a soft edge."""
        radius = width / 2
        cover = {}
        segs = len(points) if closed else len(points) - 1
        for i in range(segs):
            ax, ay = points[i]
            bx, by = points[(i + 1) % len(points)]
            x0, x1 = int(min(ax, bx) - radius - 1), int(max(ax, bx) + radius + 2)
            y0, y1 = int(min(ay, by) - radius - 1), int(max(ay, by) + radius + 2)
            dx, dy = bx - ax, by - ay
            ll = dx * dx + dy * dy
            for y in range(max(0, y0), min(self.size, y1)):
                for x in range(max(0, x0), min(self.size, x1)):
                    px, py = x + 0.5, y + 0.5
                    t = 0 if ll == 0 else max(0, min(1, ((px - ax) * dx + (py - ay) * dy) / ll))
                    d = math.hypot(px - ax - dx * t, py - ay - dy * t)
                    a = max(0.0, min(1.0, radius + 0.5 - d))
                    if a > cover.get((x, y), 0):
                        cover[(x, y)] = a
        for (x, y), a in cover.items():
            self.blend(x, y, colour, a)

    def write(self, path):
        write_png(path, self.size, self.size, lambda x, y: self.px[int(y)][int(x)])
