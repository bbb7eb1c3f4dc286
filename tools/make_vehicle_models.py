#!/usr/bin/env python3
"""Writes the vehicle models (.glb): the six player kinds to assets/vehicles/models/ and the
fifteen traffic kinds to assets/traffic/models/.

Player kinds take their size, wheels and doors from the garage's tables in
assets/vehicles/make_vehicles.py; traffic kinds from their templates in assets/traffic/ (collider
and wheel colliders). Each model holds, in the vehicle's own space (the template's origin):

    Shell/Paint Shell/Glass Shell/Trim [Shell/Chrome Shell/Interior Shell/Cargo]   the body
                                                           (player kinds; traffic: see below)
    PintuKiri/… PintuKanan/… PintuDouble1/… PintuDouble2/…   side doors cut out of the body
                                                           (player kinds with those hinges)
    BumperFront BumperRear                                 (player kinds; traffic: in Shell/Trim)
    LampuDepan LampuBelakang LampuBelakangG LampuRetingKiri LampuRetingKiriG LampuRetingKanan
    LampuRetingKananG                                      lamp surfaces (material "LampuMati")
    Tyre Rim                                               a wheel at the origin, axle along x
    SteeringWheel                                          (player kinds) about the z axis at the
                                                           origin, the driver on its -z side

Traffic kinds are drawn in fewer calls: Shell/Paint, Shell/Fixed (glass, trim, chrome, cargo
and riders in vertex colours), Lamps (head and tail lamps in vertex colours) and Wheel (tyre
and rim) at the origin.

"Paint" carries the livery: its texture coordinates show the picture along each side.
Run: python3 tools/make_vehicle_models.py
"""
import importlib
import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from glb import Glb, Mesh  # noqa: E402
import vehicle_shapes as vs  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, ".."))
ASSETS = os.path.join(ROOT, "assets")

# Colours of the models' own materials (what a model shows when placed as it is, e.g. a parked
# car); templates put the game's materials on the parts.
COLOURS = {"Glass": (0.16, 0.22, 0.28, 1), "Trim": (0.1, 0.1, 0.11, 1),
           "Chrome": (0.8, 0.82, 0.85, 1), "Interior": (0.22, 0.2, 0.19, 1),
           "LampuMati": (0.62, 0.62, 0.6, 1), "Tyre": (0.08, 0.08, 0.08, 1),
           "Rim": (0.72, 0.73, 0.75, 1), "Cargo": (0.75, 0.72, 0.66, 1),
           "LampFront": (1, 0.97, 0.86, 1), "LampRear": (0.75, 0.06, 0.05, 1),
           "Rider": (0.2, 0.3, 0.55, 1), "Helmet": (0.9, 0.9, 0.92, 1)}
EMISSIVE = {"LampFront": (0.9, 0.85, 0.6), "LampRear": (0.6, 0.02, 0.02), "Lamps": (0.9, 0.9, 0.9)}


class Dims:
    """What a style needs: the body's ends, width and top, and the wheels (z, y, radius)."""

    def __init__(self, front, rear, width, top, wheels, sill=None, eye=None):
        self.front, self.rear, self.width, self.top = front, rear, width, top
        self.eye = eye  # the driver's eyes (player kinds: the cab is furnished round them)
        self.wheels = sorted(wheels, reverse=True)
        r = self.wheels[0][2]
        self.sill = sill if sill is not None else self.wheels[0][1] - r * 0.35
        self.length = front - rear
        self.coarse = False  # build the far-away version: fewer points, no cabin inside

    def arches(self, extra=0.07):
        return [(z, y - 0.02, r + extra) for z, y, r in self.wheels]


# --- styles: the body lines of each kind ----------------------------------------------------

def coarse(body, d):
    body.coarse = d.coarse
    return body


