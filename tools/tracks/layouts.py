"""The five tracks: layout, width, walls and race settings of each, and the scenery beside it."""

import math

from tracks.geometry import CentreLine, rounded_polygon, spline_loop
from tracks.scene import box, template

GREY_VERGE = (0.6, 0.6, 0.58, 1)


def blocks(colour_a, colour_b, top, length=4.0):
    """Walls painted in alternating blocks along the loop."""
    return lambda s: ((colour_a if int(s / length) % 2 else colour_b), top)


def plain(face, top):
    return lambda s: (face, top)


# --- layouts --------------------------------------------------------------------------------
def town_line():
    corners = [(-200, -100, 18), (30, -100, 25), (46, -90, 25), (76, -90, 25), (92, -100, 25),
               (150, -100, 18), (150, 20, 16), (60, 20, 14), (60, 110, 16), (-80, 110, 16),
               (-80, 40, 14), (-200, 40, 18)]
    return CentreLine(rounded_polygon(corners), (-60, -100))


def coast_line():
    points = [(-300, -120), (-150, -150), (0, -135), (150, -160), (280, -120), (330, -20),
              (260, 60), (140, 50), (60, 110), (-60, 80), (-180, 120), (-290, 60), (-340, -40)]
    return CentreLine(spline_loop(points), (-190, -143))


HILL_CORNERS = [(-150, -140, 30), (120, -140, 14), (120, -105, 14), (-60, -105, 14),
                (-60, -70, 14), (110, -70, 14), (110, -35, 14), (-40, -35, 30), (-40, 40, 30),
                (-170, 40, 30), (-230, -30, 40), (-200, -100, 40)]
HILL_HEIGHTS = [0, 3, 3.5, 9, 9.5, 14.5, 15, 18.5, 22, 19, 12.5, 5.5]


def hill_line():
    line = CentreLine(rounded_polygon(HILL_CORNERS), (-60, -140))
    keys = []
    for (x, z, _), y in zip(HILL_CORNERS, HILL_HEIGHTS):
        nearest = min(line.samples, key=lambda p: (p.x - x) ** 2 + (p.z - z) ** 2)
        keys.append((nearest.s, y))
    line.set_heights(keys, smooth=60)
    return line


EIGHT_CORNERS = [(-90, -90, 40), (90, 90, 40), (210, 90, 30), (210, -90, 30), (90, -90, 40),
                 (-90, 90, 40), (-210, 90, 30), (-210, -90, 30)]
BRIDGE_HEIGHT = 6.2


def eight_line():
    line = CentreLine(rounded_polygon(EIGHT_CORNERS), (210, 10))
    # The second diagonal (south-east to north-west) climbs over the first at the centre.
    crossing = min((p for p in line.samples if p.h < 0 and abs(p.h + math.pi / 4) < 0.1),
                   key=lambda p: p.x * p.x + p.z * p.z)
    flat, ramp = 12, 96
    for p in line.samples:
        d = abs(p.s - crossing.s)
        d = min(d, line.length - d)
        if d < flat:
            p.y = BRIDGE_HEIGHT
        elif d < flat + ramp:
            p.y = BRIDGE_HEIGHT * (0.5 + 0.5 * math.cos(math.pi * (d - flat) / ramp))
    return line


def oval_line():
    corners = [(-240, -90, 90), (240, -90, 90), (240, 90, 90), (-240, 90, 90)]
    line = CentreLine(rounded_polygon(corners), (0, -90))
    line.set_banking(10, smooth=50)
    return line


# --- scenery --------------------------------------------------------------------------------
def spots(course, rng, spacing, near, far, sides=(-1, 1), clearance=None, start=0.0, ground=None):
    """Points beside the course, `near` to `far` metres beyond its walls, every `spacing`
    metres, kept clear of every part of the course."""
    line = course.line
    s = start + rng.uniform(0, spacing)
    while s < line.length:
        p = line.at(s)
        for side in sides:
            wall = course.wall_right if side > 0 else course.wall_left
            lat = side * (wall + rng.uniform(near, far))
            rx, rz = p.right()
            x, z = p.x + rx * lat, p.z + rz * lat
            need = clearance if clearance is not None else wall + near - 0.5
            if course.grid.distance(x, z, need + 1) >= need:
                y = ground(x, z) if ground else 0.0
                yield x, y, z, p, side
        s += spacing * rng.uniform(0.8, 1.2)


def scattered(course, rng, count, box_min, box_max, clearance, ground=None, keep=None):
    """Random points in an area, clear of the course by `clearance`."""
    out, tries = [], 0
    while len(out) < count and tries < count * 30:
        tries += 1
        x, z = rng.uniform(box_min[0], box_max[0]), rng.uniform(box_min[1], box_max[1])
        if course.grid.distance(x, z, clearance + 1) < clearance:
            continue
        if keep and not keep(x, z):
            continue
        out.append((x, ground(x, z) if ground else 0.0, z))
    return out


