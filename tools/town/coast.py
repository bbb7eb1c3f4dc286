"""The sea, the bay's quay walls and apron, and the railway's bed and rails."""
import math

import geom as g
import plan
from scene import obj

QUAY_TOP = 0.15
APRON = 8.0
RAIL_TOP = 0.14          # top of the rails above the ground
GAUGE = 1.067            # Cape gauge, as the island's railways


def bay_shore():
    """The quay line round the bay, from the open sea on the west side round to the east."""
    x0, zs, x1 = plan.BAY
    north = plan.COAST_Z + 20
    return [(x0, north), (x0, zs), (x1, zs), (x1, north)]


def quay(get, net):
    """Quay walls and the paved apron behind them, left open where the piers leave."""
    shore = bay_shore()
    pier_z = plan.PIER_END[1]
    gaps = [(pier_z - 6.2, pier_z + 6.2)]
    concrete = get('coast', 'concrete', (0, plan.BAY[1]))
    paving = get('coast', 'paving', (0, plan.BAY[1]))
    for a, b in zip(shore, shore[1:]):
        d = g.norm(g.sub(b, a))
        inland = g.mul(g.left(d), -1)       # the land lies to the right walking this way
        L = g.dist(a, b)
        pieces = [(0.0, L)]
        if abs(d[0]) < 0.5:   # the west and east shores carry the piers
            for z0, z1 in gaps:
                s0 = (z0 - a[1]) / d[1]
                s1 = (z1 - a[1]) / d[1]
                s0, s1 = sorted((s0, s1))
                pieces = [p for q in pieces for p in _cut(q, s0, s1)]
        for s0, s1 in pieces:
            p0, p1 = g.add(a, g.mul(d, s0)), g.add(a, g.mul(d, s1))
            n = max(1, int((s1 - s0) / 20))
            top = [(p0[0] + (p1[0] - p0[0]) * k / n, QUAY_TOP, p0[1] + (p1[1] - p0[1]) * k / n)
                   for k in range(n + 1)]
            bottom = [(x, plan.SEA_FLOOR, z) for x, _, z in top]
            concrete.wall(top, bottom, (-inland[0], -inland[1]))
            inner = [(x + inland[0] * APRON, QUAY_TOP, z + inland[1] * APRON) for x, _, z in top]
            _band(paving, top, inner)
            low = [(x, -1.5, z) for x, _, z in inner]
            paving.wall(inner, low, inland)
            # a dark coping stone along the edge
            coping = [(x + inland[0] * 0.5, QUAY_TOP + 0.1, z + inland[1] * 0.5) for x, _, z in top]
            edge = [(x, QUAY_TOP + 0.1, z) for x, _, z in top]
            _band(concrete, edge, coping)
            concrete.wall(edge, top, (-inland[0], -inland[1]))


def _cut(piece, s0, s1):
    a, b = piece
    out = []
    if s0 > a:
        out.append((a, min(b, s0)))
    if s1 < b:
        out.append((max(a, s1), b))
    return [p for p in out if p[1] - p[0] > 0.5]


def _band(m, row_a, row_b):
    prev = None
    for pa, pb in zip(row_a, row_b):
        ia = m.vertex(pa, (0, 1, 0), (pa[0] / 4, pa[2] / 4))
        ib = m.vertex(pb, (0, 1, 0), (pb[0] / 4, pb[2] / 4))
        if prev:
            m.quad(prev[0], ia, ib, prev[1], (0, 1, 0))
        prev = (ia, ib)


