"""People, animals and flags of the driving scene (assets/scenes/drive/world.json): walkers
round the downtown blocks on their sidewalks, along the promenade and round the town square,
cyclists on the promenade, a farm west of the railway with its animals and herders, flags on
the square, the market and the terminal, and flashing lamps round a road works."""
import math
import random

import geom as g
import plan
from scene import obj

KERB = 0.15
PEOPLE = ['world/pedestrian_1', 'world/pedestrian_2', 'world/pedestrian_3', 'world/pedestrian_4']
FARM = (-930.0, 160.0, -830.0, 380.0)   # x0, z0, x1, z1


def _holder(id_, name, pts):
    return obj(name, id=id_, components=[{'type': 'WaypointsHolder'}],
               children=[obj('wp%d' % k, p, components=[{'type': 'Waypoint'}])
                         for k, p in enumerate(pts)])


def build(rnd):
    objects = []
    movers = []
    # downtown blocks (streets at GRID_X and GRID_Z), the town square's block included
    xs = plan.GRID_X
    zs = plan.GRID_Z
    blocks = [(xs[i], zs[j], xs[i + 1], zs[j + 1]) for i in range(3) for j in range(3)]
    count = 0
    for k, (x0, z0, x1, z1) in enumerate(blocks):
        loop = _loop(x0, z0, x1, z1)
        hid = 'walkBlock%d' % k
        objects.append(_holder(hid, 'Sidewalk %d' % k, loop))
        line = g.Polyline([(p[0], p[2]) for p in loop] + [(loop[0][0], loop[0][2])])
        for n in range(4):
            s = line.length * (n + rnd.random() * 0.5) / 4
            p = line.point(s)
            count += 1
            movers.append(_walker(count, rnd, (p[0], KERB, p[1]), hid))
    # the promenade along the bay's south quay, there and back on either side
    x0, zs_, x1 = plan.BAY
    prom = [(x, KERB, zs_ - 4.0) for x in range(-290, 291, 58)]
    back = [(x, KERB, 395 + 3.5 + 1.75) for x in range(290, -291, -58)]
    objects.append(_holder('walkPromenade', 'Promenade', prom + back))
    for n in range(8):
        p = prom[(n * 3) % len(prom)]
        count += 1
        movers.append(_walker(count, rnd, p, 'walkPromenade'))
    for n in range(4):
        p = back[(n * 4) % len(back)]
        movers.append(obj('Cyclist%d' % (n + 1), p, template='world/cyclist',
                          override={'WaypointMover': {'waypointsHolder': '#walkPromenade'}}))
    # round the town square, on its paths
    square = [(-55, 0.06, 150), (0, 0.06, 100), (55, 0.06, 150), (0, 0.06, 200)]
    objects.append(_holder('walkSquare', 'Alun-alun', square))
    for n in range(4):
        p = square[n]
        count += 1
        movers.append(_walker(count, rnd, p, 'walkSquare'))
    objects += movers
    objects += farm(rnd)
    objects += flags()
    objects += road_works()
    return objects


def _loop(x0, z0, x1, z1, half=3.5, kerb_radius=11.0, walk=3.5):
    """The middle of the sidewalks round a downtown block, rounding each corner's kerb."""
    c = half + kerb_radius
    r = kerb_radius + walk / 2
    pts = []
    for (cx, cz), start in (((x1 - c, z0 + c), -90), ((x1 - c, z1 - c), 0), ((x0 + c, z1 - c), 90),
                            ((x0 + c, z0 + c), 180)):
        for k in range(3):
            ang = math.radians(start + 45 * k)
            pts.append((round(cx + r * math.cos(ang), 2), KERB, round(cz + r * math.sin(ang), 2)))
    return pts


def _walker(n, rnd, p, holder):
    return obj('Pedestrian%d' % n, p, template=rnd.choice(PEOPLE),
               override={'WaypointMover': {'waypointsHolder': '#' + holder,
                                           'direction': rnd.choice((1, -1)),
                                           'movementSpeed': round(rnd.uniform(1.1, 1.6), 2)}})


