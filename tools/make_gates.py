#!/usr/bin/env python3
"""Writes the gates joining the town (scene "Drive") and the coastal track ("Track2") as two free
drives: a signed arch in each scene whose marker (tagged "SpawnPoint", with a SceneLoader naming
the other scene) takes the drive there, the car appearing at the gate back.

Run from anywhere: python3 tools/make_gates.py
Writes assets/world/gate/*.png, *.mat.json    the arches' signs and paint
       assets/scenes/drive/gates.json         the town's gate, on the east coast road
       assets/scenes/tracks/Track2/gate.json  the track's gate (make_tracks.py includes it)
Standard library only; deterministic.

A gate's children, in this order: the marker, the place a car arriving through the other
scene's gate appears at (the marker's parent's second child), then the arch. Metres, y up;
yaw in degrees from +z towards +x.
"""
import math
import os
import sys

TOOLS = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, TOOLS)
import make_jobs  # noqa: E402  (the 5 x 7 letter signs and the JSON layout)
from tracks.course import Course  # noqa: E402
from tracks.layouts import TRACKS  # noqa: E402

M = "world/gate/"

MATERIALS = {
    "sign_track": {"color": [1, 1, 1, 1], "mainTexture": M + "sign_track"},
    "sign_town": {"color": [1, 1, 1, 1], "mainTexture": M + "sign_town"},
    "post": {"color": [0.9, 0.45, 0.08, 1]},
    "beam": {"color": [0.15, 0.2, 0.32, 1]},
    "stripes": {"color": [1, 1, 1, 1], "mainTexture": "jobs/tex/stripes_yb"},
}

# The town's gate: on the waterfront of the coast road along the bay (carriageway z 391.5 …
# 398.5, the promenade on to the quay edge at 410), midway between two of the promenade's palms
# (x 86 and 102, z 401), its posts between the two walkways (z 400 and 406), away from the
# piers, the harbour stop and the traffic's spawn lanes.
TOWN_GATE = (94.0, 403.5)
# The track's gate: on a straight of the coastal road, between the first two checkpoints, over
# the strip along the right-hand wall (the race path keeps to the middle of the road).
TRACK_S = 270.0


def r(v, n=3):
    return make_jobs.r(v, n)


def part(name, size, pos, mat, collider=False, rot=None):
    comps = [{"type": "ProceduralMesh", "shape": "Box", "size": r(size)},
             {"type": "MeshRenderer", "materials": [M + mat]}]
    if collider:
        comps.append({"type": "BoxCollider", "size": r(size)})
    return make_jobs.obj(name, pos, rot, components=comps)


def marker(pos, yaw, size, to):
    return make_jobs.obj("Tanda", pos, (0, yaw, 0), tag="SpawnPoint", components=[
        {"type": "BoxCollider", "isTrigger": True, "size": r(size)},
        {"type": "SceneLoader", "nextScene": to}])


def arch(pos, yaw, left, right, sign, sign_at, height=5.6):
    """Two posts at lateral `left` and `right` (x in the arch's own frame), a beam over them and
    a sign board centred at `sign_at` facing the way in (-z), readable from there."""
    span = right - left
    mid = (left + right) / 2
    return make_jobs.obj("Lengkung", pos, (0, yaw, 0), children=[
        part("TiangKiri", (0.6, height, 0.6), (left, height / 2, 0), "post", collider=True),
        part("TiangKanan", (0.6, height, 0.6), (right, height / 2, 0), "post", collider=True),
        part("Balok", (span + 0.6, 0.7, 0.6), (mid, height - 0.35, 0), "beam"),
        part("Papan", (6.0, 1.2, 0.1), (sign_at, height - 1.3, -0.36), sign, rot=(0, 180, 0)),
        part("PapanBelakang", (6.0, 1.2, 0.1), (sign_at, height - 1.3, 0.36), sign)])


def town_gate():
    x, z = TOWN_GATE
    yaw = 0.0  # the arch's way in looks north, off the road towards the bay
    return [{"name": "GerbangSirkuit", "children": [
        marker((x, 1.35, z), yaw, (7.0, 2.4, 2.0), "Track2"),
        make_jobs.obj("Muncul", (x, 0.65, 399.8), (0, 180, 0)),  # on the promenade, facing the road
        arch((x, 0.15, z + 0.8), yaw, -4.6, 4.6, "sign_track", 0.0),
        part("Garis", (8.6, 0.02, 1.0), (x, 0.17, z - 1.6), "stripes", rot=(0, yaw, 0))]}]


def track_gate():
    layout = next(t for t in TRACKS if t["name"] == "Track2")
    line = layout["line"]()
    course = Course(layout, line)
    p = line.at(TRACK_S)
    yaw = math.degrees(p.h) % 360
    inner, outer = course.hw - 2.3, course.wall_right  # the strip the marker covers
    mid = (inner + outer) / 2
    left, right = -course.wall_left - 1.0, course.wall_right + 1.0
    dx, dz = p.dir()

    def at(lat, dy=0.0, ds=0.0):
        x, y, z = line.point(p, lat, dy)
        return (x + dx * ds, y, z + dz * ds)

    arrive = line.at(TRACK_S + 25)
    return [{"name": "GerbangKota", "components": [{"type": "FreeDriveOnly"}], "children": [
        marker(at(mid, 1.2), yaw, (outer - inner, 2.4, 2.0), "Drive"),
        make_jobs.obj("Muncul", line.point(arrive, 0, 0.5), (0, math.degrees(arrive.h) % 360, 0)),
        arch(at(0, 0), yaw, left, right, "sign_town", mid),
        part("Garis", (outer - inner, 0.02, 1.2), at(mid, 0.02, -2.5), "stripes", rot=(0, yaw, 0))]}]


def main():
    make_jobs.FONT.setdefault("O", ["01110", "10001", "10001", "10001", "10001", "10001", "01110"])
    make_jobs.text_sign("world/gate/sign_track.png", "SIRKUIT PANTAI", (255, 255, 255), (20, 110, 150))
    make_jobs.text_sign("world/gate/sign_town.png", "KE KOTA", (30, 30, 30), (250, 200, 30))
    for name, m in MATERIALS.items():
        make_jobs.write_json(M + name + ".mat.json", m)
    make_jobs.write_json("scenes/drive/gates.json", {"objects": town_gate()})
    make_jobs.write_json("scenes/tracks/Track2/gate.json", {"objects": track_gate()})


if __name__ == "__main__":
    main()
