#!/usr/bin/env python3
"""Writes the player vehicle templates, one per car of the garage, in the garage's order:

    Vehicle0 hatchback, Vehicle1 sedan, Vehicle2 pick-up, Vehicle3 minibus, Vehicle4 bus,
    Vehicle5 truck

and each car's materials (Body<i> carries the livery, Rim<i> the rim colour; Paint<i>.png is the
car's own paint, shown until the menu puts a livery on).

Every template carries what the driving scene uses: the tag "Player", the vehicle physics and
sound components, CarInput (disabled until the scene enables it), the lamp, door and wiper
holders with their surfaces, lights, hinges and wipers, the view component with the car's index,
the five body-kit holders with their alternatives (front bumper, rear bumper, side skirt and
spoiler: four, four, four and five; rims: five sets) and the camber component with its four wheel
holders and the air-suspension object that carries the body.

Other features add their own parts through modules of their own, listed in EXTENSIONS: each
module's extend(kind, root) receives the kind's table and the template's root object before it
is written. Run: python3 assets/vehicles/make_vehicles.py
"""
import importlib
import json
import math
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
MAT = "vehicles/materials/"
EXTENSIONS = ["vehicle_models", "vehicle_jobs", "vehicle_strobe", "vehicle_gates", "vehicle_town"]  # module names beside this file


def box(name, size, pos, mat, rot=None, oid=None, active=True):
    o = {"name": name, "position": pos,
         "components": [{"type": "ProceduralMesh", "shape": "Box", "size": size},
                        {"type": "MeshRenderer", "materials": [MAT + mat]}]}
    if rot:
        o["rotation"] = rot
    if oid:
        o["id"] = oid
    if not active:
        o["active"] = False
    return o


def cylinder(name, diameter, length, pos, mat, segments=16, rot=(0, 0, 90)):
    """A disc or tube along the x axis (the wheels' axle) by default."""
    return {"name": name, "position": pos, "rotation": list(rot),
            "components": [{"type": "ProceduralMesh", "shape": "Cylinder",
                            "size": [diameter, length, diameter], "segments": segments},
                           {"type": "MeshRenderer", "materials": [MAT + mat]}]}


def group(name, children, oid=None, active=True, pos=None):
    o = {"name": name, "children": children}
    if oid:
        o["id"] = oid
    if pos:
        o["position"] = pos
    if not active:
        o["active"] = False
    return o


# --- wheels and rims ------------------------------------------------------------------------

def spokes(count, radius, width, depth, x, mat, phase=0.0):
    """Spokes in the wheel's plane, from the hub out to `radius`."""
    out = []
    for k in range(count):
        a = phase + 360.0 * k / count
        r = math.radians(a)
        mid = radius / 2
        out.append(box("Spoke%d" % k, [depth, radius, width],
                       [x, round(mid * math.cos(r), 4), round(mid * math.sin(r), 4)], mat,
                       rot=[a, 0, 0]))
    return out


def rim_set(k, wheel_id, radius, width, outward, car):
    """Rim alternative k of one wheel: 0 steel, 1 five-spoke, 2 deep dish, 3 mesh, 4 turbine.
    `outward` is -1 on the left, +1 on the right; the rim's face looks outward."""
    rim = "Rim%d" % car
    face = outward * (width / 2 + 0.012)
    r = radius * 0.62  # the rim inside the tyre
    if k == 0:
        parts = [cylinder("Disc", 2 * r, width + 0.01, [0, 0, 0], rim, 16),
                 cylinder("Hub", 0.3 * r, width + 0.04, [0, 0, 0], "Trim", 8)]
    elif k == 1:
        parts = [cylinder("Barrel", 2 * r, width - 0.02, [0, 0, 0], "Trim", 18),
                 cylinder("Lip", 2 * r, 0.02, [face, 0, 0], rim, 18)]
        parts += spokes(5, r * 0.98, 0.07 * radius / 0.34, 0.03, face, rim)
        parts.append(cylinder("Cap", 0.35 * r, 0.04, [face, 0, 0], "Chrome", 10))
    elif k == 2:
        parts = [cylinder("Dish", 2 * r * 1.06, 0.03, [face, 0, 0], "Chrome", 20),
                 cylinder("Well", 2 * r * 0.8, width, [0, 0, 0], "Carbon", 16)]
        parts += spokes(6, r * 0.78, 0.04 * radius / 0.34, 0.03, face * 1.06, rim, 30)
        parts.append(cylinder("Cap", 0.28 * r, 0.05, [face * 1.08, 0, 0], rim, 8))
    elif k == 3:
        parts = [cylinder("Barrel", 2 * r, width - 0.02, [0, 0, 0], "Carbon", 18),
                 cylinder("Lip", 2 * r, 0.02, [face, 0, 0], "Gold", 18)]
        parts += spokes(12, r * 0.96, 0.022 * radius / 0.34, 0.025, face, "Gold")
        parts.append(cylinder("Cap", 0.3 * r, 0.04, [face, 0, 0], "Gold", 10))
    else:
        parts = [cylinder("Disc", 2 * r, width, [0, 0, 0], rim, 18)]
        parts += spokes(3, r * 0.95, 0.22 * radius / 0.34, 0.03, face, "Chrome", 15)
        parts.append(cylinder("Cap", 0.3 * r, 0.05, [face, 0, 0], "Accent", 10))
    return group("Rims%d" % k, parts, oid="rim%s%d" % (wheel_id, k), active=(k == 0))


def wheel(name, pos, radius, width, collider, car):
    wid = "w" + name
    outward = -1 if name.endswith("L") else 1
    tyre = cylinder("Tyre", 2 * radius, width, [0, 0, 0], "Tyre", 22)
    sidewall = cylinder("Sidewall", 2 * radius * 0.86, width + 0.01, [0, 0, 0], "Rubber", 22)
    rims = [rim_set(k, name, radius, width, outward, car) for k in range(5)]
    return {
        "id": "Wheel" + name, "name": "Wheel" + name, "position": pos,
        "children": [{
            "id": wid, "name": "Wheel",
            "components": [dict({"type": "WheelCollider", "radius": radius}, **collider)],
            "children": [{
                "name": "Visual",
                "components": [{"type": "WheelMesh", "wheel": "#" + wid}],
                "children": [tyre, sidewall] + rims}]}],
    }