def face_road(p, side):
    """Yaw (degrees) that turns a prop's +z towards the road from `side`."""
    return math.degrees(p.h) + (90 if side < 0 else -90)


def building_row(course, rng, objects, near, far, spacing, materials, heights):
    n = 0
    for x, y, z, p, side in spots(course, rng, spacing, near, far, clearance=None):
        depth, width = rng.uniform(9, 15), rng.uniform(9, 14)
        height = rng.uniform(*heights)
        wall = course.wall_right if side > 0 else course.wall_left
        rx, rz = p.right()
        cx, cz = x + rx * side * depth / 2, z + rz * side * depth / 2
        if course.grid.distance(cx, cz, wall + depth) < wall + depth / 2 + 2:
            continue
        objects.append(box(f"Building{n}", (cx, height / 2, cz), (width, height, depth),
                           rng.choice(materials), yaw=math.degrees(p.h)))
        n += 1


def props_along(course, rng, objects, kind, spacing, near, far, sides=(-1, 1), ground=None,
                facing=False, scale=(0.85, 1.2), clearance=None):
    for k, (x, y, z, p, side) in enumerate(spots(course, rng, spacing, near, far, sides,
                                                 clearance, ground=ground)):
        yaw = face_road(p, side) if facing else rng.uniform(0, 360)
        size = rng.uniform(*scale) if scale else None
        objects.append(template(kind.split("/")[-1], "tracks/props/" + kind, (x, y, z), yaw, size))


def props_at(rng, objects, kind, points, scale=(0.85, 1.25)):
    for x, y, z in points:
        objects.append(template(kind, "tracks/props/" + kind, (x, y, z), rng.uniform(0, 360),
                                rng.uniform(*scale)))


def town_scenery(course, rng):
    out = []
    building_row(course, rng, out, 4, 7, 15,
                 ["facade_cream", "facade_blue", "facade_grey", "facade_pink"], (7, 22))
    props_along(course, rng, out, "lamp", 38, 0.8, 1.0, facing=True, scale=None, clearance=course.hw + 2)
    props_along(course, rng, out, "billboard_a", 160, 1.6, 2.0, sides=(1,), facing=True, scale=None)
    props_along(course, rng, out, "billboard_b", 190, 1.6, 2.0, sides=(-1,), facing=True, scale=None)
    props_at(rng, out, "tree_round", scattered(course, rng, 40, (-190, 50), (50, 100), 14))
    props_at(rng, out, "tree_round", scattered(course, rng, 30, (-70, -60), (140, 10), 14))
    out += stands_at_start(course, 6)
    return out


def stands_at_start(course, gap, side=1):
    """A grandstand facing the start/finish straight from beyond the wall on `side`."""
    p = course.line.at(10)
    wall = course.wall_right if side > 0 else course.wall_left
    rx, rz = p.right()
    x, z = p.x + rx * side * (wall + gap), p.z + rz * side * (wall + gap)
    yaw = face_road(p, side)
    # The stand's rows rise away from its +z side; it sits back from the point.
    dx, dz = math.sin(math.radians(yaw)), math.cos(math.radians(yaw))
    return [template("Grandstand", "tracks/props/stand", (x - dx * 0.5, 0, z - dz * 0.5), yaw)]


def coast_scenery(course, rng):
    out = []
    coast = coast_edge(course)
    props_at(rng, out, "palm", scattered(course, rng, 45, (-420, coast - 14), (420, coast + 22), 10))
    props_at(rng, out, "rock", scattered(course, rng, 18, (-420, coast - 40), (420, coast - 12), 10),
             scale=(0.6, 1.6))
    inland = scattered(course, rng, 60, (-420, coast + 40), (420, 260), 16)
    props_at(rng, out, "tree_round", inland[:35])
    props_at(rng, out, "tree_dark", inland[35:])
    homes = scattered(course, rng, 14, (-380, -60), (380, 240), 22)
    for k, (x, y, z) in enumerate(homes):
        out.append(template(f"House{k}", "tracks/props/" + ("house" if k % 2 else "house_blue"),
                            (x, 0, z), rng.choice([0, 90, 180, 270]) + rng.uniform(-10, 10)))
    out.append(template("Lighthouse", "tracks/props/lighthouse", (380, 0, coast - 8)))
    props_along(course, rng, out, "billboard_c", 240, 2, 3, sides=(-1,), facing=True, scale=None)
    out += stands_at_start(course, 6, side=-1)
    return out


def coast_edge(course):
    return min(p.z for p in course.line.samples) - course.wall_right - 16


