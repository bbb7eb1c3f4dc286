"""The three traffic groups: every lane circuit of the town as a closed single-lane traffic road,
its lane points about 110 m apart for "Low", 70 m for "Medium" and 42 m for "High" (and where
the lane bends, so the cars follow it)."""
import math

import geom as g
import lanes
from scene import obj

GROUPS = (('TrafficLow', 110.0), ('TrafficMedium', 70.0), ('TrafficHigh', 42.0))
CARS = ['Car%d' % k for k in range(1, 16) if k not in (9, 10, 11, 12)]
EVERY = ['Car%d' % k for k in range(1, 16)]
SIGNAL_SPEED = 14.0     # m/s at most on circuits with lights: a car sees a red light 10 m ahead


def circuit_speed(c):
    total = sum(e.length for e in c.edges)
    mean = sum(e.profile.speed * e.length for e in c.edges) / total
    if any(m.node.lit for m in c.movements):
        mean = min(mean, SIGNAL_SPEED)
    return round(mean, 1)


def build(circuits, site):
    spawn_p, spawn_h = site['spawn_lane']
    groups = []
    for gid, spacing in GROUPS:
        roads = []
        for k, c in enumerate(circuits):
            pts = lanes.spawn_points(c, spacing)
            pts = _clear_ahead(pts, spawn_p, spawn_h)
            ids = ['%s_c%d_p%d' % (gid, k, i) for i in range(len(pts))]
            labels = EVERY if c.min_radius >= lanes.BUS_MIN_RADIUS else CARS
            comp = {'type': 'TrafficManager', 'numberOfWays': 1, 'loopPath': True,
                    'direction': 'Maju', 'pathPoint': [_r(p) for p in pts],
                    'pathPointTransform': ['#' + i for i in ids],
                    'moveSpeed': circuit_speed(c), 'PoolLabels': labels}
            children = [obj('P%d' % i, p, id=ids[i]) for i, p in enumerate(pts)]
            roads.append(obj('Jalur%d' % k, components=[comp], children=children))
        groups.append(obj(gid, id=gid, active=False, children=roads))
    return groups


def _clear_ahead(pts, spawn, heading, behind=12.0, ahead=90.0, lateral=1.0):
    """Leaves out the straight-run points of the player's own lane round the spawn, so the road
    ahead of the player is clear when the drive begins."""
    d = g.direction(heading)
    out = []
    n = len(pts)
    for i, p in enumerate(pts):
        rel = (p[0] - spawn[0], p[2] - spawn[1])
        along = g.dot(rel, d)
        side = abs(g.cross(d, rel))
        if -behind < along < ahead and side < lateral:
            a, b = pts[i - 1], pts[(i + 1) % n]
            turn = g.turn_angle((p[0] - a[0], p[2] - a[2]), (b[0] - p[0], b[2] - p[2]))
            if abs(turn) < math.radians(2):
                continue
        out.append(p)
    return out


def _r(p):
    return [round(v, 2) for v in p]
