"""Where things go: the player's spawn, the race opponent's, the teleport points, and the sites
of the jobs (passenger stops, cargo pick-ups, the ferry's piers and water, the railway)."""
import math

import coast
import geom as g
import plan
from scene import obj

# The spots near the spawn, as (name, way name, arm length along the way or a point, lane).
STOPS = [
    # name, lane point, heading (degrees), side of the kerb (+1 left of travel)
    ('HalteCincin', (-325.25, 178.0), 0.0),      # the ring, northbound, just ahead of the spawn
    ('HaltePelabuhan', (-372.0, 208.125), -90.0),  # the road to the harbour yard, westbound
    ('HalteKota', (-262.0, 211.75), 90.0),       # downtown, the street from the ring, eastbound
    ('HalteCincinSelatan', (-325.25, 40.0), 0.0),  # the ring again, south of the spawn
]

CARGO = [
    # name, kind of load, pad centre, pad size (x, z), the road point a truck turns in from
    ('GudangPeti', 'crates', (-470.0, 195.0), (18.0, 16.0), (-470.0, 206.25)),
    ('GudangKarung', 'sacks', (-607.0, 300.0), (20.0, 16.0), (-592.0, 300.0)),
    ('TerminalPetikemas', 'container', (-571.0, 345.0), (24.0, 24.0), (-588.0, 345.0)),
]

# Ground kept for the landmarks (x0, z0, x1, z1): the town square and its mosque, the market,
# the bus terminal, the petrol station, the funfair, the ferry terminal, the railway station.
LANDMARK_AREAS = [
    (-60.0, 95.0, 60.0, 205.0),      # alun-alun, the town square
    (-190.0, 95.0, -70.0, 205.0),    # the great mosque, on the square's west side
    (-160.0, -440.0, -20.0, -300.0),  # the market
    (-420.0, -440.0, -240.0, -320.0),  # the bus terminal
    (420.0, -330.0, 475.0, -260.0),  # the petrol station
    (330.0, 400.0, 472.0, 492.0),    # the funfair
    (-380.0, 420.0, -323.0, 490.0),  # the ferry terminal
    (-600.0, -22.0, -460.0, 14.0),   # the railway station
]
# The ferry input script (tests/jobs/scripts/ferry.txt) drives straight north from the spawn
# across the ring's corner to the west pier; nothing stands in its way.
SCRIPT_CORRIDOR = (-331.0, 262.0, -319.0, 452.0)

TELEPORTS = [
    ('TeleportCincin', (-325.25, 60.0), 0.0),
    ('TeleportKota', (-1.75, 60.0), 0.0),
    ('TeleportPelabuhan', (200.0, 393.25), -90.0),
    ('TeleportBundaran', (63.25, -520.0), 0.0),
    ('TeleportBukit', (plan.SUMMIT[0] - 56.75, plan.SUMMIT[1]), 180.0),
]


