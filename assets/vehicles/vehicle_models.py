"""Puts each player car's model (assets/vehicles/models/<kind>.glb, written by
tools/make_vehicle_models.py) on its template: the body, the lamp surfaces, the side doors on
their hinges, the stock bumpers and the steering wheel draw the model's parts; what the model has no part for stays
as the garage built it. What the air suspension carries is drawn merged (StaticBatching).

A make_vehicles.py extension: extend(kind, root) is called with the kind's table and the
template's root object before it is written.
"""
import os

MAT = "vehicles/materials/"
HERE = os.path.dirname(os.path.abspath(__file__))
WHEEL_TILT = 20  # degrees: the rim's top leans that much towards the dash
WHEEL_REACH = 0.5  # metres from the driver's eyes to the steering wheel, as the models' cabs have it

# The model's materials and the game's material each one is drawn with ("BODY": the car's own).
MATERIALS = {"Paint": "BODY", "Glass": "Glass", "Trim": "Trim", "Chrome": "Chrome",
             "Interior": "Interior", "Cargo": "Cargo", "LampuMati": "LampuMati"}
LAMPS = ("LampuDepan", "LampuBelakang", "LampuBelakangG", "LampuRetingKiri", "LampuRetingKiriG",
         "LampuRetingKanan", "LampuRetingKananG")
DOORS = ("PintuKiri", "PintuDouble1", "PintuDouble2", "PintuKanan")
# Rear hatches and lids the model shapes itself: their flat stand-in panels go.
MODELLED_REAR = {"Hatchback": ("PintuAtas",), "Sedan": ("PintuAtas",),
                 "Minibus": ("PintuAtas",), "Bus": ("PintuAtas",)}


def read_model(path):
    """{mesh part name: model material} of a .glb, and {part: (min, max)} of its positions in
    the game's space, read from its JSON chunk."""
    import json
    import struct
    with open(path, "rb") as f:
        data = f.read()
    length = struct.unpack("<I", data[12:16])[0]
    doc = json.loads(data[20:20 + length])
    names = [m["name"] for m in doc["materials"]]
    parts, bounds = {}, {}
    for mesh in doc["meshes"]:
        prims = mesh["primitives"]
        for p in prims:
            name = mesh["name"] if len(prims) == 1 else mesh["name"] + "/" + names[p["material"]]
            parts[name] = names[p["material"]]
            a = doc["accessors"][p["attributes"]["POSITION"]]
            # glTF's x is the game's -x
            bounds[name] = ([-a["max"][0], a["min"][1], a["min"][2]],
                            [-a["min"][0], a["max"][1], a["max"][2]])
    return parts, bounds


def glows(lamp_bounds, holder_at, colour, size, front):
    """A halo on each of a pair of lamps (the lamp mesh holds both, left and right), placed
    under the light object that is on while they are lit."""
    lo, hi = lamp_bounds
    inset = min(0.2, (hi[0] - lo[0]) / 4)
    y = (lo[1] + hi[1]) / 2
    z = hi[2] + 0.03 if front else lo[2] - 0.03
    out = []
    for side, x in (("L", lo[0] + inset), ("R", hi[0] - inset)):
        at = [round(x - holder_at[0], 4), round(y - holder_at[1], 4), round(z - holder_at[2], 4)]
        out.append({"name": "Glow" + side, "position": at,
                    "components": [{"type": "Glow", "color": colour, "size": size}]})
    return out


def drawn(name, model, part, material, body, position=None, oid=None):
    mat = MATERIALS.get(material, material)
    o = {"name": name,
         "components": [{"type": "MeshFilter", "mesh": model + "#" + part},
                        {"type": "MeshRenderer", "materials": [MAT + (body if mat == "BODY" else mat)]}]}
    if position:
        o["position"] = position
    if oid:
        o["id"] = oid
    return o


def walk(o):
    yield o
    for c in o.get("children", []):
        yield from walk(c)


