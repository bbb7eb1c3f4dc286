#!/usr/bin/env python3
"""Paints the game's packaged pictures: the 50 vehicle liveries and the strobe lamp's sheet.

Run from anywhere: python3 tools/make_liveries.py
Writes assets/Livery/Livery-0.png ... Livery-49.png (256 x 256; 0 is the plain factory finish,
the others each a different colour pair, pattern and race number) and
assets/world/strobe_sheet.png (a 4 x 2 sprite sheet of flash frames, white on black, tinted by
the lamp at run time). Only the standard library is used (PNG
written with zlib), and the output is deterministic, so the pictures can be remade anywhere.
"""

import colorsys
import math
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")
SIZE = 256

# 5 x 7 digits for the race numbers.
DIGITS = {
    "0": ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    "2": ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    "3": ["11110", "00001", "00001", "01110", "00001", "00001", "11110"],
    "4": ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    "5": ["11111", "10000", "11110", "00001", "00001", "10001", "01110"],
    "6": ["00110", "01000", "10000", "11110", "10001", "10001", "01110"],
    "7": ["11111", "00001", "00010", "00100", "01000", "01000", "01000"],
    "8": ["01110", "10001", "10001", "01110", "10001", "10001", "01110"],
    "9": ["01110", "10001", "10001", "01111", "00001", "00010", "01100"],
}


def write_png(path, width, height, rows):
    """rows: a list of bytes objects, RGB, one per pixel row from the top."""
    os.makedirs(os.path.dirname(path), exist_ok=True)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", header))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def rgb(h, s, v):
    return tuple(int(round(c * 255)) for c in colorsys.hsv_to_rgb(h % 1.0, s, v))


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def colours(n):
    """Two main colours and an accent, spread round the colour wheel by the golden ratio."""
    hue = (n * 0.61803398875) % 1.0
    dark = n % 3 == 1
    base = rgb(hue, 0.75, 0.35 if dark else 0.85)
    second = rgb(hue + 0.08, 0.9, 0.2 if dark else 0.55)
    accent = rgb(hue + 0.5, 0.85, 0.95)
    return base, second, accent


def pattern(n, x, y, base, second, accent):
    """The colour of the livery pattern at pixel (x, y), before the race number."""
    u, v = x / SIZE, y / SIZE
    style = n % 5
    if style == 0:  # vertical gradient with two diagonal stripes
        c = mix(base, second, v)
        d = (x + y + n * 7) % 128
        if d < 14:
            return accent
        if 18 <= d < 24:
            return (245, 245, 245)
        return c
    if style == 1:  # racing bands across a horizontal gradient
        c = mix(second, base, u)
        if 0.38 < v < 0.46 or 0.54 < v < 0.62:
            return accent
        if 0.46 <= v <= 0.54:
            return (250, 250, 250)
        return c
    if style == 2:  # chevrons pointing forward
        c = mix(base, second, abs(u - 0.5) * 2)
        band = int((abs(x - SIZE / 2) + y + n * 5) / 22) % 3
        return accent if band == 0 else c
    if style == 3:  # diagonal gradient, dots on the lower half
        c = mix(base, second, (u + v) / 2)
        if v > 0.5:
            cx, cy = (x % 32) - 16, (y % 32) - 16
            if cx * cx + cy * cy < 49:
                return accent
        return c
    # style 4: waves
    c = mix(second, base, v)
    w = math.sin(u * math.pi * 4 + n) * 0.06
    if abs(v - 0.35 - w) < 0.04 or abs(v - 0.65 + w) < 0.04:
        return accent
    return c


def number_mask(n):
    """Pixels covered by the white disc and by the digits of n, centred in the picture."""
    text = str(n)
    scale = 9 if len(text) == 1 else 8
    glyph_w, gap = 5 * scale, scale
    total_w = len(text) * glyph_w + (len(text) - 1) * gap
    left = (SIZE - total_w) // 2
    top = (SIZE - 7 * scale) // 2
    ink = set()
    for i, ch in enumerate(text):
        for row, bits in enumerate(DIGITS[ch]):
            for col, bit in enumerate(bits):
                if bit == "1":
                    x0 = left + i * (glyph_w + gap) + col * scale
                    y0 = top + row * scale
                    for yy in range(y0, y0 + scale):
                        for xx in range(x0, x0 + scale):
                            ink.add((xx, yy))
    return ink


def factory_finish():
    """Livery 0, what every car wears until it gets another: pearl white, lighter towards the
    top, with a thin graphite pinstripe and no race number."""
    rows = []
    for y in range(SIZE):
        shade = 1.0 - 0.16 * y / SIZE
        c = (60, 64, 70) if 150 <= y < 156 else tuple(int(round(v * shade)) for v in (246, 246, 242))
        rows.append(bytes(c) * SIZE)
    return rows


def livery(n):
    if n == 0:
        return factory_finish()
    base, second, accent = colours(n)
    ink = number_mask(n)
    radius2 = 60 * 60
    rows = []
    for y in range(SIZE):
        row = bytearray()
        for x in range(SIZE):
            dx, dy = x - SIZE / 2 + 0.5, y - SIZE / 2 + 0.5
            d2 = dx * dx + dy * dy
            if (x, y) in ink:
                c = (20, 20, 24)
            elif d2 < radius2:
                c = (250, 250, 250)
            elif d2 < 63 * 63:
                c = (20, 20, 24)
            else:
                c = pattern(n, x, y, base, second, accent)
            row += bytes(c)
        rows.append(bytes(row))
    return rows


def strobe_sheet():
    """Eight 64 x 64 flash frames: a flare that swells and fades, then a double flash."""
    tile, columns, rows_ = 64, 4, 2
    brightness = [0.25, 0.6, 1.0, 0.7, 0.3, 1.0, 0.2, 1.0]
    spread = [10, 16, 26, 20, 12, 28, 8, 30]
    rows = []
    for y in range(tile * rows_):
        row = bytearray()
        for x in range(tile * columns):
            i = (y // tile) * columns + x // tile
            dx, dy = x % tile - tile / 2 + 0.5, y % tile - tile / 2 + 0.5
            r = math.sqrt(dx * dx + dy * dy)
            glow = math.exp(-(r / spread[i]) ** 2) * brightness[i]
            # a cross-shaped glint through the centre
            glow += 0.5 * brightness[i] * math.exp(-abs(dx) / 2.0) * math.exp(-abs(dy) / 18.0)
            glow += 0.5 * brightness[i] * math.exp(-abs(dy) / 2.0) * math.exp(-abs(dx) / 18.0)
            g = int(min(1.0, glow) * 255)
            row += bytes((g, g, g))
        rows.append(bytes(row))
    return tile * columns, tile * rows_, rows


def main():
    for n in range(50):
        write_png(os.path.join(ROOT, "Livery", f"Livery-{n}.png"), SIZE, SIZE, livery(n))
    w, h, rows = strobe_sheet()
    write_png(os.path.join(ROOT, "world", "strobe_sheet.png"), w, h, rows)


if __name__ == "__main__":
    main()
