"""The town's layout: every road, the sea and bay, the railway loop, the hills.

Kota Jalan, a harbour town: a downtown grid inside a ring road on the south shore of a bay;
an industrial yard inside the railway loop to the north-west; the quay road along the bay with a
ferry pier on each shore; a roundabout south of the ring; a highway loop round it all, on a
bridge across the bay's mouth and over the avenue at its one interchange; hills to the south
with wind turbines; houses to the east.
"""
import math

import geom as g
from network import Network, Profile, Way, two_way

# --- the sea -------------------------------------------------------------------------------
WATER_Y = -1.0          # sea level
BAY = (-300.0, 410.0, 300.0)   # x0, south shore z, x1 of the bay
COAST_Z = 700.0         # the open coast (beach line) north of the highway
SEA_FLOOR = -7.0

# --- roads ---------------------------------------------------------------------------------
RING = (-320.0, -260.0, 320.0, 320.0, 60.0)
GRID_X = (-195.0, -65.0, 65.0, 195.0)
GRID_Z = (-150.0, -30.0, 90.0, 210.0)
ROUNDABOUT = ((65.0, -450.0), 20.0)
HIGHWAY = (-1000.0, -720.0, 1000.0, 640.0, 220.0)
HW_MEDIAN = 2.0         # half width of the median between the carriageways
HW_CARRIAGEWAY = 5.5    # carriageway centreline from the highway's centre
INTERCHANGE_X = 65.0
RAIL = (-770.0, 20.0, -410.0, 440.0, 50.0)
SUMMIT = (100.0, -1110.0)

PIER_END = (-215.0, 450.0)   # the west pier's head; the east pier mirrors it
SPAWN = ((-325.25, 130.0), 0.0)   # the player's vehicle: the ring's kerb lane, heading north

STREET = two_way('street', 3.5, 1, sidewalk=3.5, speed=12.0)
PIER = Profile('pier', [], 6.0, 6.0, kerb=False, speed=5.0, centre_line='none', lamps=False)
RING_ROAD = two_way('ring', 3.5, 2, sidewalk=3.5, speed=15.0, bus=True, centre_line='double')
COAST = two_way('coast', 3.5, 1, sidewalk=3.5, speed=12.0)
AVENUE = two_way('avenue', 3.5, 1, sidewalk=3.5, speed=13.0)
INDUSTRIAL = two_way('industrial', 3.75, 1, sidewalk=0.0, kerb=False, shoulder=2.5, speed=11.0)
HILL = two_way('hill', 3.25, 1, sidewalk=0.0, kerb=False, shoulder=1.5, speed=10.0,
               corner_radius=12.0, lamps=False)
LANE = two_way('lane', 3.25, 1, sidewalk=2.5, speed=9.0)
CARRIAGEWAY = Profile('highway', [(1.75, +1), (-1.75, +1)], 3.5 + 2.5, 3.5 + 0.5, kerb=False,
                      shoulder=0.0, speed=24.0, bus=True, centre_line='lanes', lamps=True)
RAMP = Profile('ramp', [(1.75, +1)], 1.75 + 2.25, -(1.75 - 2.25), kerb=False, speed=12.0,
               centre_line='none', lamps=False)


def highway_height(p):
    """The highway rises over the avenue at the interchange and onto the bay bridge."""
    x, z = p
    y = 0.0
    if z < -600:
        y = 7.5 * g.smoothstep(260.0, 40.0, abs(x - INTERCHANGE_X))
    elif z > 500:
        y = 10.0 * g.smoothstep(660.0, 340.0, abs(x))
    return y


def terrain_height(x, z):
    """The ground before the roads are cut in: flat town, hills to the south, sea to the north."""
    h = 0.0
    # hills south of the highway
    south = g.smoothstep(-790.0, -900.0, z)
    if south > 0:
        sx, sz = SUMMIT
        d = math.hypot(x - sx, (z - sz) * 1.1)
        peak = 30.0 * math.exp(-(d / 260.0) ** 2)
        ridge = 16.0 * (0.6 + 0.4 * math.sin(x / 140.0) * math.cos(z / 170.0))
        rolls = 4.0 * math.sin(x / 53.0 + z / 71.0) + 3.0 * math.cos(x / 37.0 - z / 29.0)
        h += south * (max(peak, ridge) + rolls * south)
    # low hills beyond the highway to the east and west
    side = g.smoothstep(1080.0, 1250.0, abs(x))
    if side > 0:
        h += side * (14.0 + 8.0 * math.sin(z / 90.0) + 5.0 * math.cos(x / 60.0))
    h *= edge_fade(x, z)
    # the sea
    sea = sea_depth(x, z)
    if sea is not None:
        h = min(h, sea)
    return h