def extend(kind, root):
    model = "vehicles/models/" + kind["name"].lower()
    path = os.path.join(HERE, "models", kind["name"].lower() + ".glb")
    if not os.path.exists(path):
        return
    parts, bounds = read_model(path)
    view = next(c for c in root["components"] if c["type"] == "VehicleView")
    body = "Body%d" % view["carID"]
    by_id = {o["id"]: o for o in walk(root) if "id" in o}
    by_name = {o["name"]: o for o in walk(root)}

    shell = sorted(p for p in parts if p.startswith("Shell/"))
    by_name["Body"]["children"] = [drawn(p.split("/")[1], model, p, parts[p], body) for p in shell]

    for lamp in LAMPS:
        if lamp in parts and lamp in by_id:
            o = by_id[lamp]
            o.clear()
            o.update(drawn(lamp, model, lamp, parts[lamp], body, oid=lamp))

    for door in DOORS:
        pieces = sorted(p for p in parts if p.startswith(door + "/"))
        if pieces and door in by_id:
            hinge = by_id[door]
            back = [-v for v in hinge["position"]]
            hinge["children"] = [drawn(p.split("/")[1], model, p, parts[p], body, back)
                                 for p in pieces]
    for door in MODELLED_REAR.get(kind["name"], ()):
        if door in by_id:
            by_id[door]["children"] = []

    for group, part in (("FrontBumper0", "BumperFront"), ("RearBumper0", "BumperRear")):
        if part in parts and group in by_id:
            by_id[group]["children"] = [drawn("Bar", model, part, parts[part], body)]

    # The round steering wheel of the model (it turns about its own z axis, as the box did),
    # within the driver's reach and low enough to leave the road in view; the model's
    # dashboard stands just beyond it.
    if "SteeringWheel" in parts and "SteeringWheel" in by_id:
        eye = by_id["DriverView"]["position"]
        wheel = by_id["SteeringWheel"]
        wheel["position"] = [eye[0], round(eye[1] - 0.4, 3), round(eye[2] + WHEEL_REACH, 3)]
        wheel["rotation"] = [WHEEL_TILT, 0, 0]  # its top leans towards the dash
        by_id["SteeringWheel"]["children"] = [
            drawn("Wheel", model, "SteeringWheel", parts["SteeringWheel"], body)]

    # Wiper blades: thin and black, as seen from the cab just beyond the windscreen.
    for wiper in ("WiperKiri", "WiperKanan"):
        for blade in by_id.get(wiper, {}).get("children", []):
            for c in blade["components"]:
                if c["type"] == "ProceduralMesh":
                    c["size"] = [c["size"][0], 0.014, 0.022]
                elif c["type"] == "MeshRenderer":
                    c["materials"] = [MAT + "Trim"]

    # Halos on the head and tail lamps while they are lit (Graphic Medium and High).
    for light, lamp, colour, size, front in (
            ("LampuNyalaDepan", "LampuDepan", [1, 0.92, 0.75, 1], 1.1, True),
            ("LampuNyalaBelakang", "LampuBelakang", [1, 0.1, 0.05, 1], 0.7, False)):
        if light in by_id and lamp in bounds:
            holder = by_id[light]
            holder.setdefault("children", []).extend(
                glows(bounds[lamp], holder.get("position", [0, 0, 0]), colour, size, front))

    # The tail lamps' red light reaches the road just behind the car, not into its own cabin.
    rear = by_id.get("LampuNyalaBelakang")
    if rear is not None:
        for light in [c for c in rear.get("components", []) if c["type"] == "Light"]:
            rear["components"].remove(light)
            rear.setdefault("children", []).append(
                {"name": "Spill", "position": [0, 0, -0.3], "components": [dict(light, range=3)]})

    # Everything the suspension carries moves as one: drawn merged per material (the doors,
    # wipers and steering wheel leave the merge when they first move).
    air = by_id.get("AirSus")
    if air is not None:
        air.setdefault("components", []).append({"type": "StaticBatching", "chunkSize": 1000})
