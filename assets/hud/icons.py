#!/usr/bin/env python3
"""Draws the HUD pictures of the driving scene (white shapes on transparent, tinted in the
scene). Pure Python so it runs anywhere: python3 assets/hud/icons.py"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SS = 3  # samples per pixel along each axis


def write_png(path, w, h, rgba):
    raw = b"".join(b"\x00" + bytes(rgba[y * w * 4:(y + 1) * w * 4]) for y in range(h))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def render(name, size, inside, color=(255, 255, 255)):
    """inside(x, y) in 0…1 coordinates (y down) tells whether a sample is covered."""
    w = h = size
    out = bytearray(w * h * 4)
    for py in range(h):
        for px in range(w):
            n = 0
            for sy in range(SS):
                for sx in range(SS):
                    if inside((px + (sx + 0.5) / SS) / w, (py + (sy + 0.5) / SS) / h):
                        n += 1
            i = (py * w + px) * 4
            out[i:i + 4] = bytes((*color, round(255 * n / (SS * SS))))
    write_png(os.path.join(HERE, name + ".png"), w, h, out)


def ring(cx, cy, r0, r1):
    return lambda x, y: r0 <= math.hypot(x - cx, y - cy) <= r1


def disc(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) <= r


def segment(ax, ay, bx, by, half):
    def f(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        return math.hypot(x - ax - t * dx, y - ay - t * dy) <= half
    return f


def polygon(points):
    def f(x, y):
        inside = False
        for i in range(len(points)):
            (x0, y0), (x1, y1) = points[i], points[i - 1]
            if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
                inside = not inside
        return inside
    return f


def rounded_rect(x0, y0, x1, y1, r):
    def f(x, y):
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return math.hypot(x - cx, y - cy) <= r
    return f


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def minus(a, b):
    return lambda x, y: a(x, y) and not b(x, y)


# Block letters on a 5 × 7 grid.
GLYPHS = {
    "D": ["1110.", "1..1.", "1...1", "1...1", "1...1", "1..1.", "1110."],
    "R": ["1111.", "1...1", "1...1", "1111.", "1.1..", "1..1.", "1...1"],
    "P": ["1111.", "1...1", "1...1", "1111.", "1....", "1....", "1...."],
    "N": ["1...1", "11..1", "1.1.1", "1.1.1", "1..11", "1...1", "1...1"],
}


def letter(ch, x0, y0, height):
    cell = height / 7
    rows = GLYPHS[ch]

    def f(x, y):
        c, r = int((x - x0) / cell), int((y - y0) / cell)
        return 0 <= r < 7 and 0 <= c < 5 and x >= x0 and y >= y0 and rows[r][c] == "1"
    return f


def arrow(direction):
    pts = [(0.12, 0.5), (0.5, 0.14), (0.5, 0.36), (0.88, 0.36), (0.88, 0.64), (0.5, 0.64),
           (0.5, 0.86)]
    if direction == "right":
        pts = [(1 - x, y) for x, y in pts]
    if direction == "up":
        pts = [(y, x) for x, y in pts]
    return polygon(pts)


def beam_lamp(high):
    body = minus(disc(0.42, 0.5, 0.26), polygon([(0.42, 0), (1, 0), (1, 1), (0.42, 1)]))
    body = union(body, polygon([(0.40, 0.24), (0.46, 0.24), (0.46, 0.76), (0.40, 0.76)]))
    rays = []
    for i in range(4):
        y = 0.29 + i * 0.14
        drop = 0.0 if high else 0.08
        rays.append(segment(0.55, y, 0.88, y + drop, 0.035))
    return union(body, *rays)


def wheel():
    rim = ring(0.5, 0.5, 0.40, 0.48)
    hub = disc(0.5, 0.5, 0.11)
    spokes = [segment(0.5, 0.5, 0.5 + 0.42 * math.cos(a), 0.5 + 0.42 * math.sin(a), 0.045)
              for a in (math.pi, 0, math.pi / 2)]
    top = polygon([(0.47, 0.02), (0.53, 0.02), (0.53, 0.13), (0.47, 0.13)])  # the centre mark
    return union(rim, hub, *spokes, top)


def pedal(ridges):
    plate = rounded_rect(0.2, 0.06, 0.8, 0.94, 0.1)
    cut = union(*[polygon([(0.3, y), (0.7, y), (0.7, y + 0.05), (0.3, y + 0.05)])
                  for y in ridges])
    return minus(plate, cut)


def parking(on):
    circle = ring(0.5, 0.5, 0.36, 0.45)
    p = letter("P", 0.36, 0.29, 0.42)
    if not on:
        return union(circle, p)
    marks = union(ring(0.5, 0.5, 0.36, 0.45), segment(0.09, 0.3, 0.09, 0.7, 0.035),
                  segment(0.91, 0.3, 0.91, 0.7, 0.035))
    return union(marks, p)


def wiper():
    arc = minus(ring(0.5, 0.92, 0.55, 0.62), polygon([(0, 0.92), (1, 0.92), (1, 1), (0, 1)]))
    return union(arc, segment(0.5, 0.9, 0.22, 0.45, 0.035), disc(0.5, 0.9, 0.06))


def door():
    frame = minus(rounded_rect(0.2, 0.1, 0.8, 0.9, 0.05), rounded_rect(0.28, 0.18, 0.72, 0.5, 0.03))
    return union(frame, segment(0.55, 0.62, 0.68, 0.62, 0.03))


def hazard():
    outer = polygon([(0.5, 0.1), (0.92, 0.84), (0.08, 0.84)])
    inner = polygon([(0.5, 0.3), (0.75, 0.74), (0.25, 0.74)])
    return minus(outer, inner)


def strobe():
    return union(disc(0.5, 0.58, 0.22), polygon([(0.24, 0.58), (0.76, 0.58), (0.8, 0.86), (0.2, 0.86)]),
                 segment(0.5, 0.08, 0.5, 0.2, 0.035), segment(0.14, 0.3, 0.24, 0.36, 0.035),
                 segment(0.86, 0.3, 0.76, 0.36, 0.035))


def coin():
    return union(ring(0.5, 0.5, 0.36, 0.46), letter("R", 0.38, 0.3, 0.4))


def main():
    render("wheel", 256, wheel())
    render("arrow_left", 128, arrow("left"))
    render("arrow_right", 128, arrow("right"))
    render("pedal_gas", 128, pedal([0.2, 0.35, 0.5, 0.65, 0.8]))
    render("pedal_brake", 128, pedal([0.3, 0.6]))
    render("handbrake", 128, union(letter("P", 0.3, 0.2, 0.6), segment(0.15, 0.9, 0.85, 0.9, 0.04)))
    render("lamp_low", 128, beam_lamp(False))
    render("lamp_high", 128, beam_lamp(True))
    render("parking_off", 128, parking(False))
    render("parking_on", 128, parking(True))
    render("gear_d", 128, letter("D", 0.3, 0.2, 0.6))
    render("gear_r", 128, letter("R", 0.3, 0.2, 0.6))
    render("wiper", 128, wiper())
    render("door", 128, door())
    render("hazard", 128, hazard())
    render("strobe", 128, strobe())
    render("coin", 128, coin())
    render("button", 64, rounded_rect(0.02, 0.02, 0.98, 0.98, 0.2))
    render("circle", 128, disc(0.5, 0.5, 0.48))


if __name__ == "__main__":
    main()