def car(d, kind):
    """Saloon, hatchback, coupé and SUV lines from the overall size."""
    L, f, r, top = d.length, d.front, d.rear, d.top
    hw = d.wheels[0][1] + d.wheels[0][2]  # wheel top
    belt_h = hw + 0.12 if kind != "suv" else hw + 0.16
    nose = belt_h - 0.12
    cowl = f - L * (0.27 if kind != "coupe" else 0.32)
    roof_front = cowl - L * (0.16 if kind != "suv" else 0.11)
    if kind == "hatch":
        roof_rear, glass_foot, deck = r + L * 0.12, r + 0.1, belt_h + 0.02
    elif kind == "suv":
        roof_rear, glass_foot, deck = r + L * 0.06, r + 0.04, belt_h + 0.04
    elif kind == "coupe":
        roof_rear, glass_foot, deck = r + L * 0.36, r + L * 0.15, belt_h
    else:
        roof_rear, glass_foot, deck = r + L * 0.3, r + L * 0.2, belt_h
    belt = [(f, nose), (f - 0.35, nose + 0.06), (cowl, belt_h), (glass_foot, deck),
            (r, deck - 0.04)]
    roof = [(cowl, belt_h), (roof_front, top - 0.02), (roof_rear, top - 0.02), (glass_foot, deck)]
    b_pillar = (roof_front + roof_rear) / 2 + (0.05 if kind != "coupe" else 0.5)
    return coarse(vs.Body(f, r, d.width, d.sill, belt, roof, d.arches(), plan=0.28,
                          tumble=0.14 if kind != "suv" else 0.1,
                          pillars=[b_pillar] if kind != "coupe" else [],
                          windows=(cowl - 0.02, glass_foot + 0.02) if kind in ("hatch", "suv") else None,
                          roof_round=0.12, sill_round=0.1, shoulder=0.07), d)


def pickup(d):
    f, r, top = d.front, d.rear, d.top
    hw = d.wheels[0][1] + d.wheels[0][2]
    belt_h = hw + 0.14
    cowl = f - d.length * 0.26
    cab_back = r + d.length * 0.48
    belt = [(f, belt_h - 0.1), (f - 0.35, belt_h - 0.04), (cowl, belt_h), (cab_back, belt_h + 0.02),
            (cab_back - 0.02, belt_h - 0.45), (r, belt_h - 0.45)]
    roof = [(cowl, belt_h), (cowl - 0.45, top - 0.02), (cab_back + 0.05, top - 0.02),
            (cab_back, belt_h + 0.02)]
    return coarse(vs.Body(f, r, d.width, d.sill, belt, roof, d.arches(), plan=0.22, tumble=0.08,
                          windows=(cowl - 0.02, cab_back + 0.02), roof_round=0.1), d), belt_h, cab_back


def one_box(d, nose_len, face_top, pillars, rear_glass=True, plan=0.22, bonnet=None):
    """Vans, minibuses and buses: a short or no bonnet, a tall level roof, glass in the ends."""
    f, r, top = d.front, d.rear, d.top
    hw = d.wheels[0][1] + d.wheels[0][2]
    belt_h = hw + 0.2 if bonnet is None else bonnet
    if nose_len > 0:
        cowl = f - nose_len
        belt = [(f, belt_h - 0.08), (cowl, belt_h), (r, belt_h)]
        roof = [(cowl, belt_h), (cowl - nose_len * 0.9, top - 0.03), (r, top - 0.03)]
        windows = (cowl - nose_len * 0.9 - 0.02, r + 0.15)
        face = None
    else:
        belt = [(f, belt_h), (r, belt_h)]
        roof = [(f, top - 0.03), (r, top - 0.03)]
        windows = (f - 0.1, r + 0.25)
        face = (belt_h + 0.08, face_top)
    back = (belt_h + 0.35, top - 0.2) if rear_glass else None
    return coarse(vs.Body(f, r, d.width, d.sill, belt, roof, d.arches(), plan=plan, tumble=0.04,
                          face_glass=face, rear_glass=back, pillars=pillars, windows=windows,
                          roof_round=0.16, sill_round=0.08, shoulder=0.04, face_bulge=0.02), d)


def cab_over(d, cab_rear, top):
    """A lorry's cab over the front axle: flat front with the windscreen in it."""
    f = d.front
    belt_h = top - 0.95
    belt = [(f, belt_h), (cab_rear, belt_h)]
    roof = [(f, top), (cab_rear, top)]
    arches = [a for a in d.arches(0.08) if a[0] > cab_rear]
    return coarse(vs.Body(f, cab_rear, d.width, d.sill, belt, roof, arches, plan=0.18, tumble=0.05,
                          face_glass=(belt_h + 0.06, top - 0.18), windows=(f - 0.15, f - 1.1),
                          roof_round=0.14, shoulder=0.05, face_bulge=0.02), d)


# --- parts on a body -----------------------------------------------------------------------

def mesh_of(parts, part, mat):
    return parts.setdefault(part, {}).setdefault(mat, Mesh())


