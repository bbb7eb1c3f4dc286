"""Road meshes: carriageways, junction boxes, kerbs and sidewalks, markings and crossings,
decks and walls of the raised highway, and the roundabout."""
import math

import geom as g
import lanes as lanemod
from meshes import Mesh, norm3

KERB = 0.15            # sidewalk height above the road
SKIRT = 0.6            # how far road edges without kerbs reach down into the ground
MARK = 0.012           # markings float this much above the asphalt
WHITE = (1.0, 1.0, 1.0, 1.0)     # the marking material has the paint's colour
YELLOW = (0.95, 0.78, 0.15, 1.0)
KERB_DARK = (0.12, 0.12, 0.12, 1.0)
KERB_LIGHT = (0.92, 0.92, 0.9, 1.0)


def stations(edge, s0, s1, max_step=6.0):
    """Cross-section places along an edge between arc lengths s0 and s1: (s, p, t, y)."""
    line = edge.line
    ss = [s0]
    for s in line.s:
        if s0 + 0.3 < s < s1 - 0.3:
            ss.append(s)
    ss.append(s1)
    dense = [ss[0]]
    for a, b in zip(ss, ss[1:]):
        k = int(math.ceil((b - a) / max_step))
        for j in range(1, k + 1):
            dense.append(a + (b - a) * j / k)
    out = []
    for s in dense:
        p = line.point(s)
        # average tangent around the station so offsets stay smooth on curves
        t = g.norm(g.sub(line.point(min(line.length, s + 1.0)), line.point(max(0.0, s - 1.0))))
        out.append((s, p, t, edge.y(s)))
    return out


def at(st, off, dy=0.0):
    s, p, t, y = st
    q = g.add(p, g.mul(g.left(t), off))
    return (q[0], y + dy, q[1])


def band(m, sts, o_right, o_left, dy=0.0, uv_scale=0.25, colour=(1.0, 1.0, 1.0, 1.0),
         dy_left=None, down=False, uv_along=False):
    """A surface between two offsets along the stations, facing up (or down). UVs run across
    and along in metres times uv_scale (uv_along: u along the road instead)."""
    rows = []
    along = 0.0
    for k, st in enumerate(sts):
        if k:
            along += st[0] - sts[k - 1][0]
        r = at(st, o_right, dy)
        l = at(st, o_left, dy if dy_left is None else dy_left)
        rows.append((r, l, along))
    prev = None
    for k, (r, l, along) in enumerate(rows):
        n = _up_normal(rows, k)
        if down:
            n = (-n[0], -n[1], -n[2])
        if uv_along:
            ua, ub = (along * uv_scale, 0.0), (along * uv_scale, 1.0)
        else:
            ua, ub = (o_right * uv_scale, along * uv_scale), (o_left * uv_scale, along * uv_scale)
        a = m.vertex(r, n, ua, colour)
        b = m.vertex(l, n, ub, colour)
        if prev:
            m.quad(prev[0], a, b, prev[1], n)
        prev = (a, b)


def _up_normal(rows, k):
    r, l, _ = rows[k]
    a = rows[max(0, k - 1)][0]
    b = rows[min(len(rows) - 1, k + 1)][0]
    across = (l[0] - r[0], l[1] - r[1], l[2] - r[2])
    along = (b[0] - a[0], b[1] - a[1], b[2] - a[2])
    n = (along[1] * across[2] - along[2] * across[1],
         along[2] * across[0] - along[0] * across[2],
         along[0] * across[1] - along[1] * across[0])
    n = norm3(n)
    return n if n[1] >= 0 else (-n[0], -n[1], -n[2])


def side_wall(m, sts, off, y_top, y_bottom, outward_left, colour=(1.0, 1.0, 1.0, 1.0)):
    """A vertical face along offset `off` from dy y_top down to dy y_bottom, facing left (+1) or
    right (-1) of the edge."""
    top, bottom, outs = [], [], []
    for st in sts:
        top.append(at(st, off, y_top))
        bottom.append(at(st, off, y_bottom))
        o = g.mul(g.left(st[2]), outward_left)
        outs.append(o)
    m.wall(top, bottom, outs, colour)


