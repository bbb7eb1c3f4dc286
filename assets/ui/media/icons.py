#!/usr/bin/env python3
"""Draws the pictures of the music player, the file browser and the screenshot controls (white
shapes on transparent, tinted in the scene) with the shapes of the HUD's own icons.
Pure Python: python3 assets/ui/media/icons.py"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "hud"))
import icons as hud  # noqa: E402
from icons import disc, minus, polygon, ring, rounded_rect, segment, union  # noqa: E402

hud.HERE = HERE  # render() writes next to this file


def folder():
    tab = rounded_rect(0.1, 0.2, 0.45, 0.36, 0.05)
    return union(tab, rounded_rect(0.1, 0.3, 0.9, 0.82, 0.06))


def page():
    sheet = polygon([(0.22, 0.08), (0.62, 0.08), (0.8, 0.26), (0.8, 0.92), (0.22, 0.92)])
    fold = polygon([(0.62, 0.08), (0.62, 0.26), (0.8, 0.26)])
    lines = union(*[segment(0.33, y, 0.69, y, 0.03) for y in (0.45, 0.6, 0.75)])
    return minus(sheet, union(minus(fold, segment(0.62, 0.08, 0.8, 0.26, 0.02)), lines))


def note():
    heads = union(disc(0.3, 0.74, 0.12), disc(0.7, 0.66, 0.12))
    stems = union(segment(0.4, 0.74, 0.4, 0.2, 0.04), segment(0.8, 0.66, 0.8, 0.12, 0.04))
    beam = polygon([(0.37, 0.2), (0.83, 0.1), (0.83, 0.22), (0.37, 0.32)])
    return union(heads, stems, beam)


def film():
    frame = rounded_rect(0.08, 0.2, 0.92, 0.8, 0.06)
    holes = union(*[rounded_rect(x, y, x + 0.08, y + 0.06, 0.01)
                    for x in (0.14, 0.3, 0.46, 0.62, 0.78) for y in (0.25, 0.69)])
    play = polygon([(0.42, 0.38), (0.62, 0.5), (0.42, 0.62)])
    return minus(frame, union(holes, play))


def picture():
    frame = minus(rounded_rect(0.08, 0.16, 0.92, 0.84, 0.06), rounded_rect(0.15, 0.23, 0.85, 0.77, 0.02))
    hills = polygon([(0.15, 0.77), (0.4, 0.45), (0.55, 0.62), (0.68, 0.5), (0.85, 0.72), (0.85, 0.77)])
    return union(frame, hills, disc(0.68, 0.36, 0.07))


def gallery():
    back = minus(rounded_rect(0.26, 0.1, 0.94, 0.66, 0.05), rounded_rect(0.31, 0.15, 0.89, 0.61, 0.02))
    front = rounded_rect(0.06, 0.3, 0.74, 0.9, 0.05)
    inside = rounded_rect(0.11, 0.35, 0.69, 0.85, 0.02)
    hills = polygon([(0.11, 0.85), (0.3, 0.52), (0.44, 0.68), (0.55, 0.58), (0.69, 0.78), (0.69, 0.85)])
    return union(minus(back, rounded_rect(0.02, 0.26, 0.78, 0.94, 0.05)),
                 minus(front, minus(inside, union(hills, disc(0.55, 0.45, 0.05)))))


def home():
    roof = polygon([(0.5, 0.1), (0.92, 0.5), (0.8, 0.5), (0.8, 0.88), (0.2, 0.88), (0.2, 0.5),
                    (0.08, 0.5)])
    return minus(roof, rounded_rect(0.42, 0.6, 0.58, 0.88, 0.02))


def camera():
    body = rounded_rect(0.08, 0.28, 0.92, 0.84, 0.08)
    top = rounded_rect(0.32, 0.16, 0.6, 0.34, 0.04)
    lens = union(ring(0.5, 0.56, 0.17, 0.22), disc(0.5, 0.56, 0.11))
    return union(top, minus(body, minus(disc(0.5, 0.56, 0.22), lens)))


def close():
    return union(segment(0.22, 0.22, 0.78, 0.78, 0.07), segment(0.78, 0.22, 0.22, 0.78, 0.07))


def play():
    return polygon([(0.28, 0.16), (0.84, 0.5), (0.28, 0.84)])


def pause():
    return union(rounded_rect(0.24, 0.18, 0.42, 0.82, 0.03), rounded_rect(0.58, 0.18, 0.76, 0.82, 0.03))


def stop():
    return rounded_rect(0.22, 0.22, 0.78, 0.78, 0.05)


def skip(forward):
    pts = [(0.2, 0.2), (0.66, 0.5), (0.2, 0.8)]
    bar = rounded_rect(0.68, 0.2, 0.8, 0.8, 0.02)
    shape = union(polygon(pts), bar)
    return shape if forward else (lambda x, y: shape(1 - x, y))


def main():
    hud.render("folder", 128, folder())
    hud.render("file", 128, page())
    hud.render("music", 128, note())
    hud.render("video", 128, film())
    hud.render("picture", 128, picture())
    hud.render("gallery", 128, gallery())
    hud.render("home", 128, home())
    hud.render("camera", 128, camera())
    hud.render("up", 128, hud.arrow("up"))
    hud.render("close", 128, close())
    hud.render("play", 128, play())
    hud.render("pause", 128, pause())
    hud.render("stop", 128, stop())
    hud.render("next", 128, skip(True))
    hud.render("previous", 128, skip(False))


if __name__ == "__main__":
    main()
