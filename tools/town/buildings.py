"""Buildings: shop houses (ruko), houses, offices, warehouses along the streets by district, and
the town's landmarks — the great mosque on the town square, the market, the bus terminal, the
petrol station, the ferry terminal and the railway station.

Each building is a Plot; its meshes go into the chunk buckets by material (facades tinted by
vertex colour, so a few materials serve every building), and a box into the collision meshes.
"""
import math
import random

import facades
import geom as g
import plan

OPEN_BOTTOM = ('right', 'left', 'top', 'front', 'back')   # boxes standing on something
G_STOREY = 3.6       # ground storey height
U_STOREY = 3.2       # upper storey height
PAINT = [(0.96, 0.93, 0.84), (0.98, 0.98, 0.96), (0.88, 0.94, 0.86), (0.86, 0.9, 0.96),
         (0.98, 0.88, 0.78), (0.97, 0.83, 0.83), (0.95, 0.95, 0.78), (0.82, 0.9, 0.92),
         (0.9, 0.86, 0.95), (0.98, 0.92, 0.66)]
ROOF_TILE = [(1.0, 1.0, 1.0), (0.92, 0.86, 0.82), (0.8, 0.5, 0.45), (0.55, 0.6, 0.65)]


class Plot:
    def __init__(self, kind, centre, yaw, width, depth, floors=1, colour=(1, 1, 1), base=0.0,
                 **extra):
        self.kind = kind
        self.centre = centre
        self.yaw = yaw           # heading the front faces (towards the street)
        self.width = width       # along the front
        self.depth = depth
        self.floors = floors
        self.colour = colour
        self.base = base
        self.extra = extra

    @property
    def front(self):
        return g.direction(self.yaw)

    @property
    def along(self):
        return g.left(self.front)

    def corners(self, margin=0.0):
        c, f, a = self.centre, self.front, self.along
        hw, hd = self.width / 2 + margin, self.depth / 2 + margin
        return [g.add(c, g.add(g.mul(a, sa * hw), g.mul(f, sf * hd)))
                for sa, sf in ((-1, -1), (1, -1), (1, 1), (-1, 1))]

    def local(self, x, z):
        """A point x metres along the front (from the middle, towards `along`) and z towards
        the front (from the middle)."""
        return g.add(self.centre, g.add(g.mul(self.along, x), g.mul(self.front, z)))


class Occupancy:
    """What ground is taken, in 2 m cells."""

    def __init__(self, cell=2.0):
        self.cell = cell
        self.cells = set()

    def _cells(self, poly):
        xs = [p[0] for p in poly]
        zs = [p[1] for p in poly]
        c = self.cell
        for i in range(int(math.floor(min(xs) / c)), int(math.floor(max(xs) / c)) + 1):
            for j in range(int(math.floor(min(zs) / c)), int(math.floor(max(zs) / c)) + 1):
                if g.point_in_polygon(((i + 0.5) * c, (j + 0.5) * c), poly):
                    yield (i, j)

    def free(self, poly):
        return not any(k in self.cells for k in self._cells(poly))

    def take(self, poly):
        self.cells.update(self._cells(poly))


# --- districts -----------------------------------------------------------------------------
def zone(x, z):
    rx0, rz0, rx1, rz1, _ = plan.RAIL
    if rx0 - 4 < x < rx1 + 4 and rz0 - 4 < z < rz1 + 4:
        return 'industrial'
    if z > 380 and abs(x) < 520:
        return 'quay'
    if -320 < x < 320 and -260 < z < 320:
        return 'core' if abs(x) < 140 and -160 < z < 220 else 'town'
    if x > 500 and -330 < z < 280:
        return 'housing'
    if -700 < z < -270 and -460 < x < 490:
        return 'south'
    if -460 < x < 500 and -280 < z < 380:
        return 'town'
    if z < -760:
        return 'hills'
    return 'village'


MIX = {
    'core': [('office', 0.45), ('ruko', 0.55)],
    'town': [('ruko', 0.7), ('house', 0.15), ('office', 0.15)],
    'south': [('ruko', 0.45), ('house', 0.55)],
    'housing': [('house', 1.0)],
    'industrial': [('shed', 1.0)],
    'quay': [('shed', 0.35), ('ruko', 0.65)],
    'village': [('house', 1.0)],
    'hills': [('house', 1.0)],
}
GAP = {'core': (0, 2), 'town': (0, 3), 'south': (1, 6), 'housing': (3, 7), 'industrial': (8, 18),
       'quay': (2, 8), 'village': (14, 40), 'hills': (25, 60)}