# --- body kits ------------------------------------------------------------------------------

def front_bumpers(f, body):
    """Four front bumpers of a body frame f: stock, sport with splitter, bull bar, rally."""
    w, z, y = f["width"], f["front"], f["bumper"]
    return [
        group("FrontBumper0", [box("Bar", [w + 0.04, 0.22, 0.14], [0, y, z + 0.05], "Trim")]),
        group("FrontBumper1", [
            box("Cover", [w + 0.06, 0.34, 0.2], [0, y, z + 0.08], body),
            box("Splitter", [w * 0.92, 0.035, 0.16], [0, y - 0.18, z + 0.16], "Carbon"),
            box("VentL", [w * 0.22, 0.12, 0.02], [-w * 0.3, y - 0.03, z + 0.185], "Carbon"),
            box("VentR", [w * 0.22, 0.12, 0.02], [w * 0.3, y - 0.03, z + 0.185], "Carbon"),
            box("Grille", [w * 0.3, 0.08, 0.02], [0, y + 0.06, z + 0.185], "Carbon")],
            active=False),
        group("FrontBumper2", [
            box("Bar", [w + 0.04, 0.18, 0.12], [0, y - 0.05, z + 0.05], "Trim"),
            box("PostL", [0.06, 0.55, 0.06], [-w * 0.26, y + 0.2, z + 0.22], "Chrome"),
            box("PostR", [0.06, 0.55, 0.06], [w * 0.26, y + 0.2, z + 0.22], "Chrome"),
            box("Top", [w * 0.6, 0.06, 0.06], [0, y + 0.46, z + 0.22], "Chrome"),
            box("Mid", [w * 0.6, 0.06, 0.06], [0, y + 0.2, z + 0.25], "Chrome"),
            box("Low", [w * 0.75, 0.06, 0.06], [0, y - 0.05, z + 0.2], "Chrome")],
            active=False),
        group("FrontBumper3", [
            box("Cover", [w + 0.04, 0.3, 0.18], [0, y, z + 0.07], body),
            box("Skid", [w * 0.7, 0.05, 0.3], [0, y - 0.17, z + 0.06], "Chrome"),
            box("FogL", [0.18, 0.14, 0.04], [-w * 0.34, y + 0.02, z + 0.17], "LampuPutih"),
            box("FogR", [0.18, 0.14, 0.04], [w * 0.34, y + 0.02, z + 0.17], "LampuPutih"),
            box("Stripe", [w + 0.05, 0.04, 0.19], [0, y + 0.12, z + 0.075], "Accent")],
            active=False),
    ]


def rear_bumpers(f, body):
    """Four rear bumpers: stock, diffuser with twin pipes, tow step, sport with reflectors."""
    w, z, y = f["width"], f["rear"], f["bumper"]
    return [
        group("RearBumper0", [box("Bar", [w + 0.04, 0.22, 0.14], [0, y, z - 0.05], "Trim")]),
        group("RearBumper1", [
            box("Cover", [w + 0.04, 0.3, 0.16], [0, y + 0.02, z - 0.06], "Carbon"),
            box("Fin0", [0.03, 0.14, 0.2], [-w * 0.2, y - 0.17, z - 0.08], "Carbon"),
            box("Fin1", [0.03, 0.14, 0.2], [-w * 0.07, y - 0.17, z - 0.08], "Carbon"),
            box("Fin2", [0.03, 0.14, 0.2], [w * 0.07, y - 0.17, z - 0.08], "Carbon"),
            box("Fin3", [0.03, 0.14, 0.2], [w * 0.2, y - 0.17, z - 0.08], "Carbon"),
            cylinder("PipeL", 0.1, 0.2, [-w * 0.36, y - 0.1, z - 0.12], "Chrome", 10, (90, 0, 0)),
            cylinder("PipeR", 0.1, 0.2, [w * 0.36, y - 0.1, z - 0.12], "Chrome", 10, (90, 0, 0))],
            active=False),
        group("RearBumper2", [
            box("Bar", [w + 0.02, 0.2, 0.12], [0, y, z - 0.05], "Trim"),
            box("Step", [w * 0.8, 0.05, 0.28], [0, y - 0.14, z - 0.14], "Chrome"),
            box("Hitch", [0.08, 0.08, 0.22], [0, y - 0.08, z - 0.3], "Trim"),
            cylinder("Ball", 0.1, 0.1, [0, y - 0.0, z - 0.4], "Chrome", 10, (0, 0, 0))],
            active=False),
        group("RearBumper3", [
            box("Cover", [w + 0.06, 0.32, 0.18], [0, y, z - 0.07], body),
            box("ReflectorL", [w * 0.18, 0.06, 0.02], [-w * 0.36, y + 0.04, z - 0.165],
                "LampuMerah"),
            box("ReflectorR", [w * 0.18, 0.06, 0.02], [w * 0.36, y + 0.04, z - 0.165],
                "LampuMerah"),
            box("Lip", [w * 0.7, 0.04, 0.1], [0, y - 0.17, z - 0.1], "Carbon")],
            active=False),
    ]


def side_skirts(f, body):
    """Four side skirts: stock sill, body-coloured skirt, running boards, aero with a stripe."""
    x, y = f["width"] / 2, f["sill"]
    z0, z1 = f["skirtFrom"], f["skirtTo"]
    length, mid = z1 - z0, (z0 + z1) / 2

    def pair(name, size, dx, dy, mat):
        return [box(name + "L", size, [-(x + dx), y + dy, mid], mat),
                box(name + "R", size, [x + dx, y + dy, mid], mat)]

    return [
        group("SideSkirt0", pair("Sill", [0.04, 0.1, length], 0.01, 0, "Trim")),
        group("SideSkirt1", pair("Skirt", [0.07, 0.2, length], 0.03, -0.03, body), active=False),
        group("SideSkirt2", pair("Board", [0.3, 0.05, length * 0.9], 0.12, -0.12, "Chrome") +
              pair("Edge", [0.03, 0.08, length * 0.9], 0.27, -0.11, "Trim"), active=False),
        group("SideSkirt3", pair("Aero", [0.08, 0.22, length], 0.035, -0.04, body) +
              pair("Stripe", [0.085, 0.04, length], 0.036, 0.03, "Accent"), active=False),
    ]