def hill_scenery(course, rng, ground):
    out = []
    pines = scattered(course, rng, 170, (-330, -230), (230, 140), 11, ground)
    props_at(rng, out, "pine", pines, scale=(0.8, 1.35))
    props_at(rng, out, "rock", scattered(course, rng, 30, (-330, -230), (230, 140), 10, ground),
             scale=(0.7, 1.8))
    props_along(course, rng, out, "billboard_b", 260, 2, 3, facing=True, scale=None, ground=ground)
    out += stands_at_start(course, 6)
    return out


def eight_scenery(course, rng):
    out = []
    props_at(rng, out, "tree_round", scattered(course, rng, 50, (-330, -200), (330, 200), 16))
    props_at(rng, out, "tree_dark", scattered(course, rng, 30, (-330, -200), (330, 200), 16))
    props_along(course, rng, out, "tyres", 55, 0.6, 1.0, facing=True, scale=None)
    props_along(course, rng, out, "billboard_a", 200, 2, 3, sides=(1,), facing=True, scale=None)
    props_along(course, rng, out, "billboard_c", 230, 2, 3, sides=(-1,), facing=True, scale=None)
    out += stands_at_start(course, 6)
    return out


def oval_scenery(course, rng):
    out = []
    # Grandstands along the outside of the main (south) straight, light towers all round.
    for k, x in enumerate(range(-120, 121, 34)):
        out.append(template(f"Grandstand{k}", "tracks/props/stand", (x, 0, -90 - course.wall_right - 7), 0))
    for k in range(10):
        a = 2 * math.pi * k / 10
        x, z = 300 * math.cos(a), 150 * math.sin(a)
        out.append(template(f"LightTower{k}", "tracks/props/light_tower", (x, 0, z),
                            math.degrees(math.atan2(-x, -z))))
    props_along(course, rng, out, "billboard_b", 90, 2.5, 3, sides=(1,), facing=True, scale=None,
                clearance=course.wall_right + 2)
    out += [box("PitBuilding", (0, 3, -40), (120, 6, 14), "facade_grey"),
            box("PitRoof", (0, 6.2, -40), (124, 0.4, 18), "roof_grey"),
            box("Tower", (70, 9, -40), (10, 18, 10), "facade_blue")]
    props_at(rng, out, "tree_round", scattered(course, rng, 24, (-180, 0), (180, 60), 20))
    return out


TRACKS = [
    dict(name="Track1", title="Town circuit", line=town_line, width=12, wall_offset=(1.3, 1.3),
         wall_height=1.0, wall_paint=blocks((0.85, 0.12, 0.1, 1), (0.93, 0.93, 0.92, 1), (0.8, 0.8, 0.8, 1)),
         verge_colour=GREY_VERGE, kerbs=True, laps=3, skill=0.5, pass_offset=3.0, gates=7,
         scenery=town_scenery, hour=11, clouds=0.35, seed=1, sky="town"),
    dict(name="Track2", title="Coastal road", line=coast_line, width=11, wall_offset=(1.5, 1.5),
         wall_height=0.85, wall_paint=plain((0.66, 0.68, 0.7, 1), (0.82, 0.84, 0.86, 1)),
         verge_colour=(0.62, 0.6, 0.44, 1), centre_line=(0.95, 0.95, 0.9, 1), kerbs=False, laps=2,
         skill=0.55, pass_offset=2.8, gates=8, scenery=coast_scenery, hour=16.5, clouds=0.25, seed=2, sea=True,
         gate=True),
    dict(name="Track3", title="Hill climb", line=hill_line, width=10, wall_offset=(1.5, 1.5),
         wall_height=1.1, wall_paint=plain((0.64, 0.66, 0.68, 1), (0.8, 0.82, 0.84, 1)),
         wall_sink=1.5, verge_colour=(0.5, 0.46, 0.38, 1), centre_line=(0.95, 0.8, 0.2, 1),
         kerbs=False, laps=3, skill=0.45, pass_offset=2.4, gates=8, scenery=hill_scenery, hour=9.5, clouds=0.5, seed=3,
         terrain=True),
    dict(name="Track4", title="Figure eight", line=eight_line, width=11, wall_offset=(1.4, 1.4),
         wall_height=1.0, wall_paint=blocks((0.15, 0.35, 0.8, 1), (0.93, 0.93, 0.92, 1), (0.8, 0.8, 0.8, 1), 6),
         verge_colour=(0.36, 0.55, 0.26, 1), kerbs=True, laps=3, skill=0.55, pass_offset=2.8,
         gates=6, scenery=eight_scenery, hour=13, clouds=0.4, seed=4, bridge=True),
    dict(name="Track5", title="Oval", line=oval_line, width=16, wall_offset=(3.0, 1.5),
         wall_height=1.5, wall_paint=plain((0.9, 0.9, 0.88, 1), (0.2, 0.35, 0.75, 1)),
         verge_colour=(0.5, 0.5, 0.5, 1), kerbs=False, laps=5, skill=0.5, pass_offset=4.5, gates=4,
         scenery=oval_scenery, hour=15, clouds=0.3, seed=5),
]
