"""Pictures of the buildings: facades (a ground-floor row below an upper-floor row, four bays
across, so walls of any size tile them), their night pictures (lit windows as an emission map),
roofs and the shop-sign sheet.

In every facade picture the lower half (v 0 … 0.5) is a ground-floor storey, the upper half
(v 0.5 … 1) an upper storey; each is four bays wide (u 0 … 1, a bay a quarter).
"""
import math
import random

from font import draw_text, text_width
from textures import _image, fbm

W = H = 256
BAY = W // 4
STOREY = H // 2


class Canvas:
    def __init__(self, w, h, fill=(0, 0, 0, 255)):
        self.w, self.h = w, h
        self.px = [[list(fill) for _ in range(w)] for _ in range(h)]

    def rect(self, x0, y0, x1, y1, c):
        for y in range(max(0, y0), min(self.h, y1)):
            row = self.px[y]
            for x in range(max(0, x0), min(self.w, x1)):
                row[x] = list(c)

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = list(c)

    def get(self, x, y):
        return self.px[y][x]

    def pixels(self):
        out = bytearray(self.w * self.h * 4)
        i = 0
        for row in self.px:
            for r, g, b, a in row:
                out[i:i + 4] = bytes((max(0, min(255, int(r))), max(0, min(255, int(g))),
                                      max(0, min(255, int(b))), max(0, min(255, int(a)))))
                i += 4
        return out


def _wall(cv, shade=235, seed=0, noise=10):
    for y in range(cv.h):
        for x in range(cv.w):
            n = fbm(x, y, cv.w, seed, ((32, 0.6), (8, 0.4)))
            v = shade + noise * n
            cv.px[y][x] = [v, v, v * 0.98, 255]


def _lit_pattern(seed, n=8, share=0.45):
    rnd = random.Random(seed)
    return [rnd.random() < share for _ in range(n)]


def _glass(cv, x0, y0, x1, y1, tone=(60, 72, 84), seed=0, curtain=None):
    for y in range(y0, y1):
        for x in range(x0, x1):
            t = (y - y0) / max(1, y1 - y0)
            sheen = 18 * (1 - t) + 10 * math.sin((x + y) * 0.15)
            c = [tone[0] + sheen, tone[1] + sheen, tone[2] + sheen * 1.1, 255]
            cv.put(x, y, c)
    if curtain:
        cw = (x1 - x0) // 3
        cv.rect(x0, y0, x0 + cw, y1, curtain)


