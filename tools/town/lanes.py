"""Traffic lanes: at every node each lane arriving is paired with one lane leaving (a one-to-one
choice, so every lane has exactly one successor and one predecessor); following the successors
splits all lanes of the town into closed circuits. Each circuit becomes one closed single-lane
traffic road, so no car ever reaches the end of its lane, and crossings are safe: unsignalled
nodes only get pairings whose paths do not cross, signalled nodes serve one approach at a time.
"""
import math

import geom as g

CAR_MIN_RADIUS = 9.5      # metres; the traffic drivers steer at most 20 degrees
BUS_MIN_RADIUS = 22.0     # the long vehicles need this everywhere on their circuit
ROUNDABOUT_FILLET = 15.0  # radius of the paths onto and off a roundabout


class LaneEnd:
    """One lane of an edge at one node: where it meets the junction and its heading there."""

    def __init__(self, arm, index, offset, incoming):
        self.arm = arm
        self.index = index
        self.offset = offset          # left of the arm's outward direction
        self.incoming = incoming
        p, t = arm.point_at(arm.trim, offset)
        self.p = p
        self.h = g.mul(t, -1) if incoming else t   # direction of travel
        self.y = arm.edge.y(arm.trim if arm.at_start else arm.edge.length - arm.trim)

    @property
    def key(self):
        return (id(self.arm.edge), self.index)


class Movement:
    def __init__(self, node, a, b, pts, radius, turn):
        self.node = node
        self.a, self.b = a, b
        self.pts = pts
        self.radius = radius
        self.turn = turn    # 'straight', 'left', 'right', 'u'


def lane_points(edge, index):
    """The lane's centre from junction to junction, in its direction of travel, with heights."""
    o, d = edge.lanes[index]
    L = edge.length
    s0, s1 = edge.trim_a, L - edge.trim_b
    if s1 - s0 < 0.5:
        return []
    sub = g.Polyline(edge.line.sub_path(s0, s1))
    pts = sub.offset(o)
    out = [(p[0], edge.y(s0 + s), p[1]) for p, s in zip(pts, sub.s)]
    return out if d > 0 else out[::-1]


def _fillet(p0, h0, p1, h1, step=2.0):
    """A path from p0 heading h0 to p1 heading h1 made of straight parts and one circular arc,
    or None when the two lines do not meet ahead of p0 and behind p1."""
    r = g.line_intersection(p0, h0, p1, g.mul(h1, -1))
    ang = g.turn_angle(h0, h1)
    if r is None or abs(ang) < 1e-3:
        return None
    i, t, s = r
    if t <= 0.05 or s <= 0.05:
        return None
    tl = min(t, s)
    radius = tl / math.tan(abs(ang) / 2)
    a = g.add(i, g.mul(h0, -tl))
    b = g.add(i, g.mul(h1, tl))
    side = 1 if ang > 0 else -1
    centre = g.add(a, g.mul(g.left(h0), radius * side))
    a0 = g.heading(g.sub(a, centre))
    arc = g.arc_points(centre, radius, a0, a0 - ang, step)
    pts = [p0] + arc + [p1]
    return pts, radius


def _bezier(p0, h0, p1, h1, n=12):
    k = g.dist(p0, p1) * 0.4
    c0 = g.add(p0, g.mul(h0, k))
    c1 = g.sub(p1, g.mul(h1, k))
    out = []
    for i in range(n + 1):
        t = i / n
        u = 1 - t
        out.append((u ** 3 * p0[0] + 3 * u * u * t * c0[0] + 3 * u * t * t * c1[0] + t ** 3 * p1[0],
                    u ** 3 * p0[1] + 3 * u * u * t * c0[1] + 3 * u * t * t * c1[1] + t ** 3 * p1[1]))
    return out


def min_radius(pts, spacing=4.0):
    """Smallest radius of the circle through points about `spacing` apart along the path."""
    if len(pts) < 3:
        return 1e9
    line = g.Polyline(pts)
    if line.length < spacing * 2:
        return 1e9
    samples = [line.point(s) for s in frange(0, line.length, spacing)]
    best = 1e9
    for a, b, c in zip(samples, samples[1:], samples[2:]):
        ab, bc, ca = g.dist(a, b), g.dist(b, c), g.dist(c, a)
        area2 = abs(g.cross(g.sub(b, a), g.sub(c, a)))
        if area2 > 1e-6:
            best = min(best, ab * bc * ca / (2 * area2))
    return best


def frange(a, b, step):
    out = []
    x = a
    while x <= b + 1e-9:
        out.append(x)
        x += step
    return out


def _connector(node, a, b):
    """The path of a movement from lane end a (arriving) to lane end b (leaving)."""
    if node.kind == 'roundabout':
        return _roundabout_path(node, a, b)
    if a.arm is b.arm:
        return _u_turn(node, a, b)
    ang = g.turn_angle(a.h, b.h)
    lateral = abs(g.cross(a.h, g.sub(b.p, a.p)))
    if abs(ang) < math.radians(4) and lateral < 0.3:
        return [a.p, b.p], 1e9, 'straight'
    turn = 'straight' if abs(ang) < math.radians(30) else ('left' if ang > 0 else 'right')
    f = _fillet(a.p, a.h, b.p, b.h)
    if f is not None:
        pts, radius = f
    else:
        pts = _bezier(a.p, a.h, b.p, b.h)
        radius = min_radius(pts, 2.0)
    return pts, radius, turn