def build(net, circuits, rail_crossings):
    (sx, sz), yaw = plan.SPAWN
    objects = [
        obj('Spawnpoint1', (sx, 0.5, sz), (0, yaw, 0), id='Spawnpoint1'),
        obj('Spawnpoint2', (sx + 3.5, 0.5, sz - 16.0), (0, yaw, 0), id='Spawnpoint2'),
        obj('TeleportParent', id='TeleportParent',
            children=[obj(n, (p[0], 0.5 + _height(net, p), p[1]), (0, h, 0)) for n, p, h in TELEPORTS]),
    ]
    objects.append(obj('CinematicParent', id='camCinematicParent',
                       children=cinematic_points(net)))
    objects.append(obj('Autopilot', components=[{'type': 'Autopilot', 'lookAhead': 12,
                                                 'route': autopilot_route(net)}]))
    stops = []
    for name, p, h in STOPS:
        d = g.direction(math.radians(h))
        kerb = g.add(p, g.mul(g.left(d), 3.5))
        top = 0.15 if _edge_at(net, p).profile.kerb else 0.0
        stops.append({'name': name, 'stop': _v3(p, 0.0), 'heading': h,
                      'kerb': _v3(kerb, top),
                      'shelter': _v3(g.add(p, g.mul(g.left(d), 7.2)), top)})
    cargo = []
    for name, kind, c, size, road in CARGO:
        cargo.append({'name': name, 'load': kind, 'pad': _v3(c, 0.05), 'size': list(size),
                      'from_road': _v3(road, 0.0)})
    rail = coast.rail_line()
    line = g.Polyline(rail + [rail[0]])
    crossings = []
    for p, d, e in rail_crossings:
        s, _ = line.project(p)
        L = line.length
        zones = {}
        for name, ds in (('close_forward', -70.0), ('open_forward', 25.0),
                         ('close_backward', 70.0), ('open_backward', -25.0)):
            q = line.point((s + ds) % L)
            zones[name] = _v3(q, 0.5)
        road_dir = e.line.tangent(e.line.project(p)[0])
        prof = e.profile
        crossings.append({'at': _v3(p, 0.0), 'rail_heading': round(math.degrees(g.heading(d)), 1),
                          'road_heading': round(math.degrees(g.heading(road_dir)), 1),
                          'road_half_width': max(prof.left, prof.right),
                          'road_outer_half_width': max(prof.outer(1), prof.outer(-1)),
                          'zones': zones})
    px, pz = plan.PIER_END
    bay = plan.BAY
    data = {
        'about': 'Sites of the driving scene, written by tools/town/make_town.py; see '
                 'helpers TOWN-SITES.md. Metres, X east, Z north, Y up; headings in degrees '
                 'from +Z towards +X.',
        'spawn': {'at': [sx, 0.5, sz], 'heading': yaw},
        'passenger_stops': stops,
        'cargo': cargo,
        'sea': {
            'water_level': plan.WATER_Y,
            'bay': {'x0': bay[0], 'x1': bay[2], 'south_shore_z': bay[1],
                    'open_sea_from_z': plan.COAST_Z},
            'sea_floor': plan.SEA_FLOOR + 1.0,
            'quay_top': coast.QUAY_TOP,
            'piers': [
                {'name': 'DermagaBarat', 'deck_top': 0.0, 'from': [-300.0, 0.0, pz],
                 'head': [px, 0.0, pz], 'width': 12.0, 'ferry_side': 'east'},
                {'name': 'DermagaTimur', 'deck_top': 0.0, 'from': [300.0, 0.0, pz],
                 'head': [-px, 0.0, pz], 'width': 12.0, 'ferry_side': 'west'},
            ],
            'ferry_path': [[round(x, 1), plan.WATER_Y, round(z, 1)] for x, z in _ferry_path()],
            'highway_bridge_z': plan.HIGHWAY[3],
        },
        'railway': {
            'rail_top': coast.RAIL_TOP,
            'gauge': coast.GAUGE,
            'loop': [[round(x, 2), coast.RAIL_TOP, round(z, 2)] for x, z in rail],
            'length': round(line.length, 1),
            'direction_forward': 'in the order of the loop points (anticlockwise seen from above)',
            'level_crossings': crossings,
        },
        'teleports': [{'name': n, 'at': [p[0], 0.5, p[1]], 'heading': h} for n, p, h in TELEPORTS],
    }
    spawn = (sx, sz)
    for st, (_, p, _) in zip(stops, STOPS):
        st['drive_from_spawn'] = round(road_distance(net, spawn, p))
    for cg, (_, _, _, _, road) in zip(cargo, CARGO):
        cg['drive_from_spawn'] = round(road_distance(net, spawn, road))
    for pier in data['sea']['piers']:
        f, h = pier['from'], pier['head']
        pier['drive_from_spawn'] = round(road_distance(net, spawn, (f[0] - math.copysign(15, f[0]), f[2]))
                                         + abs(h[0] - f[0]) + 15)
    for c in crossings:
        c['drive_from_spawn'] = round(road_distance(net, spawn, (c['at'][0], c['at'][2])))
    reserved = []
    for _, p, h in STOPS:
        d = g.direction(math.radians(h))
        l = g.left(d)
        c = g.add(p, g.mul(l, 7.0))
        reserved.append([g.add(c, g.add(g.mul(d, sa * 13), g.mul(l, sb * 6)))
                         for sa, sb in ((-1, -1), (1, -1), (1, 1), (-1, 1))])
    for _, _, c, size, road in CARGO:
        hx, hz = size[0] / 2 + 4, size[1] / 2 + 4
        reserved.append([(c[0] - hx, c[1] - hz), (c[0] + hx, c[1] - hz), (c[0] + hx, c[1] + hz),
                         (c[0] - hx, c[1] + hz)])
        reserved.append([road, c, (c[0] + 0.1, c[1] + 0.1)])
    for x0, z0, x1, z1 in LANDMARK_AREAS + [SCRIPT_CORRIDOR]:
        reserved.append([(x0, z0), (x1, z0), (x1, z1), (x0, z1)])
    clear = [p for _, p, _ in STOPS]
    cx0, cz0, cx1, cz1 = SCRIPT_CORRIDOR
    clear += [((cx0 + cx1) / 2, z) for z in range(int(cz0), int(cz1), 8)] + [c for _, _, c, _, _ in CARGO]
    return {'objects': objects, 'data': data, 'clear': clear, 'reserved': reserved,
            'spawn_lane': ((sx, sz), math.radians(yaw))}


