#!/usr/bin/env python3
"""Generates the five race tracks, Track1 … Track5, and everything they share.

Run from anywhere: python3 tools/make_tracks.py
Writes, under assets/:
  scenes/TrackN.json                  the scene: a list of include files, one per feature
  scenes/tracks/TrackN/*.json         world, road, scenery, gantry, checkpoints, path, race, map
  tracks/TrackN/*.mesh.json           road, paint, kerbs, walls, collision surface, terrain
  tracks/TrackN/map.png               the course map
  tracks/{materials,textures,props}/  what the tracks share
Each scene also includes the driving controller and HUD (scenes/drive/hud.json), the cameras
(scenes/drive/cameras.json), the race display (scenes/race/display.json) and the empty traffic
groups (scenes/race/no_traffic.json). Only the standard library is used; the output is the same
on every run.
"""

import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from tracks import props  # noqa: E402
from tracks.course import Course  # noqa: E402
from tracks.layouts import TRACKS, coast_edge  # noqa: E402
from tracks.meshes import Mesh  # noqa: E402
from tracks.scene import box, mesh_object, v3, write_json  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")
SHARED = ["scenes/drive/hud.json", "scenes/drive/cameras.json", "scenes/race/display.json",
          "scenes/race/no_traffic.json"]
FEATURES = ["road", "scenery", "gantry", "checkpoints", "path", "race", "map"]


def main():
    props.write_materials(ROOT)
    props.write_textures(ROOT)
    props.write_props(ROOT)
    for layout in TRACKS:
        build(layout)


def build(layout):
    name = layout["name"]
    line = layout["line"]()
    course = Course(layout, line)
    line.bank_pivot = course.wall_left if layout.get("bank_inside", "left") == "left" else course.wall_right
    rng = random.Random(layout["seed"])
    meshes = os.path.join(ROOT, "tracks", name)
    scenes = os.path.join(ROOT, "scenes", "tracks", name)
    ground = terrain_height(course) if layout.get("terrain") else None

    files = {
        "world": world_objects(course, ground, meshes),
        "road": road_objects(course, meshes),
        "scenery": layout["scenery"](course, rng, ground) if ground else layout["scenery"](course, rng),
        "gantry": gantry_objects(course),
    }
    gates = course.gate_positions(layout["gates"])
    files["checkpoints"] = checkpoint_objects(course, gates)
    files["path"] = path_objects(course, gates)
    files["race"] = race_objects(layout)
    files["map"] = map_objects(course, name)
    course.draw_map(os.path.join(meshes, "map.png"))
    for feature, objects in files.items():
        write_json(os.path.join(scenes, feature + ".json"), {"objects": objects})
    includes = [f"scenes/tracks/{name}/world.json"] + SHARED + \
               [f"scenes/tracks/{name}/{f}.json" for f in FEATURES]
    if layout.get("gate"):  # the gate to the town, written by tools/make_gates.py
        includes.append(f"scenes/tracks/{name}/gate.json")
    write_json(os.path.join(ROOT, "scenes", name + ".json"), {"include": includes})
    print(f"{name} ({layout['title']}): {line.length:.0f} m, tightest bend {line.min_radius():.0f} m, "
          f"{len(gates) + 1} gates, {len(files['scenery'])} scenery objects")


