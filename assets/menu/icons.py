#!/usr/bin/env python3
"""Draws the menu's icons (white shapes on transparent, tinted in the scene) with the shape
primitives of the HUD's icon script. Run: python3 assets/menu/icons.py"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # nothing written beside the HUD script
sys.path.insert(0, os.path.join(HERE, "..", "hud"))
from icons import SS, disc, minus, polygon, ring, rounded_rect, segment, union, write_png  # noqa


def render(name, size, inside):
    out = bytearray(size * size * 4)
    for py in range(size):
        for px in range(size):
            n = sum(1 for sy in range(SS) for sx in range(SS)
                    if inside((px + (sx + 0.5) / SS) / size, (py + (sy + 0.5) / SS) / size))
            i = (py * size + px) * 4
            out[i:i + 4] = bytes((255, 255, 255, round(255 * n / (SS * SS))))
    write_png(os.path.join(HERE, name + ".png"), size, size, out)


def box(x0, y0, x1, y1):
    return polygon([(x0, y0), (x1, y0), (x1, y1), (x0, y1)])


def play():
    return polygon([(0.3, 0.18), (0.84, 0.5), (0.3, 0.82)])


def garage():
    roof = polygon([(0.08, 0.44), (0.5, 0.12), (0.92, 0.44), (0.84, 0.5), (0.5, 0.24),
                    (0.16, 0.5)])
    walls = minus(box(0.18, 0.42, 0.82, 0.88), box(0.3, 0.56, 0.7, 0.88))
    slats = union(*[box(0.3, y, 0.7, y + 0.05) for y in (0.6, 0.7, 0.8)])
    return union(roof, walls, slats)


def gear():
    teeth = union(*[segment(0.5, 0.5, 0.5 + 0.4 * math.cos(a), 0.5 + 0.4 * math.sin(a), 0.07)
                    for a in [k * math.pi / 4 for k in range(8)]])
    return minus(union(disc(0.5, 0.5, 0.3), teeth), disc(0.5, 0.5, 0.13))


def back():
    return union(polygon([(0.1, 0.5), (0.42, 0.2), (0.42, 0.8)]), box(0.38, 0.42, 0.88, 0.58))


def star():
    pts = []
    for k in range(10):
        a = -math.pi / 2 + k * math.pi / 5
        r = 0.44 if k % 2 == 0 else 0.19
        pts.append((0.5 + r * math.cos(a), 0.53 + r * math.sin(a)))
    return polygon(pts)


def grid():
    return union(*[rounded_rect(x, y, x + 0.3, y + 0.3, 0.06)
                   for x in (0.15, 0.55) for y in (0.15, 0.55)])


def camera():
    body = minus(rounded_rect(0.12, 0.12, 0.88, 0.88, 0.22), rounded_rect(0.2, 0.2, 0.8, 0.8, 0.15))
    return union(body, ring(0.5, 0.5, 0.14, 0.22), disc(0.7, 0.3, 0.05))


def video():
    frame = rounded_rect(0.08, 0.22, 0.92, 0.78, 0.16)
    return minus(frame, polygon([(0.4, 0.34), (0.66, 0.5), (0.4, 0.66)]))


def coin():
    return union(ring(0.5, 0.5, 0.36, 0.46), box(0.42, 0.28, 0.58, 0.72))


def lock():
    shackle = minus(ring(0.5, 0.38, 0.16, 0.24), box(0.0, 0.42, 1.0, 1.0))
    legs = union(box(0.26, 0.36, 0.34, 0.5), box(0.66, 0.36, 0.74, 0.5))
    body = minus(rounded_rect(0.2, 0.46, 0.8, 0.9, 0.08), union(disc(0.5, 0.62, 0.06),
                                                                 box(0.47, 0.62, 0.53, 0.76)))
    return union(shackle, legs, body)


def picture():
    frame = minus(rounded_rect(0.1, 0.18, 0.9, 0.82, 0.06), box(0.17, 0.25, 0.83, 0.75))
    hills = polygon([(0.17, 0.75), (0.38, 0.44), (0.52, 0.62), (0.64, 0.5), (0.83, 0.75)])
    return union(frame, hills, disc(0.68, 0.36, 0.07))


def reset():
    arc = minus(ring(0.5, 0.52, 0.26, 0.36), polygon([(0.5, 0.52), (0.9, 0.0), (1, 0), (1, 0.2)]))
    head = polygon([(0.66, 0.08), (0.9, 0.24), (0.64, 0.38)])
    return union(arc, head)


def brush():
    handle = segment(0.78, 0.14, 0.46, 0.5, 0.06)
    tip = polygon([(0.4, 0.46), (0.54, 0.58), (0.38, 0.84), (0.14, 0.88), (0.22, 0.64)])
    return union(handle, tip)


def car_side(front):
    """A car seen from its side with its front (or rear) bumper picked out."""
    body = union(rounded_rect(0.06, 0.42, 0.94, 0.66, 0.05),
                 polygon([(0.26, 0.42), (0.36, 0.24), (0.66, 0.24), (0.76, 0.42)]))
    body = minus(body, union(disc(0.27, 0.66, 0.12), disc(0.73, 0.66, 0.12)))
    wheels = union(disc(0.27, 0.68, 0.09), disc(0.73, 0.68, 0.09))
    x = 0.9 if front else 0.0
    bumper = box(x, 0.54, x + 0.1, 0.7)
    return union(minus(body, box(x - 0.03, 0.5, x + 0.13, 0.72)), wheels, bumper)


def skirt():
    body = minus(union(rounded_rect(0.06, 0.36, 0.94, 0.6, 0.05),
                       polygon([(0.26, 0.36), (0.36, 0.18), (0.66, 0.18), (0.76, 0.36)])),
                 union(disc(0.27, 0.6, 0.12), disc(0.73, 0.6, 0.12)))
    return union(body, disc(0.27, 0.62, 0.09), disc(0.73, 0.62, 0.09), box(0.38, 0.7, 0.62, 0.8))


def spoiler():
    wing = polygon([(0.08, 0.3), (0.92, 0.22), (0.92, 0.34), (0.08, 0.42)])
    return union(wing, box(0.26, 0.38, 0.34, 0.64), box(0.66, 0.34, 0.74, 0.64),
                 rounded_rect(0.1, 0.62, 0.9, 0.8, 0.05))


def rim():
    spokes = union(*[segment(0.5, 0.5, 0.5 + 0.34 * math.cos(a), 0.5 + 0.34 * math.sin(a), 0.05)
                     for a in [k * 2 * math.pi / 5 - math.pi / 2 for k in range(5)]])
    return union(ring(0.5, 0.5, 0.34, 0.46), spokes, disc(0.5, 0.5, 0.1))


def camber():
    tilt = math.radians(14)

    def wheel_at(cx, sign):
        def f(x, y):
            dx, dy = x - cx, y - 0.52
            c, s = math.cos(sign * tilt), math.sin(sign * tilt)
            u, v = c * dx + s * dy, -s * dx + c * dy
            return abs(u) <= 0.09 and abs(v) <= 0.28
        return f
    return union(wheel_at(0.22, 1), wheel_at(0.78, -1), box(0.3, 0.48, 0.7, 0.56))


def phone_tilt():
    a = math.radians(-20)

    def f(x, y):
        dx, dy = x - 0.5, y - 0.5
        u, v = math.cos(a) * dx + math.sin(a) * dy, -math.sin(a) * dx + math.cos(a) * dy
        return (abs(u) <= 0.2 and abs(v) <= 0.36) and not (abs(u) <= 0.14 and abs(v) <= 0.26)
    arcs = union(minus(ring(0.5, 0.5, 0.4, 0.45), box(0.2, 0, 0.8, 1)))
    return union(f, arcs)


def arrows():
    left = polygon([(0.06, 0.5), (0.34, 0.26), (0.34, 0.74)])
    right = polygon([(0.94, 0.5), (0.66, 0.26), (0.66, 0.74)])
    return union(left, right, rounded_rect(0.4, 0.3, 0.6, 0.7, 0.05))


def steering():
    spokes = union(segment(0.5, 0.5, 0.14, 0.5, 0.05), segment(0.5, 0.5, 0.86, 0.5, 0.05),
                   segment(0.5, 0.5, 0.5, 0.86, 0.05))
    return union(ring(0.5, 0.5, 0.34, 0.44), spokes, disc(0.5, 0.5, 0.1))


def diamond():
    return minus(polygon([(0.5, 0.08), (0.9, 0.42), (0.5, 0.92), (0.1, 0.42)]),
                 polygon([(0.5, 0.24), (0.74, 0.44), (0.5, 0.74), (0.26, 0.44)]))


def traffic():
    body = union(rounded_rect(0.08, 0.44, 0.92, 0.72, 0.08),
                 polygon([(0.22, 0.44), (0.32, 0.22), (0.68, 0.22), (0.78, 0.44)]))
    return union(minus(body, union(disc(0.27, 0.72, 0.11), disc(0.73, 0.72, 0.11),
                                   box(0.36, 0.28, 0.64, 0.42))),
                 disc(0.27, 0.74, 0.08), disc(0.73, 0.74, 0.08))


def flag():
    pole = box(0.16, 0.1, 0.22, 0.92)
    cloth = minus(box(0.22, 0.12, 0.86, 0.52), union(*[box(0.22 + 0.16 * i, 0.12 + 0.2 * (i % 2),
                                                            0.38 + 0.16 * i, 0.32 + 0.2 * (i % 2))
                                                        for i in range(4)]))
    return union(pole, cloth, minus(box(0.22, 0.12, 0.86, 0.52), box(0.25, 0.15, 0.83, 0.49)))


def clock():
    return union(ring(0.5, 0.5, 0.34, 0.44), segment(0.5, 0.5, 0.5, 0.26, 0.045),
                 segment(0.5, 0.5, 0.68, 0.6, 0.045))


def plus():
    return union(box(0.42, 0.16, 0.58, 0.84), box(0.16, 0.42, 0.84, 0.58))


def cross():
    return union(segment(0.2, 0.2, 0.8, 0.8, 0.07), segment(0.8, 0.2, 0.2, 0.8, 0.07))


def check():
    return union(segment(0.16, 0.52, 0.4, 0.76, 0.07), segment(0.4, 0.76, 0.86, 0.26, 0.07))


def save():
    body = minus(rounded_rect(0.14, 0.14, 0.86, 0.86, 0.06), box(0.28, 0.54, 0.72, 0.86))
    return union(body, box(0.3, 0.14, 0.62, 0.36))


ICONS = {
    "play": play, "garage": garage, "settings": gear, "back": back, "star": star, "more": grid,
    "instagram": camera, "video": video, "coin": coin, "lock": lock, "gallery": picture,
    "reset": reset, "livery": brush, "front_bumper": lambda: car_side(True),
    "rear_bumper": lambda: car_side(False), "side_skirt": skirt, "spoiler": spoiler, "rims": rim,
    "camber": camber, "tilt": phone_tilt, "buttons": arrows, "steering": steering,
    "graphics": diamond, "traffic": traffic, "flag": flag, "clock": clock, "plus": plus,
    "close": cross, "check": check, "save": save,
}


def main():
    for name, shape in ICONS.items():
        render(name, 96, shape())


if __name__ == "__main__":
    main()
