"""Scene-file pieces: objects with meshes, boxes, templates; and writing files the way the
hand-written scenes read (short number lists on one line)."""

import json
import os
import re

MAT = "tracks/materials/"


def write_json(path, doc):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    text = json.dumps(doc, indent=2)
    # [1, 2, 3] on one line, as the hand-written scenes have them.
    text = re.sub(r"\[\s+([-0-9.e,\s]+?)\s+\]",
                  lambda m: "[" + ", ".join(v.strip() for v in m.group(1).split(",")) + "]", text)
    with open(path, "w") as f:
        f.write(text + "\n")


def r2(v):
    out = round(v, 2)
    return 0 if out == 0 else out


def v3(p):
    return [r2(c) for c in p]


def mesh_object(name, mesh, material, collider=False, render=True, oid=None):
    comps = [{"type": "MeshFilter", "mesh": mesh}]
    if render:
        comps.append({"type": "MeshRenderer", "materials": [MAT + material]})
    if collider:
        comps.append({"type": "MeshCollider"})
    o = {"name": name, "components": comps}
    if oid:
        o["id"] = oid
    return o


def box(name, position, size, material, yaw=0, collider=False, oid=None, rotation=None):
    comps = [{"type": "ProceduralMesh", "shape": "Box", "size": v3(size)},
             {"type": "MeshRenderer", "materials": [MAT + material]}]
    if collider:
        comps.append({"type": "BoxCollider", "size": v3(size)})
    o = {"name": name, "position": v3(position), "components": comps}
    if rotation:
        o["rotation"] = rotation
    elif yaw:
        o["rotation"] = [0, r2(yaw), 0]
    if oid:
        o["id"] = oid
    return o


def shape(name, kind, position, size, material, rotation=None, segments=None):
    comp = {"type": "ProceduralMesh", "shape": kind, "size": v3(size)}
    if segments:
        comp["segments"] = segments
    o = {"name": name, "position": v3(position),
         "components": [comp, {"type": "MeshRenderer", "materials": [MAT + material]}]}
    if rotation:
        o["rotation"] = rotation
    return o


def template(name, path, position, yaw=0.0, scale=None):
    o = {"template": path, "name": name, "position": v3(position)}
    if yaw:
        o["rotation"] = [0, r2(yaw % 360), 0]
    if scale:
        o["scale"] = [r2(scale)] * 3
    return o