def front_parts(parts, body, d, lamp_y, lamp_w, lamp_h, player, grille=True):
    f, r = body.front, body.rear
    hw = d.width / 2
    lx = hw - 0.12 - lamp_w / 2
    z = f + body.face_bulge * 0.5
    lamps = mesh_of(parts, "LampuDepan" if player else "LampFront",
                    "LampuMati" if player else "LampFront")
    for s in (1, -1):
        vs.lens(lamps, (s * lx, lamp_y, z), lamp_w, lamp_h, 0.03, (0, 0, 1), r=min(lamp_h / 2.5, 0.05))
    ind_y = lamp_y - lamp_h / 2 - 0.06
    for s, name in ((-1, "LampuRetingKiri"), (1, "LampuRetingKanan")):
        m = mesh_of(parts, name, "LampuMati") if player else mesh_of(parts, "LampFront", "LampFront")
        vs.lens(m, (s * (hw - 0.13), ind_y, z), 0.14, 0.06, 0.025, (0, 0, 1), r=0.02)
    if grille:
        trim = mesh_of(parts, "Shell", "Trim")
        vs.lens(trim, (0, lamp_y - 0.02, z), 2 * lx - lamp_w - 0.12, lamp_h * 0.8, 0.02, (0, 0, 1),
                r=0.03)
        chrome = mesh_of(parts, "Shell", "Chrome")
        vs.lens(chrome, (0, lamp_y + lamp_h * 0.32, z + 0.018), 2 * lx - lamp_w - 0.14, 0.025,
                0.01, (0, 0, 1), r=0.01)


def rear_parts(parts, body, d, lamp_y, lamp_w, lamp_h, player, third_y=None):
    r = body.rear
    hw = d.width / 2
    z = r - body.face_bulge * 0.5
    lamps = mesh_of(parts, "LampuBelakang" if player else "LampRear",
                    "LampuMati" if player else "LampRear")
    for s in (1, -1):
        vs.lens(lamps, (s * (hw - 0.08 - lamp_w / 2), lamp_y, z), lamp_w, lamp_h, 0.03, (0, 0, -1),
                r=0.03)
    ind_y = lamp_y - lamp_h / 2 - 0.05
    for s, name in ((-1, "LampuRetingKiriG"), (1, "LampuRetingKananG")):
        m = mesh_of(parts, name, "LampuMati") if player else mesh_of(parts, "LampRear", "LampRear")
        vs.lens(m, (s * (hw - 0.13), ind_y, z), 0.14, 0.06, 0.025, (0, 0, -1), r=0.02)
    if player and third_y is not None:
        vs.lens(mesh_of(parts, "LampuBelakangG", "LampuMati"), (0, third_y, z), 0.5, 0.05, 0.025,
                (0, 0, -1), r=0.02)
    plate = mesh_of(parts, "Shell", "Trim")
    vs.lens(plate, (0, lamp_y - 0.05, z), 0.46, 0.13, 0.012, (0, 0, -1), r=0.015)


def bumpers(parts, body, d, y, h, player):
    for z, name, s in ((body.front, "BumperFront", 1), (body.rear, "BumperRear", -1)):
        m = mesh_of(parts, name, "Trim") if player else mesh_of(parts, "Shell", "Trim")
        vs.rounded_box(m, (0, y, z - s * 0.04), (d.width + 0.03, h, 0.26), 0.12)


def mirrors(parts, body, z, y):
    m = mesh_of(parts, "Shell", "Trim")
    hw = body.half_width(z)
    for s in (1, -1):
        vs.rounded_box(m, (s * (hw + 0.09), y, z), (0.16, 0.1, 0.06), 0.025)
        vs.rounded_box(m, (s * (hw + 0.02), y - 0.03, z + 0.02), (0.06, 0.04, 0.04), 0.01)


def seats(parts, body, rows, y_floor, half):
    """Seats and a dashboard, seen through the glass and from the driver's seat."""
    m = mesh_of(parts, "Shell", "Interior")
    for z in rows:
        for s in (1, -1):
            vs.rounded_box(m, (s * half * 0.48, y_floor + 0.22, z), (half * 0.8, 0.18, 0.5), 0.06)
            vs.rounded_box(m, (s * half * 0.48, y_floor + 0.55, z - 0.24), (half * 0.78, 0.6, 0.1), 0.04)


# The steering wheel sits this far ahead of the driver's eyes (the templates place it there)
# and the dashboard's face just beyond it, so the wheel stands clear of the dash in the cab view.
WHEEL_REACH = 0.5


def dashboard(parts, body, z_front, y, half, eye_z):
    m = mesh_of(parts, "Shell", "Interior")
    rear = min(max(z_front - 0.44, eye_z + WHEEL_REACH + 0.1), z_front - 0.08)
    vs.rounded_box(m, (0, y, (rear + z_front) / 2), (half * 1.8, 0.26, z_front - rear),
                   min(0.08, (z_front - rear) / 2 - 0.005))
    # the instrument hood in front of the driver
    vs.rounded_box(mesh_of(parts, "Shell", "Trim"), (-half * 0.48, y + 0.145, rear + 0.07),
                   (half * 0.55, 0.04, 0.14), 0.02)


