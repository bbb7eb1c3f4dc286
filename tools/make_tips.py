#!/usr/bin/env python3
"""Paints the tip cards the pause screen shows, one drawn at random each drive, into
assets/hud/tips/: a small picture of the situation over a title and a line or two of advice, in
the interface's own colours and font (the packaged DejaVu Sans, drawn through SDL2_ttf).

Run from anywhere: python3 tools/make_tips.py
Needs only the standard library and the SDL2_ttf shared library the game builds with; the
output is deterministic for one SDL2_ttf version.
"""

import ctypes
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ui_sprites import write_png  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
OUT = os.path.join(ROOT, "assets", "hud", "tips")
FONT = os.path.join(ROOT, "assets", "fonts", "DejaVuSans.ttf")
FONT_BOLD = os.path.join(ROOT, "assets", "fonts", "DejaVuSans-Bold.ttf")

W, H = 480, 570           # 1.5 times the card's size on the 1280 x 720 reference screen
PAD = 24
ART = (PAD, PAD, W - PAD, 300)  # the picture's box: left, top, right, bottom
CARD = (0.06, 0.08, 0.11)
RIM = (0.20, 0.25, 0.32)
ACCENT = (0.96, 0.58, 0.10)
WHITE = (1.0, 1.0, 1.0)
BODY = (0.80, 0.85, 0.91)
AMBER = (1.0, 0.70, 0.12)


# --- a float RGBA canvas with anti-aliased shapes given as signed distances (pixels) -----------
class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(w * h)]
        self.clip = (0, 0, w, h)

    def blend(self, x, y, colour, alpha):
        if alpha <= 0:
            return
        p = self.px[y * self.w + x]
        a = alpha * (colour[3] if len(colour) > 3 else 1.0)
        out = a + p[3] * (1 - a)
        if out <= 0:
            return
        for i in range(3):
            p[i] = (colour[i] * a + p[i] * p[3] * (1 - a)) / out
        p[3] = out

    def shape(self, dist, bbox, colour, shade=None):
        """Fills where dist(x, y) < 0 inside bbox; shade(x, y) may give the colour per pixel."""
        x0, y0, x1, y1 = bbox
        cx0, cy0, cx1, cy1 = self.clip
        for y in range(max(int(y0) - 1, cy0), min(int(y1) + 2, cy1)):
            for x in range(max(int(x0) - 1, cx0), min(int(x1) + 2, cx1)):
                d = dist(x + 0.5, y + 0.5)
                cov = max(0.0, min(1.0, 0.5 - d))
                if cov > 0:
                    self.blend(x, y, shade(x + 0.5, y + 0.5) if shade else colour, cov)

    def pixel(self, x, y):
        return tuple(self.px[int(y) * self.w + int(x)])


def box_d(cx, cy, hw, hh, r=0.0, angle=0.0):
    ca, sa = math.cos(math.radians(angle)), math.sin(math.radians(angle))

    def d(x, y):
        lx, ly = (x - cx) * ca + (y - cy) * sa, -(x - cx) * sa + (y - cy) * ca
        qx, qy = abs(lx) - (hw - r), abs(ly) - (hh - r)
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
    ext = math.hypot(hw, hh)
    return d, (cx - ext, cy - ext, cx + ext, cy + ext)


def circle_d(cx, cy, r):
    return (lambda x, y: math.hypot(x - cx, y - cy) - r), (cx - r, cy - r, cx + r, cy + r)


def ring_d(cx, cy, r, width):
    return (lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - width / 2), (cx - r - width, cy - r - width, cx + r + width, cy + r + width)


def segment_d(ax, ay, bx, by, width):
    def d(x, y):
        px, py, vx, vy = x - ax, y - ay, bx - ax, by - ay
        t = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
        return math.hypot(px - vx * t, py - vy * t) - width / 2
    r = width / 2
    return d, (min(ax, bx) - r, min(ay, by) - r, max(ax, bx) + r, max(ay, by) + r)