# --- world ------------------------------------------------------------------------------------
def world_objects(course, ground, meshes):
    layout = course.layout
    out = [{"name": "Defaults", "components": [{"type": "DefaultGameType", "gameType": "SinglePlayer"}]},
           {"name": "Sun", "rotation": [48, -35, 0],
            "components": [{"type": "Light", "lightType": "Directional", "intensity": 1.1,
                            "color": [1, 0.96, 0.9, 1]}]},
           {"name": "DayNight", "components": [{"type": "DayNight", "startHour": layout["hour"],
                                                "cloudCover": layout["clouds"]}]}]
    if ground:
        terrain_mesh(course, ground).write(os.path.join(meshes, "terrain.mesh.json"))
        t = mesh_object("Terrain", f"tracks/{layout['name']}/terrain", "terrain", collider=True)
        out.append(t)
        out.append(box("Plain", (0, -2.5, 0), (2400, 1, 2400), "grass", collider=True))
    elif layout.get("sea"):
        edge = coast_edge(course)
        out += [box("Ground", (0, -0.5, edge + 700), (2400, 1, 1400), "grass", collider=True),
                box("Beach", (0, -0.56, edge - 30), (2400, 1, 60), "sand", collider=True),
                box("Seabed", (0, -3.5, edge - 760), (2400, 1, 1400), "seabed", collider=True),
                box("Water", (0, -0.62, edge - 735), (2400, 0.1, 1350), "water"),
                {"name": "Laut", "tag": "Laut", "position": v3((0, -1.6, edge - 760)),
                 "components": [{"type": "BoxCollider", "isTrigger": True, "size": [2400, 1.6, 1380]}]}]
    else:
        out.append(box("Ground", (0, -0.5, 0), (2400, 1, 2400), "grass", collider=True))
    return out


def terrain_height(course):
    """The hillside under a raised course: the road's own height near it, blended smoothly
    between the legs, rising a little away from the course and falling to the plain at the
    edges of the area."""
    samples = course.line.samples[::3]
    near = max(course.wall_left, course.wall_right) + 1.0
    (x0, z0), (x1, z1) = terrain_area(course)

    def height(x, z):
        weight = total = 0.0
        best, best_y = 1e9, 0.0
        for p in course.grid.near(x, z, 90):
            d2 = (p.x - x) ** 2 + (p.z - z) ** 2
            w = 1.0 / (d2 + 30.0)
            weight += w
            total += w * p.y
            if d2 < best:
                best, best_y = d2, p.y
        if weight == 0:
            mean, d = 0.0, 90.0
        else:
            mean, d = total / weight, math.sqrt(best)
        under = best_y - 0.6
        t = min(1.0, max(0.0, (d - near) / 12))
        h = under * (1 - t) + (mean - 0.6 + min(9.0, max(0.0, d - near) * 0.12)) * t
        # Beyond the walls the ground rises no steeper than 1 in 2, so that no slope of the
        # grid's triangles runs up over a wall: the walls, not the hillside, hold the cars.
        h = min(h, under + max(0.0, d - near) * 0.5)
        edge = min(x - x0, x1 - x, z - z0, z1 - z)
        fade = min(1.0, max(0.0, edge / 70))
        return h * fade + (-2.0) * (1 - fade)

    return height


def terrain_area(course):
    xs = [p.x for p in course.line.samples]
    zs = [p.z for p in course.line.samples]
    return (min(xs) - 120, min(zs) - 120), (max(xs) + 120, max(zs) + 120)


def terrain_mesh(course, height, cell=8.0):
    (x0, z0), (x1, z1) = terrain_area(course)
    nx, nz = int((x1 - x0) / cell) + 1, int((z1 - z0) / cell) + 1
    m = Mesh(colors=True, uv=True)
    rng = random.Random(7)
    ids = {}
    for j in range(nz):
        for i in range(nx):
            x, z = x0 + i * cell, z0 + j * cell
            y = height(x, z)
            g = rng.uniform(-0.05, 0.05)
            colour = (0.34 + g, 0.52 + g + min(0.1, y * 0.004), 0.24 + g, 1)
            ids[(i, j)] = m.vertex((x, y, z), colour, (x / 8, z / 8))
    for j in range(nz - 1):
        for i in range(nx - 1):
            m.quad(ids[(i, j)], ids[(i + 1, j)], ids[(i + 1, j + 1)], ids[(i, j + 1)], (0, 1, 0))
    return m