def _u_turn(node, a, b):
    """A turning loop beyond the end of a road (a cul-de-sac): right round a circle."""
    out_dir = g.mul(a.arm.dir, -1)          # past the road end
    radius = 10.5
    centre = g.add(node.p, g.mul(out_dir, radius - 1.0))
    start = g.heading(g.sub(a.p, centre))
    end = g.heading(g.sub(b.p, centre))
    # The car keeps left, so it goes round with the loop on its right: the heading of the radius
    # vector grows.
    while end <= start:
        end += 2 * math.pi
    pts = [a.p] + g.arc_points(centre, radius, start + 0.35, end - 0.35, 3.0) + [b.p]
    return pts, radius, 'u'


def _roundabout_path(node, a, b):
    """In, clockwise round the island (traffic keeps left, so the island is on the right), out.

    The entry and exit are arcs of radius ROUNDABOUT_FILLET tangent to the lane and to the
    circulating circle."""
    o, rc, rf = node.p, node.radius, ROUNDABOUT_FILLET

    def tangent(end, entering):
        # The fillet lies to the left of the lane's direction of travel on the way in, and to
        # its left on the way out as well (both are left turns).
        u = g.norm(g.sub(end.p, o)) if False else end.arm.dir
        side = g.left(end.h)
        off = g.dot(g.sub(end.p, o), side)          # lane's lateral offset from the centre
        tc = math.sqrt(max(0.0, (rc + rf) ** 2 - (off + rf) ** 2))
        on_lane = g.add(o, g.add(g.mul(u, tc), g.mul(side, off)))
        centre = g.add(on_lane, g.mul(side, rf))
        on_circle = g.add(o, g.mul(g.norm(g.sub(centre, o)), rc))
        return on_lane, centre, on_circle

    t1, f1, c1 = tangent(a, True)
    t4, f2, c2 = tangent(b, False)
    pts = [a.p]
    # entry: a left turn round f1 from t1 to c1 (radius-vector heading decreases)
    h0, h1 = g.heading(g.sub(t1, f1)), g.heading(g.sub(c1, f1))
    while h1 > h0:
        h1 -= 2 * math.pi
    pts += g.arc_points(f1, rf, h0, h1, 2.5)
    # round the island, turning right (heading increases)
    k0, k1 = g.heading(g.sub(c1, o)), g.heading(g.sub(c2, o))
    while k1 <= k0:
        k1 += 2 * math.pi
    pts += g.arc_points(o, rc, k0, k1, 2.5)[1:]
    # exit: a left turn round f2 from c2 to t4
    e0, e1 = g.heading(g.sub(c2, f2)), g.heading(g.sub(t4, f2))
    while e1 > e0:
        e1 -= 2 * math.pi
    pts += g.arc_points(f2, rf, e0, e1, 2.5)[1:]
    pts.append(b.p)
    ang = g.turn_angle(a.h, b.h)
    turn = 'straight' if abs(ang) < math.radians(30) else ('left' if ang > 0 else 'right')
    return pts, min(rf, rc), turn


def smooth(pts, iterations):
    """Chaikin corner cutting that keeps both end points and their first segments."""
    for _ in range(iterations):
        out = [pts[0], pts[1]]
        for p, q in zip(pts[1:-2], pts[2:-1]):
            out.append(g.lerp(p, q, 0.25))
            out.append(g.lerp(p, q, 0.75))
        out += [pts[-2], pts[-1]]
        pts = out
    return pts


def _poly_distance(p, q):
    best = 1e9
    for i in range(len(p) - 1):
        for j in range(len(q) - 1):
            if g.segment_intersection(p[i], p[i + 1], q[j], q[j + 1]):
                return 0.0
    for x in p:
        for j in range(len(q) - 1):
            best = min(best, g.point_segment_distance(x, q[j], q[j + 1])[0])
    for x in q:
        for i in range(len(p) - 1):
            best = min(best, g.point_segment_distance(x, p[i], p[i + 1])[0])
    return best


TURN_COST = {'straight': 0.0, 'left': 1.0, 'right': 3.0, 'u': 50.0}


