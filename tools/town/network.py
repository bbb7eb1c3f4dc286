"""The road network: ways (authored polylines) are cut at their junctions into edges between
nodes; each edge carries a cross-section (lanes, carriageway, sidewalks) and a height profile.

Traffic drives on the left. A lane is (offset, direction): offset in metres to the left of the
edge's centreline (a to b), direction +1 when it runs from a to b.
"""
import itertools
import math

import geom as g


class Profile:
    """A road's cross-section, seen looking from a to b."""

    def __init__(self, kind, lanes, left, right, sidewalk=0.0, kerb=True, speed=14.0,
                 centre_line='dashed', lamps=True, shoulder=0.0, median=False, bus=False,
                 corner_radius=11.0, sidewalk_left=None, sidewalk_right=None):
        self.kind = kind
        self.lanes = lanes            # [(offset, direction)]
        self.left = left              # carriageway edge, metres left of the centreline
        self.right = right            # carriageway edge, metres right of the centreline
        self.sidewalk_left = sidewalk if sidewalk_left is None else sidewalk_left
        self.sidewalk_right = sidewalk if sidewalk_right is None else sidewalk_right
        self.kerb = kerb
        self.speed = speed
        self.centre_line = centre_line
        self.lamps = lamps
        self.shoulder = shoulder
        self.median = median
        self.bus = bus                # lanes wide enough in their bends for buses and trucks
        self.corner_radius = corner_radius

    def reversed(self):
        p = Profile(self.kind, [(-o, -d) for o, d in self.lanes], self.right, self.left,
                    kerb=self.kerb, speed=self.speed, centre_line=self.centre_line,
                    lamps=self.lamps, shoulder=self.shoulder, median=self.median, bus=self.bus,
                    corner_radius=self.corner_radius, sidewalk_left=self.sidewalk_right,
                    sidewalk_right=self.sidewalk_left)
        return p

    def half_width(self, side):
        return self.left if side > 0 else self.right

    def outer(self, side):
        """Offset of the outer edge of the sidewalk (or shoulder) on a side (+1 left, -1 right)."""
        if side > 0:
            return self.left + max(self.sidewalk_left, self.shoulder)
        return self.right + max(self.sidewalk_right, self.shoulder)


def two_way(kind, lane_width=3.5, lanes_each=1, sidewalk=3.0, **kw):
    lanes = []
    for i in range(lanes_each):
        o = lane_width * (i + 0.5)
        lanes.append((o, +1))    # traffic keeps left: forward lanes on the left
        lanes.append((-o, -1))
    half = lane_width * lanes_each
    return Profile(kind, lanes, half, half, sidewalk=sidewalk, **kw)


class Way:
    """An authored road: control points with corner radii, a profile and a height profile."""

    def __init__(self, name, ctrl, profile, closed=False, step=3.0, heights=None, bridges=(),
                 group='town', points=None, lit_ends=()):
        self.name = name
        self.profile = profile
        self.closed = closed
        self.group = group
        pts = points if points is not None else g.fillet_path(ctrl, closed, step)
        self.line = g.Polyline(pts + [pts[0]] if closed else pts)
        self.heights = heights          # function of arc length, or None for flat
        self.bridges = list(bridges)    # (s0, s1) spans carried on a deck
        self.cuts = []                  # (s, node)

    def y(self, s):
        if self.heights is None:
            return 0.0
        return self.heights(s)

    def on_bridge(self, s):
        return any(a <= s <= b for a, b in self.bridges)


class Node:
    _count = 0

    def __init__(self, p, y=0.0, name=None):
        Node._count += 1
        self.id = Node._count
        self.p = p
        self.y = y
        self.name = name or 'n%d' % self.id
        self.arms = []          # Arm
        self.lit = False        # traffic lights
        self.avoid_straight = False
        self.kind = 'junction'  # junction, split, end, bend, roundabout
        self.connectors = []    # (incoming LaneRef, outgoing LaneRef, points)

    def __repr__(self):
        return 'Node(%s %.1f,%.1f %s %d arms)' % (self.name, self.p[0], self.p[1], self.kind,
                                                  len(self.arms))


class Edge:
    def __init__(self, way, s0, s1, a, b):
        self.way = way
        self.s0, self.s1 = s0, s1
        self.a, self.b = a, b
        self.profile = way.profile
        self.line = g.Polyline(way.line.sub_path(s0, s1))
        self.trim_a = 0.0
        self.trim_b = 0.0
        self.lanes = list(way.profile.lanes)
        self.name = '%s[%d]' % (way.name, int(s0))

    corr_a = 0.0
    corr_b = 0.0

    def _way_s(self, s):
        t = self.s0 + s
        return t % self.way.line.length if self.way.closed else t

    def y(self, s):
        """Height at arc length s along this edge (matched to its nodes at both ends)."""
        y = self.way.y(self._way_s(s))
        if self.corr_a:
            y += self.corr_a * (1 - g.smoothstep(0.0, 40.0, s))
        if self.corr_b:
            y += self.corr_b * (1 - g.smoothstep(0.0, 40.0, self.length - s))
        return y

    def on_bridge(self, s):
        return self.way.on_bridge(self._way_s(s))

    @property
    def length(self):
        return self.line.length