def wheels(parts, d, width):
    r = d.wheels[0][2]
    vs.tyre(mesh_of(parts, "Tyre", "Tyre"), r, width, sides=8 if d.coarse else 16)
    vs.rim(mesh_of(parts, "Rim", "Rim"), r * 0.6, width * 0.9, sides=6 if d.coarse else 12)


def uv_box(body, top):
    w = body.width / 2
    return ((-w, body.sill, body.rear), (w, top, body.front))


# --- kinds ---------------------------------------------------------------------------------

def car_model(d, kind, player, doors=()):
    body = car(d, kind)
    body.doors = list(doors)
    parts = {}
    body.build(parts, uv_box(body, d.top), lining=player and not d.coarse)
    belt_f = body.belt_at(body.front)
    front_parts(parts, body, d, belt_f - 0.1, 0.34, 0.13, player)
    rear_parts(parts, body, d, body.belt_at(body.rear) - 0.12, 0.3, 0.12, player,
               third_y=body.roof[-2][1] - 0.05 if player and kind in ("hatch", "suv") else
               body.belt_at(body.rear) + 0.02)
    bumpers(parts, body, d, body.sill + 0.12, 0.22, player)
    mirrors(parts, body, body.roof[0][0] - 0.12, body.roof[0][1] + 0.1)
    if player and not d.coarse:
        cowl = body.roof[0][0]
        seats(parts, body, [cowl - 0.95, cowl - 1.75] if d.length > 4 or kind == "suv" else
              [cowl - 0.9, cowl - 1.6], body.sill + 0.05, d.width / 2 - 0.12)
        dashboard(parts, body, cowl, body.belt_at(cowl) - 0.08, d.width / 2 - 0.12, d.eye[2])
    return parts


def pickup_model(d, player, doors=()):
    body, belt_h, cab_back = pickup(d)
    body.doors = list(doors)
    parts = {}
    body.build(parts, uv_box(body, d.top), lining=player and not d.coarse)
    paint = mesh_of(parts, "Shell", "Paint")
    bed_top = belt_h + 0.05
    floor = body.belt_at(body.rear)
    length = cab_back - body.rear - 0.06
    zc = (cab_back + body.rear) / 2 - 0.02
    for s in (1, -1):
        vs.rounded_box(paint, (s * (d.width / 2 - 0.04), (floor + bed_top) / 2, zc),
                       (0.08, bed_top - floor, length), 0.03)
    vs.rounded_box(paint, (0, (floor + bed_top) / 2, cab_back - 0.05),
                   (d.width - 0.02, bed_top - floor, 0.08), 0.03)
    vs.rounded_box(mesh_of(parts, "Shell", "Trim"), (0, floor + 0.01, zc), (d.width - 0.14, 0.02, length),
                   0.02)
    front_parts(parts, body, d, body.belt_at(body.front) - 0.14, 0.32, 0.16, player)
    rear_parts(parts, body, d, bed_top - 0.16, 0.12, 0.28, player, third_y=d.top - 0.06)
    bumpers(parts, body, d, body.sill + 0.1, 0.24, player)
    mirrors(parts, body, body.roof[0][0] - 0.15, body.roof[0][1] + 0.15)
    if player and not d.coarse:
        cowl = body.roof[0][0]
        seats(parts, body, [cowl - 0.95], body.sill + 0.1, d.width / 2 - 0.14)
        dashboard(parts, body, cowl, belt_h - 0.08, d.width / 2 - 0.14, d.eye[2])
    return parts