def sea_depth(x, z):
    """Sea floor height where (x, z) is under water, None on land."""
    x0, zs, x1 = BAY
    if x0 <= x <= x1 and z >= zs:
        return SEA_FLOOR + 1.0   # the bay: a dredged harbour behind quay walls
    if z > COAST_Z:
        return max(SEA_FLOOR, WATER_Y - 0.6 - (z - COAST_Z) * 0.06)
    if z > COAST_Z - 45:
        return -1.7 * g.smoothstep(COAST_Z - 45, COAST_Z + 5, z)   # the beach
    return None


def in_water(x, z):
    x0, zs, x1 = BAY
    return (x0 <= x <= x1 and z >= zs) or z > COAST_Z


def edge_fade(x, z, margin=160.0):
    """1 inside the mapped ground, falling to 0 at its border (the far ground is flat)."""
    fx = g.smoothstep(0.0, margin, min(x + 1300.0, 1300.0 - x))
    fz = g.smoothstep(0.0, margin, min(z + 1300.0, 1000.0 - z))
    return fx * fz


def land_shore(x, z):
    """How far (x, z) lies inland of the beach on the open coast (negative: in the water)."""
    return COAST_Z - z


def build():
    net = Network()
    add = net.add
    rx0, rz0, rx1, rz1, rr = RING
    add(Way('Ring', g.rounded_rect(rx0, rz0, rx1, rz1, rr), RING_ROAD, closed=True))
    for x in GRID_X:
        z1 = 395.0 if abs(x) > 100 else rz1
        add(Way('Street_x%d' % x, [(x, rz0), (x, z1)], STREET))
    for z in GRID_Z:
        add(Way('Street_z%d' % z, [(rx0, z), (rx1, z)], STREET))
    (cx, cz), rc = ROUNDABOUT
    add(Way('Avenue', [(cx, rz0), (cx, -800, 40), (130, -870, 35), (40, -950, 35),
                       (120, -1030, 30), (SUMMIT[0], SUMMIT[1] + 55)], AVENUE))
    add(Way('Industrial', [(rx0, 210), (-590, 210, 40), (-590, 500, 40), (-420, 500)], INDUSTRIAL))
    add(Way('Coast', [(-420, 500), (-315, 500, 30),
                      (-315, 395, 30), (315, 395, 30), (315, 500, 30), (480, 500, 40),
                      (480, cz, 40), (cx, cz)], COAST))
    add(Way('West', [(rx0, -30), (-450, -30, 40), (-450, cz, 40), (cx, cz)], STREET))
    add(Way('EastLink', [(rx1, 90), (480, 90)], STREET))
    add(Way('Housing', g.rounded_rect(560, -300, 820, 250, 45), LANE, closed=True))
    add(Way('HousingLink', [(480, -30), (560, -30)], LANE))
    sx, sz = SUMMIT
    add(Way('Summit', [(sx + 55 * math.sin(a), sz + 55 * math.cos(a))
                       for a in [i * 2 * math.pi / 48 for i in range(48)]], HILL, closed=True,
            points=[(sx + 55 * math.sin(a), sz + 55 * math.cos(a))
                    for a in [i * 2 * math.pi / 48 for i in range(48)]]))
    for w in net.ways:
        if w.group == 'town':
            _follow_ground(w)
    for name, x0, x1 in (('PierWest', -315.0, PIER_END[0]), ('PierEast', 315.0, -PIER_END[0])):
        w = add(Way(name, [(x0, PIER_END[1]), (x1, PIER_END[1])], PIER))
        w.bridges = [(abs(BAY[0] - x0), w.line.length)]
    _highway(net)
    lit = [(x, z) for x in GRID_X for z in GRID_Z]
    lit += [(65.0, rz0), (rx0, 210.0), (rx0, -30.0), (rx1, 90.0)]
    terminals = [(INTERCHANGE_X, -720 + 36.0), (INTERCHANGE_X, -720 - 36.0)]
    net.build(lit_points=lit + terminals, roundabouts=[ROUNDABOUT])
    for p in terminals:
        net.node_near(p).avoid_straight = True   # off the highway means off it
    _drop_exit_lanes(net)
    return net