def polygon_d(pts):
    def d(x, y):
        best, inside = float("inf"), False
        for (ax, ay), (bx, by) in zip(pts, pts[1:] + pts[:1]):
            vx, vy, px, py = bx - ax, by - ay, x - ax, y - ay
            t = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
            best = min(best, math.hypot(px - vx * t, py - vy * t))
            if (ay > y) != (by > y) and x < ax + (y - ay) * vx / vy:
                inside = not inside
        return -best if inside else best
    xs, ys = [p[0] for p in pts], [p[1] for p in pts]
    return d, (min(xs), min(ys), max(xs), max(ys))


def fill(cv, shape, colour, shade=None):
    cv.shape(shape[0], shape[1], colour, shade)


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def vertical(top, bottom, y0, y1):
    return lambda x, y: mix(top, bottom, max(0.0, min(1.0, (y - y0) / (y1 - y0))))


# --- text through SDL2_ttf --------------------------------------------------------------------
class SDL_Color(ctypes.Structure):
    _fields_ = [("r", ctypes.c_uint8), ("g", ctypes.c_uint8), ("b", ctypes.c_uint8), ("a", ctypes.c_uint8)]


class SDL_Surface(ctypes.Structure):
    _fields_ = [("flags", ctypes.c_uint32), ("format", ctypes.c_void_p), ("w", ctypes.c_int),
                ("h", ctypes.c_int), ("pitch", ctypes.c_int), ("pixels", ctypes.c_void_p)]


