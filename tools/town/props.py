"""Street furniture and green: street lamps that light up at night, trees and palms, hedges,
guard rails and the highway's median barrier, parked cars."""
import math
import random

import geom as g
import plan
from scene import obj

POLE = (0.45, 0.47, 0.5, 1.0)
RAIL = (0.72, 0.74, 0.76, 1.0)
TRUNK = (0.42, 0.32, 0.22, 1.0)
LEAVES = [(0.22, 0.45, 0.18), (0.28, 0.52, 0.2), (0.2, 0.4, 0.22), (0.33, 0.55, 0.24)]
PALM = [(0.3, 0.52, 0.2), (0.36, 0.56, 0.22)]


class Props:
    def __init__(self, net, get, ground_at, occupancy, index, keep_clear, rnd):
        self.net = net
        self.get = get
        self.ground_at = ground_at
        self.occ = occupancy
        self.index = index
        self.keep_clear = keep_clear
        self.rnd = rnd
        self.lamps = []         # lamp post positions
        self.lights = []        # (id, position) of the lamps' Light objects
        self.parked = []        # scene objects

    def m(self, material, p, layer='props', collide=False):
        return self.get(layer, material, p, collide)

    def clear_of_sites(self, p, r=14.0):
        return all(g.dist(p, q) > r for q in self.keep_clear)

    # --- street lamps ------------------------------------------------------------------------
    def street_lamps(self):
        for e in self.net.edges:
            p = e.profile
            if not e.lanes or not p.lamps:
                continue
            if p.kind == 'highway':
                self._highway_lamps(e)
                continue
            spacing = 30.0 if p.kind == 'ring' else 34.0
            sides = (1, -1)
            s = e.trim_a + 10.0
            k = 0
            while s < e.length - e.trim_b - 10.0:
                for side in sides:
                    if p.kind != 'ring' and (k % 2 == 0) != (side > 0):
                        continue
                    walk = p.sidewalk_left if side > 0 else p.sidewalk_right
                    edge = p.left if side > 0 else p.right
                    off = side * (edge + (0.6 if walk > 0 else 1.2))
                    t = e.line.tangent(s)
                    base = g.add(e.line.point(s), g.mul(g.left(t), off))
                    if self.clear_of_sites(base):
                        self.lamp(base, g.mul(g.left(t), -side), e.y(s) + (0.15 if walk > 0 else 0.0))
                s += spacing
                k += 1

    def _highway_lamps(self, e):
        """Double lamps on the median, on the inner carriageway's side only (one row)."""
        p = e.profile
        if e.way.name != 'HighwayIn':
            return
        s = e.trim_a + 20.0
        while s < e.length - e.trim_b - 20.0:
            t = e.line.tangent(s)
            # the median lies to the right of this carriageway
            base = g.add(e.line.point(s), g.mul(g.left(t), -(p.right + plan.HW_MEDIAN)))
            y = e.y(s)
            self.lamp(base, g.left(t), y, height=10.0, arm=2.6)
            self.lamp(base, g.mul(g.left(t), -1), y, height=10.0, arm=2.6, pole=False)
            s += 55.0

    def lamp(self, base, towards, y, height=8.0, arm=1.8, pole=True):
        """A lamp post at base whose arm reaches over the road (direction towards)."""
        props = self.m('props', base)
        if pole:
            props.cylinder((base[0], y, base[1]), 0.11, height, 7, POLE, top=False, radius_top=0.07)
        head = g.add(base, g.mul(towards, arm))
        mid = g.add(base, g.mul(towards, arm / 2))
        props.box((mid[0], y + height - 0.1, mid[1]), (0.08, 0.08, arm), g.heading(towards), POLE,
                  faces=('right', 'left', 'top', 'bottom'))
        props.box((head[0], y + height - 0.12, head[1]), (0.36, 0.16, 0.7), g.heading(towards), POLE)
        glass = self.m('lamp_glass', base, 'lamps')
        glass.box((head[0], y + height - 0.22, head[1]), (0.3, 0.04, 0.6), g.heading(towards),
                  faces=('bottom',))
        pool = self.m('lamp_pool', base, 'lamps')
        c = g.add(head, g.mul(towards, 0.8))
        r = 7.5
        gy = y + 0.03
        n = 10
        centre = pool.vertex((c[0], gy, c[1]), (0, 1, 0), (0.5, 0.5))
        ring = [pool.vertex((c[0] + math.sin(2 * math.pi * k / n) * r, gy,
                             c[1] + math.cos(2 * math.pi * k / n) * r), (0, 1, 0), (0.5, 1.0))
                for k in range(n)]
        for k in range(n):
            pool.tri(centre, ring[k], ring[(k + 1) % n], (0, 1, 0))
        self.lamps.append(base)
        # every lamp glows; every other one lights its surroundings for real
        self.lights.append(('lamp_light_%d' % len(self.lights),
                            (head[0], y + height - 0.3, head[1]), len(self.lamps) % 2 == 1))

    # --- trees -------------------------------------------------------------------------------
    def tree(self, p, y, size=1.0, kind='broad', collide=True):
        rnd = self.rnd
        props = self.m('trees', p, 'green')
        if kind == 'palm':
            h = rnd.uniform(7, 11) * size
            lean = g.mul(g.direction(rnd.uniform(0, 2 * math.pi)), rnd.uniform(0.3, 1.2))
            top = (p[0] + lean[0], y + h, p[1] + lean[1])
            props.cylinder((p[0], y, p[1]), 0.2, h * 0.5, 6, TRUNK, top=False, radius_top=0.17)
            props.cylinder((p[0] + lean[0] * 0.3, y + h * 0.5, p[1] + lean[1] * 0.3), 0.17, h * 0.5,
                           6, TRUNK, top=False, radius_top=0.14)
            col = rnd.choice(PALM) + (1.0,)
            for k in range(8):
                a = 2 * math.pi * k / 8 + rnd.uniform(-0.2, 0.2)
                d = g.direction(a)
                L = rnd.uniform(3.2, 4.2) * size
                tip = (top[0] + d[0] * L, top[1] - L * 0.45, top[2] + d[1] * L)
                midp = (top[0] + d[0] * L * 0.5, top[1] + 0.35, top[2] + d[1] * L * 0.5)
                side = g.mul(g.left(d), 0.55 * size)
                for up in (1, -1):
                    n = (0, up, 0)
                    ids = [props.vertex(top, n, (0, 0), col),
                           props.vertex((midp[0] + side[0], midp[1], midp[2] + side[1]), n, (0, 0), col),
                           props.vertex(tip, n, (0, 0), col),
                           props.vertex((midp[0] - side[0], midp[1], midp[2] - side[1]), n, (0, 0), col)]
                    props.quad(ids[0], ids[1], ids[2], ids[3], n)
            props.blob(top, 0.45, (0.45, 0.36, 0.2, 1.0), rings=2, sectors=5)
        else:
            h = rnd.uniform(2.2, 3.2) * size
            r = rnd.uniform(2.2, 3.4) * size
            props.cylinder((p[0], y, p[1]), 0.22 * size, h + r * 0.4, 6, TRUNK, top=False)
            col = rnd.choice(LEAVES)
            jit = {k: rnd.uniform(0.85, 1.15) for k in range(200)}
            for k, (dx, dy, dz, s) in enumerate(((0, 0, 0, 1.0), (0.55, -0.25, 0.35, 0.72))):
                c = (p[0] + dx * r, y + h + r * 0.8 + dy * r, p[1] + dz * r)
                shade = 1.0 - 0.1 * k
                props.blob(c, r * s, tuple(v * shade for v in col) + (1.0,), rings=3, sectors=6,
                           squash=0.8, jitter=lambda i: jit[i % 200])
        if collide:
            solid = self.get('solid', 'collision', p, True)
            solid.box((p[0], y + 2.0, p[1]), (0.5, 4.0, 0.5))

    def bush(self, p, y, r=1.0):
        props = self.m('trees', p, 'green')
        col = tuple(v * 0.9 for v in self.rnd.choice(LEAVES)) + (1.0,)
        props.blob((p[0], y + r * 0.5, p[1]), r, col, rings=3, sectors=6, squash=0.7)

    def street_trees(self):
        """Trees in the sidewalks of the streets downtown, palms along the quay and the coast."""
        for e in self.net.edges:
            p = e.profile
            if not e.lanes or p.kind not in ('street', 'coast', 'avenue', 'lane', 'ring'):
                continue
            palm = p.kind in ('coast',)
            spacing = 16.0 if palm else 21.0
            s = e.trim_a + 14.0
            while s < e.length - e.trim_b - 14.0:
                t = e.line.tangent(s)
                for side in (1, -1):
                    walk = p.sidewalk_left if side > 0 else p.sidewalk_right
                    if walk < 3.0:
                        continue
                    edge = p.left if side > 0 else p.right
                    q = g.add(e.line.point(s), g.mul(g.left(t), side * (edge + walk - 0.9)))
                    if not self.clear_of_sites(q, 16.0) or self.near_lamp(q, 5.0):
                        continue
                    self.tree(q, e.y(s) + 0.15, 0.75, 'palm' if palm else 'broad')
                s += spacing

    def near_lamp(self, p, r):
        return any(g.dist(p, q) < r for q in self.lamps[-60:])

    def scatter(self, area, count, kinds=('broad',), size=(0.8, 1.3), clear=6.0):
        """Trees at random in a rectangle, away from roads, buildings and water."""
        x0, z0, x1, z1 = area
        placed = 0
        tries = 0
        while placed < count and tries < count * 12:
            tries += 1
            p = (self.rnd.uniform(x0, x1), self.rnd.uniform(z0, z1))
            if plan.in_water(*p) or not self.clear_of_sites(p, 10.0):
                continue
            near = self.index.nearest(p, 30.0)
            if near and near[0] < max(near[1].profile.outer(1), near[1].profile.outer(-1)) + clear:
                continue
            cell = (int(p[0] // self.occ.cell), int(p[1] // self.occ.cell))
            if cell in self.occ.cells:
                continue
            self.occ.cells.add(cell)
            kind = self.rnd.choice(kinds)
            if kind == 'bush':
                self.bush(p, self.ground_at(*p), self.rnd.uniform(0.8, 1.5))
            else:
                self.tree(p, self.ground_at(*p), self.rnd.uniform(*size), kind, collide=False)
            placed += 1

    # --- rails -------------------------------------------------------------------------------
    def guard_rails(self):
        for e in self.net.edges:
            p = e.profile
            if p.kind not in ('highway', 'ramp', 'hill'):
                continue
            for side in (1, -1):
                if p.kind == 'highway' and side < 0:
                    continue   # the median barrier is drawn once, on the right
                self._rail(e, side)
            if p.kind == 'highway' and e.way.name == 'HighwayIn':
                self._median(e)

    def _rail(self, e, side):
        p = e.profile
        off = side * ((p.left if side > 0 else p.right) + max(p.shoulder, 0.3) + 0.4)
        s = e.trim_a + 2
        end = e.length - e.trim_b - 2
        step = 4.0
        run = []
        while s <= end:
            t = e.line.tangent(s)
            q = g.add(e.line.point(s), g.mul(g.left(t), off))
            blocked = self._other_road_near(q, e)
            if blocked:
                self._flush_rail(run, side)
                run = []
            else:
                run.append((q, e.y(s), t))
            s += step
        self._flush_rail(run, side)

    def _other_road_near(self, q, e):
        near = self.index.nearest(q, 12.0)
        if not near:
            return False
        d, other, _ = near
        if other is e or other.way is e.way:
            return False
        return d < max(other.profile.outer(1), other.profile.outer(-1)) + 1.5

    def _flush_rail(self, run, side):
        if len(run) < 2:
            return
        props = self.m('props', run[0][0])
        tops, bottoms, outs = [], [], []
        for k, (q, y, t) in enumerate(run):
            n = g.mul(g.left(t), -side)
            tops.append((q[0], y + 0.78, q[1]))
            bottoms.append((q[0], y + 0.48, q[1]))
            outs.append(n)
            if k % 2 == 0:
                props.box((q[0] - n[0] * 0.12, y + 0.35, q[1] - n[1] * 0.12), (0.12, 0.7, 0.12),
                          g.heading(t), (0.55, 0.55, 0.56, 1.0), faces=('right', 'left', 'front', 'back', 'top'))
        props.wall(tops, bottoms, outs, RAIL)
        props.wall(tops[::-1], bottoms[::-1], [g.mul(o, -1) for o in outs[::-1]], RAIL)
        # collision: one upright strip (triangle meshes stop bodies from either side)
        solid = self.get('solid', 'collision', run[0][0], True)
        solid.wall([(q[0], y + 1.0, q[1]) for q, y, _ in run], [(q[0], y - 0.2, q[1]) for q, y, _ in run],
                   outs)

    def _median(self, e):
        """A concrete barrier between the carriageways."""
        p = e.profile
        off = -(p.right + plan.HW_MEDIAN)
        s = e.trim_a
        rows = []
        while s <= e.length - e.trim_b:
            t = e.line.tangent(s)
            rows.append((g.add(e.line.point(s), g.mul(g.left(t), off)), e.y(s), t))
            s += 6.0
        if len(rows) < 2:
            return
        conc = self.m('concrete', rows[0][0], 'road', True)
        for side in (1, -1):
            tops = [(q[0] + g.left(t)[0] * side * 0.15, y + 0.85, q[1] + g.left(t)[1] * side * 0.15)
                    for q, y, t in rows]
            bottoms = [(q[0] + g.left(t)[0] * side * 0.3, y, q[1] + g.left(t)[1] * side * 0.3)
                       for q, y, t in rows]
            outs = [g.mul(g.left(t), side) for _, _, t in rows]
            if side < 0:
                conc.wall(tops, bottoms, outs)
            else:
                conc.wall(tops, bottoms, outs)
        prev = None
        for q, y, t in rows:
            l = g.left(t)
            a = conc.vertex((q[0] + l[0] * 0.15, y + 0.85, q[1] + l[1] * 0.15), (0, 1, 0), (0, 0))
            b = conc.vertex((q[0] - l[0] * 0.15, y + 0.85, q[1] - l[1] * 0.15), (0, 1, 0), (0, 0))
            if prev:
                conc.quad(prev[0], a, b, prev[1], (0, 1, 0))
            prev = (a, b)

    # --- parked cars -------------------------------------------------------------------------
    def parked_car(self, p, heading, y=0.0):
        k = self.rnd.choice([1, 2, 3, 4, 5, 6, 7, 8, 15])
        self.parked.append({'template': 'traffic/models/Car%d' % k, 'name': 'Parkir%d' % len(self.parked),
                            'position': [round(p[0], 2), round(y + 0.02, 2), round(p[1], 2)],
                            'rotation': [0, round(math.degrees(heading), 1), 0],
                            'components': [{'type': 'BoxCollider', 'size': [1.8, 1.4, 4.4],
                                            'center': [0, 0.7, 0]}]})

    def parked_vehicle(self, p, heading, y, model, size):
        self.parked.append({'template': 'traffic/models/Car%d' % model,
                            'name': 'Parkir%d' % len(self.parked),
                            'position': [round(p[0], 2), round(y + 0.02, 2), round(p[1], 2)],
                            'rotation': [0, round(math.degrees(heading), 1), 0],
                            'components': [{'type': 'BoxCollider', 'size': list(size),
                                            'center': [0, size[1] / 2, 0]}]})

    def light_objects(self):
        out = []
        for i, p, real in self.lights:
            comps = [{'type': 'Glow', 'color': [1.0, 0.85, 0.6, 1], 'size': 2.2}]
            if real:
                comps.append({'type': 'Light', 'lightType': 'Point',
                              'color': [1.0, 0.82, 0.55, 1], 'intensity': 1.6, 'range': 16})
            out.append(obj('Cahaya', (p[0], p[1], p[2]), id=i, active=False, components=comps))
        return out
