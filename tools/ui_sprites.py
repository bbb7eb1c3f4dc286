#!/usr/bin/env python3
"""Paints the interface's generic pictures into assets/ui/: white shapes with soft edges that the
interface tints with each Image's colour.

Run from anywhere: python3 tools/ui_sprites.py
Writes panel.png and button.png (rounded rectangles; the button with a darker rim), circle.png
(slider handles, round buttons), slider_track.png (a thin rounded bar), check.png (a toggle's tick)
and ring.png (a steering wheel's rim with three spokes). Only the standard library is used and the
output is deterministic.
"""

import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "ui")


def write_png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a) floats 0..1, sampled at pixel centres."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            r, g, b, a = pixel(x + 0.5, y + 0.5)
            rows += bytes(max(0, min(255, round(v * 255))) for v in (r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def coverage(distance):
    """Anti-aliased inside test for a signed distance in pixels (negative inside)."""
    return max(0.0, min(1.0, 0.5 - distance))


def rounded_box(x, y, w, h, radius):
    """Signed distance to a rounded rectangle centred in a w x h picture."""
    qx = abs(x - w / 2) - (w / 2 - radius)
    qy = abs(y - h / 2) - (h / 2 - radius)
    outside = math.hypot(max(qx, 0), max(qy, 0))
    return outside + min(max(qx, qy), 0) - radius


def panel(x, y):
    return (1, 1, 1, coverage(rounded_box(x, y, 64, 64, 14)))


def button(x, y):
    d = rounded_box(x, y, 64, 64, 16)
    rim = 0.75 if d > -3 else 1.0  # a darker edge reads as a button over any background
    return (rim, rim, rim, coverage(d))


def circle(x, y):
    return (1, 1, 1, coverage(math.hypot(x - 32, y - 32) - 31))


def slider_track(x, y):
    return (1, 1, 1, coverage(rounded_box(x, y, 64, 16, 7)))


def segment_distance(px, py, ax, ay, bx, by):
    vx, vy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy)))
    return math.hypot(px - (ax + t * vx), py - (ay + t * vy))


def check(x, y):
    d = min(segment_distance(x, y, 12, 34, 26, 48), segment_distance(x, y, 26, 48, 52, 16))
    return (1, 1, 1, coverage(d - 5))


def ring(x, y):
    cx = cy = 128
    r = math.hypot(x - cx, y - cy)
    rim = abs(r - 108) - 14
    hub = r - 26
    spokes = min(
        segment_distance(x, y, cx, cy, cx - 100, cy - 8),
        segment_distance(x, y, cx, cy, cx + 100, cy - 8),
        segment_distance(x, y, cx, cy, cx, cy + 100),
    ) - 9
    return (1, 1, 1, coverage(min(rim, hub, spokes)))


def main():
    os.makedirs(OUT, exist_ok=True)
    pictures = [
        ("panel.png", 64, 64, panel),
        ("button.png", 64, 64, button),
        ("circle.png", 64, 64, circle),
        ("slider_track.png", 64, 16, slider_track),
        ("check.png", 64, 64, check),
        ("ring.png", 256, 256, ring),
    ]
    for name, w, h, fn in pictures:
        write_png(os.path.join(OUT, name), w, h, fn)
        print("wrote", os.path.join("assets", "ui", name))


if __name__ == "__main__":
    main()
