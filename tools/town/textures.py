"""The town's pictures, drawn pixel by pixel: asphalt, paving, kerb stones, concrete, grass."""
import math
import random

from png import write_png
from terrain import noise


def _image(w, h, fn):
    px = bytearray(w * h * 4)
    for y in range(h):
        for x in range(w):
            r, g, b, a = fn(x, y)
            i = (y * w + x) * 4
            px[i] = max(0, min(255, int(r)))
            px[i + 1] = max(0, min(255, int(g)))
            px[i + 2] = max(0, min(255, int(b)))
            px[i + 3] = max(0, min(255, int(a)))
    return px


def tiling_noise(x, y, size, scale, seed):
    """Value noise that wraps at `size` pixels, so the picture tiles without seams."""
    period = size / scale
    fx, fy = x / scale, y / scale

    def h(i, j):
        i %= int(period)
        j %= int(period)
        n = (i * 374761393 + j * 668265263 + seed * 982451653) & 0xffffffff
        n = ((n ^ (n >> 13)) * 1274126177) & 0xffffffff
        return ((n ^ (n >> 16)) & 0xffff) / 32767.5 - 1.0
    i, j = math.floor(fx), math.floor(fy)
    tx, ty = fx - i, fy - j
    sx, sy = tx * tx * (3 - 2 * tx), ty * ty * (3 - 2 * ty)
    a = h(i, j) + (h(i + 1, j) - h(i, j)) * sx
    b = h(i, j + 1) + (h(i + 1, j + 1) - h(i, j + 1)) * sx
    return a + (b - a) * sy


def fbm(x, y, size, seed, octaves=((32, 0.5), (16, 0.25), (8, 0.15), (4, 0.1))):
    return sum(tiling_noise(x, y, size, s, seed + k) * w for k, (s, w) in enumerate(octaves))


def asphalt(size=256):
    rnd = random.Random(11)
    speck = {(rnd.randrange(size), rnd.randrange(size)): rnd.uniform(-30, 40) for _ in range(2600)}

    def f(x, y):
        n = fbm(x, y, size, 1)
        v = 62 + 14 * n + speck.get((x, y), 0)
        return (v, v, v * 1.03, 255)
    return _image(size, size, f)


def paving(size=256, tiles=8):
    t = size // tiles

    def f(x, y):
        tx, ty = x % t, y % t
        # rows of tiles offset by half a tile every other row
        row = y // t
        tx = (x + (t // 2 if row % 2 else 0)) % t
        joint = tx < 2 or ty < 2
        k = ((x + (t // 2 if row % 2 else 0)) // t) * 7 + row * 13
        shade = ((k * 2654435761) & 0xff) / 255.0
        n = fbm(x, y, size, 5, ((16, 0.6), (4, 0.4)))
        base = 168 + 18 * shade + 8 * n
        if joint:
            base = 118 + 6 * n
        return (base, base * 0.97, base * 0.92, 255)
    return _image(size, size, f)


def kerb(w=64, h=8):
    def f(x, y):
        white = x < w // 2
        v = 232 if white else 34
        edge = 0.85 if (x % (w // 2) < 2) else 1.0
        return (v * edge, v * edge, v * edge * (0.98 if white else 1.0), 255)
    return _image(w, h, f)


def concrete(size=256):
    def f(x, y):
        n = fbm(x, y, size, 9)
        v = 172 + 16 * n
        seam = (y % 128) < 2
        if seam:
            v -= 40
        return (v, v * 0.99, v * 0.96, 255)
    return _image(size, size, f)


def gravel(size=128):
    rnd = random.Random(3)
    stones = {(rnd.randrange(size), rnd.randrange(size)): rnd.uniform(-40, 40) for _ in range(3000)}

    def f(x, y):
        n = fbm(x, y, size, 4, ((16, 0.5), (4, 0.5)))
        v = 128 + 18 * n + stones.get((x, y), 0)
        return (v * 1.05, v, v * 0.88, 255)
    return _image(size, size, f)


def ground(size=256):
    """Neutral bright grass texture that the terrain's vertex colours tint."""
    rnd = random.Random(7)
    blades = {}
    for _ in range(9000):
        x, y = rnd.randrange(size), rnd.randrange(size)
        blades[(x, y)] = rnd.uniform(-0.18, 0.16)

    def f(x, y):
        n = fbm(x, y, size, 2)
        v = 0.86 + 0.08 * n + blades.get((x, y), 0)
        return (255 * v, 255 * v, 255 * v, 255)
    return _image(size, size, f)


def lawn(size=128):
    def f(x, y):
        n = fbm(x, y, size, 6, ((16, 0.6), (4, 0.4)))
        return (70 + 10 * n, 128 + 16 * n, 52 + 8 * n, 255)
    return _image(size, size, f)


def ballast(size=128):
    """Grey ballast with dark timber sleepers across it (v runs along the track, 2.6 m a
    picture, four sleepers)."""
    rnd = random.Random(5)
    stones = {(rnd.randrange(size), rnd.randrange(size)): rnd.uniform(-45, 45) for _ in range(4000)}

    def f(x, y):
        n = fbm(x, y, size, 8, ((16, 0.5), (4, 0.5)))
        v = 118 + 16 * n + stones.get((x, y), 0)
        c = (v, v * 0.97, v * 0.93, 255)
        sleeper = (y % 32) < 12 and 20 < x < size - 20
        if sleeper:
            w = 78 + 10 * n
            c = (w * 1.1, w * 0.85, w * 0.65, 255)
        return c
    return _image(size, size, f)


def pool(size=64):
    """The pool of light under a street lamp: bright in the middle, fading out."""
    def f(x, y):
        d = math.hypot(x - size / 2 + 0.5, y - size / 2 + 0.5) / (size / 2)
        a = max(0.0, 1.0 - d) ** 1.6
        return (255, 255, 255, 255 * a)
    return _image(size, size, f)


PICTURES = {
    'ballast': (ballast, 128, 128),
    'asphalt': (asphalt, 256, 256),
    'paving': (paving, 256, 256),
    'kerb': (kerb, 64, 8),
    'concrete': (concrete, 256, 256),
    'gravel': (gravel, 128, 128),
    'ground': (ground, 256, 256),
    'lawn': (lawn, 128, 128),
}


def write_all(folder):
    import os
    os.makedirs(folder, exist_ok=True)
    for name, (fn, w, h) in PICTURES.items():
        write_png(os.path.join(folder, name + '.png'), w, h, fn())