def van_model(d, player, doors=(), nose=0.45, bus=False):
    top = d.top
    if bus:
        pillars = [d.front - 1.3 - 1.25 * i for i in range(int((d.length - 2.2) / 1.25))]
        body = one_box(d, 0, top - 0.2, pillars, plan=0.16, bonnet=d.wheels[0][1] + d.wheels[0][2] + 0.35)
    else:
        cowl = d.front - nose
        pillars = [cowl - nose * 0.9 - 1.0, (cowl - nose * 0.9 + d.rear) / 2 - 0.35]
        body = one_box(d, nose, top, pillars)
    body.doors = list(doors)
    parts = {}
    body.build(parts, uv_box(body, top), lining=player and not d.coarse)
    belt_f = body.belt_at(body.front)
    lamp_y = belt_f - 0.2 if not bus else body.sill + 0.5
    front_parts(parts, body, d, lamp_y, 0.36 if bus else 0.3, 0.16 if bus else 0.14, player)
    rear_parts(parts, body, d, body.sill + (0.55 if bus else 0.45), 0.16, 0.4 if bus else 0.3, player,
               third_y=top - 0.12)
    bumpers(parts, body, d, body.sill + 0.1, 0.26 if bus else 0.22, player)
    mirrors(parts, body, body.front - (0.2 if bus else nose + 0.05), belt_f + (0.6 if bus else 0.15))
    if player and not d.coarse:
        z0 = body.front - (1.4 if bus else nose + 0.75)
        rows = [z0 - 0.85 * i for i in range(int((d.length - (2.6 if bus else 1.4)) / 0.85))]
        seats(parts, body, rows, body.sill + (0.4 if bus else 0.1), d.width / 2 - 0.15)
        dashboard(parts, body, body.front - (0.15 if bus else nose), belt_f - 0.05,
                  d.width / 2 - 0.15, d.eye[2])
    if bus:
        # A roof box (the air conditioning) and a dark band under the windows.
        vs.rounded_box(mesh_of(parts, "Shell", "Chrome"), (0, top + 0.08, d.front * 0.1),
                       (d.width * 0.6, 0.16, d.length * 0.35), 0.2)
    return parts


def lorry_model(d, player, kind, doors=(), cab_len=1.9):
    cab_rear = d.front - cab_len
    body = cab_over(d, cab_rear, d.top if kind == "flatbed" else min(d.top, 2.9))
    body.doors = list(doors)
    parts = {}
    body.build(parts, uv_box(body, body.roof[0][1]), lining=player and not d.coarse)
    belt_f = body.belt_at(body.front)
    front_parts(parts, body, d, body.sill + 0.35, 0.3, 0.16, player)
    trim = mesh_of(parts, "Shell", "Trim")
    chassis_y = d.wheels[0][1] + 0.05
    vs.rounded_box(trim, (0, chassis_y, (d.front + d.rear) / 2), (d.width * 0.55, 0.28, d.length - 0.2), 0.05)
    vs.rounded_box(trim, (0, body.sill + 0.08, body.front + 0.02), (d.width + 0.02, 0.28, 0.2), 0.08)
    if player:
        vs.rounded_box(mesh_of(parts, "BumperFront", "Trim"), (0, body.sill - 0.05, body.front + 0.05),
                       (d.width, 0.2, 0.16), 0.06)
    for z, _, r in d.wheels:
        if z < cab_rear:
            vs.rounded_box(trim, (0, d.wheels[0][1] + r + 0.1, z), (d.width + 0.06, 0.05, 2 * r + 0.3), 0.08)
    rear_z = d.rear
    deck_y = d.wheels[0][1] + d.wheels[0][2] + 0.1
    if kind == "box":
        cargo = mesh_of(parts, "Shell", "Cargo")
        vs.rounded_box(cargo, (0, (deck_y + d.top) / 2, (cab_rear - 0.1 + rear_z) / 2),
                       (d.width, d.top - deck_y, cab_rear - 0.1 - rear_z), 0.06)
        vs.rounded_box(mesh_of(parts, "Shell", "Paint"), (0, deck_y + 0.2, (cab_rear - 0.1 + rear_z) / 2),
                       (d.width + 0.02, 0.3, cab_rear - 0.12 - rear_z), 0.06)
    elif kind == "tank":
        tank = mesh_of(parts, "Shell", "Chrome")
        radius = (d.top - deck_y) / 2
        length = cab_rear - 0.2 - rear_z
        centre = (0, deck_y + radius, (cab_rear - 0.2 + rear_z) / 2)
        t = Mesh()
        vs.lathe(t, [(0.02, -length / 2), (radius * 0.85, -length / 2), (radius, -length / 2 + 0.15),
                     (radius, length / 2 - 0.15), (radius * 0.85, length / 2), (0.02, length / 2)], 24,
                 (1, 1, 1, 1))
        # turn the lathe's x axis onto z
        for i, p in enumerate(t.positions):
            t.positions[i] = (p[1] + centre[0], p[2] + centre[1], -p[0] + centre[2])
            n = t.normals[i]
            t.normals[i] = (n[1], n[2], -n[0])
        tank.extend(t)
        for k in (-0.3, 0.3):
            vs.rounded_box(mesh_of(parts, "Shell", "Paint"), (0, deck_y + radius, centre[2] + k * length),
                           (2 * radius + 0.04, 2 * radius + 0.04, 0.25), radius * 0.9)
    else:  # a flat bed with drop sides and a headboard
        cargo = mesh_of(parts, "Shell", "Cargo")
        zc, length = (cab_rear - 0.1 + rear_z) / 2, cab_rear - 0.1 - rear_z
        vs.rounded_box(trim, (0, deck_y, zc), (d.width, 0.16, length), 0.03)
        for s in (1, -1):
            vs.rounded_box(cargo, (s * (d.width / 2 - 0.03), deck_y + 0.45, zc),
                           (0.06, 0.75, length), 0.02)
        vs.rounded_box(cargo, (0, deck_y + 0.6, cab_rear - 0.13), (d.width, 1.05, 0.06), 0.02)
    rear_parts(parts, body, d, deck_y - 0.25, 0.2, 0.12, player, third_y=None)
    # The tail lamps sit on the rear of the chassis, not on the cab.
    for name in ("LampuBelakang", "LampRear", "LampuRetingKiriG", "LampuRetingKananG"):
        for mat, m in parts.get(name, {}).items():
            m.positions = [(p[0], p[1], p[2] - (body.rear - rear_z)) for p in m.positions]
    plate = parts["Shell"]["Trim"]
    mirrors(parts, body, body.front - 0.25, body.belt_at(body.front) + 0.45)
    if player and not d.coarse:
        seats(parts, body, [body.front - 1.05], body.sill + 0.25, d.width / 2 - 0.18)
        dashboard(parts, body, body.front - 0.05, belt_f - 0.05, d.width / 2 - 0.18, d.eye[2])
    return parts