def _drop_exit_lanes(net):
    """Between an exit and the next entrance the kerb lane carries no traffic of its own: every
    car on it took the exit, and the entrance feeds it afresh."""
    for e in net.edges:
        if e.profile is not CARRIAGEWAY:
            continue
        leaves = any(arm.edge.profile is RAMP and arm.at_start for arm in e.a.arms)
        joins = any(arm.edge.profile is RAMP and not arm.at_start for arm in e.b.arms)
        if leaves and joins:
            e.lanes = [l for l in e.lanes if l[0] < 0]


def _highway(net):
    x0, z0, x1, z1, r = HIGHWAY
    centre = g.fillet_path(g.rounded_rect(x0, z0, x1, z1, r), closed=True, step=4.0)
    loop = g.Polyline(centre + [centre[0]])
    inner = loop.offset(HW_CARRIAGEWAY)     # anticlockwise: keeps left along the inside
    outer = loop.offset(-HW_CARRIAGEWAY)[::-1]
    ramps = []
    zi, zo = z0 + HW_CARRIAGEWAY, z0 - HW_CARRIAGEWAY
    ti, to = z0 + 36.0, z0 - 36.0          # the two terminals on the avenue
    X = INTERCHANGE_X
    # inside carriageway runs east along the south side; its ramps leave to the left (north)
    ramps.append(Way('RampInOff', [(X - 330, zi), (X - 190, zi, 250), (X - 70, ti - 8, 70), (X, ti)],
                     RAMP, group='ramp'))
    ramps.append(Way('RampInOn', [(X, ti), (X + 70, ti - 8, 70), (X + 190, zi, 250), (X + 330, zi)],
                     RAMP, group='ramp'))
    # outside carriageway runs west along the south side; its ramps leave to the left (south)
    ramps.append(Way('RampOutOff', [(X + 330, zo), (X + 190, zo, 250), (X + 70, to + 8, 70), (X, to)],
                     RAMP, group='ramp'))
    ramps.append(Way('RampOutOn', [(X, to), (X - 70, to + 8, 70), (X - 190, zo, 250), (X - 330, zo)],
                     RAMP, group='ramp'))
    for name, pts in (('HighwayIn', inner), ('HighwayOut', outer)):
        w = Way(name, None, CARRIAGEWAY, closed=True, group='hw', points=pts[:-1])
        w.heights = lambda s, w=w: highway_height(w.line.point(s))
        w.bridges = _raised_spans(w)
        net.add(w)
    for w in ramps:
        net.add(w)


def _raised_spans(w, above=0.25, step=2.0):
    spans = []
    s, L = 0.0, w.line.length
    start = None
    while s <= L:
        up = w.y(s) > above
        if up and start is None:
            start = s
        if not up and start is not None:
            spans.append((start, s))
            start = None
        s += step
    if start is not None:
        spans.append((start, L))
    return spans


def _follow_ground(w, step=5.0, window=7, grade=0.085):
    """A height profile for a road over the hills: the ground smoothed, its slope limited."""
    L = w.line.length
    n = max(2, int(L / step) + 1)
    ss = [L * k / (n - 1) for k in range(n)]
    hs = [terrain_height(*w.line.point(s)) for s in ss]
    if max(abs(h) for h in hs) < 0.05:
        return
    sm = []
    for k in range(n):
        acc, cnt = 0.0, 0
        for d in range(-window, window + 1):
            j = k + d
            if w.closed:
                j %= n - 1
            elif not 0 <= j < n:
                continue
            acc += hs[j]
            cnt += 1
        sm.append(acc / cnt)
    ds = L / (n - 1)
    for _ in range(2):
        for k in range(1, n):
            sm[k] = max(min(sm[k], sm[k - 1] + grade * ds), sm[k - 1] - grade * ds)
        for k in range(n - 2, -1, -1):
            sm[k] = max(min(sm[k], sm[k + 1] + grade * ds), sm[k + 1] - grade * ds)

    def heights(s, ss=ss, sm=sm, ds=ds):
        f = max(0.0, min(len(sm) - 1.0, s / ds))
        i = min(len(sm) - 2, int(f))
        return sm[i] + (sm[i + 1] - sm[i]) * (f - i)
    w.heights = heights