def spoilers(f, body):
    """Five spoilers: none, ducktail, mid wing, GT wing with end plates, roof blade."""
    w, y, z = f["spoilerWidth"], f["spoilerY"], f["spoilerZ"]

    def stands(h, mat):
        return [box("StandL", [0.05, h, 0.08], [-w * 0.32, y + h / 2, z], mat),
                box("StandR", [0.05, h, 0.08], [w * 0.32, y + h / 2, z], mat)]

    return [
        group("Spoiler0", []),
        group("Spoiler1", [box("Lip", [w, 0.06, 0.2], [0, y + 0.03, z], body, rot=[-12, 0, 0])],
              active=False),
        group("Spoiler2", stands(0.16, "Carbon") +
              [box("Wing", [w * 0.9, 0.04, 0.26], [0, y + 0.18, z - 0.02], "Carbon",
                   rot=[-8, 0, 0])], active=False),
        group("Spoiler3", stands(0.36, "Carbon") +
              [box("Wing", [w * 1.05, 0.05, 0.34], [0, y + 0.38, z - 0.04], "Carbon",
                   rot=[-10, 0, 0]),
               box("PlateL", [0.03, 0.2, 0.4], [-w * 0.525, y + 0.36, z - 0.04], "Accent"),
               box("PlateR", [0.03, 0.2, 0.4], [w * 0.525, y + 0.36, z - 0.04], "Accent")],
              active=False),
        group("Spoiler4", [box("Blade", [w * 0.95, 0.05, 0.36], [0, y + 0.06, z + 0.1], body,
                               rot=[6, 0, 0]),
                           box("Lamp", [w * 0.3, 0.03, 0.02], [0, y + 0.05, z - 0.08],
                               "LampuMerah")], active=False),
    ]


def kit_holders(f, body):
    """The kit objects under the body and the holder components that show the fitted ones."""
    kinds = [("FrontBumpers", "T_FrontBumper", front_bumpers(f, body)),
             ("RearBumpers", "T_RearBumper", rear_bumpers(f, body)),
             ("SideSkirts", "T_SideSkirt", side_skirts(f, body)),
             ("Spoilers", "T_Spoiler", spoilers(f, body))]
    objects, components = [], []
    for field, holder, parts in kinds:
        for p in parts:
            p["id"] = p["name"]
        objects.append(group(field, parts))
        components.append({"type": holder, field: ["#" + p["id"] for p in parts]})
    rings = {"type": "T_Rings"}
    for k in range(5):
        rings["Ring_%d" % k] = ["#rim%s%d" % (w, k) for w in ("FL", "FR", "RL", "RR")]
    components.append(rings)
    return objects, components


# --- lamps, doors, wipers, cab --------------------------------------------------------------

def lamp(oid, size, pos):
    return box(oid, size, pos, "LampuMati", oid=oid)


def spot(name, pos, rng, angle, intensity, color=(1, 0.97, 0.88, 1)):
    return {"name": name, "position": pos, "rotation": [6, 0, 0],
            "components": [{"type": "Light", "lightType": "Spot", "range": rng,
                            "spotAngle": angle, "intensity": intensity, "color": list(color)}]}


def sound_object(oid, clip, volume):
    return {"id": oid, "name": oid, "active": False,
            "components": [{"type": "AudioSource", "clip": clip, "loop": True,
                            "playOnAwake": True, "volume": volume, "spatialBlend": 0.8,
                            "minDistance": 3}]}


def hinge(oid, pos, panels):
    return {"id": oid, "name": oid, "position": pos, "children": panels}


def wiper(oid, pos, length):
    return {"id": oid, "name": oid, "position": pos,
            "components": [{"type": "Animator", "enabled": False, "controller": "anim/wiper"}],
            "children": [box("Blade", [length, 0.03, 0.03], [length / 2, 0, 0.03], "Rim")]}


def cab(v):
    eye = v["view"][0]
    wheel_pos = [eye[0], eye[1] - 0.45, eye[2] + 0.45]
    return [
        {"id": "DriverView", "name": "DriverView", "position": eye,
         "components": [{"type": "CameraRotate"}]},
        {"id": "SteeringWheel", "name": "SteeringWheel", "position": wheel_pos,
         "rotation": [-30, 0, 0],
         "children": [box("Rim", [0.38, 0.38, 0.04], [0, 0, 0], "Trim"),
                      box("Spoke", [0.36, 0.05, 0.05], [0, 0, -0.01], "Rim")]},
    ]


def with_body(parts, body):
    """Body parts are written with the material "BODY", the car's own body material."""
    out = json.loads(json.dumps(parts))

    def walk(o):
        for c in o.get("components", []):
            if "materials" in c:
                c["materials"] = [MAT + body if m == MAT + "BODY" else m for m in c["materials"]]
        for ch in o.get("children", []):
            walk(ch)
    for o in out:
        walk(o)
    return out