def motorbike_model(d):
    parts = {}
    f, r = d.wheels[0][0], d.wheels[-1][0]
    wy, wr = d.wheels[0][1], d.wheels[0][2]
    paint = mesh_of(parts, "Shell", "Paint")
    trim = mesh_of(parts, "Shell", "Trim")
    chrome = mesh_of(parts, "Shell", "Chrome")
    vs.rounded_box(paint, (0, wy + 0.12, 0.05), (0.26, 0.34, f - r - 0.35), 0.1)  # body and tank
    vs.rounded_box(paint, (0, wy + 0.3, f - 0.18), (0.3, 0.3, 0.12), 0.06)  # front shield
    vs.rounded_box(trim, (0, wy + 0.3, -0.28), (0.3, 0.1, 0.62), 0.08)  # seat
    vs.rounded_box(trim, (0, wy - 0.05, 0.05), (0.2, 0.12, 0.5), 0.05)  # engine
    for z in (f, r):
        vs.rounded_box(paint, (0, wy + wr + 0.06, z), (0.16, 0.04, wr * 1.6), 0.03)  # mudguards
    vs.rounded_box(chrome, (0, wy + 0.5, f - 0.08), (0.62, 0.04, 0.04), 0.015)  # handlebar
    vs.rounded_box(chrome, (0.1, wy + 0.0, r + 0.1), (0.06, 0.06, 0.5), 0.03)  # exhaust
    for s in (1, -1):
        vs.rounded_box(chrome, (s * 0.06, wy + 0.25, f - 0.05), (0.03, 0.5, 0.03), 0.012)  # fork
    vs.lens(mesh_of(parts, "LampFront", "LampFront"), (0, wy + 0.36, f - 0.11), 0.14, 0.1, 0.03,
            (0, 0, 1), r=0.04)
    vs.lens(mesh_of(parts, "LampRear", "LampRear"), (0, wy + 0.32, r - 0.0), 0.12, 0.05, 0.03,
            (0, 0, -1), r=0.02)
    rider = mesh_of(parts, "Rider", "Rider")
    vs.rounded_box(rider, (0, wy + 0.72, -0.18), (0.36, 0.55, 0.26), 0.1)  # torso
    for s in (1, -1):
        vs.rounded_box(rider, (s * 0.13, wy + 0.42, 0.02), (0.12, 0.12, 0.48), 0.05)  # thighs
        vs.rounded_box(rider, (s * 0.2, wy + 0.75, 0.12), (0.09, 0.09, 0.45), 0.04)  # arms
    vs.rounded_box(mesh_of(parts, "Helmet", "Helmet"), (0, wy + 1.13, -0.13), (0.27, 0.28, 0.3), 0.12)
    vs.tyre(mesh_of(parts, "Tyre", "Tyre"), wr, 0.12, sides=20)
    vs.rim(mesh_of(parts, "Rim", "Rim"), wr * 0.62, 0.1, sides=16)
    return parts


# --- writing -------------------------------------------------------------------------------

