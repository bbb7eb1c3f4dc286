#!/usr/bin/env python3
"""Writes the player vehicle templates Vehicle0 (minibus), Vehicle1 (bus) and Vehicle2 (truck).

Every template carries what the driving scene uses: the tag "Player", the vehicle physics and
sound components, CarInput (disabled until the scene enables it), the lamp, door and wiper
holders with their surfaces, lights, hinges and wipers. Run: python3 assets/vehicles/make_vehicles.py
"""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
MAT = "vehicles/materials/"


def box(name, size, pos, mat, rot=None, oid=None):
    o = {"name": name, "position": pos,
         "components": [{"type": "ProceduralMesh", "shape": "Box", "size": size},
                        {"type": "MeshRenderer", "materials": [MAT + mat]}]}
    if rot:
        o["rotation"] = rot
    if oid:
        o["id"] = oid
    return o


def wheel(name, pos, radius, width, collider):
    wid = "w" + name
    return {
        "id": wid, "name": "Wheel" + name, "position": pos,
        "components": [dict({"type": "WheelCollider", "radius": radius}, **collider)],
        "children": [{
            "name": "Visual",
            "components": [{"type": "WheelMesh", "wheel": "#" + wid}],
            "children": [
                {"name": "Tyre", "rotation": [0, 0, 90],
                 "components": [{"type": "ProceduralMesh", "shape": "Cylinder",
                                 "size": [2 * radius, width, 2 * radius], "segments": 20},
                                {"type": "MeshRenderer", "materials": [MAT + "Tyre"]}]},
                {"name": "Rim", "rotation": [0, 0, 90],
                 "components": [{"type": "ProceduralMesh", "shape": "Cylinder",
                                 "size": [1.2 * radius, width + 0.02, 1.2 * radius],
                                 "segments": 12},
                                {"type": "MeshRenderer", "materials": [MAT + "Rim"]}]},
            ]}],
    }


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


# Driver's eye (where the cab camera sits), chase distance and height, per vehicle.
VIEWS = {"Minibus": ([-0.4, 1.65, 1.05], 8, 3.5), "Bus": ([-0.7, 2.6, 4.7], 16, 5.5),
         "Truck": ([-0.55, 2.55, 3.3], 13, 5)}


def cab(v):
    eye, _, _ = VIEWS[v["name"]]
    wheel_pos = [eye[0], eye[1] - 0.45, eye[2] + 0.45]
    return [
        {"id": "DriverView", "name": "DriverView", "position": eye,
         "components": [{"type": "CameraRotate"}]},
        {"id": "SteeringWheel", "name": "SteeringWheel", "position": wheel_pos,
         "rotation": [-30, 0, 0],
         "children": [box("Rim", [0.38, 0.38, 0.04], [0, 0, 0], "Trim"),
                      box("Spoke", [0.36, 0.05, 0.05], [0, 0, -0.01], "Body0")]},
    ]


def vehicle(v, index):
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
    wheels = [wheel(n, p, v["wheelRadius"], v["wheelWidth"], v["wheel"])
              for n, p in zip(("FL", "FR", "RL", "RR"), v["wheelPositions"])]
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
             "steeringWheel": "#SteeringWheel", "viewDistance": VIEWS[v["name"]][1],
             "viewHeight": VIEWS[v["name"]][2]},
        ],
        "children": wheels + [{"name": "Body", "children": v["body"]}] + lamps + lights +
                    doors + wipers + cab(v),
    }
    return {"object": root}


def collider(radius, mass, travel, spring, damper, grip):
    return {"mass": mass, "suspensionDistance": travel, "suspensionSpring": spring,
            "suspensionDamper": damper, "forwardFriction": grip, "sidewaysFriction": grip,
            "forceAppPointDistance": 0.3}


def four(x, y, zf, zr):
    return [[-x, y, zf], [x, y, zf], [-x, y, zr], [x, y, zr]]