def _pick(rnd, mix):
    r = rnd.random()
    for kind, w in mix:
        r -= w
        if r <= 0:
            return kind
    return mix[-1][0]


def _shape(rnd, kind, z):
    """width, depth, floors, setback for a building of a kind in a district."""
    if kind == 'ruko':
        bays = rnd.choice((1, 1, 2, 2, 3))
        return 4.5 * bays, rnd.uniform(14, 18), rnd.choice((2, 2, 3, 3, 4)), 1.0
    if kind == 'house':
        return rnd.uniform(8, 11), rnd.uniform(8, 10), 1 if rnd.random() < 0.8 else 2, \
            rnd.uniform(4, 6)
    if kind == 'office':
        tall = z == 'core'
        return rnd.uniform(20, 30), rnd.uniform(16, 24), rnd.randint(8, 16) if tall else \
            rnd.randint(4, 7), 2.5
    return rnd.uniform(24, 40), rnd.uniform(16, 24), 1, 4.0   # shed


# --- placing -------------------------------------------------------------------------------
class Placer:
    def __init__(self, net, index, ground_at, reserved):
        self.net = net
        self.index = index
        self.ground_at = ground_at
        self.occ = Occupancy()
        self.plots = []
        for poly in reserved:
            self.occ.take(poly)
        rail = g.Polyline(_rail_points())
        self.rail = rail

    def fits(self, poly):
        if not self.occ.free(poly):
            return False
        for p in _samples(poly, 3.0):
            if plan.in_water(*p):
                return False
            near = self.index.nearest(p, 30.0)
            if near:
                d, e, s = near
                if d < max(e.profile.outer(1), e.profile.outer(-1)) + 0.5:
                    return False
            if self.rail.project(p)[1] < 7.0:
                return False
        return True

    def add(self, plot, margin=0.8):
        poly = plot.corners()
        if not self.fits(poly):
            return False
        ys = [self.ground_at(*p) for p in poly]
        plot.base = min(ys)
        plot.ground_top = max(ys)
        self.occ.take(plot.corners(margin))
        self.plots.append(plot)
        return True

    def street(self, rnd):
        for e in self.net.edges:
            p = e.profile
            if not e.lanes or p.kind in ('highway', 'ramp', 'pier'):
                continue
            for side in (1, -1):
                self._side(rnd, e, side)

    def _side(self, rnd, e, side):
        p = e.profile
        L = e.length
        s = e.trim_a + 6.0
        end = L - e.trim_b - 6.0
        outer = p.outer(side)
        while s < end:
            t = e.line.tangent(s)
            where = g.add(e.line.point(s), g.mul(g.left(t), side * (outer + 2)))
            z = zone(*where)
            kind = _pick(rnd, MIX[z])
            w, d, floors, setback = _shape(rnd, kind, z)
            if s + w > end:
                break
            t1 = e.line.tangent(s + w)
            if abs(g.turn_angle(t, t1)) > math.radians(8):
                s += 4.0
                continue
            mid = s + w / 2
            tm = e.line.tangent(mid)
            nrm = g.mul(g.left(tm), side)        # from the road out to this side
            c = g.add(e.line.point(mid), g.mul(nrm, outer + setback + d / 2))
            plot = Plot(kind, c, g.heading(g.mul(nrm, -1)), w, d, floors, rnd.choice(PAINT),
                        style=rnd.randrange(4), sign=rnd.randrange(16), roof=rnd.randrange(4))
            gap = rnd.uniform(*GAP[z])
            if self.add(plot):
                s += w + gap
            else:
                s += 3.0


def _samples(poly, step):
    out = []
    for i in range(len(poly)):
        a, b = poly[i], poly[(i + 1) % len(poly)]
        n = max(1, int(g.dist(a, b) / step))
        out += [g.lerp(a, b, k / n) for k in range(n)]
    c = (sum(p[0] for p in poly) / len(poly), sum(p[1] for p in poly) / len(poly))
    out.append(c)
    return out


def _rail_points():
    x0, z0, x1, z1, r = plan.RAIL
    pts = g.fillet_path(g.rounded_rect(x0, z0, x1, z1, r), closed=True, step=6.0)
    return pts + [pts[0]]


# --- meshes --------------------------------------------------------------------------------
class Emit:
    """Where a building's pieces go: facade meshes per style, roofs, signs, props, collision."""

    def __init__(self, get):
        self.get = get

    def m(self, material, p, collide=False):
        return self.get('buildings', material, p, collide)