def vehicle(v, index):
    body = "Body%d" % index
    L = v["lamps"]
    lights = [
        {"id": "LampuNyalaDepan", "name": "LampuNyalaDepan", "active": False,
         "position": L["frontLight"],
         "children": [spot("SpotL", [-v["lightSpread"], 0, 0], 45, 60, 1.6),
                      spot("SpotR", [v["lightSpread"], 0, 0], 45, 60, 1.6)]},
        {"id": "LampuJauh", "name": "LampuJauh", "active": False, "position": L["frontLight"],
         "children": [spot("Beam", [0, 0.1, 0], 110, 28, 3.0)]},
        {"id": "LampuNyalaBelakang", "name": "LampuNyalaBelakang", "active": False,
         "position": L["rearLight"],
         "components": [{"type": "Light", "lightType": "Point", "range": 6, "intensity": 1.2,
                         "color": [1, 0.1, 0.05, 1]}]},
        sound_object("Reting", "sounds/indicator_tick", 0.5),
        sound_object("SuaraWiper", "sounds/wiper", 0.6),
    ]
    lamps = [lamp("LampuDepan", *L["front"]), lamp("LampuBelakang", *L["rear"]),
             lamp("LampuBelakangG", *L["rearG"]),
             lamp("LampuRetingKiri", *L["indFL"]), lamp("LampuRetingKiriG", *L["indRL"]),
             lamp("LampuRetingKanan", *L["indFR"]), lamp("LampuRetingKananG", *L["indRR"]),
             box("StroboLamp", *L["strobeL"], "LampuStroboOff", oid="StroboLamp"),
             box("StroboList", *L["strobeR"], "LampuStroboOff", oid="StroboList")]
    doors = [hinge(name, *v["doors"][name]) for name in
             ("PintuKiri", "PintuDouble1", "PintuDouble2", "PintuKanan", "PintuAtas",
              "PintuBawah")]
    wipers = [wiper("WiperKiri", v["wipers"][0], v["wiperLength"]),
              wiper("WiperKanan", v["wipers"][1], v["wiperLength"])]
    wheels = [wheel(n, p, v["wheelRadius"], v["wheelWidth"], v["wheel"], index)
              for n, p in zip(("FL", "FR", "RL", "RR"), v["wheelPositions"])]
    kits, kit_components = kit_holders(v["frame"], "BODY")
    carried = with_body([{"name": "Body", "children": v["body"]}] + kits + lamps + lights +
                        doors + wipers + cab(v), body)
    ref = lambda n: "#" + n
    root = {
        "name": v["name"], "tag": "Player",
        "components": [
            {"type": "Rigidbody", "mass": v["mass"], "angularDrag": 0.1,
             "centerOfMass": v["centerOfMass"]},
            {"type": "BoxCollider", "size": v["collider"][0], "center": v["collider"][1]},
            dict({"type": "VehicleController"}, **v["drive"]),
            {"type": "VehicleAudio", "engineClip": "sounds/engine_loop"},
            {"type": "CarInput", "enabled": False},
            {"type": "VehicleLamp",
             **{n: ref(n) for n in ("LampuBelakang", "LampuDepan", "LampuRetingKanan",
                                    "LampuRetingKiri", "LampuBelakangG", "LampuRetingKananG",
                                    "LampuRetingKiriG", "StroboLamp", "StroboList",
                                    "LampuNyalaDepan", "LampuNyalaBelakang", "LampuJauh",
                                    "Reting")},
             **{n: MAT + n for n in ("LampuMati", "LampuKuning", "LampuMerah", "LampuPutih",
                                     "LampuStroboOff", "LampuStroboOn")}},
            {"type": "VehicleDoors",
             **{n: ref(n) for n in ("PintuKiri", "PintuDouble1", "PintuDouble2", "PintuKanan",
                                    "PintuAtas", "PintuBawah")}},
            {"type": "VehicleWiper", "WiperKiri": "#WiperKiri", "WiperKanan": "#WiperKanan",
             "SuaraWiper": "#SuaraWiper"},
            {"type": "VehicleView", "carID": index, "driverView": "#DriverView",
             "steeringWheel": "#SteeringWheel", "viewDistance": v["view"][1],
             "viewHeight": v["view"][2]},
        ] + kit_components + [
            {"type": "VehicleCamber", "AirSus": "#AirSus", "WheelFL": "#WheelFL",
             "WheelFR": "#WheelFR", "WheelRL": "#WheelRL", "WheelRR": "#WheelRR"},
        ],
        "children": wheels + [group("AirSus", carried, oid="AirSus")],
    }
    return root


def collider(radius, mass, travel, spring, damper, grip):
    return {"mass": mass, "suspensionDistance": travel, "suspensionSpring": spring,
            "suspensionDamper": damper, "forwardFriction": grip, "sidewaysFriction": grip,
            "forceAppPointDistance": 0.3}


def four(x, y, zf, zr):
    return [[-x, y, zf], [x, y, zf], [-x, y, zr], [x, y, zr]]


def panel(size, offset, mat="BODY"):
    return box("Panel", size, offset, mat)


def lamps(front_z, rear_z, front_y, rear_y, half, top_y, rear_g=None):
    """The lamp layout of a car-sized body: front and rear bars, indicators at the corners, the
    strobe lamps hidden in the grille."""
    g = rear_g or ([0.5, 0.05, 0.04], [0, top_y - 0.06, rear_z + 0.3])
    return {
        "front": ([half * 1.5, 0.1, 0.05], [0, front_y, front_z + 0.015]),
        "rear": ([half * 1.5, 0.1, 0.05], [0, rear_y, rear_z - 0.015]),
        "rearG": g,
        "indFL": ([0.14, 0.08, 0.05], [-half, front_y - 0.12, front_z + 0.015]),
        "indRL": ([0.14, 0.08, 0.05], [-half, rear_y - 0.12, rear_z - 0.015]),
        "indFR": ([0.14, 0.08, 0.05], [half, front_y - 0.12, front_z + 0.015]),
        "indRR": ([0.14, 0.08, 0.05], [half, rear_y - 0.12, rear_z - 0.015]),
        "strobeL": ([0.16, 0.05, 0.04], [-0.22, front_y - 0.2, front_z + 0.012]),
        "strobeR": ([0.16, 0.05, 0.04], [0.22, front_y - 0.2, front_z + 0.012]),
        "frontLight": [0, front_y, front_z + 0.1], "rearLight": [0, rear_y, rear_z - 0.15],
    }


def car_drive(torque, idle, red, gears, final, drive, brake, hand, drag, roll, steer=36):
    return {"maxSteerAngle": steer, "steerSpeed": 300, "torqueCurve": torque, "idleRPM": idle,
            "maxRPM": red, "engineBraking": 40, "gearRatios": gears, "reverseRatio": 3.4,
            "finalDriveRatio": final, "drivetrainEfficiency": 0.9, "shiftUpRPM": red * 0.9,
            "shiftDownRPM": red * 0.36, "shiftTime": 0.25, "driveType": drive,
            "brakeTorque": brake, "handbrakeTorque": hand, "airDrag": drag, "antiRoll": roll}