def _ferry_path():
    px, pz = plan.PIER_END
    start, end = px + 18.0, -px - 18.0
    pts = []
    for k in range(9):
        t = k / 8
        x = start + (end - start) * t
        z = pz + 55.0 * math.sin(math.pi * t)
        pts.append((x, z))
    return pts


def _height(net, p):
    return 0.0 if p[1] > -780 else _summit_height(net, p)


def _summit_height(net, p):
    for w in net.ways:
        if w.name == 'Summit':
            s, d = w.line.project(p)
            return w.y(s)
    return 0.0


def _v3(p, y):
    return [round(p[0], 2), y, round(p[1], 2)]


def autopilot_route(net):
    """The ring road's fast lane, clockwise from the spawn's side: straight through every
    junction it meets, round four gentle corners."""
    ring = next(w for w in net.ways if w.name == 'Ring')
    lane = g.Polyline(ring.line.offset(-1.75)[::-1])
    keep = lane.resample(10000.0, keep_turns_deg=5.0)
    pts = [lane.point(s) for s in keep][:-1]
    return [[round(p[0], 2), 0, round(p[1], 2)] for p in pts]


def road_distance(net, a, b):
    """Metres of road from point a to point b, both taken to the nearest road centreline, by
    the shortest way through the network (turning anywhere, either way along a road)."""
    import heapq

    def place(p):
        best = None
        for e in net.edges:
            if not e.lanes:
                continue
            s, d = e.line.project(p)
            if best is None or d < best[0]:
                best = (d, e, s)
        return best[1], best[2]

    ea, sa = place(a)
    eb, sb = place(b)
    if ea is eb:
        return abs(sa - sb)
    dist = {ea.a: sa, ea.b: ea.length - sa}
    heap = [(v, id(n), n) for n, v in dist.items()]
    heapq.heapify(heap)
    done = set()
    while heap:
        d, _, n = heapq.heappop(heap)
        if n in done:
            continue
        done.add(n)
        for arm in n.arms:
            e = arm.edge
            if not e.lanes:
                continue
            m = e.b if arm.at_start else e.a
            nd = d + e.length
            if nd < dist.get(m, 1e18):
                dist[m] = nd
                heapq.heappush(heap, (nd, id(m), m))
    return min(dist.get(eb.a, 1e18) + sb, dist.get(eb.b, 1e18) + eb.length - sb)


def _edge_at(net, p):
    return min((e for e in net.edges if e.lanes), key=lambda e: e.line.project(p)[1])


def cinematic_points(net, every=160.0, aside=11.0, up=6.0):
    """Camera places for the cinematic view: beside the roads, every `every` metres."""
    out = []
    for e in net.edges:
        if not e.lanes or e.profile.kind == 'ramp':
            continue
        s = every / 2
        while s < e.length - 20:
            p = e.line.point(s)
            t = e.line.tangent(s)
            side = aside + max(e.profile.outer(1), e.profile.outer(-1))
            q = g.add(p, g.mul(g.left(t), side if len(out) % 2 else -side))
            out.append(obj('camPoint%02d' % len(out), (q[0], e.y(s) + up, q[1])))
            s += every
    return out