def sea_objects():
    """The water surface, its trigger volumes (tag "Laut": falling in ends the drive) and the
    far ground round the mapped area."""
    y = plan.WATER_Y
    x0, zs, x1 = plan.BAY
    laut_top = y - 0.6
    depth = 14.0
    vols = [
        ((0.0, zs + (plan.COAST_Z + 30 - zs) / 2), (x1 - x0 - 1.0, plan.COAST_Z + 30 - zs)),
        ((0.0, plan.COAST_Z + 3 + 2500.0), (9000.0, 5000.0)),
    ]
    children = []
    for k, ((cx, cz), (sx, sz)) in enumerate(vols):
        children.append(obj('Laut%d' % (k + 1), (cx, laut_top - depth / 2, cz), tag='Laut',
                            components=[{'type': 'BoxCollider', 'isTrigger': True,
                                         'size': [sx, depth, sz]}]))
    water = obj('Water', components=[
        {'type': 'MeshFilter', 'mesh': 'town/mesh/water'},
        {'type': 'MeshRenderer', 'materials': ['town/mat/water'], 'castShadows': False}])
    far = obj('FarGround', components=[
        {'type': 'MeshFilter', 'mesh': 'town/mesh/far_ground'},
        {'type': 'MeshRenderer', 'materials': ['town/mat/far_ground'], 'castShadows': False}])
    return [obj('Sea', children=[water] + children), far]


def water_mesh(Mesh):
    m = Mesh()
    y = plan.WATER_Y
    # a grid, so that fog and the lights shade it evenly
    xs = [-4500 + 750 * i for i in range(13)]
    zs = [plan.BAY[1]] + [plan.COAST_Z - 80 + 600 * j for j in range(10)]
    ids = {}
    for j, z in enumerate(zs):
        for i, x in enumerate(xs):
            ids[(i, j)] = m.vertex((x, y, z), (0, 1, 0), (x / 20, z / 20))
    for j in range(len(zs) - 1):
        for i in range(len(xs) - 1):
            m.quad(ids[(i, j)], ids[(i + 1, j)], ids[(i + 1, j + 1)], ids[(i, j + 1)], (0, 1, 0))
    return m


def far_ground_mesh(Mesh):
    """Flat land round the mapped ground (which fades to height 0 at its border)."""
    m = Mesh()
    inner = (-1300.0, -1300.0, 1300.0, plan.COAST_Z - 60)
    outer = (-6000.0, -6000.0, 6000.0, plan.COAST_Z - 60)
    x0, z0, x1, z1 = inner
    X0, Z0, X1, Z1 = outer
    y = -0.05
    for (a, b, c, d) in (((X0, Z0), (X1, Z0), (X1, z0), (X0, z0)),
                         ((X0, z0), (x0, z0), (x0, z1), (X0, z1)),
                         ((x1, z0), (X1, z0), (X1, z1), (x1, z1))):
        ids = [m.vertex((p[0], y, p[1]), (0, 1, 0), (p[0] / 8, p[1] / 8)) for p in (a, b, c, d)]
        m.quad(ids[0], ids[1], ids[2], ids[3], (0, 1, 0))
    return m


# --- the railway ---------------------------------------------------------------------------
def rail_line():
    x0, z0, x1, z1, r = plan.RAIL
    pts = g.fillet_path(g.rounded_rect(x0, z0, x1, z1, r), closed=True, step=3.0)
    return pts


def rail_meshes(get, net, terrain_at):
    """Ballast, sleepers (drawn in the ballast's picture) and two rails; the ballast stops where
    the rails cross a road, the rails go on over it."""
    pts = rail_line()
    line = g.Polyline(pts + [pts[0]])
    L = line.length
    index = _road_index(net)
    step = 3.0
    n = int(L / step)
    rows = []
    for k in range(n + 1):
        s = L * k / n
        p = line.point(s)
        t = line.tangent(min(s, L - 0.01))
        rows.append((s, p, t, _on_road(index, p)))
    ballast = get('rail', 'ballast', pts[0])
    steel = get('rail', 'rail', pts[0])
    for k in range(len(rows) - 1):
        (sa, pa, ta, ra), (sb, pb, tb, rb) = rows[k], rows[k + 1]
        if not (ra or rb):
            _ballast_piece(get('rail', 'ballast', pa), pa, ta, pb, tb, sa, sb)
        for side in (-1, 1):
            _rail_piece(get('rail', 'rail', pa), pa, ta, pb, tb, side * GAUGE / 2)
    return line