HATCHBACK = {
    "name": "Hatchback", "mass": 1100, "centerOfMass": [0, 0.4, 0.15],
    "collider": [[1.68, 1.15, 3.9], [0, 0.93, 0]],
    "drive": car_drive([[800, 110], [3000, 140], [4500, 150], [6500, 120]], 800, 6500,
                       [3.6, 2.1, 1.4, 1.05, 0.85], 4.0, "FrontWheel", 2000, 3500, 0.7, 7000),
    "wheelRadius": 0.31, "wheelWidth": 0.2,
    "wheel": collider(0.31, 16, 0.22, 30000, 3400, 1.05),
    "wheelPositions": four(0.77, 0.48, 1.25, -1.2),
    "lightSpread": 0.55,
    "body": [
        box("Lower", [1.68, 0.62, 3.9], [0, 0.65, 0], "BODY"),
        box("Bonnet", [1.6, 0.1, 1.0], [0, 0.99, 1.4], "BODY", rot=[6, 0, 0]),
        box("Cabin", [1.58, 0.56, 2.2], [0, 1.24, -0.45], "BODY"),
        box("Windscreen", [1.46, 0.52, 0.04], [0, 1.2, 0.72], "Glass", rot=[-32, 0, 0]),
        box("WindowL", [0.02, 0.4, 1.9], [-0.8, 1.27, -0.4], "Glass"),
        box("WindowR", [0.02, 0.4, 1.9], [0.8, 1.27, -0.4], "Glass"),
        box("RearGlass", [1.4, 0.4, 0.04], [0, 1.28, -1.56], "Glass"),
        box("Roof", [1.5, 0.04, 2.0], [0, 1.53, -0.45], "Trim"),
    ],
    "frame": {"width": 1.68, "front": 1.95, "rear": -1.95, "bumper": 0.45, "sill": 0.4,
              "skirtFrom": -0.85, "skirtTo": 0.9, "spoilerWidth": 1.4, "spoilerY": 1.53,
              "spoilerZ": -1.45},
    "lamps": lamps(1.95, -1.95, 0.82, 0.86, 0.62, 1.53,
                   ([0.5, 0.05, 0.04], [0, 1.5, -1.58])),
    "doors": {
        "PintuKiri": ([-0.86, 0.66, 0.6], [panel([0.04, 0.6, 1.0], [0, 0, -0.5])]),
        "PintuDouble1": ([-0.86, 0.66, -0.42], [panel([0.04, 0.6, 0.8], [0, 0, -0.4])]),
        "PintuDouble2": ([-0.86, 0.66, -0.42], []),
        "PintuKanan": ([0.86, 0.66, 0.6], [panel([0.04, 0.6, 1.0], [0, 0, -0.5])]),
        "PintuAtas": ([0, 1.52, -1.58], [panel([1.5, 0.9, 0.05], [0, -0.46, -0.02])]),
        "PintuBawah": ([0, 0.4, -1.95], []),
    },
    "wipers": [[-0.6, 1.0, 0.86], [0.05, 1.0, 0.86]], "wiperLength": 0.55,
    "view": ([-0.36, 1.25, 0.15], 7, 3),
}

SEDAN = {
    "name": "Sedan", "mass": 1400, "centerOfMass": [0, 0.42, 0.1],
    "collider": [[1.78, 1.1, 4.6], [0, 0.95, 0]],
    "drive": car_drive([[800, 150], [3000, 200], [4800, 215], [6800, 170]], 800, 6800,
                       [3.5, 2.1, 1.45, 1.1, 0.9, 0.75], 3.7, "RearWheel", 2500, 4000, 0.7,
                       8000),
    "wheelRadius": 0.33, "wheelWidth": 0.22,
    "wheel": collider(0.33, 18, 0.22, 34000, 3800, 1.05),
    "wheelPositions": four(0.82, 0.5, 1.42, -1.38),
    "lightSpread": 0.6,
    "body": [
        box("Lower", [1.78, 0.6, 4.6], [0, 0.67, 0], "BODY"),
        box("Cabin", [1.64, 0.52, 2.2], [0, 1.22, -0.25], "BODY"),
        box("Windscreen", [1.5, 0.5, 0.04], [0, 1.2, 0.92], "Glass", rot=[-35, 0, 0]),
        box("RearGlass", [1.5, 0.44, 0.04], [0, 1.2, -1.42], "Glass", rot=[40, 0, 0]),
        box("WindowL", [0.02, 0.38, 1.9], [-0.83, 1.25, -0.25], "Glass"),
        box("WindowR", [0.02, 0.38, 1.9], [0.83, 1.25, -0.25], "Glass"),
        box("Roof", [1.5, 0.04, 1.8], [0, 1.49, -0.25], "Trim"),
        box("Grille", [0.9, 0.14, 0.03], [0, 0.78, 2.305], "Chrome"),
    ],
    "frame": {"width": 1.78, "front": 2.3, "rear": -2.3, "bumper": 0.47, "sill": 0.42,
              "skirtFrom": -1.0, "skirtTo": 1.05, "spoilerWidth": 1.5, "spoilerY": 0.97,
              "spoilerZ": -2.1},
    "lamps": lamps(2.3, -2.3, 0.82, 0.86, 0.66, 1.49,
                   ([0.5, 0.05, 0.04], [0, 0.99, -2.2])),
    "doors": {
        "PintuKiri": ([-0.91, 0.67, 0.85], [panel([0.04, 0.58, 1.05], [0, 0, -0.52])]),
        "PintuDouble1": ([-0.91, 0.67, -0.22], [panel([0.04, 0.58, 0.95], [0, 0, -0.47])]),
        "PintuDouble2": ([-0.91, 0.67, -0.22], []),
        "PintuKanan": ([0.91, 0.67, 0.85], [panel([0.04, 0.58, 1.05], [0, 0, -0.52])]),
        "PintuAtas": ([0, 0.98, -1.45], [panel([1.6, 0.04, 0.82], [0, 0.02, -0.41])]),
        "PintuBawah": ([0, 0.45, -2.3], []),
    },
    "wipers": [[-0.62, 1.0, 1.12], [0.05, 1.0, 1.12]], "wiperLength": 0.6,
    "view": ([-0.38, 1.22, 0.3], 8, 3.2),
}