class Fonts:
    def __init__(self):
        self.sdl = ctypes.CDLL("libSDL2-2.0.so.0")
        self.ttf = ctypes.CDLL("libSDL2_ttf-2.0.so.0")
        self.ttf.TTF_OpenFont.restype = ctypes.c_void_p
        self.ttf.TTF_OpenFont.argtypes = [ctypes.c_char_p, ctypes.c_int]
        self.ttf.TTF_RenderUTF8_Blended.restype = ctypes.POINTER(SDL_Surface)
        self.ttf.TTF_RenderUTF8_Blended.argtypes = [ctypes.c_void_p, ctypes.c_char_p, SDL_Color]
        self.ttf.TTF_SizeUTF8.argtypes = [ctypes.c_void_p, ctypes.c_char_p,
                                          ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
        self.sdl.SDL_FreeSurface.argtypes = [ctypes.c_void_p]
        if self.ttf.TTF_Init() != 0:
            sys.exit("make_tips: SDL2_ttf does not start")
        self.cache = {}

    def font(self, path, size):
        key = (path, size)
        if key not in self.cache:
            f = self.ttf.TTF_OpenFont(path.encode(), size)
            if not f:
                sys.exit(f"make_tips: cannot open {path}")
            self.cache[key] = f
        return self.cache[key]

    def width(self, font, text):
        w, h = ctypes.c_int(), ctypes.c_int()
        self.ttf.TTF_SizeUTF8(font, text.encode(), ctypes.byref(w), ctypes.byref(h))
        return w.value

    def draw(self, cv, font, text, x, y, colour, centre=False):
        """Draws one line with its top at y; x is its left edge, or its middle when centre."""
        s = self.ttf.TTF_RenderUTF8_Blended(font, text.encode(), SDL_Color(255, 255, 255, 255))
        if not s:
            sys.exit(f"make_tips: cannot draw {text!r}")
        surf = s.contents
        data = ctypes.string_at(surf.pixels, surf.pitch * surf.h)
        left = int(round(x - surf.w / 2)) if centre else int(x)
        for row in range(surf.h):
            for col in range(surf.w):
                a = data[row * surf.pitch + col * 4 + 3] / 255.0  # ARGB8888: alpha is the top byte
                if a > 0 and 0 <= left + col < cv.w and 0 <= y + row < cv.h:
                    cv.blend(left + col, int(y) + row, colour, a)
        self.sdl.SDL_FreeSurface(s)

    def wrap(self, font, text, width):
        lines, line = [], ""
        for word in text.split(" "):  # a no-break space keeps "Rp 1,000" on one line
            trial = (line + " " + word).strip()
            if line and self.width(font, trial) > width:
                lines.append(line)
                line = word
            else:
                line = trial
        return lines + [line]


# --- the pictures -----------------------------------------------------------------------------
L, T, R, B = ART
CX = (L + R) / 2


def sky(cv, top, bottom, horizon):
    fill(cv, box_d(CX, (T + horizon) / 2, (R - L) / 2 + 2, (horizon - T) / 2 + 2), None, vertical(top, bottom, T, horizon))


def road_to_horizon(cv, horizon, ground, asphalt, line):
    fill(cv, box_d(CX, (horizon + B) / 2, (R - L) / 2 + 2, (B - horizon) / 2 + 2), ground)
    fill(cv, polygon_d([(CX - 8, horizon), (CX + 8, horizon), (R + 60, B + 2), (L - 60, B + 2)]), asphalt)
    for i in range(6):  # centre dashes growing towards the viewer
        t0, t1 = (i / 6) ** 1.6, ((i + 0.5) / 6) ** 1.6
        y0, y1 = horizon + (B - horizon) * t0, horizon + (B - horizon) * t1
        w0, w1 = 1 + 5 * t0, 1 + 5 * t1
        fill(cv, polygon_d([(CX - w0, y0), (CX + w0, y0), (CX + w1, y1), (CX - w1, y1)]), line)


def art_wipers(cv):
    sky(cv, (0.36, 0.42, 0.50), (0.62, 0.66, 0.70), 170)
    road_to_horizon(cv, 170, (0.30, 0.40, 0.30), (0.24, 0.25, 0.28), (0.85, 0.85, 0.80))
    for i in range(60):  # rain over the whole view
        x = L + (i * 97) % (R - L)
        y = T + (i * 53) % (B - T)
        fill(cv, segment_d(x, y, x - 4, y + 14, 2), (0.85, 0.90, 1.0, 0.55))
    # two swept fans, clear of rain, and the blades
    for px in (CX - 120, CX + 60):
        py = B - 50
        fan = (lambda x, y, px=px, py=py:
               max(math.hypot(x - px, y - py) - 170, 40 - math.hypot(x - px, y - py), y - py))
        cv.shape(fan, (px - 175, py - 175, px + 175, py), (0.75, 0.84, 0.92, 0.22))
    # the windscreen's frame and dashboard
    fill(cv, box_d(CX, T + 10, (R - L) / 2 + 2, 16), (0.10, 0.11, 0.13))
    fill(cv, box_d(L + 6, (T + B) / 2, 16, (B - T) / 2 + 2), (0.10, 0.11, 0.13))
    fill(cv, box_d(R - 6, (T + B) / 2, 16, (B - T) / 2 + 2), (0.10, 0.11, 0.13))
    fill(cv, polygon_d([(L - 2, B - 44), (CX - 80, B - 52), (CX + 80, B - 52), (R + 2, B - 44), (R + 2, B + 2), (L - 2, B + 2)]),
         None, vertical((0.16, 0.17, 0.20), (0.08, 0.09, 0.10), B - 52, B))
    for px, angle in ((CX - 120, -52), (CX + 60, -40)):
        py = B - 50
        ex, ey = px + 165 * math.cos(math.radians(angle)), py + 165 * math.sin(math.radians(angle))
        fill(cv, segment_d(px, py, px + 40 * math.cos(math.radians(angle)), py + 40 * math.sin(math.radians(angle)), 7), (0.08, 0.08, 0.09))
        fill(cv, segment_d(px + 30 * math.cos(math.radians(angle)), py + 30 * math.sin(math.radians(angle)), ex, ey, 5), (0.05, 0.05, 0.06))
        fill(cv, circle_d(px, py, 7), (0.20, 0.21, 0.23))


def art_lamps(cv):
    sky(cv, (0.03, 0.05, 0.14), (0.10, 0.14, 0.30), 165)
    stars = random.Random(7)
    for i in range(22):
        x, y = stars.uniform(L + 10, R - 10), stars.uniform(T + 8, T + 120)
        fill(cv, circle_d(x, y, stars.uniform(0.8, 1.8)), (1, 1, 0.9, stars.uniform(0.5, 0.95)))
    fill(cv, circle_d(R - 70, T + 52, 24), (0.98, 0.95, 0.82))
    fill(cv, circle_d(R - 60, T + 46, 21), (0.06, 0.09, 0.20))
    road_to_horizon(cv, 165, (0.05, 0.09, 0.07), (0.10, 0.11, 0.14), (0.55, 0.55, 0.45))
    for side in (-1, 1):  # the headlight beams
        bx = CX + side * 70
        beam = polygon_d([(bx - 14, B - 40), (bx + 14, B - 40), (CX + side * 40 + 26, 172), (CX + side * 40 - 26, 172)])
        fill(cv, beam, None, lambda x, y: (1.0, 0.94, 0.70, 0.10 + 0.45 * max(0.0, (y - 172) / (B - 212))))
    # the bonnet, lit lamps and a street lamp on the verge
    fill(cv, polygon_d([(L - 2, B - 34), (CX - 120, B - 58), (CX + 120, B - 58), (R + 2, B - 34), (R + 2, B + 2), (L - 2, B + 2)]),
         (0.12, 0.13, 0.16))
    for side in (-1, 1):
        fill(cv, box_d(CX + side * 88, B - 48, 26, 7, 6), (1.0, 0.96, 0.80))
    fill(cv, segment_d(L + 70, 170, L + 70, 60, 5), (0.30, 0.32, 0.36))
    fill(cv, segment_d(L + 70, 62, L + 100, 62, 5), (0.30, 0.32, 0.36))
    fill(cv, circle_d(L + 102, 68, 9), (1.0, 0.88, 0.55))
    fill(cv, circle_d(L + 102, 68, 26), (1.0, 0.85, 0.45, 0.18))


def car_side(cv, cx, base, colour):
    fill(cv, box_d(cx, base - 34, 120, 26, 14), colour)
    fill(cv, polygon_d([(cx - 70, base - 58), (cx - 40, base - 96), (cx + 50, base - 96), (cx + 82, base - 58)]), colour)
    fill(cv, polygon_d([(cx - 58, base - 60), (cx - 34, base - 90), (cx + 2, base - 90), (cx + 2, base - 60)]), (0.55, 0.72, 0.85))
    fill(cv, polygon_d([(cx + 10, base - 60), (cx + 10, base - 90), (cx + 46, base - 90), (cx + 70, base - 60)]), (0.55, 0.72, 0.85))
    for wx in (cx - 72, cx + 72):
        fill(cv, circle_d(wx, base - 10, 22), (0.10, 0.10, 0.12))
        fill(cv, circle_d(wx, base - 10, 10), (0.70, 0.72, 0.75))


def art_camera(cv):
    sky(cv, (0.32, 0.55, 0.88), (0.72, 0.85, 0.96), 200)
    fill(cv, box_d(CX, 250, (R - L) / 2 + 2, 52), (0.36, 0.62, 0.32))
    fill(cv, box_d(CX, 236, (R - L) / 2 + 2, 18), (0.26, 0.27, 0.30))
    cv_orbit = ring_d(CX, 205, 150, 3)
    cv.shape(lambda x, y: max(cv_orbit[0](x, y), -(math.sin(math.atan2(y - 205, x - CX) * 9) * 12)),
             cv_orbit[1], (1, 1, 1, 0.8))
    car_side(cv, CX, 246, (0.86, 0.16, 0.14))
    for i, (ax, ay) in enumerate(((L + 70, T + 70), (R - 70, T + 70), (CX, T + 36))):
        fill(cv, box_d(ax, ay, 26, 18, 5), (0.14, 0.16, 0.20))
        fill(cv, box_d(ax - 10, ay - 20, 8, 4, 2), (0.14, 0.16, 0.20))
        fill(cv, circle_d(ax, ay, 11), (0.85, 0.90, 0.96))
        fill(cv, circle_d(ax, ay, 6), (0.20, 0.30, 0.45))
    fill(cv, ring_d(CX, T + 36, 34, 4), ACCENT)


def art_indicators(cv):
    sky(cv, (0.95, 0.62, 0.36), (0.99, 0.84, 0.62), 190)
    road_to_horizon(cv, 190, (0.40, 0.50, 0.32), (0.28, 0.28, 0.31), (0.95, 0.95, 0.9))
    base = B - 18  # a car seen from behind
    fill(cv, box_d(CX, base - 46, 130, 44, 18), (0.16, 0.38, 0.72))
    fill(cv, polygon_d([(CX - 100, base - 86), (CX - 76, base - 150), (CX + 76, base - 150), (CX + 100, base - 86)]), (0.16, 0.38, 0.72))
    fill(cv, polygon_d([(CX - 86, base - 92), (CX - 68, base - 140), (CX + 68, base - 140), (CX + 86, base - 92)]), (0.22, 0.28, 0.36))
    fill(cv, box_d(CX, base - 40, 36, 12, 3), (0.92, 0.92, 0.88))
    fill(cv, box_d(CX, base - 2, 120, 8, 4), (0.12, 0.12, 0.14))
    for side in (-1, 1):
        fill(cv, box_d(CX + side * 104, base - 64, 20, 12, 5), (0.80, 0.10, 0.10))
        fill(cv, box_d(CX + side * 104, base - 46, 20, 7, 3), AMBER)
        for k in range(2):  # chevrons pointing away from the car
            tip = CX + side * (160 + 34 * k)
            y = base - 120
            fill(cv, segment_d(tip - side * 22, y - 26, tip, y, 11), AMBER)
            fill(cv, segment_d(tip, y, tip - side * 22, y + 26, 11), AMBER)


def art_crossing(cv):
    sky(cv, (0.40, 0.62, 0.90), (0.78, 0.88, 0.97), 200)
    fill(cv, box_d(CX, 250, (R - L) / 2 + 2, 52), (0.42, 0.60, 0.32))
    fill(cv, box_d(CX, 214, (R - L) / 2 + 2, 9), (0.45, 0.38, 0.30))
    for rail in (208, 220):
        fill(cv, box_d(CX, rail, (R - L) / 2 + 2, 2), (0.62, 0.64, 0.68))
    # a train passing behind the barrier
    fill(cv, box_d(CX + 110, 168, 150, 40, 10), (0.90, 0.90, 0.88))
    fill(cv, box_d(CX + 110, 186, 150, 6), (0.15, 0.35, 0.70))
    for i in range(4):
        fill(cv, box_d(CX + 10 + i * 62, 158, 20, 12, 3), (0.30, 0.40, 0.52))
    fill(cv, box_d(CX - 38, 168, 14, 40, 8), (0.90, 0.90, 0.88))
    fill(cv, circle_d(CX - 40, 190, 5), (1.0, 0.95, 0.70))
    # the post with two red lamps, one lit, and the lowered striped arm
    px = L + 78
    fill(cv, segment_d(px, B - 10, px, 120, 8), (0.28, 0.30, 0.34))
    fill(cv, box_d(px, 122, 34, 13, 6), (0.12, 0.12, 0.14))
    fill(cv, circle_d(px - 17, 122, 9), (1.0, 0.20, 0.15))
    fill(cv, circle_d(px - 17, 122, 22), (1.0, 0.2, 0.1, 0.25))
    fill(cv, circle_d(px + 17, 122, 8), (0.35, 0.08, 0.08))
    arm = box_d(px + 160, 232, 160, 7, 4)
    fill(cv, arm, None, lambda x, y: (0.95, 0.12, 0.12) if int((x - px) // 28) % 2 == 0 else (0.97, 0.97, 0.97))
    fill(cv, box_d(px, 232, 14, 14, 4), (0.20, 0.21, 0.24))


def art_teleport(cv):
    fill(cv, box_d(CX, (T + B) / 2, (R - L) / 2 + 2, (B - T) / 2 + 2), (0.40, 0.62, 0.34))
    road = lambda x, y: abs(y - (170 + 60 * math.sin((x - L) / 70))) - 22  # noqa: E731
    cv.shape(road, (L, T, R, B), (0.28, 0.29, 0.32))
    cv.shape(lambda x, y: max(abs(y - (170 + 60 * math.sin((x - L) / 70))) - 2, -math.sin(x / 6) * 3),
             (L, T, R, B), (0.95, 0.95, 0.88))
    for i in range(7):  # houses of the town map
        hx, hy = L + 40 + i * 62, T + 36 + (i % 2) * 20
        fill(cv, box_d(hx, hy, 20, 16, 3), (0.88, 0.85, 0.78))
        fill(cv, box_d(hx, hy - 12, 20, 5, 2), (0.72, 0.30, 0.22))
    sx, sy = L + 70, 120  # where the player was stuck, and the teleport's dotted hop to the point
    fill(cv, circle_d(sx, sy + 14, 10), (0.86, 0.16, 0.14))
    tx, ty = R - 110, 190
    for i in range(1, 10):
        t = i / 10
        x = sx + (tx - sx) * t
        y = sy + 14 + (ty - sy - 14) * t - 70 * math.sin(math.pi * t)
        fill(cv, circle_d(x, y, 4), (1, 1, 1, 0.9))
    fill(cv, ring_d(tx, ty + 28, 36, 5), (0.45, 0.85, 1.0, 0.9))
    fill(cv, ring_d(tx, ty + 28, 52, 3), (0.45, 0.85, 1.0, 0.45))
    pin = lambda x, y: min(math.hypot(x - tx, y - (ty - 22)) - 26,  # noqa: E731
                           polygon_d([(tx - 22, ty - 8), (tx + 22, ty - 8), (tx, ty + 28)])[0](x, y))
    cv.shape(pin, (tx - 30, ty - 52, tx + 30, ty + 30), ACCENT)
    fill(cv, circle_d(tx, ty - 22, 10), (1, 1, 1))


TIPS = [
    ("wipers", art_wipers, "RAINY DAY?", "Tap Wipers or press V to sweep the windscreen clear."),
    ("lamps", art_lamps, "AFTER DARK", "Tap Lamps or press L at dusk; hold F for the high beam."),
    ("camera", art_camera, "CHANGE THE VIEW", "Tap CAM or press C for the chase, orbit, cinematic and cab views."),
    ("indicators", art_indicators, "SIGNAL YOUR TURNS", "Left and Right (Q, E) blink the indicators; Hazard (H) warns the cars behind."),
    ("crossing", art_crossing, "LEVEL CROSSINGS", "Wait while the barriers are down: the train does not stop for you."),
    ("teleport", art_teleport, "STUCK?", "Teleport (T) takes you to the nearest teleport point for Rp\u00a01,000, or free after a video."),
]


def card(fonts, art, title, text):
    cv = Canvas(W, H)
    fill(cv, box_d(W / 2, H / 2, W / 2, H / 2, 27), RIM)
    fill(cv, box_d(W / 2, H / 2, W / 2 - 3, H / 2 - 3, 24), CARD)
    cv.clip = (L, T, R, B)
    art(cv)
    cv.clip = (0, 0, W, H)
    # round the picture's corners into the card and give it a thin frame
    frame = box_d(CX, (T + B) / 2, (R - L) / 2, (B - T) / 2, 16)
    outside = lambda x, y: -frame[0](x, y)  # noqa: E731
    cv.shape(outside, (L, T, R, B), CARD)
    fill(cv, (lambda x, y: abs(frame[0](x, y)) - 1.0, frame[1]), RIM)
    tag = fonts.font(FONT_BOLD, 20)
    tw = fonts.width(tag, "TIP")
    fill(cv, box_d(PAD + tw / 2 + 16, B + 34, tw / 2 + 16, 16, 16), ACCENT)
    fonts.draw(cv, tag, "TIP", PAD + 16, B + 21, WHITE)
    head = fonts.font(FONT_BOLD, 36)
    fonts.draw(cv, head, title, PAD, B + 62, WHITE)
    body = fonts.font(FONT, 26)
    for i, line in enumerate(fonts.wrap(body, text, W - 2 * PAD)):
        fonts.draw(cv, body, line, PAD, B + 120 + i * 36, BODY)
    return cv


def main():
    os.makedirs(OUT, exist_ok=True)
    fonts = Fonts()
    for name, art, title, text in TIPS:
        cv = card(fonts, art, title, text)
        write_png(os.path.join(OUT, name + ".png"), W, H, cv.pixel)
        print("wrote", os.path.join("assets", "hud", "tips", name + ".png"))


main()
