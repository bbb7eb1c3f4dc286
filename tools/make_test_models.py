#!/usr/bin/env python3
"""Writes the small models the rendering tests load: assets/test/models/sides.glb.

Seen from the front (a camera at -Z looking along +Z): a red box on the right (x 1.5), a blue
box on the left (x -2) with a green box above and right of it (a child node, at -1, 1), and in
the middle a white quad facing the camera that only has a front, with a small red box under it
(the node "Middle" has two primitives). "RightBox@1" is the right box's far-away version. Run: python3 tools/make_test_models.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from glb import Glb, Mesh  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "test", "models")


def main():
    m = Glb()
    red = m.material("Red", color=(1, 0, 0), unlit=True)
    blue = m.material("Blue", color=(0, 0, 1), unlit=True)
    green = m.material("Green", color=(0, 1, 0), unlit=True)
    white = m.material("White", color=(1, 1, 1), unlit=True)
    m.node("Right", m.mesh("RightBox", [(Mesh().box((0, 0, 0), (1, 1, 1)), red)]),
           position=(1.5, 0, 0))
    # The left box is turned a quarter about y, so its child's offset along the parent's +Z
    # comes out along +X: the green box sits above and to the right of the blue one.
    left = m.node("Left", m.mesh("LeftBox", [(Mesh().box((0, 0, 0), (1, 1, 1)), blue)]),
                  position=(-2, 0, 0), rotation=(0, 0.7071068, 0, 0.7071068))
    m.node("Up", m.mesh("UpBox", [(Mesh().box((0, 0, 0), (0.5, 0.5, 0.5)), green)]),
           position=(0, 1, 1), parent=left)
    quad = Mesh().face([(-0.4, -0.4, 0), (-0.4, 0.4, 0), (0.4, 0.4, 0), (0.4, -0.4, 0)], (0, 0, -1))
    two = Mesh().box((0, -0.9, 0), (0.3, 0.3, 0.3))
    m.node("Middle", m.mesh("Middle", [(quad, white), (two, red)]))
    # The far-away version of the right box: a mesh no node places.
    m.mesh("RightBox@1", [(Mesh().box((0, 0, 0), (1, 1, 1)), red)])
    os.makedirs(ROOT, exist_ok=True)
    m.write(os.path.join(ROOT, "sides.glb"))


if __name__ == "__main__":
    main()