def plan_node(node, log):
    """Chooses the pairing of arriving and leaving lanes at a node; sets node.movements."""
    ins, outs = [], []
    for arm in node.arms:
        for i, o in arm.lanes_in():
            ins.append(LaneEnd(arm, i, o, True))
        for i, o in arm.lanes_out():
            outs.append(LaneEnd(arm, i, o, False))
    node.movements = []
    if not ins and not outs:
        return
    if len(ins) != len(outs):
        raise ValueError('%s: %d lanes arrive and %d leave' % (node, len(ins), len(outs)))
    options = []
    for a in ins:
        row = []
        for b in outs:
            if a.arm is b.arm and node.kind != 'end':
                continue
            pts, radius, turn = _connector(node, a, b)
            if radius < CAR_MIN_RADIUS:
                continue
            cost = TURN_COST[turn] + 0.05 * abs(a.offset + b.offset)
            if node.lit and turn == 'right':
                cost = 1.5
            if node.avoid_straight and turn == 'straight' and not a.arm.edge.profile.kerb \
                    and not b.arm.edge.profile.kerb:
                cost = 8.0
            row.append((cost, b, Movement(node, a, b, pts, radius, turn)))
        row.sort(key=lambda r: r[0])
        options.append(row)
    best = {'cost': 1e18, 'pick': None}
    used = set()
    pick = []
    conflict_cache = {}

    def conflicts(m1, m2):
        if node.kind in ('split', 'bend'):
            return False
        if node.lit and m1.a.arm is not m2.a.arm:
            return False   # the lights never let two approaches go at once
        k = (id(m1), id(m2))
        if k not in conflict_cache:
            conflict_cache[k] = _poly_distance(m1.pts, m2.pts) < 2.0
        return conflict_cache[k]

    order = sorted(range(len(ins)), key=lambda i: len(options[i]))

    def search(k, cost):
        if cost >= best['cost']:
            return
        if k == len(order):
            best['cost'] = cost
            best['pick'] = list(pick)
            return
        for c, b, m in options[order[k]]:
            if id(b) in used:
                continue
            if any(conflicts(m, other) for other in pick):
                continue
            used.add(id(b))
            pick.append(m)
            search(k + 1, cost + c)
            pick.pop()
            used.discard(id(b))

    search(0, 0.0)
    if best['pick'] is None:
        raise ValueError('%s: no pairing of its %d lanes without crossing paths; give it lights'
                         % (node, len(ins)))
    node.movements = best['pick']
    log.append('%s %s%s: %s' % (node.name, node.kind, ' lit' if node.lit else '',
                                ', '.join(m.turn for m in node.movements)))


class Circuit:
    def __init__(self, pts, edges, movements):
        self.pts = pts              # (x, y, z) along the lanes, closed (last point leads to first)
        self.edges = edges
        self.movements = movements
        line = g.Polyline([(p[0], p[2]) for p in pts] + [(pts[0][0], pts[0][2])])
        self.length = line.length
        self.min_radius = min(min_radius([(p[0], p[2]) for p in pts], 5.0),
                              min((m.radius for m in movements), default=1e9))
        self.speed = min(e.profile.speed for e in edges)


def circuits(net, log):
    for n in net.nodes:
        plan_node(n, log)
    succ = {}
    for n in net.nodes:
        for m in n.movements:
            succ[m.a.key] = m
    lanes = {}
    for e in net.edges:
        for i in range(len(e.lanes)):
            lanes[(id(e), i)] = e
    seen = set()
    out = []
    for key, edge in lanes.items():
        if key in seen:
            continue
        pts, edges, moves = [], [], []
        k = key
        while k not in seen:
            seen.add(k)
            e = lanes[k]
            edges.append(e)
            pts.extend(lane_points(e, k[1]))
            m = succ.get(k)
            if m is None:
                raise ValueError('lane %s %d has no way on at its end' % (e.name, k[1]))
            moves.append(m)
            y0, y1 = m.a.y, m.b.y
            inner = m.pts[1:-1]
            for j, p in enumerate(inner):
                t = (j + 1) / (len(inner) + 1)
                pts.append((p[0], y0 + (y1 - y0) * t, p[1]))
            k = m.b.key
        if k != key:
            raise ValueError('lanes do not close into a circuit at %s' % edge.name)
        clean = [pts[0]]
        for p in pts[1:]:
            if math.hypot(p[0] - clean[-1][0], p[2] - clean[-1][2]) > 0.3:
                clean.append(p)
        out.append(Circuit(clean, edges, moves))
    return out


def spawn_points(circuit, spacing, min_gap=4.5, bend_deg=15.0):
    """Points along a circuit for a traffic road: about `spacing` apart on straight runs, and
    wherever the path has turned bend_deg since the last point (but never closer than min_gap),
    so the drivers can follow the bends."""
    pts = circuit.pts
    flat = [(p[0], p[2]) for p in pts]
    line = g.Polyline(flat + [flat[0]])
    ys = [p[1] for p in pts] + [pts[0][1]]
    chosen = [0.0]
    last_dir = line.tangent(0.0)
    s = 0.0
    step = 1.0
    while s + step < line.length - min_gap:
        s += step
        d = line.tangent(s)
        since = s - chosen[-1]
        turned = abs(math.degrees(g.turn_angle(last_dir, d)))
        if since >= spacing or (turned >= bend_deg and since >= min_gap):
            chosen.append(s)
            last_dir = d
    out = []
    for s in chosen:
        i, t = line.locate(s)
        p = line.point(s)
        y = ys[i] + (ys[min(i + 1, len(ys) - 1)] - ys[i]) * t
        out.append((p[0], y, p[1]))
    return out
