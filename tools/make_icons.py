#!/usr/bin/env python3
"""Paints the game's application icon into packaging/icons/: a road running to the horizon under
an evening sky with a low sun, on a rounded square, at the hicolor sizes desktops ask for
(16 … 512 pixels) and as an SVG of the same drawing for the scalable slot.

Run from anywhere: python3 tools/make_icons.py
Only the standard library is used and the output is deterministic.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ui_sprites import write_png  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "packaging", "icons")
SIZES = [16, 24, 32, 48, 64, 128, 256, 512]

SKY_TOP = (0.13, 0.27, 0.55)
SKY_LOW = (0.98, 0.62, 0.30)
SUN = (1.0, 0.86, 0.45)
GRASS = (0.20, 0.50, 0.26)
ROAD = (0.17, 0.18, 0.21)
LINE = (1.0, 0.93, 0.70)
HORIZON = 0.52  # of the height, from the top
CORNER = 0.2    # radius of the rounded square, of the size


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def inside_square(u, v):
    """u, v in 0..1; inside the rounded square?"""
    r = CORNER
    cx = min(max(u, r), 1 - r)
    cy = min(max(v, r), 1 - r)
    return (u - cx) ** 2 + (v - cy) ** 2 <= r * r


def colour(u, v):
    """The picture at u, v in 0..1 (v down); None outside the rounded square."""
    if not inside_square(u, v):
        return None
    if v < HORIZON:
        c = mix(SKY_TOP, SKY_LOW, (v / HORIZON) ** 1.5)
        d = math.hypot(u - 0.68, v - 0.40)
        if d < 0.11:
            return SUN
        return mix(SUN, c, min(1.0, (d - 0.11) / 0.12) ** 0.5) if d < 0.23 else c
    t = (v - HORIZON) / (1 - HORIZON)  # 0 at the horizon, 1 at the bottom
    half = 0.02 + 0.46 * t             # the road widens towards the viewer
    centre = 0.5 - 0.08 * t * t        # and bends a little to the left
    if abs(u - centre) < half:
        dash = (math.sqrt(t) * 5.0) % 1.0 < 0.55
        if dash and abs(u - centre) < 0.012 + 0.03 * t:
            return LINE
        return ROAD
    return mix(GRASS, (0.12, 0.34, 0.17), t)


def pixel_sampler(size):
    n = 4 if size <= 64 else 2  # supersampling per axis

    def pixel(x, y):
        acc = [0.0, 0.0, 0.0]
        hits = 0
        for i in range(n):
            for j in range(n):
                u = (x - 0.5 + (i + 0.5) / n) / size
                v = (y - 0.5 + (j + 0.5) / n) / size
                c = colour(u, v)
                if c is not None:
                    hits += 1
                    for k in range(3):
                        acc[k] += c[k]
        if hits == 0:
            return (0, 0, 0, 0)
        return (acc[0] / hits, acc[1] / hits, acc[2] / hits, hits / (n * n))
    return pixel


def hexc(c):
    return "#%02x%02x%02x" % tuple(round(v * 255) for v in c)


def svg():
    h = HORIZON * 512
    return f"""<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512" viewBox="0 0 512 512">
  <defs>
    <clipPath id="square"><rect width="512" height="512" rx="{CORNER * 512:.0f}"/></clipPath>
    <linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="{hexc(SKY_TOP)}"/><stop offset="1" stop-color="{hexc(SKY_LOW)}"/>
    </linearGradient>
    <radialGradient id="glow"><stop offset="0.48" stop-color="{hexc(SUN)}"/>
      <stop offset="1" stop-color="{hexc(SUN)}" stop-opacity="0"/></radialGradient>
  </defs>
  <g clip-path="url(#square)">
    <rect width="512" height="{h:.0f}" fill="url(#sky)"/>
    <circle cx="{0.68 * 512:.0f}" cy="{0.40 * 512:.0f}" r="{0.23 * 512:.0f}" fill="url(#glow)"/>
    <rect y="{h:.0f}" width="512" height="{512 - h:.0f}" fill="{hexc(GRASS)}"/>
    <path d="M{0.48 * 512:.0f} {h:.0f} L{0.52 * 512:.0f} {h:.0f} L{0.90 * 512:.0f} 512 L{-0.06 * 512:.0f} 512 Z"
          fill="{hexc(ROAD)}"/>
    <path d="M256 {h + 30:.0f} L254 {h + 60:.0f} M246 {h + 110:.0f} L240 {h + 170:.0f}"
          stroke="{hexc(LINE)}" stroke-width="12" stroke-linecap="round"/>
  </g>
</svg>
"""


def main():
    os.makedirs(OUT, exist_ok=True)
    for size in SIZES:
        write_png(os.path.join(OUT, "%d.png" % size), size, size, pixel_sampler(size))
    with open(os.path.join(OUT, "scalable.svg"), "w") as f:
        f.write(svg())


if __name__ == "__main__":
    main()
