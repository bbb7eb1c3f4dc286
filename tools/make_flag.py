#!/usr/bin/env python3
"""Bakes the waving flag: one cloth mesh per animation frame, and the model that holds them.

Run from anywhere: python3 tools/make_flag.py
Writes assets/world/flag/frame_00.mesh.json ... frame_19.mesh.json (a 3 m x 2 m cloth hanging
from its pole side, a wave running out to the free edge), assets/world/flag_frames.json (the
frame model: one child per frame, in order, each with the frame's mesh), the red-and-white cloth
picture assets/world/flag_cloth.png, and the flag template assets/world/flag.json (the shown
cloth with its FlagAnimatedMesh, and the pole). Standard library only; deterministic.
"""

import json
import math
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "world")
FRAMES = 20
COLUMNS, ROWS = 12, 8  # cells of the cloth grid
WIDTH, HEIGHT = 3.0, 2.0
POLE_HEIGHT = 7.0


def cloth(frame):
    """Vertices, uvs and triangles of the cloth at one frame of the wave cycle."""
    phase = 2 * math.pi * frame / FRAMES
    vertices, uv = [], []
    for r in range(ROWS + 1):
        for c in range(COLUMNS + 1):
            u, v = c / COLUMNS, r / ROWS
            reach = u ** 1.3  # the pole side stays put
            x = u * WIDTH * (1 - 0.04 * reach)
            y = -v * HEIGHT - 0.12 * reach * reach * (1 + 0.4 * math.sin(phase + 2 * u))
            z = (0.32 * reach * math.sin(2 * math.pi * u * 1.4 - phase) +
                 0.05 * reach * math.sin(3 * math.pi * v + phase))
            vertices.append([round(x, 4), round(y, 4), round(z, 4)])
            uv.append([round(u, 4), round(1 - v, 4)])  # pictures read from the bottom up
    indices = []
    for r in range(ROWS):
        for c in range(COLUMNS):
            a = r * (COLUMNS + 1) + c
            b, d, e = a + 1, a + COLUMNS + 1, a + COLUMNS + 2
            indices += [a, b, d, b, e, d]
    return {"vertices": vertices, "uv": uv, "indices": indices}


def write_json(path, doc, compact=False):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        if compact:
            json.dump(doc, f, separators=(",", ":"))
        else:
            json.dump(doc, f, indent=2)
        f.write("\n")


def write_png(path, width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    raw = b"".join(b"\x00" + row for row in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def cloth_picture():
    """Red over white, with a faint weave so the wave catches the light."""
    w, h = 96, 64
    rows = []
    for y in range(h):
        row = bytearray()
        for x in range(w):
            weave = 8 if (x + y) % 4 == 0 else 0
            row += bytes((206 - weave, 17, 38)) if y < h // 2 else bytes((245 - weave,) * 3)
        rows.append(bytes(row))
    write_png(os.path.join(ROOT, "flag_cloth.png"), w, h, rows)


def main():
    children = []
    for f in range(FRAMES):
        write_json(os.path.join(ROOT, "flag", f"frame_{f:02d}.mesh.json"), cloth(f), True)
        children.append({"name": f"Frame{f:02d}", "components": [
            {"type": "MeshFilter", "mesh": f"world/flag/frame_{f:02d}"}]})
    write_json(os.path.join(ROOT, "flag_frames.json"),
               {"object": {"name": "FlagFrames", "children": children}})
    cloth_picture()
    write_json(os.path.join(ROOT, "flag.json"), {"object": {
        "name": "Flag",
        "components": [
            {"type": "MeshFilter", "mesh": "world/flag/frame_00"},
            {"type": "MeshRenderer", "materials": ["world/mat/flag_cloth"]},
            {"type": "FlagAnimatedMesh", "playSpeed": 18, "playSpeedRandom": 3,
             "randomStartDelay": [0, 0.5]}],
        "children": [
            {"name": "Pole", "position": [-0.06, -POLE_HEIGHT / 2, 0],
             "scale": [0.12, POLE_HEIGHT, 0.12],
             "components": [{"type": "MeshFilter", "mesh": "mesh/cylinder"},
                            {"type": "MeshRenderer", "materials": ["world/mat/metal"]}]},
            {"name": "Finial", "position": [-0.06, 0.1, 0], "scale": [0.2, 0.2, 0.2],
             "components": [{"type": "MeshFilter", "mesh": "mesh/sphere"},
                            {"type": "MeshRenderer", "materials": ["world/mat/gold"]}]}]}})


if __name__ == "__main__":
    main()