def ruko():
    """Shop houses: rolling shutters and shop windows below, windows with sills above."""
    day = Canvas(W, H)
    night = Canvas(W, H, (0, 0, 0, 255))
    _wall(day, 236, 1)
    lit = _lit_pattern(11)
    for b in range(4):
        x0 = b * BAY
        # upper storey (image rows 0 .. STOREY): a window with a sill and a head
        wx0, wx1 = x0 + 12, x0 + BAY - 12
        wy0, wy1 = 28, STOREY - 34
        day.rect(wx0 - 4, wy0 - 6, wx1 + 4, wy0, (200, 200, 196, 255))
        day.rect(wx0 - 3, wy1, wx1 + 3, wy1 + 6, (190, 190, 186, 255))
        day.rect(wx0, wy0, wx1, wy1, (70, 60, 52, 255))
        _glass(day, wx0 + 3, wy0 + 3, wx1 - 3, wy1 - 3, seed=b,
               curtain=(180, 160, 120, 255) if b % 2 else None)
        day.rect((wx0 + wx1) // 2 - 1, wy0, (wx0 + wx1) // 2 + 1, wy1, (70, 60, 52, 255))
        if lit[b]:
            night.rect(wx0 + 3, wy0 + 3, wx1 - 3, wy1 - 3, (255, 214, 150, 255))
        # ground storey (rows STOREY .. H): bays 0, 2 shutters; 1, 3 glass shop fronts
        gy0, gy1 = STOREY + 22, H - 4
        day.rect(x0 + 2, STOREY + 4, x0 + BAY - 2, STOREY + 18, (120, 40, 30, 255))  # fascia
        if b % 2 == 0:
            for y in range(gy0, gy1):
                v = 150 + (25 if (y // 4) % 2 else 0)
                for x in range(x0 + 4, x0 + BAY - 4):
                    day.put(x, y, (v, v, v + 4, 255))
            if lit[b + 4]:
                night.rect(x0 + 4, gy0, x0 + BAY - 4, gy0 + 6, (255, 190, 110, 255))
        else:
            day.rect(x0 + 4, gy0, x0 + BAY - 4, gy1, (40, 36, 34, 255))
            _glass(day, x0 + 7, gy0 + 3, x0 + BAY - 7, gy1, tone=(70, 82, 90), seed=b)
            # goods on shelves seen through the glass
            rnd = random.Random(b)
            for k in range(18):
                sx = rnd.randrange(x0 + 9, x0 + BAY - 14)
                sy = rnd.randrange(gy0 + 12, gy1 - 10)
                day.rect(sx, sy, sx + 5, sy + 6, (rnd.randrange(120, 230), rnd.randrange(60, 200),
                                                 rnd.randrange(40, 160), 255))
            night.rect(x0 + 7, gy0 + 3, x0 + BAY - 7, gy1, (255, 236, 200, 255))
    return day.pixels(), night.pixels()


def house():
    """Plastered houses: a door and windows with wooden frames and shutters."""
    day = Canvas(W, H)
    night = Canvas(W, H, (0, 0, 0, 255))
    _wall(day, 238, 3, 8)
    lit = _lit_pattern(5)
    wood = (120, 78, 44, 255)
    for b in range(4):
        x0 = b * BAY
        for storey, (ya, yb) in enumerate(((30, STOREY - 26), (STOREY + 34, H - 30))):
            door = storey == 1 and b == 1
            if door:
                day.rect(x0 + 18, STOREY + 24, x0 + BAY - 18, H - 2, wood)
                day.rect(x0 + 22, STOREY + 30, x0 + BAY - 22, H - 8, (150, 100, 60, 255))
                continue
            day.rect(x0 + 12, ya, x0 + BAY - 12, yb, wood)
            _glass(day, x0 + 16, ya + 4, x0 + BAY - 16, yb - 4, tone=(64, 70, 76), seed=b)
            day.rect(x0 + BAY // 2 - 1, ya, x0 + BAY // 2 + 1, yb, wood)
            # jalousie vents above
            for k in range(3):
                day.rect(x0 + 16, ya - 12 + k * 3, x0 + BAY - 16, ya - 11 + k * 3, (150, 120, 90, 255))
            if lit[b + storey * 4]:
                night.rect(x0 + 16, ya + 4, x0 + BAY - 16, yb - 4, (255, 200, 130, 255))
    return day.pixels(), night.pixels()


def office():
    """Glass curtain walls on a light frame; a darker lobby below."""
    day = Canvas(W, H)
    night = Canvas(W, H, (0, 0, 0, 255))
    _wall(day, 210, 7, 6)
    rnd = random.Random(21)
    for b in range(4):
        x0 = b * BAY
        for storey, (ya, yb) in enumerate(((8, STOREY - 16), (STOREY + 6, H - 2))):
            tone = (60, 86, 110) if storey == 0 else (44, 58, 70)
            _glass(day, x0 + 3, ya, x0 + BAY - 3, yb, tone=tone, seed=b)
            for m in (x0 + BAY // 2,):
                day.rect(m - 1, ya, m + 1, yb, (150, 156, 160, 255))
            if storey == 0:
                for k in range(2):
                    xs = x0 + 3 + k * (BAY // 2)
                    if rnd.random() < 0.45:
                        night.rect(xs + 1, ya + 2, xs + BAY // 2 - 4, yb - 2,
                                   (235, 240, 255, 255) if rnd.random() < 0.5 else (255, 225, 170, 255))
            else:
                night.rect(x0 + 3, ya, x0 + BAY - 3, yb, (240, 236, 220, 255))
        day.rect(x0, STOREY - 16, x0 + BAY, STOREY - 8, (180, 184, 186, 255))  # spandrel
    return day.pixels(), night.pixels()


def shed():
    """Warehouses: corrugated metal sheet, a strip of high windows, a roller door below."""
    day = Canvas(W, H)
    night = Canvas(W, H, (0, 0, 0, 255))
    for y in range(H):
        for x in range(W):
            rib = 0.82 + 0.18 * math.cos(x * 2 * math.pi / 8)
            n = fbm(x, y, W, 13, ((32, 0.7), (8, 0.3)))
            v = (212 + 14 * n) * rib
            day.px[y][x] = [v, v, v, 255]
    for b in range(4):
        x0 = b * BAY
        day.rect(x0 + 6, 18, x0 + BAY - 6, 40, (60, 70, 76, 255))
        _glass(day, x0 + 8, 20, x0 + BAY - 8, 38, tone=(70, 90, 100), seed=b)
        if b % 2:
            night.rect(x0 + 8, 20, x0 + BAY - 8, 38, (230, 235, 255, 255))
        if b in (1, 2):
            for y in range(STOREY + 20, H):
                v = 120 + (20 if (y // 5) % 2 else 0)
                for x in range(x0 + (4 if b == 1 else 0), x0 + BAY - (0 if b == 1 else 4)):
                    day.put(x, y, (v, v + 2, v + 4, 255))
    return day.pixels(), night.pixels()


def mosque():
    """White walls with tall pointed-arch windows in green frames."""
    day = Canvas(W, H)
    night = Canvas(W, H, (0, 0, 0, 255))
    _wall(day, 244, 9, 5)
    green = (30, 110, 70, 255)
    for b in range(4):
        x0 = b * BAY
        cx = x0 + BAY // 2
        for ya, yb in ((16, STOREY - 10), (STOREY + 16, H - 6)):
            half = 16
            for y in range(ya, yb):
                top = ya + 22
                w = half if y > top else int(half * math.sqrt(max(0.0, 1 - ((top - y) / 22) ** 2)))
                for x in range(cx - w, cx + w):
                    edge = abs(x - cx) > w - 3 or y < ya + 3
                    day.put(x, y, green if edge else (70, 110, 120, 255))
                    if not edge:
                        night.put(x, y, (255, 230, 170, 255))
    return day.pixels(), night.pixels()


FACADES = {'ruko': ruko, 'house': house, 'office': office, 'shed': shed, 'mosque': mosque}


def roof_tile(size=128):
    """Terracotta tiles: rows across, v up the slope."""
    def f(x, y):
        row = y // 16
        col = (x + (8 if row % 2 else 0)) // 16
        ty = y % 16
        shade = 1.0 - 0.35 * (ty / 16) ** 2
        k = ((col * 73856093) ^ (row * 19349663)) & 0xff
        n = fbm(x, y, size, 17, ((16, 0.5), (4, 0.5)))
        base = (184 + (k % 24) + 8 * n, 86 + (k % 16) + 6 * n, 54 + 5 * n)
        if ty < 2:
            shade *= 0.6
        return (base[0] * shade, base[1] * shade, base[2] * shade, 255)
    return _image(size, size, f)


def roof_metal(size=128):
    def f(x, y):
        rib = 0.8 + 0.2 * math.cos(x * 2 * math.pi / 10)
        n = fbm(x, y, size, 19, ((32, 0.6), (8, 0.4)))
        v = (200 + 16 * n) * rib
        return (v, v, v, 255)
    return _image(size, size, f)


SIGNS = [
    # text, board colour, text colour
    ('TOKO MAJU', (200, 40, 40), (255, 240, 200)), ('APOTEK', (30, 130, 70), (255, 255, 255)),
    ('WARUNG MAKAN', (230, 170, 30), (90, 30, 10)), ('BENGKEL', (40, 60, 150), (255, 220, 60)),
    ('HOTEL MELATI', (120, 30, 90), (255, 230, 240)), ('BANK', (20, 70, 140), (255, 200, 40)),
    ('SALON', (230, 110, 160), (255, 255, 255)), ('RUMAH MAKAN', (180, 60, 20), (255, 235, 180)),
    ('KOPI', (70, 40, 25), (240, 210, 160)), ('BAKSO', (240, 240, 230), (200, 30, 30)),
    ('SATE AYAM', (250, 200, 40), (120, 20, 20)), ('PULSA HP', (20, 150, 200), (255, 255, 255)),
    ('LAUNDRY', (120, 190, 230), (20, 50, 110)), ('FOTOKOPI', (250, 250, 250), (30, 30, 160)),
    ('TOKO EMAS', (150, 20, 20), (255, 210, 60)), ('ELEKTRONIK', (30, 30, 30), (80, 220, 255)),
    ('PASAR RAYA', (30, 110, 60), (255, 250, 220)), ('TERMINAL BIS', (20, 60, 130), (255, 255, 255)),
    ('SPBU', (200, 20, 30), (255, 255, 255)), ('MASJID AGUNG', (20, 110, 70), (250, 220, 90)),
    ('GUDANG', (90, 100, 110), (255, 255, 255)), ('PELABUHAN', (20, 70, 120), (255, 255, 255)),
    ('STASIUN', (150, 110, 40), (255, 255, 255)), ('SEKOLAH', (220, 220, 210), (30, 60, 140)),
]
SIGN_COLS, SIGN_ROWS = 2, 12
SIGN_W, SIGN_H = 256, 64


def sign_rect(index):
    """The uv rectangle (u0, v0, u1, v1) of a sign in the sheet."""
    col, row = index % SIGN_COLS, index // SIGN_COLS
    u0 = col / SIGN_COLS
    v1 = 1 - row / SIGN_ROWS
    return (u0, v1 - 1 / SIGN_ROWS, u0 + 1 / SIGN_COLS, v1)


def signs():
    cw, ch = SIGN_W * SIGN_COLS, SIGN_H * SIGN_ROWS
    day = Canvas(cw, ch, (60, 60, 60, 255))
    night = Canvas(cw, ch, (0, 0, 0, 255))
    for k, (text, board, ink) in enumerate(SIGNS):
        col, row = k % SIGN_COLS, k // SIGN_COLS
        x0, y0 = col * SIGN_W, row * SIGN_H
        day.rect(x0, y0, x0 + SIGN_W, y0 + SIGN_H, (40, 40, 40, 255))
        day.rect(x0 + 3, y0 + 3, x0 + SIGN_W - 3, y0 + SIGN_H - 3, board + (255,))
        scale = 5
        while scale > 2 and text_width(text, scale) > SIGN_W - 16:
            scale -= 1
        tw = text_width(text, scale)
        tx = x0 + (SIGN_W - tw) // 2
        ty = y0 + (SIGN_H - 7 * scale) // 2
        glow = tuple(min(255, c + 40) for c in board)
        night.rect(x0 + 3, y0 + 3, x0 + SIGN_W - 3, y0 + SIGN_H - 3,
                   tuple(int(c * 0.35) for c in glow) + (255,))
        draw_text(day.put, text, tx, ty, scale, ink + (255,))
        draw_text(night.put, text, tx, ty, scale, ink + (255,))
    return day.pixels(), night.pixels(), cw, ch