def _ballast_piece(m, pa, ta, pb, tb, sa, sb):
    prof = [(-2.4, -0.08), (-1.4, 0.06), (1.4, 0.06), (2.4, -0.08)]
    rows = []
    for p, t, s in ((pa, ta, sa), (pb, tb, sb)):
        l = g.left(t)
        rows.append([((p[0] + l[0] * o, y, p[1] + l[1] * o), o, s) for o, y in prof])
    for j in range(len(prof) - 1):
        a0, a1 = rows[0][j], rows[0][j + 1]
        b0, b1 = rows[1][j], rows[1][j + 1]
        n = (0, 1, 0)
        ids = [m.vertex(a0[0], n, (a0[1] / 2.8 + 0.5, a0[2] / 2.6)),
               m.vertex(a1[0], n, (a1[1] / 2.8 + 0.5, a1[2] / 2.6)),
               m.vertex(b1[0], n, (b1[1] / 2.8 + 0.5, b1[2] / 2.6)),
               m.vertex(b0[0], n, (b0[1] / 2.8 + 0.5, b0[2] / 2.6))]
        m.quad(ids[0], ids[1], ids[2], ids[3], (0, 1, 0))


def _rail_piece(m, pa, ta, pb, tb, off):
    w, h = 0.07, RAIL_TOP
    for (o0, o1, y0, y1, facing) in ((off - w / 2, off + w / 2, h, h, 'up'),
                                     (off - w / 2, off - w / 2, h, 0.04, 'in'),
                                     (off + w / 2, off + w / 2, h, 0.04, 'out')):
        la, lb = g.left(ta), g.left(tb)
        q = [(pa[0] + la[0] * o0, y0, pa[1] + la[1] * o0), (pa[0] + la[0] * o1, y1, pa[1] + la[1] * o1),
             (pb[0] + lb[0] * o1, y1, pb[1] + lb[1] * o1), (pb[0] + lb[0] * o0, y0, pb[1] + lb[1] * o0)]
        if facing == 'up':
            n = (0, 1, 0)
        else:
            s = -1 if facing == 'in' else 1
            n = (la[0] * s, 0, la[1] * s)
            q = [(pa[0] + la[0] * o0, y0, pa[1] + la[1] * o0), (pb[0] + lb[0] * o0, y0, pb[1] + lb[1] * o0),
                 (pb[0] + lb[0] * o0, 0.04, pb[1] + lb[1] * o0), (pa[0] + la[0] * o0, 0.04, pa[1] + la[1] * o0)]
        ids = [m.vertex(v, n, (0, 0)) for v in q]
        m.quad(ids[0], ids[1], ids[2], ids[3], n)


def _road_index(net):
    from terrain import RoadIndex
    return RoadIndex(net, 40.0)


def _on_road(index, p):
    near = index.nearest(p, 20.0)
    if near is None:
        return False
    d, e, s = near
    return d < max(e.profile.outer(1), e.profile.outer(-1)) + 0.5


def crossings(net):
    """Where the railway crosses a road: (point, rail direction, road edge)."""
    pts = rail_line()
    out = []
    for e in net.edges:
        lp = e.line.pts
        for i in range(len(pts)):
            a, b = pts[i], pts[(i + 1) % len(pts)]
            for j in range(len(lp) - 1):
                r = g.segment_intersection(a, b, lp[j], lp[j + 1])
                if r and all(g.dist(r[0], q) > 1.0 for q, _, _ in out):
                    out.append((r[0], g.norm(g.sub(b, a)), e))
    return out


def crossing_panels(get, net):
    """Concrete panels between and beside the rails where they cross a road."""
    out = []
    for p, d, e in crossings(net):
        m = get('rail', 'concrete', p)
        l = g.left(d)
        prof = e.profile
        half = max(prof.outer(1), prof.outer(-1))
        for o0, o1 in ((-1.6, 1.6),):
            corners = []
            for along, o in ((-half, o0), (-half, o1), (half, o1), (half, o0)):
                # along the road means across the rails
                q = g.add(p, g.add(g.mul(l, along), g.mul(d, o)))
                corners.append((q[0], 0.045, q[1]))
            ids = [m.vertex(c, (0, 1, 0), (c[0] / 3, c[2] / 3)) for c in corners]
            m.quad(ids[0], ids[1], ids[2], ids[3], (0, 1, 0))
        out.append((p, d, e))
    return out