PICKUP = {
    "name": "PickUp", "mass": 1900, "centerOfMass": [0, 0.55, 0.4],
    "collider": [[1.86, 1.5, 5.3], [0, 1.15, 0]],
    "drive": car_drive([[1000, 250], [2000, 330], [3500, 350], [5000, 280]], 800, 5000,
                       [4.0, 2.4, 1.5, 1.0, 0.8], 3.9, "RearWheel", 3000, 5000, 1.0, 12000,
                       steer=38),
    "wheelRadius": 0.38, "wheelWidth": 0.26,
    "wheel": collider(0.38, 25, 0.26, 48000, 5200, 1.0),
    "wheelPositions": four(0.86, 0.62, 1.75, -1.6),
    "lightSpread": 0.65,
    "body": [
        box("Chassis", [1.2, 0.25, 5.2], [0, 0.62, 0], "Trim"),
        box("Front", [1.86, 0.72, 2.75], [0, 1.02, 1.28], "BODY"),
        box("Cab", [1.8, 0.7, 1.5], [0, 1.73, 0.5], "BODY"),
        box("Windscreen", [1.62, 0.56, 0.04], [0, 1.72, 1.27], "Glass", rot=[-20, 0, 0]),
        box("WindowL", [0.02, 0.45, 1.1], [-0.91, 1.78, 0.45], "Glass"),
        box("WindowR", [0.02, 0.45, 1.1], [0.91, 1.78, 0.45], "Glass"),
        box("RearWindow", [1.4, 0.4, 0.03], [0, 1.8, -0.26], "Glass"),
        box("Bed", [1.86, 0.12, 2.5], [0, 0.92, -1.37], "Trim"),
        box("BedL", [0.06, 0.55, 2.5], [-0.9, 1.2, -1.37], "BODY"),
        box("BedR", [0.06, 0.55, 2.5], [0.9, 1.2, -1.37], "BODY"),
        box("Headboard", [1.86, 0.6, 0.06], [0, 1.2, -0.12], "BODY"),
        box("Grille", [1.2, 0.3, 0.03], [0, 1.05, 2.66], "Chrome"),
    ],
    "frame": {"width": 1.86, "front": 2.65, "rear": -2.62, "bumper": 0.6, "sill": 0.62,
              "skirtFrom": -1.15, "skirtTo": 1.3, "spoilerWidth": 1.6, "spoilerY": 2.08,
              "spoilerZ": -0.12},
    "lamps": lamps(2.65, -2.62, 1.2, 1.1, 0.72, 2.08,
                   ([0.5, 0.05, 0.04], [0, 2.06, -0.22])),
    "doors": {
        "PintuKiri": ([-0.94, 1.4, 1.25], [panel([0.04, 1.1, 1.2], [0, 0, -0.6])]),
        "PintuDouble1": ([-0.94, 1.4, 0.0], []),
        "PintuDouble2": ([-0.94, 1.4, 0.0], []),
        "PintuKanan": ([0.94, 1.4, 1.25], [panel([0.04, 1.1, 1.2], [0, 0, -0.6])]),
        "PintuAtas": ([0, 2.08, -0.2], []),
        "PintuBawah": ([0, 0.95, -2.62], [panel([1.86, 0.55, 0.05], [0, 0.27, 0])]),
    },
    "wipers": [[-0.7, 1.45, 1.4], [0.05, 1.45, 1.4]], "wiperLength": 0.65,
    "view": ([-0.42, 1.8, 0.4], 9, 3.6),
}

MINIBUS = {
    "name": "Minibus", "mass": 1500, "centerOfMass": [0, 0.45, 0.1],
    "collider": [[1.7, 1.4, 4.4], [0, 1.1, 0]],
    "drive": {"maxSteerAngle": 35, "steerSpeed": 280,
              "torqueCurve": [[800, 200], [2500, 270], [4200, 300], [6000, 230]],
              "idleRPM": 800, "maxRPM": 6000, "engineBraking": 45,
              "gearRatios": [3.8, 2.3, 1.5, 1.1, 0.9], "reverseRatio": 3.5,
              "finalDriveRatio": 4.1, "drivetrainEfficiency": 0.9, "shiftUpRPM": 5400,
              "shiftDownRPM": 2200, "shiftTime": 0.3, "driveType": "RearWheel",
              "brakeTorque": 2600, "handbrakeTorque": 4200, "airDrag": 1.0, "antiRoll": 9000},
    "wheelRadius": 0.34, "wheelWidth": 0.22,
    "wheel": collider(0.34, 20, 0.25, 38000, 4200, 1.0),
    "wheelPositions": four(0.78, 0.5, 1.45, -1.4),
    "lightSpread": 0.6,
    "body": [
        box("Lower", [1.7, 0.9, 4.4], [0, 0.8, 0], "BODY"),
        box("Cabin", [1.66, 0.72, 3.6], [0, 1.61, -0.3], "BODY"),
        box("Windscreen", [1.5, 0.6, 0.04], [0, 1.62, 1.52], "Glass"),
        box("WindowL", [0.02, 0.5, 3.0], [-0.84, 1.64, -0.4], "Glass"),
        box("WindowR", [0.02, 0.5, 3.0], [0.84, 1.64, -0.4], "Glass"),
        box("Roof", [1.5, 0.06, 3.2], [0, 1.99, -0.4], "Trim"),
    ],
    "frame": {"width": 1.7, "front": 2.2, "rear": -2.2, "bumper": 0.45, "sill": 0.42,
              "skirtFrom": -1.0, "skirtTo": 1.05, "spoilerWidth": 1.4, "spoilerY": 2.02,
              "spoilerZ": -1.95},
    "lamps": {
        "front": ([1.3, 0.12, 0.05], [0, 0.98, 2.215]),
        "rear": ([1.3, 0.12, 0.05], [0, 0.98, -2.215]),
        "rearG": ([0.7, 0.06, 0.05], [0, 1.9, -2.115]),
        "indFL": ([0.16, 0.1, 0.05], [-0.76, 0.82, 2.215]),
        "indRL": ([0.16, 0.1, 0.05], [-0.76, 0.82, -2.215]),
        "indFR": ([0.16, 0.1, 0.05], [0.76, 0.82, 2.215]),
        "indRR": ([0.16, 0.1, 0.05], [0.76, 0.82, -2.215]),
        "strobeL": ([0.35, 0.12, 0.25], [-0.3, 2.08, 0.7]),
        "strobeR": ([0.35, 0.12, 0.25], [0.3, 2.08, 0.7]),
        "frontLight": [0, 0.98, 2.3], "rearLight": [0, 0.98, -2.35],
    },
    "doors": {
        "PintuKiri": ([-0.87, 1.2, 1.3], [panel([0.04, 1.4, 0.85], [0, 0, -0.43])]),
        "PintuDouble1": ([-0.87, 1.2, -1.0], [panel([0.04, 1.4, 0.7], [0, 0, 0.35])]),
        "PintuDouble2": ([-0.87, 1.2, 0.4], [panel([0.04, 1.4, 0.7], [0, 0, -0.35])]),
        "PintuKanan": ([0.87, 1.2, 1.3], [panel([0.04, 1.4, 0.85], [0, 0, -0.43])]),
        "PintuAtas": ([0, 1.98, -2.13], [panel([1.5, 1.1, 0.05], [0, -0.56, -0.02])]),
        "PintuBawah": ([0, 0.4, -2.2], []),
    },
    "wipers": [[-0.66, 1.36, 1.55], [0.04, 1.36, 1.55]], "wiperLength": 0.6,
    "view": ([-0.4, 1.65, 0.85], 8, 3.5),
}