def wall_quads(mesh, p, a, b, y0, y1, normal, colour, u0, u1, v0, v1):
    n = (normal[0], 0.0, normal[1])
    ids = [mesh.vertex((a[0], y0, a[1]), n, (u0, v0), colour),
           mesh.vertex((b[0], y0, b[1]), n, (u1, v0), colour),
           mesh.vertex((b[0], y1, b[1]), n, (u1, v1), colour),
           mesh.vertex((a[0], y1, a[1]), n, (u0, v1), colour)]
    mesh.quad(ids[0], ids[1], ids[2], ids[3], n)


def facade_box(em, plot, style, bay, floors, top_extra=0.0, ground_storey=True):
    """Four facade walls of a box building, storey by storey, from plot.base."""
    c = plot.corners()
    col = tuple(plot.colour) + (1.0,)
    mesh = em.m('wall_' + style, plot.centre)
    off = 0.25 * plot.extra.get('style', 0)
    y = plot.base - 0.6   # into the ground a little, for slopes
    storeys = [(G_STOREY + (plot.base - y), 0.0, 0.5)] if ground_storey else []
    storeys += [(U_STOREY, 0.5, 1.0)] * (floors - (1 if ground_storey else 0))
    for k in range(4):
        a, b = c[k], c[(k + 1) % 4]
        edge = g.sub(b, a)
        normal = g.norm((edge[1], -edge[0]))    # outward for these anticlockwise corners
        centre_dir = g.sub(a, plot.centre)
        if g.dot(normal, centre_dir) < 0:
            normal = g.mul(normal, -1)
        length = g.length(edge)
        bays = max(1, round(length / bay))
        u1 = off + bays * 0.25
        # u runs left to right as seen from outside, looking at the wall
        right = (-normal[1], normal[0])
        left_end, right_end = (a, b) if g.dot(edge, right) > 0 else (b, a)
        yy = y
        for n, (h, v0, v1) in enumerate(storeys):
            # each storey starts at another bay of the picture, so the lit windows differ
            shift = off + 0.25 * ((n * 3 + k) % 4)
            wall_quads(mesh, plot.centre, left_end, right_end, yy, yy + h, normal, col, shift,
                       shift + bays * 0.25, v0, v1)
            yy += h
        if top_extra > 0:
            # a blank parapet band: the wall texture's plain strip between storeys
            wall_quads(mesh, plot.centre, left_end, right_end, yy, yy + top_extra, normal, col,
                       off, u1, 0.51, 0.52)
    return y + sum(h for h, _, _ in storeys)


def flat_roof(em, plot, y, parapet=0.8, colour=None):
    c = plot.corners()
    m = em.m('concrete', plot.centre)
    ids = [m.vertex((p[0], y, p[1]), (0, 1, 0), (p[0] / 4, p[1] / 4)) for p in c]
    m.quad(ids[0], ids[1], ids[2], ids[3], (0, 1, 0))
    if parapet <= 0:
        return   # the facade's blank band stands above the roof instead
    props = em.m('props', plot.centre)
    col = tuple(colour or plot.colour) + (1.0,)
    for k in range(4):
        p, q = c[k], c[(k + 1) % 4]
        mid = g.lerp(p, q, 0.5)
        length = g.dist(p, q)
        props.box((mid[0], y + parapet / 2 - 0.3, mid[1]), (length + 0.3, parapet + 0.6, 0.3),
                  g.heading(g.sub(q, p)) + math.pi / 2, col, faces=OPEN_BOTTOM)


def roof_clutter(em, plot, y, rnd):
    """Water tanks and air conditioners on a flat roof."""
    if rnd.random() < 0.35:
        return
    props = em.m('props', plot.centre)
    tank = rnd.choice([(0.2, 0.45, 0.75), (0.95, 0.55, 0.15), (0.85, 0.85, 0.85)])
    p = plot.local(rnd.uniform(-plot.width / 4, plot.width / 4), -plot.depth / 4)
    props.box((p[0], y + 0.9, p[1]), (1.6, 1.8, 1.6), plot.yaw, (0.5, 0.5, 0.52), faces=OPEN_BOTTOM)
    props.cylinder((p[0], y + 1.8, p[1]), 0.65, 1.3, 7, tank + (1.0,))
    for k in range(rnd.randint(1, 2)):
        q = plot.local(rnd.uniform(-plot.width / 2.5, plot.width / 2.5),
                       rnd.uniform(-plot.depth / 3, plot.depth / 4))
        props.box((q[0], y + 0.35, q[1]), (0.9, 0.7, 0.6), plot.yaw, (0.9, 0.9, 0.88),
                  faces=OPEN_BOTTOM)