class Arm:
    """One edge end at a node, pointing away from the node."""

    def __init__(self, node, edge, at_start):
        self.node = node
        self.edge = edge
        self.at_start = at_start
        line = edge.line
        if at_start:
            self.dir = g.norm(g.sub(line.point(min(6.0, line.length)), line.point(0)))
        else:
            self.dir = g.norm(g.sub(line.point(max(0.0, line.length - 6.0)), line.point(line.length)))
        self.angle = math.atan2(self.dir[1], self.dir[0])
        p = edge.profile
        # Widths seen from the node looking out along the arm: left and right swap at the end.
        if at_start:
            self.left, self.right = p.left, p.right
            self.walk_left, self.walk_right = p.sidewalk_left, p.sidewalk_right
        else:
            self.left, self.right = p.right, p.left
            self.walk_left, self.walk_right = p.sidewalk_right, p.sidewalk_left
        self.trim = 0.0

    @property
    def traffic(self):
        return bool(self.edge.lanes)

    def lanes_out(self):
        """Lanes leaving the node along this arm: [(lane index, offset left of self.dir)]."""
        out = []
        for i, (o, d) in enumerate(self.edge.lanes):
            if (d > 0) == self.at_start:
                out.append((i, o if self.at_start else -o))
        return out

    def lanes_in(self):
        out = []
        for i, (o, d) in enumerate(self.edge.lanes):
            if (d > 0) != self.at_start:
                out.append((i, o if self.at_start else -o))
        return out

    def point_at(self, dist, offset=0.0):
        """A point `dist` metres out along the arm, `offset` to its left."""
        line = self.edge.line
        s = dist if self.at_start else line.length - dist
        p = line.point(s)
        t = line.tangent(s)
        if not self.at_start:
            t = g.mul(t, -1)
        return g.add(p, g.mul(g.left(t), offset)), t