def with_coarse(build, d):
    """The model's parts, and the far-away version of each big one (lamps and small parts need
    none: far away they are too small to be drawn)."""
    parts = build()
    d.coarse = True
    far = {p: mats for p, mats in build().items() if not p.startswith(("Lampu", "Lamp"))}
    d.coarse = False
    return parts, far


# Traffic cars are drawn in as few calls as they can: everything but the paint in one vertex-
# coloured mesh ("Fixed"), both kinds of lamp in another ("Lamps", whose material glows in the
# vertex colours), and the wheel's tyre and rim in a third ("Wheel"). Colours as the traffic's
# materials had them.
TRAFFIC_COLOURS = {"Glass": (0.153, 0.196, 0.239), "Trim": (0.169, 0.169, 0.18),
                   "Chrome": (0.72, 0.737, 0.76), "Cargo": (0.85, 0.83, 0.78),
                   "Rider": (0.184, 0.31, 0.498), "Helmet": (0.95, 0.95, 0.95),
                   "LampFront": (1, 0.965, 0.847), "LampRear": (0.69, 0.063, 0.063),
                   "Tyre": (0.086, 0.086, 0.086), "Rim": (0.72, 0.737, 0.76)}
TRAFFIC_GROUPS = {"Fixed": ("Shell/Glass", "Shell/Trim", "Shell/Chrome", "Shell/Cargo",
                            "Rider/Rider", "Helmet/Helmet"),
                  "Lamps": ("LampFront/LampFront", "LampRear/LampRear"),
                  "Wheel": ("Tyre/Tyre", "Rim/Rim")}


def coloured(mesh, rgb):
    out = Mesh()
    for p, n, uv in zip(mesh.positions, mesh.normals, mesh.uvs):
        out.vertex(p, n, uv, rgb + (1.0,))
    out.indices = list(mesh.indices)
    return out


def traffic_parts(parts):
    """{part: {material: mesh}} with the traffic's groups merged into one mesh each."""
    out = {"Shell": {"Paint": parts["Shell"]["Paint"]}} if "Paint" in parts.get("Shell", {}) else {}
    for group, members in TRAFFIC_GROUPS.items():
        merged = Mesh()
        for member in members:
            part, mat = member.split("/")
            if mat in parts.get(part, {}):
                merged.extend(coloured(parts[part][mat], TRAFFIC_COLOURS[mat]))
        if merged.indices:
            if group == "Fixed":
                out["Shell"]["Fixed"] = merged
            else:
                out[group] = {group: merged}
    return out


