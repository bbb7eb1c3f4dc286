#!/usr/bin/env python3
"""Writes the jobs of the driving scene: passenger stops, cargo pick-up points, the ferries and
the railway with its train and level crossings, placed on the town's sites.

Run from anywhere: python3 tools/make_jobs.py
Reads  assets/scenes/drive/town_sites.json  the town's sites for the jobs (see from_town)
Writes assets/jobs/mat/*.mat.json     the jobs' materials
       assets/jobs/tex/*.png          their pictures (sign, stripes, sleepers, corrugation)
       assets/jobs/*.json             templates: shelter, markers, loads, passengers, ferry,
                                      locomotive, wagon; assets/jobs/crossing_lamps.anim.json
       assets/scenes/drive/jobs.json  the Drive scene's include with everything placed
       assets/scenes/drive/hud_jobs.json  the job buttons of every driving scene's HUD
       assets/scenes/JobsTest.json    the jobs' test ground (see TEST_SITES)
Standard library only; deterministic.

Coordinates: metres, y up; a heading is the yaw in degrees (0 looks along +z, 90 along +x).
Traffic keeps left, so a stop's kerb and a vehicle's doors are on the left of its lane.
"""
import copy
import json
import math
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")
sys.path.insert(0, os.path.join(ROOT, "vehicles"))
import make_vehicles  # noqa: E402  (its PNG writer, shared)
from make_vehicles import dump  # noqa: E402  (the templates' JSON layout, shared)
JOBS = os.path.join(ROOT, "jobs")
M = "jobs/mat/"

# --- files ------------------------------------------------------------------------------------


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def write_json(rel, value):
    write(os.path.join(ROOT, rel), dump(value) + "\n")


def write_png(rel, width, height, pixel):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    make_vehicles.write_png(path, width, height, pixel)


# --- geometry ---------------------------------------------------------------------------------

def r(v, n=3):
    return [round(x, n) for x in v]


def rotate_y(v, heading):
    """v turned by heading degrees about +y (as a yaw of that many degrees turns +z)."""
    a = math.radians(heading)
    x, y, z = v
    return [x * math.cos(a) + z * math.sin(a), y, -x * math.sin(a) + z * math.cos(a)]


def local_point(origin, heading, world):
    d = [w - o for w, o in zip(world, origin)]
    return rotate_y(d, -heading)


def heading_of(dx, dz):
    return math.degrees(math.atan2(dx, dz))


# --- scene-object builders --------------------------------------------------------------------

def obj(name, pos=(0, 0, 0), rot=None, children=None, components=None, **extra):
    o = {"name": name, "position": r(pos)}
    if rot is not None:
        o["rotation"] = r(rot, 2)
    o.update(extra)
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


# Drawn in one call per material: still parts are merged under their root, which may move (the
# ferry, the train); a part that moves against it (a ramp, a barrier) is drawn on its own.
MERGED = {"type": "StaticBatching", "chunkSize": 1000}


def renderer(mat):
    return {"type": "MeshRenderer", "materials": [M + mat]}


def box(name, size, pos, mat, rot=None, collider=False):
    comps = [{"type": "ProceduralMesh", "shape": "Box", "size": r(size)}, renderer(mat)]
    if collider:
        comps.append({"type": "BoxCollider", "size": r(size)})
    return obj(name, pos, rot, components=comps)


def cylinder(name, diameter, height, pos, mat, rot=None, segments=16):
    return obj(name, pos, rot, components=[
        {"type": "ProceduralMesh", "shape": "Cylinder", "size": r([diameter, height, diameter]),
         "segments": segments}, renderer(mat)])


def trigger(name, tag, size, pos=(0, 0, 0), rot=None, children=None, bottom=0.0, merged=False):
    return obj(name, pos, rot, tag=tag, children=children, components=[
        {"type": "BoxCollider", "isTrigger": True, "size": r(size),
         "center": [0, round(bottom + size[1] / 2, 3), 0]}] + ([MERGED] if merged else []))


# Zones on a road reach from below the surface up to 0.8 m: every car's body touches them, and
# the traffic's look-ahead rays (1 m up, triggers included) pass over them to see the car.
ROAD_ZONE_HEIGHT, ROAD_ZONE_BOTTOM = 2.3, -1.5


def waypoint(pos, action=""):
    w = {"type": "Waypoint"}
    if action:
        w["callFunction"] = action
    return obj("Point", pos, components=[w])


def path(oid, name, points, last_action=""):
    return obj(name, id=oid, components=[{"type": "WaypointsHolder"}],
               children=[waypoint(p, last_action if i == len(points) - 1 else "")
                         for i, p in enumerate(points)])


def strip(name, points, width, mat, closed, v_per_metre, y):
    return obj(name, (0, y, 0), components=[
        {"type": "ProceduralMesh", "shape": "Strip", "points": [r(p) for p in points],
         "width": width, "closed": closed, "vPerMetre": v_per_metre}, renderer(mat)])


# --- pictures ---------------------------------------------------------------------------------

FONT = {  # 5 x 7 capitals, rows top to bottom
    "H": ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "B": ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "G": ["01110", "10001", "10000", "10111", "10001", "10001", "01110"],
    "K": ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "I": ["01110", "00100", "00100", "00100", "00100", "00100", "01110"],
    " ": ["00000"] * 7,
}