# --- road -------------------------------------------------------------------------------------
def road_objects(course, meshes):
    layout = course.layout
    name = layout["name"]
    parts = {"road": (course.road_mesh(), "asphalt"), "paint": (course.paint_mesh(), "painted"),
             "walls": (course.wall_mesh(), "painted")}
    if layout.get("kerbs"):
        parts["kerbs"] = (course.kerb_mesh(), "painted")
    open_below = bridge_opening(course) if layout.get("bridge") else None
    skirts = course.skirt_mesh(open_below=open_below)
    if not skirts.empty():
        parts["skirts"] = (skirts, "painted")
    out = []
    for part, (mesh, material) in parts.items():
        mesh.write(os.path.join(meshes, part + ".mesh.json"))
        out.append(mesh_object(part.capitalize(), f"tracks/{name}/{part}", material,
                               collider=part in ("walls", "skirts")))
    course.collision_mesh().write(os.path.join(meshes, "surface.mesh.json"))
    out.append(mesh_object("Surface", f"tracks/{name}/surface", None, collider=True, render=False))
    course.barrier_mesh().write(os.path.join(meshes, "barrier.mesh.json"))
    out.append(mesh_object("Barrier", f"tracks/{name}/barrier", None, collider=True, render=False))
    if layout.get("bridge"):
        out += bridge_piers(course)
    return out


def bridge_opening(course):
    """Where the raised leg passes over the low one: no embankment, a deck with piers."""
    low = [p for p in course.line.samples if p.y < 0.5]
    reach = course.hw + max(course.wall_left, course.wall_right) + 5

    def over(p):
        if p.y < 3:
            return False
        return any((q.x - p.x) ** 2 + (q.z - p.z) ** 2 < reach * reach for q in low[::2])

    return over


def bridge_piers(course):
    """Two piers either side of the low road, under the deck."""
    top = max(course.line.samples, key=lambda p: p.y)
    low = min((p for p in course.line.samples if p.y < 0.5),
              key=lambda p: (p.x - top.x) ** 2 + (p.z - top.z) ** 2)
    rx, rz = low.right()
    span = course.wall_left + course.wall_right + 2
    out = []
    for k, side in enumerate((-1, 1)):
        d = side * (max(course.wall_left, course.wall_right) + 2.2)
        x, z = low.x + rx * d, low.z + rz * d
        height = top.y - 1.0
        out.append(box(f"Pier{k}", (x, height / 2, z), (1.4, height, span), "concrete",
                       yaw=math.degrees(low.h), collider=True))
    return out


# --- race objects -------------------------------------------------------------------------------
def gantry_objects(course):
    line = course.line
    p = line.at(0)
    rx, rz = p.right()
    yaw = math.degrees(p.h)
    left, right = -course.wall_left - 0.8, course.wall_right + 0.8
    centre_lat = (left + right) / 2
    span = right - left

    def at(lat, dy, ds=0.0):
        dx, dz = p.dir()
        x, y, z = line.point(p, lat, dy)
        return (x + dx * ds, y, z + dz * ds)

    frame = [box("PillarL", at(left, 3.7), (0.9, 7.4, 0.9), "dark_steel", yaw),
             box("PillarR", at(right, 3.7), (0.9, 7.4, 0.9), "dark_steel", yaw),
             box("Beam", at(centre_lat, 7.0), (span + 0.9, 1.0, 0.9), "dark_steel", yaw),
             box("Banner", at(centre_lat, 6.05, -0.3), (span - 1.0, 0.9, 0.12), "chequer", yaw)]
    lamps = []
    for k, lat in enumerate((-1.3, 0.0, 1.3)):
        lamps.append(box(f"Light{k}", at(centre_lat + lat, 7.0, -0.55), (0.75, 0.75, 0.25),
                         "lamp_off", yaw, oid=f"startLight{k}"))
    finish = {"id": "finishLine", "name": "FinishLine", "position": v3(line.point(p, 0)),
              "rotation": [0, round(yaw % 360, 2), 0],
              "components": [{"type": "Checkpoint", "halfWidth": round(max(course.wall_left, course.wall_right) + 0.4, 2)},
                             {"type": "FinishManager"},
                             {"type": "StartLights", "race": "#RaceManager",
                              "lamps": [f"#startLight{k}" for k in range(3)],
                              "off": "tracks/materials/lamp_off", "red": "tracks/materials/lamp_red",
                              "green": "tracks/materials/lamp_green"}],
              "children": [localise(o, line.point(p, 0), yaw) for o in lamps]}
    return [{"name": "Gantry", "children": frame}, finish]