# --- edges ---------------------------------------------------------------------------------
def edge_meshes(edge, get, terrain_at):
    """Adds one edge's carriageway, sidewalks, kerbs, skirts and decks."""
    p = edge.profile
    L = edge.length
    s0, s1 = edge.trim_a, L - edge.trim_b
    if s1 - s0 < 0.3:
        return
    sts = stations(edge, s0, s1)
    mid = edge.line.point((s0 + s1) / 2)
    asphalt = get('road', 'asphalt', mid, True)
    band(asphalt, sts, -p.right, p.left)
    paving = get('road', 'paving', mid, True)
    for side in (1, -1):
        edge_off = p.left if side > 0 else -p.right
        walk = p.sidewalk_left if side > 0 else p.sidewalk_right
        if p.kerb and walk > 0:
            outer = edge_off + side * walk
            lo, hi = (edge_off, outer) if side > 0 else (outer, edge_off)
            band(paving, sts, lo, hi, KERB)
            kerb_strip(get('road', 'kerb', mid, False), sts, edge_off, side)
            side_wall(paving, sts, outer, KERB, -0.35, side)
        else:
            sh = p.shoulder
            if sh > 0:
                outer = edge_off + side * sh
                lo, hi = (edge_off, outer) if side > 0 else (outer, edge_off)
                band(get('road', 'gravel', mid, True), sts, lo, hi, -0.02)
                edge_off = outer
            side_wall(asphalt, sts, edge_off, 0.0, -SKIRT, side)
    for a, b in _deck_spans(edge, s0, s1):
        deck(edge, a, b, get, terrain_at)


def kerb_strip(m, sts, off, side):
    """Painted kerb stones along the top edge of a sidewalk (the kerb texture is black and
    white in turn, one metre each)."""
    w = 0.3
    o0, o1 = (off, off + w) if side > 0 else (off - w, off)
    band(m, sts, o0, o1, KERB + 0.004, uv_scale=0.5, uv_along=True)
    top, bottom, outs = [], [], []
    along = 0.0
    for k, st in enumerate(sts):
        if k:
            along += st[0] - sts[k - 1][0]
        top.append((at(st, off, KERB + 0.004), along))
        bottom.append(at(st, off, 0.0))
        outs.append(g.mul(g.left(st[2]), -side))
    prev = None
    for (t, along), b, o in zip(top, bottom, outs):
        n = (o[0], 0.0, o[1])
        ta = m.vertex(t, n, (along * 0.5, 1.0))
        ba = m.vertex(b, n, (along * 0.5, 0.0))
        if prev:
            m.quad(prev[0], ta, ba, prev[1], n)
        prev = (ta, ba)


def _lerp_station(a, b, t):
    s = a[0] + (b[0] - a[0]) * t
    p = g.lerp(a[1], b[1], t)
    tt = g.norm(g.lerp(a[2], b[2], t))
    y = a[3] + (b[3] - a[3]) * t
    return (s, p, tt, y)


def _deck_spans(edge, s0, s1):
    out = []
    start = None
    s = s0
    while s <= s1 + 1e-6:
        up = edge.on_bridge(s)
        if up and start is None:
            start = s
        if (not up or s >= s1) and start is not None:
            if s - start > 2:
                out.append((start, min(s, s1)))
            start = None
        s += 2.0
    return out