def gable_roof(em, plot, y, pitch=0.45, overhang=0.5, material='roof_tile', colour=(1, 1, 1)):
    """A roof with its ridge along the longer side; gable ends in the wall colour."""
    ridge_along = plot.width >= plot.depth
    hw = plot.width / 2 + overhang
    hd = plot.depth / 2 + overhang
    span = hd if ridge_along else hw
    rise = span * pitch
    m = em.m(material, plot.centre)
    col = tuple(colour) + (1.0,)

    def P(x, z, yy):
        q = plot.local(x, z)
        return (q[0], yy, q[1])
    if ridge_along:
        slopes = [((-hw, -hd), (hw, -hd), (hw, 0), (-hw, 0)), ((hw, hd), (-hw, hd), (-hw, 0), (hw, 0))]
    else:
        slopes = [((-hw, -hd), (0, -hd), (0, hd), (-hw, hd)), ((hw, hd), (0, hd), (0, -hd), (hw, -hd))]
    for quad in slopes:
        pts = []
        for x, z in quad:
            on_ridge = (z == 0) if ridge_along else (x == 0)
            pts.append(P(x, z, y + (rise if on_ridge else 0.0)))
        e1 = [pts[1][k] - pts[0][k] for k in range(3)]
        e2 = [pts[3][k] - pts[0][k] for k in range(3)]
        n = (e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0])
        if n[1] < 0:
            n = (-n[0], -n[1], -n[2])
        L = math.sqrt(sum(v * v for v in n))
        n = tuple(v / L for v in n)
        slope_len = math.hypot(span, rise)
        run = g.dist((pts[0][0], pts[0][2]), (pts[1][0], pts[1][2]))
        uvs = [(0, 0), (run / 2.0, 0), (run / 2.0, slope_len / 2.0), (0, slope_len / 2.0)]
        ids = [m.vertex(pts[k], n, uvs[k], col) for k in range(4)]
        m.quad(ids[0], ids[1], ids[2], ids[3], n)
    # gable triangles
    props = em.m('props', plot.centre)
    wall = tuple(plot.colour) + (1.0,)
    ends = ([(-1, (-hw + overhang, -hd + overhang), (-hw + overhang, hd - overhang))],
            [(1, (hw - overhang, -hd + overhang), (hw - overhang, hd - overhang))]) if ridge_along else \
        ([(-1, (-hw + overhang, -hd + overhang), (hw - overhang, -hd + overhang))],
         [(1, (-hw + overhang, hd - overhang), (hw - overhang, hd - overhang))])
    for [(sgn, (ax, az), (bx, bz))] in ends:
        top = P((ax + bx) / 2, (az + bz) / 2, y + rise - pitch * overhang)
        a, b = P(ax, az, y), P(bx, bz, y)
        out = plot.along if ridge_along else plot.front
        out = g.mul(out, sgn)
        n = (out[0], 0.0, out[1])
        ids = [props.vertex(a, n, (0, 0), wall), props.vertex(b, n, (0, 0), wall),
               props.vertex(top, n, (0, 0), wall)]
        props.tri(ids[0], ids[1], ids[2], n)
    return y + rise


def sign_board(em, plot, index, y, width, height=1.0, out=0.35, along=0.0):
    """A shop sign on the front wall, its picture from the sign sheet."""
    m = em.m('sign', plot.centre)
    u0, v0, u1, v1 = facades.sign_rect(index)
    f = plot.front
    z = plot.depth / 2 + out
    a = plot.local(along - width / 2, z)
    b = plot.local(along + width / 2, z)
    n = (f[0], 0.0, f[1])
    # seen from the street the board's left end is towards -along
    ids = [m.vertex((a[0], y, a[1]), n, (u0, v0)), m.vertex((b[0], y, b[1]), n, (u1, v0)),
           m.vertex((b[0], y + height, b[1]), n, (u1, v1)), m.vertex((a[0], y + height, a[1]), n, (u0, v1))]
    m.quad(ids[0], ids[1], ids[2], ids[3], n)
    props = em.m('props', plot.centre)
    c = plot.local(along, z - out / 2 - 0.02)
    props.box((c[0], y + height / 2, c[1]), (width + 0.1, height + 0.1, out - 0.05), plot.yaw,
              (0.15, 0.15, 0.15))


def collision_box(em, plot, height):
    m = em.get('solid', 'collision', plot.centre, True)
    y0 = plot.base - 1.0
    m.box((plot.centre[0], y0 + (height + 1.0) / 2, plot.centre[1]),
          (plot.width, height + 1.0, plot.depth), plot.yaw, faces=OPEN_BOTTOM)


