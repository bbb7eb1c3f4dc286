#!/usr/bin/env python3
"""Writes the HUD's combined gauge (assets/world/gauge.json): a rev counter whose needle sweeps
from 214 degrees at 0 rpm to -35 degrees at MAX_RPM, with a labelled scale (a number every
1000 rpm, half-way ticks, the red zone from REDLINE on, "rpm x1000"), the gear letter above the
hub and the speed in km/h below it.

Sizes are canvas units of a dial DIAL across; the scene places the dial and may resize its
frame. Run: python3 assets/world/make_gauge.py
"""
import json
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
DIAL = 200
MAX_RPM = 7000
REDLINE = 6000
START, END = 214.0, -35.0  # the needle's angles at 0 and MAX_RPM (the component's 574 and 325)
WHITE = [0.92, 0.93, 0.95, 0.95]
RED = [0.95, 0.25, 0.18, 1]


def rect(pos, size, pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5],
            "pivot": list(pivot), "anchoredPosition": list(pos), "sizeDelta": list(size)}


def image(color, sprite=None):
    c = {"type": "Image", "color": color, "raycastTarget": False}
    if sprite:
        c["sprite"] = sprite
    return c


def text(value, size, color=WHITE, bold=False):
    return {"type": "Text", "text": value, "fontSize": size, "bold": bold, "color": color,
            "raycastTarget": False}


def angle(rpm):
    return START + (END - START) * rpm / MAX_RPM


def tick(name, rpm, inner, length, width):
    """A bar from radius inner outwards, turned to the rpm's angle about the dial's centre."""
    return {"name": name, "rotation": [0, 0, round(angle(rpm), 3)],
            "components": [rect((0, 0), (length, width), (-inner / length, 0.5)),
                           image(RED if rpm >= REDLINE else WHITE)]}


def number(thousands, radius):
    a = math.radians(angle(thousands * 1000))
    pos = (round(radius * math.cos(a), 2), round(radius * math.sin(a), 2))
    colour = RED if thousands * 1000 >= REDLINE else WHITE
    return {"name": "Rpm%d" % thousands,
            "components": [rect(pos, (26, 20)), text(str(thousands), 15, colour, bold=True)]}


def gauge():
    r = DIAL / 2
    ticks = [tick("Tick%d" % i, i * 1000, r - 20, 12, 4) for i in range(MAX_RPM // 1000 + 1)]
    ticks += [tick("Half%d" % i, i * 1000 + 500, r - 14, 6, 2) for i in range(MAX_RPM // 1000)]
    numbers = [number(i, r - 34) for i in range(MAX_RPM // 1000 + 1)]
    return {"object": {
        "name": "ComboGauge",
        "components": [
            {"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0],
             "anchoredPosition": [-24, 24], "sizeDelta": [DIAL, DIAL]},
            image([0.05, 0.06, 0.08, 0.8], "hud/circle"),
            {"type": "ComboGauge", "Gear": "#gear", "Speed": "#speed", "needle": "#needle",
             "maxValue": MAX_RPM},
        ],
        "children": [
            {"name": "Ticks", "children": ticks},
            {"name": "Numbers", "children": numbers},
            {"name": "Scale", "components": [rect((0, -15), (90, 14)),
                                             text("rpm x1000", 11, [0.75, 0.77, 0.8, 0.9])]},
            {"name": "GearBox", "components": [rect((0, 34), (40, 34)),
                                               image([1, 1, 1, 0.12], "hud/button")]},
            {"id": "gear", "name": "Gear",
             "components": [rect((0, 34), (40, 34)), text("D", 26, bold=True)]},
            {"id": "needle", "name": "Needle",
             "components": [rect((0, 0), (r - 12, 6), (0.08, 0.5)), image([0.95, 0.22, 0.15, 1])]},
            {"name": "Hub", "components": [rect((0, 0), (18, 18)),
                                           image([0.9, 0.9, 0.9, 1], "hud/circle")]},
            {"id": "speed", "name": "Speed",
             "components": [rect((0, -44), (90, 36)), text("0", 32, bold=True)]},
            {"name": "Unit", "components": [rect((0, -70), (60, 16)),
                                            text("km/h", 13, [0.75, 0.77, 0.8, 0.9])]},
        ],
    }}


def main():
    with open(os.path.join(HERE, "gauge.json"), "w") as f:
        f.write(json.dumps(gauge(), indent=1) + "\n")


if __name__ == "__main__":
    main()