def localise(o, origin, yaw):
    """Turns a world-placed object into a child of an object at origin turned by yaw."""
    x, y, z = (o["position"][i] - origin[i] for i in range(3))
    a = math.radians(-yaw)
    lx, lz = x * math.cos(a) + z * math.sin(a), -x * math.sin(a) + z * math.cos(a)
    child = dict(o)
    child["position"] = v3((lx, y, lz))
    child.pop("rotation", None)
    return child


def checkpoint_objects(course, gates):
    line = course.line
    children = []
    half = round(max(course.wall_left, course.wall_right) + 0.4, 2)
    for k, s in enumerate(gates):
        p = line.at(s)
        yaw = round(math.degrees(p.h) % 360, 2)
        posts = [{"template": "tracks/props/checkpoint_post", "name": "PostL",
                  "position": [-round(course.wall_left + 0.7, 2), 0, 0]},
                 {"template": "tracks/props/checkpoint_post", "name": "PostR",
                  "position": [round(course.wall_right + 0.7, 2), 0, 0]}]
        children.append({"name": f"Checkpoint{k + 1}", "position": v3(line.point(p, 0)),
                         "rotation": [0, yaw, 0],
                         "components": [{"type": "Checkpoint", "halfWidth": half}],
                         "children": posts})
    return [{"id": "checkpoints", "name": "Checkpoints", "children": children}]


def path_objects(course, gates):
    (player_lat, player_s), (rival_lat, rival_s) = course.grid_slots()
    return [{"id": "pathContainer", "name": "pathContainer", "children": course.node_objects()},
            course.spawn("Spawnpoint1", player_lat, player_s),
            course.spawn("Spawnpoint2", rival_lat, rival_s),
            {"id": "TeleportParent", "name": "TeleportParent", "children": course.teleport_points(gates)},
            {"id": "camCinematicParent", "name": "CinematicParent", "children": course.camera_points()}]


def race_objects(layout):
    return [{"id": "RaceManager", "name": "RaceManager", "active": False,
             "components": [{"type": "RaceController", "laps": layout["laps"],
                             "opponentSkill": layout["skill"], "passOffset": layout["pass_offset"],
                             "finishLine": "#finishLine", "checkpoints": "#checkpoints"}]}]


def map_objects(course, name):
    (x0, z0), (x1, z1) = course.map_bounds()

    def marker(oid, colour, size):
        return {"id": oid, "name": oid,
                "components": [{"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5],
                                "pivot": [0.5, 0.5], "anchoredPosition": [0, 0], "sizeDelta": [size, size]},
                               {"type": "Image", "sprite": "hud/circle", "color": colour,
                                "raycastTarget": False}]}

    course_map = {"id": "courseMap", "name": "CourseMap",
                  "components": [{"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5],
                                  "pivot": [0.5, 0.5], "anchoredPosition": [0, 0], "sizeDelta": [168, 168]},
                                 {"type": "Image", "sprite": f"tracks/{name}/map", "raycastTarget": False},
                                 {"type": "CourseMap", "worldMin": [round(x0, 1), round(z0, 1)],
                                  "worldMax": [round(x1, 1), round(z1, 1)],
                                  "playerMarker": "#mapPlayer", "opponentMarker": "#mapOpponent"}],
                  "children": [marker("mapOpponent", "#ff4030ff", 15), marker("mapPlayer", "#ffd23fff", 15)]}
    # The top-left corner of the driving HUD (where the town has its minimap), clear of the car.
    frame = {"name": "MapFrame",
             "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1],
                             "pivot": [0, 1], "anchoredPosition": [16, -96], "sizeDelta": [180, 180]},
                            {"type": "Image", "sprite": "hud/button", "color": "#14202ceb",
                             "raycastTarget": False}],
             "children": [course_map]}
    return [{"name": "MapHUD", "parent": "#PanelKontrol", "children": [frame]}]


if __name__ == "__main__":
    main()