def emit(em, plot, rnd):
    kind = plot.kind
    if kind == 'ruko':
        top = facade_box(em, plot, 'ruko', 4.5, plot.floors, top_extra=0.8)
        flat_roof(em, plot, top, 0.0)
        roof_clutter(em, plot, top, rnd)
        # awning over the shop fronts and the sign above it
        props = em.m('props', plot.centre)
        awn = plot.local(0, plot.depth / 2 + 0.9)
        props.box((awn[0], plot.base + G_STOREY - 0.2, awn[1]), (plot.width, 0.12, 1.8), plot.yaw,
                  rnd.choice([(0.2, 0.5, 0.7), (0.75, 0.2, 0.15), (0.85, 0.75, 0.3), (0.3, 0.55, 0.3)]),
                  faces=('top', 'bottom', 'front'))
        sign_board(em, plot, plot.extra['sign'], plot.base + G_STOREY + 0.1, plot.width - 0.6, 0.95)
        collision_box(em, plot, top - plot.base)
    elif kind == 'house':
        top = facade_box(em, plot, 'house', 3.0, plot.floors)
        roof = ROOF_TILE[plot.extra['roof']]
        gable_roof(em, plot, top, 0.5, 0.7, 'roof_tile', roof)
        _porch_and_fence(em, plot, rnd)
        collision_box(em, plot, top - plot.base + 2.0)
    elif kind == 'office':
        top = facade_box(em, plot, 'office', 3.0, plot.floors, top_extra=1.0)
        flat_roof(em, plot, top, 0.0, (0.8, 0.82, 0.84))
        props = em.m('props', plot.centre)
        p = plot.local(0, -plot.depth / 6)
        props.box((p[0], top + 1.6, p[1]), (plot.width * 0.4, 3.2, plot.depth * 0.35), plot.yaw,
                  (0.75, 0.76, 0.78))
        if plot.floors >= 12:
            sign_board(em, plot, 5, top + 1.2, min(plot.width - 2, 12), 2.4, 0.2)
        collision_box(em, plot, top - plot.base)
    elif kind == 'shed':
        plot.colour = rnd.choice([(0.85, 0.88, 0.9), (0.75, 0.82, 0.9), (0.9, 0.86, 0.8), (0.8, 0.86, 0.8)])
        top = facade_box(em, plot, 'shed', 6.0, 3, ground_storey=True)
        gable_roof(em, plot, top, 0.18, 0.6, 'roof_metal', rnd.choice([(0.6, 0.65, 0.7), (0.75, 0.35, 0.3),
                                                                      (0.35, 0.5, 0.7)]))
        sign_board(em, plot, 20, top - 2.2, min(8.0, plot.width - 2), 1.4, 0.15)
        collision_box(em, plot, top - plot.base + 2.0)


def _porch_and_fence(em, plot, rnd):
    props = em.m('props', plot.centre)
    y = plot.base
    # a porch roof on two posts in front of the door
    px = -plot.width / 4
    for dx in (-1.3, 1.3):
        q = plot.local(px + dx, plot.depth / 2 + 1.8)
        props.box((q[0], y + 1.25, q[1]), (0.15, 2.5, 0.15), plot.yaw, (0.95, 0.95, 0.92), faces=('right', 'left', 'front', 'back'))
    q = plot.local(px, plot.depth / 2 + 1.0)
    props.box((q[0], y + 2.55, q[1]), (3.2, 0.12, 2.2), plot.yaw, (0.55, 0.3, 0.2))
    # a low wall and railing along the front of the plot, with a gate gap
    fz = plot.depth / 2 + plot.extra.get('yard', 3.6)
    col = (0.92, 0.92, 0.9)
    half = plot.width / 2 + 1.0
    for x0, x1 in ((-half, px - 1.5), (px + 1.5, half)):
        if x1 - x0 < 0.5:
            continue
        q = plot.local((x0 + x1) / 2, fz)
        props.box((q[0], y + 0.35, q[1]), (x1 - x0, 0.7, 0.2), plot.yaw, col, faces=OPEN_BOTTOM)
        props.box((q[0], y + 1.05, q[1]), (x1 - x0, 0.06, 0.06), plot.yaw, (0.2, 0.2, 0.2),
                  faces=OPEN_BOTTOM)
        for xx in (x0 + 0.1, x1 - 0.1):
            q3 = plot.local(xx, fz)
            props.box((q3[0], y + 0.85, q3[1]), (0.06, 0.5, 0.06), plot.yaw, (0.2, 0.2, 0.2),
                      faces=('right', 'left', 'front', 'back'))