def deck(edge, s0, s1, get, terrain_at):
    """A raised span: the deck's underside and sides, parapets, and below it a wall where it is
    low or a column every 30 m where it is high."""
    p = edge.profile
    sts = stations(edge, s0, s1, 4.0)
    mid = edge.line.point((s0 + s1) / 2)
    concrete = get('road', 'concrete', mid, True)
    left, right = p.left + 0.5, -p.right - 0.5
    band(concrete, sts, right, left, -1.1, down=True)
    side_wall(concrete, sts, left, 0.0, -1.1, 1)
    side_wall(concrete, sts, right, 0.0, -1.1, -1)
    # parapets
    for off, side in ((left, 1), (right, -1)):
        inner = off - side * 0.35
        lo, hi = (inner, off) if side > 0 else (off, inner)
        band(concrete, sts, lo, hi, 0.85)
        side_wall(concrete, sts, inner, 0.85, 0.0, -side)
        side_wall(concrete, sts, off, 0.85, 0.0, side)
    # below
    for side, off in ((1, left), (-1, right)):
        top, bottom, outs = [], [], []
        for st in sts:
            q = at(st, off, -1.1)
            ground = terrain_at(q[0], q[2])
            if q[1] - ground < 3.2:
                top.append(q)
                bottom.append((q[0], min(ground, q[1]) - 0.3, q[2]))
                outs.append(g.mul(g.left(st[2]), side))
            elif top:
                concrete.wall(top, bottom, outs)
                top, bottom, outs = [], [], []
        if len(top) > 1:
            concrete.wall(top, bottom, outs)
    s = s0 + 15.0
    while s < s1 - 5:
        st = stations(edge, s, s + 0.5, 1.0)[0]
        q = at(st, 0.0, -1.1)
        ground = terrain_at(q[0], q[2])
        if q[1] - ground >= 3.0:
            for off in (left - 2.0, right + 2.0):
                c = at(st, off, 0.0)
                concrete.box((c[0], (q[1] + ground) / 2 - 0.5, c[2]),
                             (1.6, q[1] - ground + 1.0, 1.6), g.heading(st[2]))
        s += 30.0


# --- junctions -----------------------------------------------------------------------------
def junction_meshes(net, node, get):
    if node.kind == 'roundabout':
        return roundabout_meshes(node, get)
    if node.kind != 'junction':
        return
    y = node.y
    outline = []
    paths = []
    arms = node.arms
    k = len(arms)
    for i in range(k):
        a, b = arms[i], arms[(i + 1) % k]
        pa, _ = a.point_at(a.trim, -a.right)
        pl, _ = a.point_at(a.trim, a.left)
        outline += [pa, pl]
        path = corner_path(node, i, a, b)
        outline += path[1:-1]
        paths.append((a, b, path))
    asphalt = get('road', 'asphalt', node.p, True)
    fan(asphalt, node.p, outline, y)
    for a, b, path in paths:
        walk = min(a.walk_left, b.walk_right)
        kerbed = a.edge.profile.kerb and b.edge.profile.kerb
        if kerbed and walk > 0:
            sidewalk_along(get, path, walk, y, node.p)


def corner_path(node, i, a, b):
    """The kerb line of the corner between arm a and the next arm b (anticlockwise), from a's
    edge at its trim to b's edge at its trim."""
    start, _ = a.point_at(a.trim, a.left)
    end, _ = b.point_at(b.trim, -b.right)
    c = node.corners[i] if hasattr(node, 'corners') else None
    if c is None:
        return [start, end]
    corner, r, tl = c
    if tl <= 0:
        return [start, corner, end]
    ta = g.add(corner, g.mul(a.dir, tl))
    tb = g.add(corner, g.mul(b.dir, tl))
    # the fillet centre lies in the sector between the arms
    bis = g.norm(g.add(a.dir, b.dir))
    centre = g.add(corner, g.mul(bis, math.hypot(r, tl)))
    h0 = g.heading(g.sub(ta, centre))
    h1 = g.heading(g.sub(tb, centre))
    d = g.wrap(h1 - h0)
    arc = g.arc_points(centre, r, h0, h0 + d, 1.5)
    return [start] + arc + [end]


def fan(m, centre, outline, y, dy=0.0):
    c = m.vertex((centre[0], y + dy, centre[1]), (0, 1, 0), (centre[0] / 4, centre[1] / 4))
    ids = [m.vertex((p[0], y + dy, p[1]), (0, 1, 0), (p[0] / 4, p[1] / 4)) for p in outline]
    for k in range(len(ids)):
        m.tri(c, ids[k], ids[(k + 1) % len(ids)], (0, 1, 0))