def panel(size, offset, mat):
    return box("Panel", size, offset, mat)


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
    "wheelPositions": four(0.74, 0.5, 1.45, -1.4),
    "lightSpread": 0.6,
    "body": [
        box("Lower", [1.7, 0.9, 4.4], [0, 0.8, 0], "Body0"),
        box("Cabin", [1.66, 0.72, 3.6], [0, 1.61, -0.3], "Body0"),
        box("Windscreen", [1.5, 0.6, 0.04], [0, 1.62, 1.52], "Glass"),
        box("WindowL", [0.02, 0.5, 3.0], [-0.84, 1.64, -0.4], "Glass"),
        box("WindowR", [0.02, 0.5, 3.0], [0.84, 1.64, -0.4], "Glass"),
        box("BumperF", [1.74, 0.2, 0.1], [0, 0.45, 2.22], "Trim"),
        box("BumperR", [1.74, 0.2, 0.1], [0, 0.45, -2.22], "Trim"),
        box("Roof", [1.5, 0.06, 3.2], [0, 1.99, -0.4], "Trim"),
    ],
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
        "PintuKiri": ([-0.87, 1.2, 1.3], [panel([0.04, 1.4, 0.85], [0, 0, -0.43], "Body0")]),
        "PintuDouble1": ([-0.87, 1.2, -1.0], [panel([0.04, 1.4, 0.7], [0, 0, 0.35], "Body0")]),
        "PintuDouble2": ([-0.87, 1.2, 0.4], [panel([0.04, 1.4, 0.7], [0, 0, -0.35], "Body0")]),
        "PintuKanan": ([0.87, 1.2, 1.3], [panel([0.04, 1.4, 0.85], [0, 0, -0.43], "Body0")]),
        "PintuAtas": ([0, 1.98, -2.13], [panel([1.5, 1.1, 0.05], [0, -0.56, -0.02], "Body0")]),
        "PintuBawah": ([0, 0.4, -2.2], []),
    },
    "wipers": [[-0.66, 1.36, 1.55], [0.04, 1.36, 1.55]], "wiperLength": 0.6,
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
        box("Shell", [2.5, 2.6, 11.0], [0, 1.85, 0], "Body1"),
        box("Windscreen", [2.3, 1.2, 0.04], [0, 2.25, 5.51], "Glass"),
        box("WindowsL", [0.02, 0.9, 8.6], [-1.26, 2.4, -0.9], "Glass"),
        box("WindowsR", [0.02, 0.9, 9.4], [1.26, 2.4, -0.5], "Glass"),
        box("BumperF", [2.54, 0.3, 0.12], [0, 0.65, 5.52], "Trim"),
        box("BumperR", [2.54, 0.3, 0.12], [0, 0.65, -5.52], "Trim"),
        box("Stripe", [2.52, 0.15, 11.02], [0, 1.45, 0], "Trim"),
    ],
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
        "PintuKanan": ([1.27, 1.6, 5.2], [panel([0.04, 1.9, 0.8], [0, 0, -0.4], "Body1")]),
        "PintuAtas": ([0, 1.7, -5.53], [panel([2.0, 0.9, 0.05], [0, -0.45, 0], "Trim")]),
        "PintuBawah": ([0, 0.6, -5.5], []),
    },
    "wipers": [[-1.0, 1.7, 5.54], [0.05, 1.7, 5.54]], "wiperLength": 0.95,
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
        box("Cab", [2.3, 2.0, 1.9], [0, 1.95, 3.05], "Body2"),
        box("Windscreen", [2.1, 0.8, 0.04], [0, 2.45, 4.01], "Glass"),
        box("Chassis", [1.2, 0.3, 8.0], [0, 0.95, 0], "Trim"),
        box("Bed", [2.4, 0.2, 5.7], [0, 1.25, -1.05], "Trim"),
        box("SideL", [0.05, 0.8, 5.7], [-1.18, 1.75, -1.05], "Cargo"),
        box("SideR", [0.05, 0.8, 5.7], [1.18, 1.75, -1.05], "Cargo"),
        box("Headboard", [2.4, 1.2, 0.06], [0, 1.95, 1.8], "Cargo"),
        box("BumperF", [2.4, 0.3, 0.12], [0, 0.8, 4.02], "Trim"),
    ],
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
        "PintuKiri": ([-1.17, 2.0, 3.95], [panel([0.04, 1.3, 1.0], [0, 0, -0.5], "Body2")]),
        "PintuDouble1": ([-1.17, 2.0, 2.2], []),
        "PintuDouble2": ([-1.17, 2.0, 2.2], []),
        "PintuKanan": ([1.17, 2.0, 3.95], [panel([0.04, 1.3, 1.0], [0, 0, -0.5], "Body2")]),
        "PintuAtas": ([0, 2.9, 2.1], []),
        "PintuBawah": ([0, 1.37, -3.9], [panel([2.4, 0.8, 0.05], [0, 0.4, 0], "Cargo")]),
    },
    "wipers": [[-0.95, 2.07, 4.04], [0.08, 2.07, 4.04]], "wiperLength": 0.85,
}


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


def main():
    for i, v in enumerate((MINIBUS, BUS, TRUCK)):
        with open(os.path.join(HERE, "Vehicle%d.json" % i), "w") as f:
            f.write(dump(vehicle(v, i)) + "\n")


if __name__ == "__main__":
    main()