BUS = {
    "name": "Bus", "mass": 11000, "centerOfMass": [0, 1.0, 0],
    "collider": [[2.5, 2.8, 11.0], [0, 1.9, 0]],
    "drive": {"maxSteerAngle": 42, "steerSpeed": 180,
              "torqueCurve": [[600, 900], [1200, 1300], [1800, 1300], [2500, 1000]],
              "idleRPM": 600, "maxRPM": 2500, "engineBraking": 250,
              "gearRatios": [6.5, 3.8, 2.4, 1.6, 1.2, 1.0], "reverseRatio": 6.0,
              "finalDriveRatio": 4.1, "drivetrainEfficiency": 0.88, "shiftUpRPM": 2200,
              "shiftDownRPM": 1000, "shiftTime": 0.5, "driveType": "RearWheel",
              "brakeTorque": 12000, "handbrakeTorque": 30000, "airDrag": 3.5, "antiRoll": 60000},
    "wheelRadius": 0.5, "wheelWidth": 0.32,
    "wheel": collider(0.5, 80, 0.3, 230000, 28000, 0.9),
    "wheelPositions": four(1.05, 0.85, 3.6, -2.6),
    "lightSpread": 0.9,
    "body": [
        box("Shell", [2.5, 2.6, 11.0], [0, 1.85, 0], "BODY"),
        box("Windscreen", [2.3, 1.2, 0.04], [0, 2.25, 5.51], "Glass"),
        box("WindowsL", [0.02, 0.9, 8.6], [-1.26, 2.4, -0.9], "Glass"),
        box("WindowsR", [0.02, 0.9, 9.4], [1.26, 2.4, -0.5], "Glass"),
        box("Stripe", [2.52, 0.15, 11.02], [0, 1.45, 0], "Trim"),
    ],
    "frame": {"width": 2.5, "front": 5.5, "rear": -5.5, "bumper": 0.65, "sill": 0.62,
              "skirtFrom": -2.0, "skirtTo": 3.0, "spoilerWidth": 2.2, "spoilerY": 3.15,
              "spoilerZ": -5.1},
    "lamps": {
        "front": ([1.9, 0.15, 0.05], [0, 1.0, 5.515]),
        "rear": ([1.9, 0.15, 0.05], [0, 1.05, -5.515]),
        "rearG": ([1.2, 0.08, 0.05], [0, 3.0, -5.515]),
        "indFL": ([0.2, 0.14, 0.05], [-1.12, 1.25, 5.515]),
        "indRL": ([0.2, 0.14, 0.05], [-1.12, 1.3, -5.515]),
        "indFR": ([0.2, 0.14, 0.05], [1.12, 1.25, 5.515]),
        "indRR": ([0.2, 0.14, 0.05], [1.12, 1.3, -5.515]),
        "strobeL": ([0.4, 0.15, 0.3], [-0.5, 3.22, 4.8]),
        "strobeR": ([0.4, 0.15, 0.3], [0.5, 3.22, 4.8]),
        "frontLight": [0, 1.0, 5.6], "rearLight": [0, 1.05, -5.6],
    },
    "doors": {
        "PintuKiri": ([-1.27, 1.7, 5.15], [panel([0.04, 2.3, 0.9], [0, 0, -0.45], "Glass")]),
        "PintuDouble1": ([-1.27, 1.7, -0.5], [panel([0.04, 2.3, 0.7], [0, 0, 0.35], "Glass")]),
        "PintuDouble2": ([-1.27, 1.7, 0.9], [panel([0.04, 2.3, 0.7], [0, 0, -0.35], "Glass")]),
        "PintuKanan": ([1.27, 1.6, 5.2], [panel([0.04, 1.9, 0.8], [0, 0, -0.4])]),
        "PintuAtas": ([0, 1.7, -5.53], [panel([2.0, 0.9, 0.05], [0, -0.45, 0], "Trim")]),
        "PintuBawah": ([0, 0.6, -5.5], []),
    },
    "wipers": [[-1.0, 1.7, 5.54], [0.05, 1.7, 5.54]], "wiperLength": 0.95,
    "view": ([-0.7, 2.6, 4.7], 16, 5.5),
}