def sidewalk_along(get, path, width, y, centre):
    """A sidewalk with its kerb outside a kerb line that runs anticlockwise round `centre`."""
    line = g.Polyline(path)
    if line.length < 0.3:
        return
    outer = line.offset(-width)
    inner = line.pts
    m = get('road', 'paving', centre, True)
    rows = [((o[0], y + KERB, o[1]), (p[0], y + KERB, p[1]), s) for o, p, s in zip(outer, inner, line.s)]
    prev = None
    for r, l, s in rows:
        a = m.vertex(r, (0, 1, 0), (0, s / 4))
        b = m.vertex(l, (0, 1, 0), (width / 4, s / 4))
        if prev:
            m.quad(prev[0], a, b, prev[1], (0, 1, 0))
        prev = (a, b)
    # painted kerb stones on top and their face towards the road
    kerb = get('road', 'kerb', centre, False)
    prev = None
    for k, (p, s) in enumerate(zip(inner, line.s)):
        t = line.vertex_tangent(k)
        o = g.mul(g.left(t), -0.3)
        n_face = g.left(t)
        a = kerb.vertex((p[0], y + KERB + 0.004, p[1]), (0, 1, 0), (s * 0.5, 0.0))
        b = kerb.vertex((p[0] + o[0], y + KERB + 0.004, p[1] + o[1]), (0, 1, 0), (s * 0.5, 1.0))
        c = kerb.vertex((p[0], y + KERB + 0.004, p[1]), (n_face[0], 0, n_face[1]), (s * 0.5, 1.0))
        d = kerb.vertex((p[0], y, p[1]), (n_face[0], 0, n_face[1]), (s * 0.5, 0.0))
        if prev:
            kerb.quad(prev[0], a, b, prev[1], (0, 1, 0))
            kerb.quad(prev[2], c, d, prev[3], (n_face[0], 0, n_face[1]))
        prev = (a, b, c, d)
    tops, bottoms, outs = [], [], []
    for k, p in enumerate(outer):
        t = line.vertex_tangent(k)
        tops.append((p[0], y + KERB, p[1]))
        bottoms.append((p[0], y - 0.35, p[1]))
        outs.append(g.mul(g.left(t), -1))
    m.wall(tops, bottoms, outs)


# --- the roundabout --------------------------------------------------------------------------
def roundabout_meshes(node, get):
    o, y = node.p, node.y
    rc, rf = node.radius, lanemod.ROUNDABOUT_FILLET
    arms = node.arms
    k = len(arms)
    outline = []
    paths = []
    for i in range(k):
        a, b = arms[i], arms[(i + 1) % k]
        pa, _ = a.point_at(a.trim, -a.right)
        pl, _ = a.point_at(a.trim, a.left)
        outline += [pa, pl]
        path = _roundabout_kerb(node, a, b)
        outline += path[1:-1]
        paths.append((a, b, path))
    asphalt = get('road', 'asphalt', o, True)
    fan(asphalt, o, outline, y)
    for a, b, path in paths:
        sidewalk_along(get, path, min(a.walk_left, b.walk_right), y, o)
    # the island: a kerbed lawn with a monument
    ri = node.island_radius
    ring = [g.add(o, g.mul(g.direction(2 * math.pi * j / 48), ri)) for j in range(48)]
    ring_path = ring[::-1] + [ring[-1]]
    lawn = get('road', 'lawn', o, True)
    fan(lawn, o, ring[::-1], y, KERB + 0.1)
    walls = get('road', 'paving', o, True)
    tops = [(p[0], y + KERB + 0.1, p[1]) for p in ring + ring[:1]]
    bottoms = [(p[0], y, p[1]) for p in ring + ring[:1]]
    outs = [g.norm(g.sub(p, o)) for p in ring + ring[:1]]
    walls.wall(tops, bottoms, outs)