class Network:
    def __init__(self):
        self.ways = []
        self.nodes = []
        self.edges = []

    def add(self, way):
        self.ways.append(way)
        return way

    # --- finding the junctions -------------------------------------------------------------
    def build(self, lit_points=(), roundabouts=(), tolerance=0.6):
        self._find_nodes(tolerance)
        self._cut_edges()
        for n in self.nodes:
            n.arms.sort(key=lambda a: a.angle)
            self._classify(n)
        for centre, radius in roundabouts:
            n = self.node_near(centre)
            n.kind = 'roundabout'
            n.radius = radius                 # of the circulating lane
            n.outer_radius = radius + 3.5     # of the circulating carriageway
            n.island_radius = radius - 3.0
        for lp in lit_points:
            n = self.node_near(lp)
            n.lit = True
        self.match_heights()
        self._trims()

    def node_near(self, p, within=3.0):
        best = min(self.nodes, key=lambda n: g.dist(n.p, p))
        if g.dist(best.p, p) > within:
            raise ValueError('no node near %s (closest %s)' % (p, best))
        return best

    def _node_at(self, p, y):
        for n in self.nodes:
            if g.dist(n.p, p) < 1.0:
                return n
        n = Node(p, y)
        self.nodes.append(n)
        return n

    def _find_nodes(self, tol):
        ways = self.ways
        for w1, w2 in itertools.combinations(ways, 2):
            if w1.group != w2.group:
                continue
            l1, l2 = w1.line, w2.line
            for i in range(len(l1.pts) - 1):
                a, b = l1.pts[i], l1.pts[i + 1]
                for j in range(len(l2.pts) - 1):
                    c, d = l2.pts[j], l2.pts[j + 1]
                    r = g.segment_intersection(a, b, c, d)
                    if r is None:
                        continue
                    p, t, u = r
                    s1 = l1.s[i] + t * (l1.s[i + 1] - l1.s[i])
                    s2 = l2.s[j] + u * (l2.s[j + 1] - l2.s[j])
                    n = self._node_at(p, w1.y(s1))
                    self._cut(w1, s1, n)
                    self._cut(w2, s2, n)
        # Way ends: on another way (a T or a split) or free (a dead end).
        for w in ways:
            if w.closed:
                continue
            for s_end in (0.0, w.line.length):
                p = w.line.point(s_end)
                n = self._node_at(p, w.y(s_end))
                self._cut(w, s_end, n)
                for o in ways:
                    if o is w:
                        continue
                    s, d = o.line.project(p)
                    if d < tol:
                        self._cut(o, s, n)

    @staticmethod
    def _cut(way, s, node):
        for s0, n0 in way.cuts:
            if n0 is node or abs(s0 - s) < 0.5:
                return
        way.cuts.append((s, node))

    def _cut_edges(self):
        for w in self.ways:
            cuts = sorted(w.cuts, key=lambda c: c[0])
            if w.closed:
                if not cuts:
                    n = Node(w.line.pts[0], w.y(0))
                    n.kind = 'bend'
                    self.nodes.append(n)
                    cuts = [(0.0, n)]
                L = w.line.length
                for k, (s0, n0) in enumerate(cuts):
                    s1, n1 = cuts[(k + 1) % len(cuts)]
                    if k == len(cuts) - 1:
                        s1 += L
                    self._edge(w, s0, s1, n0, n1)
            else:
                for (s0, n0), (s1, n1) in zip(cuts, cuts[1:]):
                    self._edge(w, s0, s1, n0, n1)

    def _edge(self, w, s0, s1, a, b):
        if w.closed and s1 > w.line.length:
            # across the seam of a closed way
            L = w.line.length
            pts = w.line.sub_path(s0, L)[:-1] + w.line.sub_path(0.0, s1 - L)
            edge = Edge(w, s0, s0, a, b)
            edge.s1 = s1
            edge.line = g.Polyline(pts)
        else:
            edge = Edge(w, s0, s1, a, b)
        if edge.length < 0.5:
            return
        self.edges.append(edge)
        a.arms.append(Arm(a, edge, True))
        b.arms.append(Arm(b, edge, False))

    def match_heights(self):
        """Gives each node one height and bends the roads' ends to meet it."""
        for n in self.nodes:
            ys = [arm.edge.y(0.0 if arm.at_start else arm.edge.length) for arm in n.arms]
            if not ys:
                continue
            n.y = sum(ys) / len(ys)
            for arm, y in zip(n.arms, ys):
                if abs(y - n.y) > 0.01:
                    if arm.at_start:
                        arm.edge.corr_a = n.y - y
                    else:
                        arm.edge.corr_b = n.y - y

    def _classify(self, n):
        if n.kind in ('bend',):
            return
        if len(n.arms) == 1:
            n.kind = 'end'
        elif len(n.arms) == 2 and abs(abs(g.turn_angle(n.arms[0].dir, n.arms[1].dir)) - math.pi) < 0.2:
            n.kind = 'bend'
        else:
            tangent = any(abs(g.turn_angle(a.dir, b.dir)) < math.radians(25)
                          for a, b in itertools.combinations(n.arms, 2))
            n.kind = 'split' if tangent else 'junction'

    # --- junction boxes ----------------------------------------------------------------------
    def _trims(self):
        for n in self.nodes:
            if n.kind == 'roundabout':
                for arm in n.arms:
                    arm.trim = math.sqrt((n.radius + 15.0) ** 2 - 17.0 ** 2) + 1.0
                    if arm.at_start:
                        arm.edge.trim_a = arm.trim
                    else:
                        arm.edge.trim_b = arm.trim
                continue
            if n.kind != 'junction':
                continue
            arms = n.arms
            k = len(arms)
            n.corners = []
            for i in range(k):
                a, b = arms[i], arms[(i + 1) % k]  # b lies anticlockwise of a
                # a's left edge meets b's right edge (seen from the node looking out).
                r = min(a.edge.profile.corner_radius, b.edge.profile.corner_radius)
                pa, da = g.add(n.p, g.mul(g.left(a.dir), a.left)), a.dir
                pb, db = g.add(n.p, g.mul(g.left(b.dir), -b.right)), b.dir
                hit = g.line_intersection(pa, da, pb, db)
                ang = (b.angle - a.angle) % (2 * math.pi) if k > 1 else 2 * math.pi
                if hit is None or ang > math.radians(170) or hit[1] < 0 or hit[2] < 0:
                    n.corners.append(None)
                    continue
                corner, ta, tb = hit
                half = math.pi - ang  # turning angle between the two kerb lines
                tl = r * math.tan(half / 2) if half > 1e-3 else 0.0
                a.trim = max(a.trim, ta + tl)
                b.trim = max(b.trim, tb + tl)
                n.corners.append((corner, r, tl))
            for arm in arms:
                arm.trim = max(arm.trim, 4.0) + 0.5
                if arm.at_start:
                    arm.edge.trim_a = arm.trim
                else:
                    arm.edge.trim_b = arm.trim

    def total_length(self):
        return sum(e.length for e in self.edges)