def farm(rnd):
    x0, z0, x1, z1 = FARM
    cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
    out = []
    posts = []
    for k in range(21):
        t = k / 20
        for px, pz in ((x0 + (x1 - x0) * t, z0), (x0 + (x1 - x0) * t, z1),
                       (x0, z0 + (z1 - z0) * t), (x1, z0 + (z1 - z0) * t)):
            posts.append(obj('Post', (round(px - cx, 2), 0.6, round(pz - cz, 2)), scale=(0.15, 1.2, 0.15),
                             components=[{'type': 'MeshFilter', 'mesh': 'mesh/box'},
                                         {'type': 'MeshRenderer', 'materials': ['world/mat/wood']}]))
    for z in (z0, z1):
        posts.append(obj('Rail', (0, 0.9, round(z - cz, 2)), scale=(x1 - x0, 0.08, 0.08),
                         components=[{'type': 'MeshFilter', 'mesh': 'mesh/box'},
                                     {'type': 'MeshRenderer', 'materials': ['world/mat/wood']}]))
    for x in (x0, x1):
        posts.append(obj('Rail', (round(x - cx, 2), 0.9, 0), scale=(0.08, 0.08, z1 - z0),
                         components=[{'type': 'MeshFilter', 'mesh': 'mesh/box'},
                                     {'type': 'MeshRenderer', 'materials': ['world/mat/wood']}]))
    out.append(obj('AnimalField', (cx, 0, cz), children=posts))
    herds = [('world/cow', 'Cow', 8), ('world/cow_brown', 'BrownCow', 5), ('world/goat', 'Goat', 7),
             ('world/chicken', 'Chicken', 12)]
    for template, name, n in herds:
        hx = rnd.uniform(x0 + 15, x1 - 15)
        hz = rnd.uniform(z0 + 20, z1 - 20)
        for k in range(n):
            p = (round(hx + rnd.uniform(-12, 12), 2), 0, round(hz + rnd.uniform(-14, 14), 2))
            out.append(obj('%s%d' % (name, k + 1), p, (0, rnd.randrange(360), 0), template=template))
    out.append(obj('Farmer1', (cx - 20, 0, cz - 40), (0, 106, 0), template='world/person_standing_1'))
    out.append(obj('Herder1', (cx + 25, 0, cz + 30), (0, 307, 0), template='world/person_standing_2'))
    path = [(cx - 30, 0.0, cz + 60), (cx + 20, 0.0, cz + 80), (cx + 35, 0.0, cz + 20),
            (cx - 10, 0.0, cz - 10), (cx - 35, 0.0, cz + 25)]
    out.append(_holder('farmCowPath', 'Cow path', path))
    for k in range(2):
        out.append(obj('WalkingCow%d' % (k + 1), path[k * 2], template='world/cow_walking',
                       override={'WaypointMover': {'waypointsHolder': '#farmCowPath'}}))
    # a small paddock by the farmhouse, with a few animals and an onlooker at its fence
    px, pz = x1 + 25, z0 + 30
    out.append(obj('Paddock', (px, 0, pz), children=[obj('Grass', (0, 0.03, 0), scale=(1.6, 1, 2.0),
                   components=[{'type': 'MeshFilter', 'mesh': 'mesh/plane'},
                               {'type': 'MeshRenderer', 'materials': ['world/mat/grass_dark']}])]))
    for k, (template, name) in enumerate((('world/cow', 'PaddockCow'), ('world/goat', 'PaddockGoat'),
                                           ('world/chicken', 'PaddockChicken'),
                                           ('world/chicken', 'PaddockChicken'))):
        out.append(obj('%s%d' % (name, k + 1), (px + rnd.uniform(-5, 5), 0, pz + rnd.uniform(-6, 6)),
                       (0, rnd.randrange(360), 0), template=template))
    out.append(obj('Onlooker1', (px - 9, 0, pz), (0, 90, 0), template='world/person_standing_1'))
    return out


def flags():
    out = [obj('FlagFrames', id='worldFlagFrames', template='world/flag_frames', active=False)]
    spots = [(-58, 7, 140), (-58, 7, 160), (-75, 7, 170), (-100, 7, -398), (-300, 7, -398)]
    for k, p in enumerate(spots):
        out.append(obj('Flag%d' % (k + 1), p, (0, 0, 0), template='world/flag',
                       override={'FlagAnimatedMesh': {'meshContainerFBX': '#worldFlagFrames'}}))
    return out


def road_works():
    """A patch of road works on the south district's sidewalk, lit by flashing lamps."""
    out = []
    base = (-262.0, -268.75)
    for k in range(3):
        x = base[0] + k * 5.0
        out.append(obj('StrobePost%d' % (k + 1), (x, KERB, base[1]), children=[
            obj('Post', (0, 1.0, 0), scale=(0.12, 2.0, 0.12),
                components=[{'type': 'MeshFilter', 'mesh': 'mesh/cylinder'},
                            {'type': 'MeshRenderer', 'materials': ['world/mat/metal']}]),
            obj('Lamp', (0, 2.1, 0), template='world/strobe_lamp')]))
    return out