def write(parts, path, paint, far=None):
    m = Glb()
    mats = {}

    def material(name):
        if name not in mats:
            if name == "Paint":
                mats[name] = m.material("Paint", color=paint)
            else:
                mats[name] = m.material(name, color=COLOURS.get(name, (1, 1, 1, 1)),
                                        emissive=EMISSIVE.get(name))
        return mats[name]

    for part in sorted(parts, key=lambda p: (p != "Shell", p)):
        prims = [(mesh, material(mat)) for mat, mesh in sorted(parts[part].items())
                 if mesh.indices]
        if prims:
            m.node(part, m.mesh(part, prims))
    # Far-away versions are meshes of their own, "Part@1", placed by no node: the game draws
    # them in place of "Part" beyond the detail distance of the "Graphic" level.
    for part in sorted(far or {}):
        prims = [(mesh, material(mat)) for mat, mesh in sorted(far[part].items()) if mesh.indices]
        if prims and part in parts:
            m.mesh(part + "@1", prims)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    m.write(path)
    tris = sum(len(mesh.indices) // 3 for p in parts.values() for mesh in p.values())
    far_tris = sum(len(mesh.indices) // 3 for p in (far or {}).values() for mesh in p.values())
    print("%s: %d parts, %d triangles (%d far away)" % (os.path.relpath(path, ROOT), len(parts),
                                                        tris, far_tris))


def garage_tables():
    """The garage's vehicle generator as a module: its kinds, doors and sizes."""
    sys.path.insert(0, os.path.join(ASSETS, "vehicles"))
    return importlib.import_module("make_vehicles")


SIDE_DOORS = ("PintuKiri", "PintuDouble1", "PintuDouble2", "PintuKanan")


def door_cuts(kind, y0, y1):
    """The side door regions of a garage kind: (name, side, z0, z1, y0, y1)."""
    out = []
    for name in SIDE_DOORS:
        hinge, panels = kind["doors"][name]
        if not panels:
            continue
        size, offset = panels[0]["components"][0]["size"], panels[0]["position"]
        zc = hinge[2] + offset[2]
        out.append((name, 1 if hinge[0] > 0 else -1, zc - size[2] / 2, zc + size[2] / 2, y0, y1))
    return out


def player_models():
    mv = garage_tables()
    out = []
    for index, kind in enumerate(mv.KINDS):
        fr = kind["frame"]
        r = kind["wheelRadius"]
        wheels_ = [(p[2], p[1] - 0.05, r) for p in kind["wheelPositions"][::2]]
        top = kind["collider"][1][1] + kind["collider"][0][1] / 2
        name = kind["name"]
        d = Dims(fr["front"], fr["rear"], fr["width"], top, wheels_, eye=kind["view"][0])
        doors = door_cuts(kind, d.sill - 0.05, top + 0.05)
        if name in ("Hatchback", "Sedan"):
            build = lambda: car_model(d, "hatch" if name == "Hatchback" else "sedan", True, doors)
        elif name == "PickUp":
            build = lambda: pickup_model(d, True, doors)
        elif name == "Minibus":
            build = lambda: van_model(d, True, doors, nose=0.45)
        elif name == "Bus":
            build = lambda: van_model(d, True, doors, bus=True)
        else:
            build = lambda: lorry_model(d, True, "flatbed", doors, cab_len=1.95)
        parts, far = with_coarse(build, d)
        big = name in ("Bus", "Truck")
        parts["SteeringWheel"] = {"Trim": vs.steering_wheel(Mesh(), 0.23 if big else 0.185, 0.017)}
        paint = tuple(c for c in mv.PAINTS[index])
        write(parts, os.path.join(ASSETS, "vehicles", "models", name.lower() + ".glb"), paint, far)
        out.append(name)
    return out


# Traffic kinds by label: style and paint (the template's body material colours the game).
TRAFFIC = {
    "Car1": ("sedan", (0.78, 0.12, 0.12)), "Car2": ("sedan", (0.85, 0.85, 0.86)),
    "Car3": ("hatch", (0.2, 0.45, 0.8)), "Car4": ("suv", (0.15, 0.15, 0.16)),
    "Car5": ("sedan", (0.55, 0.58, 0.6)), "Car6": ("pickup", (0.9, 0.9, 0.9)),
    "Car7": ("mpv", (0.6, 0.1, 0.12)), "Car8": ("van", (0.92, 0.92, 0.9)),
    "Car9": ("box", (0.15, 0.4, 0.7)), "Car10": ("tank", (0.85, 0.3, 0.1)),
    "Car11": ("bus", (0.1, 0.5, 0.35)), "Car12": ("bus", (0.85, 0.6, 0.1)),
    "Car13": ("motorbike", (0.7, 0.1, 0.1)), "Car14": ("motorbike", (0.1, 0.1, 0.1)),
    "Car15": ("coupe", (0.95, 0.75, 0.1)),
}


def traffic_dims(label):
    with open(os.path.join(ASSETS, "traffic", label + ".json")) as f:
        o = json.load(f)["object"]
    box = next(c for c in o["components"] if c["type"] == "BoxCollider")
    wheels_ = []
    for ch in o["children"]:
        for c in ch.get("components", []):
            if c["type"] == "WheelCollider" and ch["position"][0] >= 0:
                wheels_.append((ch["position"][2], ch["position"][1] - 0.16, c["radius"]))
    size, centre = box["size"], box["center"]
    return Dims(size[2] / 2 - 0.06, -size[2] / 2 + 0.06, size[0], centre[1] + size[1] / 2, wheels_)


def traffic_models():
    for label, (style, paint) in TRAFFIC.items():
        d = traffic_dims(label)
        def build():
            if style in ("sedan", "hatch", "suv", "coupe"):
                parts = car_model(d, style, False)
            elif style == "pickup":
                parts = pickup_model(d, False)
            elif style == "mpv":
                parts = van_model(d, False, nose=0.85)
            elif style == "van":
                parts = van_model(d, False, nose=0.55)
            elif style == "bus":
                parts = van_model(d, False, bus=True)
            elif style in ("box", "tank"):
                parts = lorry_model(d, False, style, cab_len=1.9)
            else:
                return motorbike_model(d)
            wheels(parts, d, 0.25 if d.wheels[0][2] < 0.4 else 0.4)
            return parts
        parts, far = with_coarse(build, d)
        if style == "motorbike":
            far = {}
        write(traffic_parts(parts), os.path.join(ASSETS, "traffic", "models", label + ".glb"), paint,
              traffic_parts(far) if far else None)


def main():
    player_models()
    traffic_models()


if __name__ == "__main__":
    main()
