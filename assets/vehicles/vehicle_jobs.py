"""The job parts of the player vehicles, added by make_vehicles.py through extend(kind, root).

Every car carries the three job sensors (passengers, cargo, ferry) and:
- a passenger point (where a boarding stop's passenger group is attached) and the object tagged
  "Waypoint" with ten seat paths, one per seat number. Each path starts on the ground beside the
  left door and ends on its seat with the action "Sit". The bus and the minibus have rows of
  seats seen through their windows; the smaller cars take their passengers in at the door
  (their paths end in the doorway with "Hilang");
- a load point whose first child is the cargo carried: the pick-up and the truck start with
  their own load on the bed, the others with an empty roof rack.
Coordinates are the car's own (x right, y up, z forward), the ground at y 0.
"""
MAT = "vehicles/materials/"

# Seats of the open cabins, in seat-number order: (x, z). The cushion tops are at `cushion`.
MINIBUS_SEATS = [(0.42, 0.8), (0.0, -0.35), (0.42, -0.35), (-0.42, -1.2), (0.0, -1.2),
                 (0.42, -1.2), (-0.42, -1.95), (0.0, -1.95), (0.42, -1.95), (0.0, 0.8)]
BUS_SEATS = [(x, z) for z in (3.3, 2.4) for x in (0.4, 0.85, -0.4, -0.85)] + [(0.4, 1.5),
                                                                             (0.85, 1.5)]
BUS_EMPTY_SEATS = [(x, z) for z in (-1.3, -2.2, -3.1, -4.0, -4.9)
                   for x in (0.4, 0.85, -0.4, -0.85)] + [(x, 1.5) for x in (-0.4, -0.85)]

# Per kind: the door the passengers use (outside point on the ground, x and z of the doorway,
# the floor inside), the aisle's x, the seats (None: the car has no open cabin) and where the
# cargo sits with what the car starts carrying.
JOBS = {
    "Hatchback": {"door": (-0.86, -0.8, 0.34), "aisle": None, "seats": None,
                  "load": (0, 1.56, -0.45), "start": "rack", "rack": (1.3, 1.6)},
    "Sedan": {"door": (-0.91, -0.7, 0.36), "aisle": None, "seats": None,
              "load": (0, 1.52, -0.25), "start": "rack", "rack": (1.3, 1.5)},
    "PickUp": {"door": (-0.94, 0.65, 0.62), "aisle": None, "seats": None,
               "load": (0, 0.98, -1.37), "start": "pickup"},
    "Minibus": {"door": (-0.87, -0.3, 0.5), "aisle": -0.65, "seats": MINIBUS_SEATS,
                "cushion": 0.85, "load": (0, 2.03, -0.4), "start": "rack", "rack": (1.4, 2.8)},
    "Bus": {"door": (-1.25, 4.7, 1.0), "aisle": 0.0, "seats": BUS_SEATS, "cushion": 1.45,
            "load": (0, 3.16, -1.0), "start": "rack", "rack": (2.0, 5.0)},
    "Truck": {"door": (-1.17, 3.45, 1.5), "aisle": None, "seats": None,
              "load": (0, 1.35, -1.05), "start": "truck"},
}

# Half the seated figure's hip height: a passenger's feet stand this far below the cushion top.
SEATED_HIP = 0.5


def box(name, size, pos, mat, rot=None):
    o = {"name": name, "position": [round(v, 4) for v in pos],
         "components": [{"type": "ProceduralMesh", "shape": "Box", "size": size},
                        {"type": "MeshRenderer", "materials": [MAT + mat]}]}
    if rot:
        o["rotation"] = rot
    return o


def cylinder(name, diameter, length, pos, mat, rot=(0, 0, 0)):
    return {"name": name, "position": list(pos), "rotation": list(rot),
            "components": [{"type": "ProceduralMesh", "shape": "Cylinder",
                            "size": [diameter, length, diameter], "segments": 14},
                           {"type": "MeshRenderer", "materials": [MAT + mat]}]}


def waypoint(pos, action=""):
    w = {"type": "Waypoint"}
    if action:
        w["callFunction"] = action
    return {"name": "Point", "position": [round(v, 3) for v in pos], "components": [w]}


def without_repeats(points):
    out = []
    for p in points:
        if not out or max(abs(a - b) for a, b in zip(out[-1], p)) > 0.05:
            out.append(p)
    return out