def _roundabout_kerb(node, a, b):
    """Kerb from arm a's left edge, round a's exit fillet, along the outer circle, round b's
    entry fillet, to b's right edge."""
    o, rc, rf = node.p, node.radius, lanemod.ROUNDABOUT_FILLET
    lane = 1.75

    def fillet_centre(arm, leaving):
        # exit lanes lie on the arm's left (looking out), entry lanes on its right
        side = 1 if leaving else -1
        off = side * (lane + rf)
        tc = math.sqrt(max(0.0, (rc + rf) ** 2 - (lane + rf) ** 2))
        return g.add(o, g.add(g.mul(arm.dir, tc), g.mul(g.left(arm.dir), off)))

    ro = node.outer_radius
    fa = fillet_centre(a, True)
    fb = fillet_centre(b, False)
    ra = g.dist(fa, o) - ro
    rb = g.dist(fb, o) - ro
    start, _ = a.point_at(a.trim, a.left)
    end, _ = b.point_at(b.trim, -b.right)
    # foot of fa on a's left edge line
    edge_a = g.add(o, g.mul(g.left(a.dir), a.left))
    foot_a = g.add(edge_a, g.mul(a.dir, g.dot(g.sub(fa, edge_a), a.dir)))
    edge_b = g.add(o, g.mul(g.left(b.dir), -b.right))
    foot_b = g.add(edge_b, g.mul(b.dir, g.dot(g.sub(fb, edge_b), b.dir)))
    on_a = g.add(o, g.mul(g.norm(g.sub(fa, o)), ro))
    on_b = g.add(o, g.mul(g.norm(g.sub(fb, o)), ro))
    pts = [start, foot_a]
    h0, h1 = g.heading(g.sub(foot_a, fa)), g.heading(g.sub(on_a, fa))
    pts += g.arc_points(fa, ra, h0, h0 + g.wrap(h1 - h0), 1.5)[1:]
    k0, k1 = g.heading(g.sub(on_a, o)), g.heading(g.sub(on_b, o))
    d = g.wrap(k1 - k0)
    if d > 0:
        d -= 2 * math.pi
    pts += g.arc_points(o, ro, k0, k0 + d, 2.0)[1:]
    h0, h1 = g.heading(g.sub(on_b, fb)), g.heading(g.sub(foot_b, fb))
    pts += g.arc_points(fb, rb, h0, h0 + g.wrap(h1 - h0), 1.5)[1:]
    pts += [end]
    return pts


# --- markings ------------------------------------------------------------------------------
def marking_meshes(edge, get, lit_ends):
    p = edge.profile
    L = edge.length
    s0, s1 = edge.trim_a, L - edge.trim_b
    if s1 - s0 < 2:
        return
    mid = edge.line.point((s0 + s1) / 2)
    m = get('road', 'marking', mid, False)

    def line(off, w, dash=None, gap=None, colour=WHITE, a=s0, b=s1):
        if b - a < 0.5:
            return
        if dash is None:
            band(m, stations(edge, a, b, 12.0), off - w / 2, off + w / 2, MARK, colour=colour)
            return
        s = a + gap / 2
        while s + dash <= b:
            band(m, stations(edge, s, s + dash, 12.0), off - w / 2, off + w / 2, MARK,
                 colour=colour)
            s += dash + gap

    # gaps for crossings at signalled ends
    a0 = s0 + (6.0 if lit_ends[0] else 0.0)
    b0 = s1 - (6.0 if lit_ends[1] else 0.0)
    if p.centre_line == 'dashed':
        line(0.0, 0.12, 3.0, 5.0, a=a0, b=b0)
    elif p.centre_line == 'double':
        line(0.18, 0.12, a=a0, b=b0)
        line(-0.18, 0.12, a=a0, b=b0)
        for off in (3.5, -3.5):
            line(off, 0.12, 3.0, 6.0, a=a0, b=b0)
    elif p.centre_line == 'lanes':
        line(0.0, 0.15, 4.0, 8.0)
    if p.centre_line != 'none':
        line(p.left - 0.35, 0.15, a=a0, b=b0)
        line(-p.right + 0.35, 0.15, a=a0, b=b0)
    # zebra crossings and stop lines where the node has lights
    for end, lit in ((0, lit_ends[0]), (1, lit_ends[1])):
        if not lit:
            continue
        s_in = s0 if end == 0 else s1
        sign = 1 if end == 0 else -1
        za, zb = sorted((s_in + sign * 0.8, s_in + sign * 4.2))
        across = -p.right + 0.6
        while across + 0.5 < p.left - 0.4:
            band(m, stations(edge, za, zb, 2.0), across, across + 0.5, MARK)
            across += 1.0
        sl = s_in + sign * 5.0
        a, b = sorted((sl - 0.2, sl + 0.2))
        # stop line across the lanes that arrive at this end
        if end == 0:
            band(m, stations(edge, a, b, 1.0), -p.right + 0.3, 0.0, MARK)
        else:
            band(m, stations(edge, a, b, 1.0), 0.0, p.left - 0.3, MARK)