TRUCK = {
    "name": "Truck", "mass": 7500, "centerOfMass": [0, 0.9, 0.5],
    "collider": [[2.4, 2.6, 8.0], [0, 1.9, 0]],
    "drive": {"maxSteerAngle": 38, "steerSpeed": 200,
              "torqueCurve": [[650, 700], [1200, 1100], [1700, 1150], [2400, 900]],
              "idleRPM": 650, "maxRPM": 2400, "engineBraking": 200,
              "gearRatios": [6.2, 3.7, 2.3, 1.5, 1.1, 0.85], "reverseRatio": 5.8,
              "finalDriveRatio": 4.3, "drivetrainEfficiency": 0.88, "shiftUpRPM": 2100,
              "shiftDownRPM": 1000, "shiftTime": 0.45, "driveType": "RearWheel",
              "brakeTorque": 9000, "handbrakeTorque": 22000, "airDrag": 2.8, "antiRoll": 45000},
    "wheelRadius": 0.5, "wheelWidth": 0.34,
    "wheel": collider(0.5, 60, 0.3, 160000, 20000, 0.9),
    "wheelPositions": four(1.0, 0.85, 2.9, -2.6),
    "lightSpread": 0.85,
    "body": [
        box("Cab", [2.3, 2.0, 1.9], [0, 1.95, 3.05], "BODY"),
        box("Windscreen", [2.1, 0.8, 0.04], [0, 2.45, 4.01], "Glass"),
        box("Chassis", [1.2, 0.3, 8.0], [0, 0.95, 0], "Trim"),
        box("Bed", [2.4, 0.2, 5.7], [0, 1.25, -1.05], "Trim"),
        box("SideL", [0.05, 0.8, 5.7], [-1.18, 1.75, -1.05], "Cargo"),
        box("SideR", [0.05, 0.8, 5.7], [1.18, 1.75, -1.05], "Cargo"),
        box("Headboard", [2.4, 1.2, 0.06], [0, 1.95, 1.8], "Cargo"),
    ],
    "frame": {"width": 2.3, "front": 4.0, "rear": -3.9, "bumper": 0.8, "sill": 1.0,
              "skirtFrom": -1.9, "skirtTo": 2.2, "spoilerWidth": 2.1, "spoilerY": 2.95,
              "spoilerZ": 2.3},
    "lamps": {
        "front": ([1.8, 0.15, 0.05], [0, 1.3, 4.015]),
        "rear": ([1.4, 0.12, 0.05], [0, 1.02, -3.93]),
        "rearG": ([1.0, 0.08, 0.05], [0, 2.9, 2.0]),
        "indFL": ([0.18, 0.12, 0.05], [-1.04, 1.3, 4.015]),
        "indRL": ([0.18, 0.12, 0.05], [-0.95, 1.02, -3.93]),
        "indFR": ([0.18, 0.12, 0.05], [1.04, 1.3, 4.015]),
        "indRR": ([0.18, 0.12, 0.05], [0.95, 1.02, -3.93]),
        "strobeL": ([0.4, 0.15, 0.3], [-0.5, 3.02, 3.2]),
        "strobeR": ([0.4, 0.15, 0.3], [0.5, 3.02, 3.2]),
        "frontLight": [0, 1.3, 4.1], "rearLight": [0, 1.02, -4.0],
    },
    "doors": {
        "PintuKiri": ([-1.17, 2.0, 3.95], [panel([0.04, 1.3, 1.0], [0, 0, -0.5])]),
        "PintuDouble1": ([-1.17, 2.0, 2.2], []),
        "PintuDouble2": ([-1.17, 2.0, 2.2], []),
        "PintuKanan": ([1.17, 2.0, 3.95], [panel([0.04, 1.3, 1.0], [0, 0, -0.5])]),
        "PintuAtas": ([0, 2.9, 2.1], []),
        "PintuBawah": ([0, 1.37, -3.9], [panel([2.4, 0.8, 0.05], [0, 0.4, 0], "Cargo")]),
    },
    "wipers": [[-0.95, 2.07, 4.04], [0.08, 2.07, 4.04]], "wiperLength": 0.85,
    "view": ([-0.55, 2.55, 3.1], 13, 5),
}

# The garage's cars in order; a car's position here is its car index.
KINDS = [HATCHBACK, SEDAN, PICKUP, MINIBUS, BUS, TRUCK]
PAINTS = [(0.78, 0.1, 0.1), (0.55, 0.62, 0.7), (0.16, 0.36, 0.2), (0.95, 0.8, 0.15),
          (0.12, 0.35, 0.75), (0.92, 0.45, 0.08)]


def write_png(path, width, height, pixel):
    rows = b"".join(b"\x00" + bytes(v for x in range(width) for v in pixel(x, y))
                    for y in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(rows, 9)))
        f.write(chunk(b"IEND", b""))


def paint(path, rgb):
    """A car's own paint: its colour, lighter towards the top, with a thin pinstripe."""
    def pixel(x, y):
        shade = 1.12 - 0.3 * y / 63
        if 40 <= y <= 41:
            return (235, 235, 235)
        return tuple(max(0, min(255, round(255 * c * shade))) for c in rgb)
    write_png(path, 64, 64, pixel)


def dump(value, indent=0):
    """JSON with objects one key a line and flat lists (numbers, names) on one line."""
    pad = "  " * indent
    if isinstance(value, dict):
        items = [pad + "  " + json.dumps(k) + ": " + dump(v, indent + 1).lstrip()
                 for k, v in value.items()]
        return pad + "{\n" + ",\n".join(items) + "\n" + pad + "}"
    if isinstance(value, list) and any(isinstance(v, (dict, list)) for v in value):
        if all(isinstance(v, list) and not any(isinstance(x, (dict, list)) for x in v)
               for v in value):
            return pad + "[" + ", ".join(json.dumps(v) for v in value) + "]"
        return pad + "[\n" + ",\n".join(dump(v, indent + 1) for v in value) + "\n" + pad + "]"
    return pad + json.dumps(value)


def write_text(path, text):
    with open(path, "w") as f:
        f.write(text)


def main():
    sys.path.insert(0, HERE)
    extensions = [importlib.import_module(name) for name in EXTENSIONS]
    materials = os.path.join(HERE, "materials")
    for i, (v, rgb) in enumerate(zip(KINDS, PAINTS)):
        paint(os.path.join(materials, "Paint%d.png" % i), rgb)
        write_text(os.path.join(materials, "Body%d.mat.json" % i),
                   json.dumps({"color": [1, 1, 1, 1], "mainTexture": MAT + "Paint%d" % i}) + "\n")
        write_text(os.path.join(materials, "Rim%d.mat.json" % i),
                   json.dumps({"color": [0.78, 0.79, 0.81, 1]}) + "\n")
        root = vehicle(v, i)
        for ext in extensions:
            ext.extend(v, root)
        write_text(os.path.join(HERE, "Vehicle%d.json" % i), dump({"object": root}) + "\n")


if __name__ == "__main__":
    main()