def text_sign(rel, text, fg, bg, scale=4, margin=4):
    """A sign picture with its text in the 5 x 7 letters, drawn `scale` pixels a dot."""
    w = (len(text) * 6 - 1) * scale + 2 * margin * scale // 2
    h = 7 * scale + margin * scale // 2 * 2

    def pixel(x, y):
        gx = (x - margin * scale // 2) // scale
        gy = (y - margin * scale // 2) // scale
        ch, col = divmod(gx, 6)
        if 0 <= gy < 7 and 0 <= ch < len(text) and col < 5 and gx >= 0:
            if FONT[text[ch]][gy][col] == "1":
                return fg
        if x < 2 or y < 2 or x >= w - 2 or y >= h - 2:
            return fg
        return bg
    write_png(rel, w, h, pixel)


def pictures():
    text_sign("jobs/tex/halte.png", "HALTE BUS", (255, 255, 255), (20, 70, 160))
    text_sign("jobs/tex/muat.png", "MUAT BARANG", (30, 30, 30), (250, 200, 30))
    text_sign("jobs/tex/kapal.png", "KAPAL", (255, 255, 255), (20, 110, 150))
    write_png("jobs/tex/stripes_rw.png", 64, 8,
              lambda x, y: (235, 235, 235) if (x // 8) % 2 else (200, 25, 25))
    write_png("jobs/tex/stripes_yb.png", 32, 32,
              lambda x, y: (240, 190, 20) if ((x + y) // 8) % 2 else (25, 25, 25))

    def sleepers(x, y):  # ballast across, one sleeper along v, rails drawn as strips on top
        on_sleeper = (y % 16) < 6 and 6 <= x < 58
        noise = ((x * 7919 + y * 104729) % 23) - 11
        if on_sleeper:
            g = 92 + noise // 2
            return (g, g - 20, g - 40)
        g = 118 + noise
        return (g, g - 4, g - 10)
    write_png("jobs/tex/sleepers.png", 64, 16, sleepers)

    def corrugated(x, y):
        band = 150 + (40 if (x // 3) % 2 else 0)
        return (band // 6, band // 2, band)
    write_png("jobs/tex/container_blue.png", 48, 16, corrugated)
    write_png("jobs/tex/container_orange.png", 48, 16,
              lambda x, y: (220, 110 + (25 if (x // 3) % 2 else 0), 30))


MATERIALS = {
    "shelter_roof": {"color": [0.18, 0.42, 0.7, 1]},
    "metal": {"color": [0.62, 0.64, 0.66, 1]},
    "steel_dark": {"color": [0.28, 0.29, 0.31, 1]},
    "bench": {"color": [0.55, 0.38, 0.2, 1]},
    "glass": {"color": [0.55, 0.7, 0.8, 0.35], "transparent": True},
    "halte": {"color": [1, 1, 1, 1], "mainTexture": "jobs/tex/halte"},
    "muat": {"color": [1, 1, 1, 1], "mainTexture": "jobs/tex/muat"},
    "kapal_sign": {"color": [1, 1, 1, 1], "mainTexture": "jobs/tex/kapal"},
    "paint_yellow": {"color": [0.95, 0.78, 0.1, 1]},
    "paint_white": {"color": [0.92, 0.92, 0.9, 1]},
    "concrete": {"color": [0.66, 0.65, 0.62, 1]},
    "crate": {"color": [0.72, 0.53, 0.3, 1]},
    "crate_dark": {"color": [0.48, 0.33, 0.17, 1]},
    "sack": {"color": [0.86, 0.8, 0.64, 1]},
    "sack_print": {"color": [0.2, 0.45, 0.25, 1]},
    "pallet": {"color": [0.6, 0.46, 0.3, 1]},
    "container_blue": {"color": [1, 1, 1, 1], "mainTexture": "jobs/tex/container_blue"},
    "container_orange": {"color": [1, 1, 1, 1], "mainTexture": "jobs/tex/container_orange"},
    "ballast": {"color": [1, 1, 1, 1], "mainTexture": "jobs/tex/sleepers"},
    "rail": {"color": [0.5, 0.5, 0.52, 1]},
    "stripes_rw": {"color": [1, 1, 1, 1], "mainTexture": "jobs/tex/stripes_rw"},
    "stripes_yb": {"color": [1, 1, 1, 1], "mainTexture": "jobs/tex/stripes_yb"},
    "lamp_off": {"color": [0.25, 0.04, 0.03, 1]},
    "lamp_on": {"color": [1, 0.12, 0.06, 1], "colors": {"_EmissionColor": [1, 0.1, 0.04, 1]}},
    "signal_black": {"color": [0.08, 0.08, 0.08, 1]},
    "hull": {"color": [0.13, 0.22, 0.42, 1]},
    "hull_red": {"color": [0.6, 0.12, 0.1, 1]},
    "deck": {"color": [0.34, 0.36, 0.35, 1]},
    "white": {"color": [0.93, 0.93, 0.9, 1]},
    "funnel": {"color": [0.95, 0.72, 0.1, 1]},
    "window": {"color": [0.12, 0.2, 0.28, 1]},
    "loco": {"color": [0.85, 0.45, 0.1, 1]},
    "loco_stripe": {"color": [0.12, 0.18, 0.45, 1]},
    "wagon_green": {"color": [0.22, 0.38, 0.26, 1]},
    "wagon_grey": {"color": [0.52, 0.52, 0.5, 1]},
    "bogie": {"color": [0.15, 0.15, 0.15, 1]},
    "grass": {"color": [0.36, 0.55, 0.27, 1]},
    "asphalt": {"color": [0.25, 0.25, 0.27, 1]},
    "water": {"color": [0.16, 0.38, 0.55, 0.85], "transparent": True},
    "sand": {"color": [0.76, 0.7, 0.52, 1]},
}


def materials():
    for name, m in MATERIALS.items():
        write_json("jobs/mat/%s.mat.json" % name, m)


# --- passengers -------------------------------------------------------------------------------

LOOKS = [("shirt_red", "trousers_dark", "skin_tan"), ("shirt_blue", "trousers_khaki", "skin_light"),
         ("shirt_yellow", "trousers_blue", "skin_dark"), ("shirt_green", "trousers_dark", "skin_tan"),
         ("shirt_orange", "trousers_blue", "skin_light")]


def passengers():
    """Five looks of the world's passenger figure, walking the seat paths at a stroll."""
    with open(os.path.join(ROOT, "world", "passenger.json")) as f:
        base = json.load(f)["object"]
    for i, (shirt, trousers, skin) in enumerate(LOOKS):
        p = copy.deepcopy(base)
        p["name"] = "Penumpang"
        for c in p["components"]:
            if c["type"] == "WaypointMover":
                c.update({"followingType": "Facing", "movementSpeed": 1.5,
                          "waypointActivationDistance": 0.15, "dynamicWaypointsUpdate": True,
                          "penumpang": True, "enabled": False})

        def recolour(o):
            for c in o.get("components", []):
                if "materials" in c:
                    c["materials"] = [m.replace("shirt_white", shirt)
                                      .replace("trousers_dark", trousers)
                                      .replace("skin_tan", skin) for m in c["materials"]]
            for ch in o.get("children", []):
                recolour(ch)
        recolour(p)
        write_json("jobs/passenger_%d.json" % (i + 1), {"object": p})


# --- stops ------------------------------------------------------------------------------------

def shelter():
    """A bus shelter 3.2 m long: roof, posts, back glass, bench and the stop's sign."""
    posts = [cylinder("Post", 0.08, 2.5, (x, 1.25, z), "metal") for x in (-0.7, 0.7)
             for z in (-1.5, 1.5)]
    return obj("Halte", components=[MERGED], children=[
        box("Roof", [1.9, 0.08, 3.4], (0, 2.52, 0), "shelter_roof", rot=(0, 0, -4)),
        *posts,
        box("Back", [0.04, 1.7, 3.0], (-0.7, 1.35, 0), "glass"),
        box("Bench", [0.45, 0.06, 2.6], (-0.45, 0.45, 0), "bench"),
        box("BenchLegA", [0.35, 0.42, 0.06], (-0.45, 0.21, -1.1), "metal"),
        box("BenchLegB", [0.35, 0.42, 0.06], (-0.45, 0.21, 1.1), "metal"),
        cylinder("SignPole", 0.07, 2.9, (0.85, 1.45, 2.2), "metal"),
        box("Sign", [0.04, 0.32, 1.1], (0.85, 2.75, 2.2), "halte", rot=(0, 0, 0)),
        box("SignBack", [0.02, 0.32, 1.1], (0.82, 2.75, 2.2), "shelter_roof"),
    ])


def stop_marker():
    """The stop's zone on the lane (tagged "Penumpang"), shown as a painted yellow bay; it sinks
    away with the marker once the stop has served."""
    length, width = 13.0, 3.0
    lines = [box("Edge", [0.15, 0.02, length], (x, 0.01, 0), "paint_yellow")
             for x in (-width / 2, width / 2)]
    ends = [box("End", [width, 0.02, 0.15], (0, 0.01, z), "paint_yellow")
            for z in (-length / 2, length / 2)]
    zigzag = [box("Zig", [0.12, 0.02, 1.5], (-0.6 + 1.2 * (k % 2), 0.01, -5.2 + 1.3 * k),
                  "paint_yellow", rot=(0, 40 if k % 2 else -40, 0)) for k in range(9)]
    return trigger("TandaHalte", "Penumpang", [width, ROAD_ZONE_HEIGHT, length],
                   children=lines + ends + zigzag, bottom=ROAD_ZONE_BOTTOM, merged=True)


def stop(site, seats, oid):
    """A stop: marker (child 0), passenger group (child 1), shelter. The passengers wait by the
    kerb facing the lane, each with its own seat number."""
    kerb = site.get("kerb", 3.2)
    walk = site.get("kerbHeight", 0.0)
    group = []
    for k, seat in enumerate(seats):
        group.append({"template": "jobs/passenger_%d" % (seat % 5 + 1), "name": "Penumpang%d" % seat,
                      "position": r([-kerb - 0.4 * (k % 2), walk, -1.5 + 1.1 * k]),
                      "rotation": [0, 90 + 12 * (k - 1), 0],
                      "override": {"WaypointMover": {"tempatDuduk": seat}}})
    return obj(site.get("name", "Halte%s" % oid), site["position"], (0, site["heading"], 0),
               children=[
        {"template": "jobs/stop_marker", "name": "Tanda"},
        obj("Penumpang", children=group),
        {"template": "jobs/shelter", "name": "Halte",
         "position": r([-site.get("shelter", kerb + 2.6), walk, 0])},
    ])


# --- cargo ------------------------------------------------------------------------------------

def crates():
    """Four wooden crates, two by two, 1.2 m on a side."""
    out = []
    for i, (x, z) in enumerate(((-0.3, -0.3), (0.3, -0.3), (-0.3, 0.3), (0.3, 0.3))):
        out.append(box("Crate%d" % i, [0.58, 0.58, 0.58], (x, 0.29, z), "crate"))
        out.append(box("Band%d" % i, [0.6, 0.06, 0.6], (x, 0.29, z), "crate_dark"))
    out.append(box("TopCrate", [0.58, 0.5, 0.58], (0.0, 0.83, 0.0), "crate"))
    return obj("Peti", children=out)


def sacks():
    """Rice sacks on a pallet."""
    out = [box("Pallet", [1.2, 0.14, 1.0], (0, 0.07, 0), "pallet")]
    for layer in range(3):
        for k in range(3 - layer):
            x = -0.4 + 0.4 * k + 0.2 * layer
            out.append(box("Sack", [0.38, 0.24, 0.85], (x, 0.26 + 0.22 * layer, 0), "sack",
                           rot=(0, 6 * (k - 1), 0)))
            out.append(box("Print", [0.39, 0.1, 0.3], (x, 0.27 + 0.22 * layer, 0), "sack_print",
                           rot=(0, 6 * (k - 1), 0)))
    return obj("Karung", children=out)


def container():
    """A small steel container, 2.4 x 1.8 x 1.9 m."""
    return obj("Kontainer", children=[
        box("Box", [1.8, 1.9, 2.4], (0, 0.95, 0), "container_orange"),
        box("Doors", [1.7, 1.8, 0.04], (0, 0.95, -1.21), "container_orange"),
        box("Bar", [0.05, 1.7, 0.06], (-0.3, 0.95, -1.24), "steel_dark"),
        box("Bar", [0.05, 1.7, 0.06], (0.3, 0.95, -1.24), "steel_dark"),
        box("Rail", [1.84, 0.08, 2.44], (0, 1.9, 0), "steel_dark"),
        box("Rail", [1.84, 0.08, 2.44], (0, 0.04, 0), "steel_dark"),
    ])


LOADS = {"crates": ("jobs/load_crates", crates), "sacks": ("jobs/load_sacks", sacks),
         "container": ("jobs/load_container", container)}


def cargo_marker():
    """The pick-up zone (tagged "Pickup"): a painted loading bay with a sign."""
    length, width = 9.0, 4.0
    lines = [box("Edge", [0.15, 0.02, length], (x, 0.01, 0), "paint_white")
             for x in (-width / 2, width / 2)]
    lines.append(box("End", [width, 0.02, 0.15], (0, 0.01, length / 2), "paint_white"))
    lines.append(box("Cross", [0.15, 0.02, 5.5], (0, 0.01, 0), "paint_yellow", rot=(0, 35, 0)))
    lines.append(box("Cross", [0.15, 0.02, 5.5], (0, 0.01, 0), "paint_yellow", rot=(0, -35, 0)))
    return trigger("TandaMuat", "Pickup", [width, ROAD_ZONE_HEIGHT, length], children=lines,
                   bottom=ROAD_ZONE_BOTTOM)


def cargo_point(site, oid):
    """A pick-up point: marker (child 0), the waiting load (child 1) on a loading platform
    beside the bay, and the point's sign."""
    template = LOADS[site["load"]][0]
    return obj(site.get("name", "Muat%s" % oid), site["position"], (0, site["heading"], 0),
               components=[MERGED], children=[
        {"template": "jobs/cargo_marker", "name": "Tanda"},
        {"template": template, "name": "Barang", "position": [-4.6, 0.6, 0.5]},
        box("Platform", [2.8, 0.6, 4.0], (-4.6, 0.3, 0.5), "concrete", collider=True),
        cylinder("SignPole", 0.08, 2.8, (-2.3, 1.4, 4.8), "metal"),
        box("Sign", [1.3, 0.36, 0.04], (-2.3, 2.7, 4.8), "muat"),
    ])


# --- ferry ------------------------------------------------------------------------------------

FERRY_LENGTH, FERRY_BEAM = 36.0, 10.0
DECK_HALF = FERRY_LENGTH / 2


def ferry():
    """A drive-through ferry, deck at its origin, bow towards +z. The stern ramp is the door
    (animator "Buka"/"Tutup") of the door group, whose marker lies on the quay behind it; the
    closing zone is a band on the deck 13 m in, the sail marker ahead of it carries the bow
    gate, which goes down with the marker when the ferry sails, so the car drives off over the
    bow at the far quay."""
    L, B = FERRY_LENGTH, FERRY_BEAM
    lane = B - 1.6  # between the side walls
    hull = [
        box("Hull", [B, 2.6, L], (0, -1.35, 0), "hull"),
        box("Boot", [B + 0.04, 0.5, L + 0.04], (0, -2.4, 0), "hull_red"),
        box("Deck", [B, 0.1, L], (0, -0.05, 0), "deck"),
        box("DeckCollider", [B, 0.5, L + 0.2], (0, -0.25, 0), "deck", collider=True),
        box("WallL", [0.5, 1.1, L], (-B / 2 + 0.25, 0.55, 0), "white", collider=True),
        box("WallR", [0.5, 1.1, L], (B / 2 - 0.25, 0.55, 0), "white", collider=True),
        box("StripeL", [0.52, 0.15, L], (-B / 2 + 0.25, 0.9, 0), "hull"),
        box("StripeR", [0.52, 0.15, L], (B / 2 - 0.25, 0.9, 0), "hull"),
    ]
    # the bridge on legs over the starboard side, high enough to drive under
    bridge = [
        box("BridgeLegF", [0.4, 4.2, 0.4], (B / 2 - 0.3, 2.1, 4.0), "white"),
        box("BridgeLegR", [0.4, 4.2, 0.4], (B / 2 - 0.3, 2.1, -2.0), "white"),
        box("Bridge", [3.2, 2.2, 7.0], (B / 2 - 1.2, 5.3, 1.0), "white"),
        box("BridgeWindows", [3.24, 0.7, 6.0], (B / 2 - 1.2, 5.8, 1.2), "window"),
        box("BridgeFront", [3.0, 0.7, 0.04], (B / 2 - 1.2, 5.8, 4.52), "window"),
        box("Funnel", [1.2, 2.0, 1.6], (B / 2 - 1.0, 7.3, -1.6), "funnel"),
        box("FunnelTop", [1.24, 0.3, 1.64], (B / 2 - 1.0, 8.3, -1.6), "signal_black"),
        box("Sign", [0.04, 0.6, 2.2], (B / 2 - 2.83, 4.5, 1.0), "kapal_sign"),
    ]
    ramp = obj("Pintu", (0, 0, -DECK_HALF), (-75, 180, 0), components=[
        {"type": "Animator", "controller": "anim/ramp"}], children=[
        box("Plate", [lane, 0.22, 5.0], (0, -0.11, 2.5), "stripes_yb", collider=True)])
    # The door's zone: 8 m of quay before the ramp's footprint, a stop line at its end.
    door_marker = trigger("TandaPintu", "PintuKapal", [lane, 3, 8.0], (0, 0, -DECK_HALF - 9.0),
                          children=[
        box("StopLine", [lane, 0.02, 0.4], (0, 0.01, 3.8), "paint_white"),
        box("Box", [lane - 0.6, 0.02, 0.15], (0, 0.01, -3.8), "paint_yellow"),
        cylinder("SignPole", 0.08, 2.6, (lane / 2 + 0.6, 1.3, 3.8), "metal"),
        box("Sign", [1.2, 0.5, 0.04], (lane / 2 + 0.6, 2.7, 3.8), "kapal_sign", rot=(0, 180, 0))])
    door_group = obj("PintuKapal", children=[door_marker, ramp])
    closing = trigger("Hambatan", "Hambatan", [lane, 3, 1.5], (0, 0, -DECK_HALF + 13.0))
    sail_z = DECK_HALF - 6.5
    gate = obj("GerbangHaluan", (0, 0, DECK_HALF - 0.6 - sail_z), children=[
        box("Gate", [lane, 1.0, 0.3], (0, 0.6, 0), "stripes_rw", collider=True),
        box("GatePostL", [0.3, 1.4, 0.3], (-lane / 2, 0.7, 0), "steel_dark"),
        box("GatePostR", [0.3, 1.4, 0.3], (lane / 2, 0.7, 0), "steel_dark")])
    parking = [box("Bay", [0.15, 0.02, 7.0], (x, 0.01, 0), "paint_white") for x in (-2.2, 2.2)]
    sail = trigger("TandaKapal", "Kapal", [lane, 3, 7.0], (0, 0, sail_z),
                   children=parking + [gate])
    return obj("Kapal", components=[
        {"type": "Rigidbody", "mass": 400000, "isKinematic": True, "useGravity": False},
        MERGED,
        {"type": "WaypointMover", "enabled": False, "followingType": "SmoothFacing",
         "damping": 0.8, "movementSpeed": 7, "waypointActivationDistance": FERRY_REACH},
        {"type": "KapalWalk"}],
        children=[door_group, closing, sail] + hull + bridge)


# --- railway ----------------------------------------------------------------------------------

GAUGE = 1.435
RAIL_TOP = 0.18


def loco():
    return obj("Lokomotif", components=[
        {"type": "Rigidbody", "mass": 80000, "isKinematic": True, "useGravity": False}, MERGED,
        {"type": "BoxCollider", "size": [3.0, 3.6, 15.0], "center": [0, 2.3, 0]},
        {"type": "WaypointMover", "followingType": "Facing", "loopingType": "Cycled",
         "movementSpeed": 12, "waypointActivationDistance": 1.2, "StartFromNearestWaypoint": True},
        {"type": "KAManager", "Maju": False},
        {"type": "AudioSource", "clip": "sounds/engine_loop", "loop": True, "pitch": 0.45,
         "volume": 0.8, "spatialBlend": 1, "minDistance": 12}],
        children=[
            box("Frame", [2.9, 0.5, 15.0], (0, 1.05, 0), "bogie"),
            box("Hood", [2.4, 2.4, 10.0], (0, 2.5, -2.0), "loco"),
            box("Cab", [2.9, 3.0, 3.6], (0, 2.8, 4.9), "loco"),
            box("CabWindows", [2.94, 0.8, 3.0], (0, 3.4, 4.9), "window"),
            box("Windscreen", [2.4, 0.8, 0.04], (0, 3.4, 6.72), "window"),
            box("Stripe", [2.96, 0.3, 15.04], (0, 1.45, 0), "loco_stripe"),
            box("Nose", [2.6, 1.2, 0.8], (0, 1.7, 7.1), "stripes_yb"),
            cylinder("Headlight", 0.35, 0.1, (0, 3.1, 6.76), "lamp_on", rot=(90, 0, 0)),
            box("BogieF", [2.2, 0.9, 3.4], (0, 0.55, 4.6), "bogie"),
            box("BogieR", [2.2, 0.9, 3.4], (0, 0.55, -4.6), "bogie"),
        ])


def wagon(look):
    body = {"green": ("wagon_green", 2.9), "container": ("container_blue", 2.7),
            "grey": ("wagon_grey", 2.5)}[look]
    mat, h = body
    return obj("Gerbong", components=[
        {"type": "Rigidbody", "mass": 30000, "isKinematic": True, "useGravity": False}, MERGED,
        {"type": "BoxCollider", "size": [3.0, h + 1.0, 12.4], "center": [0, (h + 1.0) / 2 + 0.4, 0]},
        {"type": "WaypointMover", "followingType": "Facing", "loopingType": "Cycled",
         "movementSpeed": 12, "waypointActivationDistance": 1.2, "StartFromNearestWaypoint": True}],
        children=[
            box("Frame", [2.8, 0.35, 12.4], (0, 1.0, 0), "bogie"),
            box("Body", [2.9, h, 12.0], (0, 1.2 + h / 2, 0), mat),
            box("Roof", [2.7, 0.12, 11.8], (0, 1.26 + h, 0), "steel_dark"),
            box("BogieF", [2.2, 0.8, 2.8], (0, 0.5, 4.3), "bogie"),
            box("BogieR", [2.2, 0.8, 2.8], (0, 0.5, -4.3), "bogie"),
            box("Coupler", [0.3, 0.3, 0.8], (0, 1.0, 6.4), "bogie"),
        ])


def crossing_lamps_controller():
    """Two red lenses flashing in turn, one a second each, while their object is on."""
    def track(child, on_first):
        a, b = ([1, 1, 1], [0, 0, 0]) if on_first else ([0, 0, 0], [1, 1, 1])
        return {"path": child, "scale": [[0] + a, [0.499] + a, [0.5] + b, [0.999] + b, [1] + a]}
    write_json("jobs/crossing_lamps.anim.json", {
        "defaultState": "Flash",
        "states": [{"name": "Flash", "clip": {"length": 1.0, "loop": True, "tracks": [
            track("LensL", True), track("LensR", False)]}}]})


def signal_post(name, pos, heading):
    """A crossing signal: post, cross-buck, two dark lamp housings (their lit lenses live in
    the crossing's blocking object, on only while it is closed)."""
    return obj(name, pos, (0, heading, 0), children=[
        cylinder("Post", 0.14, 3.6, (0, 1.8, 0), "stripes_rw"),
        box("CrossA", [1.3, 0.2, 0.04], (0, 3.35, 0.1), "white", rot=(0, 0, 35)),
        box("CrossB", [1.3, 0.2, 0.04], (0, 3.35, 0.1), "white", rot=(0, 0, -35)),
        box("Board", [1.3, 0.45, 0.06], (0, 2.55, 0.08), "signal_black"),
        cylinder("LampL", 0.3, 0.1, (-0.42, 2.55, 0.14), "lamp_off", rot=(90, 0, 0)),
        cylinder("LampR", 0.3, 0.1, (0.42, 2.55, 0.14), "lamp_off", rot=(90, 0, 0)),
    ])


def flashing_lenses(name, pos, heading):
    return obj(name, pos, (0, heading, 0), components=[
        {"type": "Animator", "controller": "jobs/crossing_lamps"}], children=[
        obj("LensL", (-0.42, 2.55, 0.2), children=[
            cylinder("Lit", 0.28, 0.04, (0, 0, 0), "lamp_on", rot=(90, 0, 0))]),
        obj("LensR", (0.42, 2.55, 0.2), children=[
            cylinder("Lit", 0.28, 0.04, (0, 0, 0), "lamp_on", rot=(90, 0, 0))])])


BOOM_HEIGHT = 1.0


def barrier(name, pos, heading, length, bell):
    """A barrier on the pivot of its post: its boom lies along +x when closed (the animator's
    "KAclose" lowers it, "KAopen" raises it 85 degrees)."""
    comps = [{"type": "Animator", "controller": "anim/barrier"}]
    if bell:
        comps.append({"type": "AudioSource", "clip": "sounds/crossing_bell", "loop": True,
                      "playOnAwake": False, "spatialBlend": 1, "minDistance": 8, "volume": 0.9})
    return obj(name, [pos[0], pos[1] + BOOM_HEIGHT, pos[2]], (0, heading, 0), components=comps,
               children=[
        box("Boom", [length, 0.12, 0.12], (length / 2 + 0.3, 0, 0), "stripes_rw"),
        box("Counterweight", [0.6, 0.3, 0.3], (-0.4, 0, 0), "steel_dark")])


def barrier_post(pos, heading):
    return obj("TiangPalang", pos, (0, heading, 0), children=[
        box("Post", [0.3, BOOM_HEIGHT + 0.2, 0.3], (0, (BOOM_HEIGHT + 0.2) / 2, 0), "white"),
        box("Cap", [0.36, 0.12, 0.36], (0, BOOM_HEIGHT + 0.26, 0), "signal_black")])


def polyline_length(points, closed):
    pts = points + ([points[0]] if closed else [])
    return sum(math.dist(a, b) for a, b in zip(pts, pts[1:]))


def point_at(points, s, closed=True):
    """The point at arc length s along the polyline (wrapping on a loop), and its heading."""
    pts = points + ([points[0]] if closed else [])
    total = polyline_length(points, closed)
    s %= total
    for a, b in zip(pts, pts[1:]):
        d = math.dist(a, b)
        if s <= d:
            t = s / d
            return ([a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t],
                    heading_of(b[0] - a[0], b[1] - a[1]))
        s -= d
    return pts[-1], 0.0


def arc_length_of(points, q):
    """Arc length of the polyline point nearest to q."""
    best, best_s, s = 1e18, 0.0, 0.0
    pts = points + [points[0]]
    for a, b in zip(pts, pts[1:]):
        d = math.dist(a, b)
        ax, az = b[0] - a[0], b[1] - a[1]
        t = max(0.0, min(1.0, ((q[0] - a[0]) * ax + (q[1] - a[1]) * az) / (d * d)))
        p = (a[0] + ax * t, a[1] + az * t)
        e = math.dist(p, q)
        if e < best:
            best, best_s = e, s + t * d
        s += d
    return best_s


TRAIN = ["loco", "green", "container", "grey", "container"]
TRAIN_LENGTH = 15.0 + 12.4 * (len(TRAIN) - 1) + 0.6 * (len(TRAIN) - 1)
CLOSE_AHEAD = 90.0   # the closing volume, this far before the road: ~7 s at 12 m/s
OPEN_BEHIND = TRAIN_LENGTH + 15.0  # the opening volume, past the road by the whole train
TURN_AHEAD = 30.0    # the volume that turns the train forward again, before the closing one


def crossing(site, loop, height, index):
    """A level crossing: child 0 the closing volume, 1 and 2 the barriers (1 with the bell),
    3 the blocking object (red-light markers for the traffic and the flashing lenses), then
    the signal posts, the volume that turns the train forward and the opening volume.

    On the loop the train always runs forward, but leaving an opening volume marks it as
    running back (the direction flag also serves lines run both ways). So each crossing has,
    before its closing volume, a second one that only turns it forward again: met running
    "back" it opens the last crossing (open already) and, left, sets the train forward."""
    cx, cz = site["at"]
    s0 = arc_length_of(loop, (cx, cz))
    (px, pz), track_heading = point_at(loop, s0)
    origin = [px, height, pz]
    road_heading = site["roadHeading"]
    half = site.get("roadOuterHalf", site["roadHalf"])  # the barriers span the shoulders too
    rel = road_heading - track_heading  # the road's direction in the crossing's own frame

    def on_track(ds):
        (x, z), h = point_at(loop, s0 + ds)
        return local_point(origin, track_heading, [x, height, z]), h - track_heading

    def volume(name, tag, ds):
        p, h = on_track(ds)
        return trigger(name, tag, [4.0, 4.5, 3.0], p, (0, h, 0))

    def across(d, side):
        """A point on the road d metres from the rails, on one side (+1 / -1)."""
        return rotate_y([0, 0, side * d], rel)

    def beside(d, side, off):
        return [a + b for a, b in zip(across(d, side), rotate_y([off, 0, 0], rel))]

    boom = 2 * half
    # One barrier on each side of the rails, pivoting at opposite road edges, each boom across
    # the whole road when down.
    barrier1 = barrier("Palang1", beside(6.0, -1, -half - 0.8), rel, boom, True)
    barrier2 = barrier("Palang2", beside(6.0, 1, half + 0.8), rel + 180, boom, False)
    # The traffic's red-light marker: across the whole road over the rails, reaching out past
    # both barriers, so cars from either side wait behind them.
    stops = [trigger("Berhenti", "LampuMerah", [boom + 1, 2.0, 14.0], (0, 0, 0), (0, rel, 0))]
    lenses = [flashing_lenses("Lampu", beside(7.5, -1, -half - 2.2), rel + 180),
              flashing_lenses("Lampu", beside(7.5, 1, half + 2.2), rel)]
    posts = [signal_post("Sinyal", beside(7.5, -1, -half - 2.2), rel + 180),
             signal_post("Sinyal", beside(7.5, 1, half + 2.2), rel)]
    return obj("PerlintasanKA%d" % index, origin, (0, track_heading, 0), children=[
        volume("TutupKA", "KAclose", -CLOSE_AHEAD),
        barrier1,
        barrier2,
        obj("Penghalang", active=False, children=stops + lenses),
        barrier_post(beside(6.0, -1, -half - 0.8), rel + 90),
        barrier_post(beside(6.0, 1, half + 0.8), rel - 90),
        *posts,
        volume("MajuKA", "KAclose", -CLOSE_AHEAD - TURN_AHEAD),
        volume("BukaKA", "KAopen", OPEN_BEHIND),
    ])


def railway(rail):
    loop = [tuple(p) for p in rail["loop"]]
    height = rail["height"]
    total = polyline_length(loop, True)
    # the track: ballast with sleepers, two rails; the train's path every 5 m along it
    parts = []
    if rail.get("drawTrack", True):  # the town draws its own
        pts3 = [[x, 0, z] for x, z in loop]
        parts.append(obj("Rel", children=[
            strip("Balas", pts3, 3.2, "ballast", True, 1.5, height + 0.02),
            strip("RelKiri", offset_loop(loop, -GAUGE / 2), 0.09, "rail", True, 0.1,
                  height + RAIL_TOP),
            strip("RelKanan", offset_loop(loop, GAUGE / 2), 0.09, "rail", True, 0.1,
                  height + RAIL_TOP)]))
    n = int(total // 5)
    route = path("railRoute", "JalurKA",
                 [[p[0], height + RAIL_TOP, p[1]] for p in
                  (point_at(loop, total * i / n)[0] for i in range(n))])
    start = rail.get("trainStart", 0.0)
    train = []
    s = start
    for k, look in enumerate(TRAIN):
        length = 15.0 if look == "loco" else 12.4
        (x, z), h = point_at(loop, s - length / 2)
        train.append({"template": "jobs/locomotive" if look == "loco" else "jobs/wagon_" + look,
                      "name": "Lokomotif" if look == "loco" else "Gerbong%d" % k,
                      "position": r([x, height + RAIL_TOP, z]), "rotation": [0, round(h, 2), 0],
                      "override": {"WaypointMover": {"waypointsHolder": "#railRoute"}}})
        s -= length + 0.6
    crossings = [crossing(c, loop, height, i + 1) for i, c in enumerate(rail["crossings"])]
    return parts + [route, obj("KeretaApi", children=train)] + crossings


def offset_loop(loop, d):
    """The loop moved sideways by d (to the right of the travel direction for d > 0)."""
    out = []
    n = len(loop)
    for i in range(n):
        a, b, c = loop[i - 1], loop[i], loop[(i + 1) % n]
        tx, tz = c[0] - a[0], c[1] - a[1]
        l = math.hypot(tx, tz) or 1
        out.append([b[0] + tz / l * d, 0, b[1] - tx / l * d])
    return out


# --- ferry crossing ---------------------------------------------------------------------------

TERMINAL_DEPTH, TERMINAL_WIDTH, BERTH_OFFSET = 20.0, 32.0, 7.0


def at(p, heading, v, deck):
    return [a + b for a, b in zip([p[0], deck, p[2]], rotate_y(v, heading))]


def terminal(pier, deck, index):
    """The ferry terminal at a pier's head: a platform out over the water with two berths on its
    seaward face, the departure berth to the right (seen looking out to sea) where a ferry lies
    stern-to with its ramp, and the arrival berth to the left, whose plate meets the bow of a
    ferry that has come in. Railings keep cars off its sides."""
    head, out = pier["head"], pier["out"]
    d, w = TERMINAL_DEPTH, TERMINAL_WIDTH
    parts = [
        box("Deck", [w, 1.0, d], (0, -0.5, d / 2), "concrete", collider=True),
        box("RailL", [0.3, 1.0, d], (-w / 2 + 0.15, 0.5, d / 2), "white", collider=True),
        box("RailR", [0.3, 1.0, d], (w / 2 - 0.15, 0.5, d / 2), "white", collider=True),
        box("RailMid", [2 * BERTH_OFFSET - FERRY_BEAM, 1.0, 0.3], (0, 0.5, d - 0.15), "white",
            collider=True),
        box("Plate", [FERRY_BEAM - 1.6, 0.2, 3.0], (-BERTH_OFFSET, -0.1, d + 1.0), "stripes_yb",
            collider=True),
        box("ArriveLine", [FERRY_BEAM - 1.6, 0.02, 0.3], (-BERTH_OFFSET, 0.01, d - 4.0),
            "paint_yellow"),
        cylinder("SignPole", 0.1, 3.2, (w / 2 - 1.2, 1.6, 4.0), "metal"),
        box("Sign", [2.0, 0.7, 0.05], (w / 2 - 1.2, 3.1, 4.0), "kapal_sign"),
    ]
    parts += [cylinder("Column", 0.8, 8.0, (x, -4.5, z), "concrete")
              for x in (-w / 2 + 1, 0, w / 2 - 1) for z in (3, d - 1)]
    return obj("Terminal%d" % index, [head[0], deck, head[2]], (0, out, 0), children=parts,
               components=[MERGED])


FERRY_REACH = 3.0  # the ferry's waypoint activation distance


def catmull_rom(points, spacing):
    """A smooth curve through the points (the ends included), sampled about `spacing` apart."""
    pts = [points[0]] + points + [points[-1]]
    out = []
    for i in range(1, len(pts) - 2):
        p0, p1, p2, p3 = pts[i - 1], pts[i], pts[i + 1], pts[i + 2]
        n = max(1, int(math.dist(p1, p2) // spacing))
        for k in range(n):
            t = k / n
            out.append([0.5 * (2 * b + (-a + c) * t + (2 * a - 5 * b + 4 * c - d) * t * t +
                               (-a + 3 * b - 3 * c + d) * t ** 3)
                        for a, b, c, d in zip(p0, p1, p2, p3)])
    return out + [points[-1]]


def ferry_line(sea, index, depart, arrive):
    """A ferry docked stern-to at the departure berth of `depart` and its path to the arrival
    berth of `arrive`: straight out of the berth, a gentle curve bowed towards sea["bulge"],
    straight in, and "Hilang" at the end. The last waypoint lies the ferry's reach beyond where
    it should stop, since it counts as reached from that far."""
    deck = sea["deck"]
    berth = TERMINAL_DEPTH + DECK_HALF + 0.3
    d_head, a_head = depart["out"], arrive["out"]
    start = at(depart["head"], d_head, [BERTH_OFFSET, 0, berth], deck)
    stop = at(arrive["head"], a_head, [-BERTH_OFFSET, 0, berth], deck)
    out = at(start, d_head, [0, 0, 30], deck)
    inn = at(stop, a_head, [0, 0, 55], deck)
    bx, bz = sea["bulge"]
    mid = [(out[0] + inn[0]) / 2 + bx, deck, (out[2] + inn[2]) / 2 + bz]
    beyond = at(stop, a_head, [0, 0, -FERRY_REACH], deck)
    # Straight in along the berth's line, waypoint by waypoint, so the ferry comes in on it.
    approach = [at(stop, a_head, [0, 0, 55 - 55 * k / 7], deck) for k in range(1, 7)]
    points = catmull_rom([start, out, mid, inn], 12.0)[1:] + approach + [beyond]
    route_id = "ferryRoute%d" % index
    return [
        path(route_id, "JalurKapal%d" % index, points, "Hilang"),
        {"template": "jobs/ferry", "name": "Kapal%d" % index, "position": r(start),
         "rotation": [0, round(d_head, 2), 0],
         "override": {"WaypointMover": {"waypointsHolder": "#" + route_id}}},
    ]


def ferries(sea):
    a, b = sea["piers"]
    return [terminal(a, sea["deck"], 1), terminal(b, sea["deck"], 2)] + \
        ferry_line(sea, 1, a, b) + ferry_line(sea, 2, b, a)


# --- the scene's include ----------------------------------------------------------------------

def templates():
    write_json("jobs/shelter.json", {"object": shelter()})
    write_json("jobs/stop_marker.json", {"object": stop_marker()})
    write_json("jobs/cargo_marker.json", {"object": cargo_marker()})
    for path_, build in LOADS.values():
        write_json(path_ + ".json", {"object": build()})
    write_json("jobs/ferry.json", {"object": ferry()})
    write_json("jobs/locomotive.json", {"object": loco()})
    for look in ("green", "container", "grey"):
        write_json("jobs/wagon_%s.json" % look, {"object": wagon(look)})


def jobs(sites):
    """Everything the sites ask for, as the objects of a scene's include."""
    seat = 1
    stops = []
    for i, s in enumerate(sites["stops"]):
        count = s["passengers"]
        stops.append(stop(s, list(range(seat, seat + count)), chr(ord("A") + i)))
        seat += count
    if seat - 1 > 10:
        raise ValueError("the stops wait with %d passengers; vehicles have ten seats" % (seat - 1))
    objects = [obj("Halte", children=stops),
               obj("Muatan", children=[cargo_point(c, chr(ord("A") + i))
                                       for i, c in enumerate(sites["cargo"])])]
    if "sea" in sites:
        objects.append(obj("Penyeberangan", children=ferries(sites["sea"])))
    if "railway" in sites:
        objects.append(obj("KeretaApi", children=railway(sites["railway"])))
    return objects


# The jobs' own test ground: flat land with a straight road that the railway loop crosses twice,
# and a strait with a quay on either shore. The tests and the look of the jobs use it.
TEST_SITES = {
    "stops": [{"position": [-3.5, 0, -120], "heading": 0, "kerb": 3.0, "passengers": 3}],
    "cargo": [{"position": [-3.5, 0, -160], "heading": 0, "load": "crates"},
              {"position": [3.5, 0, 120], "heading": 180, "load": "sacks"},
              {"position": [-3.5, 0, 150], "heading": 0, "load": "container"}],
    "sea": {"deck": 0.0, "bulge": [20.0, 0.0], "piers": [
        {"head": [0, 0, 200], "out": 0}, {"head": [0, 0, 480], "out": 180}]},
    "railway": {"height": 0.0, "trainStart": 40.0,
                "loop": None,  # a rounded rectangle, filled in below
                "crossings": [{"at": [0, -60], "roadHeading": 0, "roadHalf": 3.5},
                              {"at": [0, 60], "roadHeading": 0, "roadHalf": 3.5}]},
}


def rounded_rectangle(x0, z0, x1, z1, radius, step=5.0):
    """A closed loop, anticlockwise seen from above, points about `step` apart."""
    pts = []
    corners = [(x1 - radius, z0 + radius, -90), (x1 - radius, z1 - radius, 0),
               (x0 + radius, z1 - radius, 90), (x0 + radius, z0 + radius, 180)]
    for cx, cz, a0 in corners:
        for k in range(10):
            a = math.radians(a0 + 9 * k)
            pts.append([cx + radius * math.cos(a), cz + radius * math.sin(a)])
    out = []
    for a, b in zip(pts, pts[1:] + pts[:1]):
        n = max(1, int(math.dist(a, b) // step))
        out += [[a[0] + (b[0] - a[0]) * i / n, a[1] + (b[1] - a[1]) * i / n] for i in range(n)]
    return [r(p, 2) for p in out]


def test_ground():
    land = [box("South", [600, 1, 400], (0, -0.5, 0), "grass", collider=True),
            box("North", [600, 1, 200], (0, -0.5, 580), "grass", collider=True),
            box("Road", [7.0, 0.04, 380], (0, 0.02, 0), "asphalt"),
            box("Water", [600, 0.1, 280], (0, -1.2, 340), "water"),
            box("Seabed", [600, 1, 280], (0, -8, 340), "sand", collider=True),
            obj("Laut", (0, -4.6, 340), tag="Laut", components=[
                {"type": "BoxCollider", "isTrigger": True, "size": [600, 6.0, 280]}])]
    return land


def test_scene():
    sites = dict(TEST_SITES)
    sites["railway"] = dict(sites["railway"], loop=rounded_rectangle(-150, -60, 150, 60, 30))
    write_json("scenes/JobsTest.json", {"objects": [
        obj("Sun", (0, 50, 0), (50, -30, 0), components=[
            {"type": "Light", "lightType": "Directional", "intensity": 1.1}]),
        *test_ground(), *jobs(sites)]})


def job_button(oid, label, y, operation):
    """Right of the middle of the screen, clear of the pedals, the gear lever and the music
    player on the right edge."""
    return {"id": oid, "name": oid, "active": False, "components": [
        {"type": "RectTransform", "anchorMin": [1, 0.5], "anchorMax": [1, 0.5], "pivot": [1, 0.5],
         "anchoredPosition": [-315, y], "sizeDelta": [230, 76]},
        {"type": "Image", "sprite": "hud/button", "color": "#2f8f4fdd"},
        {"type": "Button", "onClick": [{"target": "#gm", "method": operation},
                                       {"target": "#gm", "method": "PlaySound"}]}],
        "children": [{"name": "Label", "components": [
            {"type": "Text", "text": label, "fontSize": 22, "raycastTarget": False}]}]}


def hud():
    """The job buttons, inside the driving HUD's canvas (one draw order and layout with the other
    controls; the scene's fades cover them); the scene loop shows each while its job is in reach."""
    write_json("scenes/drive/hud_jobs.json", {"objects": [{
        "name": "JobButtons",
        "parent": "#PanelKontrol",
        "children": [job_button("ButtonBukaPintu", "Take passengers", 110, "AngkutPenumpang"),
                     job_button("ButtonPickup", "Load cargo", 20, "PickupBarang"),
                     job_button("ButtonPintuKapal", "Open ferry door", -70, "TombolPintuKapal"),
                     job_button("ButtonKapal", "Sail", -160, "TombolKapalMaju")]}]})


# How many wait at each of the town's stops, in its order: ten in all, one per seat.
PASSENGERS = (3, 3, 2, 2)


def from_town(town):
    """The jobs' sites from the town's sites file (assets/scenes/drive/town_sites.json)."""
    def flat(a, b):
        return math.dist((a[0], a[2]), (b[0], b[2]))
    stops = [{"name": t["name"], "position": t["stop"], "heading": t["heading"],
              "kerb": flat(t["stop"], t["kerb"]), "kerbHeight": t["kerb"][1],
              "shelter": flat(t["stop"], t["shelter"]), "passengers": n}
             for t, n in zip(town["passenger_stops"], PASSENGERS)]
    cargo = [{"name": t["name"], "load": t["load"], "position": t["pad"],
              "heading": heading_of(t["pad"][0] - t["from_road"][0],
                                    t["pad"][2] - t["from_road"][2])}
             for t in town["cargo"]]
    piers = [{"head": p["head"], "out": 90.0 if p["ferry_side"] == "east" else -90.0}
             for p in town["sea"]["piers"]]
    sea = {"deck": town["sea"]["piers"][0]["deck_top"], "bulge": [0.0, 45.0], "piers": piers}
    rail = town["railway"]
    railway = {"loop": [[x, z] for x, _, z in rail["loop"]],
               "height": rail["rail_top"] - RAIL_TOP, "drawTrack": False, "trainStart": 200.0,
               "crossings": [{"at": [c["at"][0], c["at"][2]], "roadHeading": c["road_heading"],
                              "roadHalf": c["road_half_width"],
                              "roadOuterHalf": c["road_outer_half_width"]}
                             for c in rail["level_crossings"]]}
    return {"stops": stops, "cargo": cargo, "sea": sea, "railway": railway}


def main():
    with open(os.path.join(ROOT, "scenes", "drive", "town_sites.json")) as f:
        sites = from_town(json.load(f))
    pictures()
    materials()
    passengers()
    crossing_lamps_controller()
    templates()
    hud()
    write_json("scenes/drive/jobs.json", {"objects": jobs(sites)})
    test_scene()


if __name__ == "__main__":
    main()