def seat_path(job, seat):
    """From the ground beside the door, up into the doorway, along the aisle to just behind the
    seat and onto it, so the passenger sits facing forward."""
    door_x, door_z, floor = job["door"]
    outside = (door_x - 1.3, 0.0, door_z)
    step = (door_x - 0.5, floor * 0.5, door_z)
    doorway = (door_x + 0.25, floor, door_z)
    if seat is None:
        return [waypoint(outside), waypoint(step), waypoint(doorway, "Hilang")]
    x, z = seat
    aisle = job["aisle"]
    behind = z - 0.4
    sit = (x, job["cushion"] - SEATED_HIP, z)
    points = without_repeats([outside, step, doorway, (aisle, floor, door_z),
                              (aisle, floor, behind), (x, floor, behind)])
    return [waypoint(p) for p in points] + [waypoint(sit, "Sit")]


def seat_paths(job):
    seats = job["seats"] or [None] * 10
    holders = [{"id": "SeatPath%d" % (i + 1), "name": "SeatPath%d" % (i + 1),
                "components": [{"type": "WaypointsHolder"}],
                "children": seat_path(job, seat)} for i, seat in enumerate(seats)]
    manager = {"type": "WaypointManager",
               **{"waypoint%d" % (i + 1): "#SeatPath%d" % (i + 1) for i in range(10)}}
    return {"name": "SeatPaths", "tag": "Waypoint", "components": [manager],
            "children": holders}


def seat(name, x, z, cushion):
    """A cushion and backrest; the cushion's top at `cushion`."""
    return {"name": name, "position": [x, 0, z], "children": [
        box("Cushion", [0.4, 0.1, 0.42], [0, cushion - 0.05, 0.02], "Interior"),
        box("Back", [0.4, 0.55, 0.08], [0, cushion + 0.22, -0.22], "Interior", rot=[-8, 0, 0]),
        box("Leg", [0.06, cushion - 0.12, 0.3], [0, (cushion - 0.12) / 2 + 0.1, 0], "Trim")]}


def seats(job, empty=()):
    c = job["cushion"]
    return {"name": "Seats", "children":
            [seat("Seat%d" % (i + 1), x, z, c) for i, (x, z) in enumerate(job["seats"])] +
            [seat("Spare%d" % (i + 1), x, z, c) for i, (x, z) in enumerate(empty)]}


# --- loads ------------------------------------------------------------------------------------

def roof_rack(width, length, y):
    bars = [box("Bar", [width, 0.04, 0.05], [0, y + 0.06, z], "Trim")
            for z in (-length / 2, 0, length / 2)]
    rails = [box("Rail", [0.04, 0.06, length], [side * width / 2, y + 0.08, 0], "Trim")
             for side in (-1, 1)]
    feet = [box("Foot", [0.06, 0.08, 0.08], [side * width / 2, y + 0.02, z], "Trim")
            for side in (-1, 1) for z in (-length / 2, length / 2)]
    return {"name": "RoofRack", "children": bars + rails + feet}


def start_load(job):
    """The load a car is authored with: the first child of its load point."""
    kind = job["start"]
    if kind == "pickup":  # a spare tyre and two jerrycans
        return {"name": "TyreAndJerrycans", "children": [
            cylinder("Tyre", 0.7, 0.22, [0.35, 0.11, 0.4], "Tyre"),
            box("JerrycanA", [0.18, 0.45, 0.34], [-0.6, 0.225, -0.8], "Accent"),
            box("JerrycanB", [0.18, 0.45, 0.34], [-0.38, 0.225, -0.8], "Accent")]}
    if kind == "truck":  # empty pallets
        return {"name": "EmptyPallets", "children": [
            box("Pallet%d" % i, [1.2, 0.14, 1.0], [0, 0.07 + 0.15 * i, -2.0], "Cargo")
            for i in range(3)]}
    return {"name": "EmptyLoad"}


def extend(kind, root):
    job = JOBS[kind["name"]]
    body_parts = root["children"][-1]["children"]  # under AirSus: rides on the suspension
    if job["seats"]:
        spare = BUS_EMPTY_SEATS if kind["name"] == "Bus" else ()
        body_parts.append(seats(job, spare))
    if job["start"] == "rack":
        body_parts.append(roof_rack(job["rack"][0], job["rack"][1], job["load"][1] - 0.1))
    body_parts.append({"id": "PassengerPoint", "name": "PassengerPoint",
                       "position": [0, job["door"][2], 0]})
    body_parts.append(seat_paths(job))
    body_parts.append({"id": "LoadPoint", "name": "LoadPoint", "position": list(job["load"]),
                       "children": [start_load(job)]})
    root["components"] += [
        {"type": "PenumpangManager", "pickupPoint": "#PassengerPoint"},
        {"type": "PickupManager", "pickupPoint": "#LoadPoint"},
        {"type": "KapalManager"},
    ]

