"""What every track is made of, from its centre line: the road and its markings, kerbs, verges,
walls, the collision surface, the start/finish gantry, the checkpoints, the race path, the grid,
teleport and camera points, and the course map."""

import math

from tracks.geometry import Grid
from tracks.meshes import Mesh
from tracks.pictures import Canvas

WHITE = (0.92, 0.92, 0.9, 1)
YELLOW = (0.95, 0.78, 0.15, 1)
KERB_RED = (0.78, 0.1, 0.08, 1)
LIFT_ROAD = 0.02    # the asphalt above a flat ground at 0
LIFT_PAINT = 0.032  # lines and the chequered line above the asphalt
LIFT_KERB = 0.045


def r2(v):
    out = round(v, 2)
    return 0 if out == 0 else out


def pos(p):
    return [r2(c) for c in p]


class Course:
    def __init__(self, layout, line):
        self.layout = layout
        self.line = line
        self.hw = layout["width"] / 2
        self.wall_left, self.wall_right = (self.hw + w for w in layout["wall_offset"])
        self.grid = Grid(line)
        self.sections = self.adaptive_sections()

    # --- sampling -------------------------------------------------------------------------
    def adaptive_sections(self):
        """Samples where the road changes enough to need a new cross-section, closing the loop
        with a copy of the first at s = length (so textures run on without a jump)."""
        keep = [self.line.samples[0]]
        for p in self.line.samples[1:]:
            last = keep[-1]
            turn = abs(math.degrees((p.h - last.h + math.pi) % (2 * math.pi) - math.pi))
            if (p.s - last.s >= 8 or turn >= 2.5 or abs(p.y - last.y) >= 0.2 or
                    abs(p.bank - last.bank) >= 0.5):
                keep.append(p)
        return keep + [keep[0]]

    def s_of(self, i, p):
        return self.line.length if i == len(self.sections) - 1 else p.s

    def lat_range(self, side):
        return (-self.wall_left, -self.hw) if side < 0 else (self.hw, self.wall_right)

    def wall_lat(self, side):
        return -self.wall_left if side < 0 else self.wall_right

    # --- road, paint, kerbs, verges ---------------------------------------------------------
    def road_mesh(self):
        m = Mesh(uv=True)
        prev = None
        for i, p in enumerate(self.sections):
            s = self.s_of(i, p)
            a = m.vertex(self.line.point(p, -self.hw, LIFT_ROAD), uv=(0, s / 6))
            b = m.vertex(self.line.point(p, self.hw, LIFT_ROAD), uv=(self.hw * 2 / 6, s / 6))
            if prev:
                m.quad(prev[0], prev[1], b, a, (0, 1, 0))
            prev = (a, b)
        return m

    def collision_mesh(self):
        m = Mesh()
        prev = None
        for p in self.sections:
            a = m.vertex(self.line.point(p, -self.wall_left, LIFT_ROAD))
            b = m.vertex(self.line.point(p, self.wall_right, LIFT_ROAD))
            if prev:
                m.quad(prev[0], prev[1], b, a, (0, 1, 0))
            prev = (a, b)
        return m

    def band(self, m, lat0, lat1, lift, color, s0=None, s1=None):
        """A painted band between two offsets, along the whole loop or from s0 to s1."""
        if s0 is None:
            samples = self.sections
        else:
            samples = [self.line.at(s) for s in frange(s0, s1, 1.0)]
        prev = None
        for p in samples:
            a = m.vertex(self.line.point(p, lat0, lift), color)
            b = m.vertex(self.line.point(p, lat1, lift), color)
            if prev:
                m.quad(prev[0], prev[1], b, a, (0, 1, 0))
            prev = (a, b)

    def paint_mesh(self):
        m = Mesh(colors=True)
        layout = self.layout
        verge = layout["verge_colour"]
        for side in (-1, 1):
            lo, hi = self.lat_range(side)
            self.band(m, lo, hi, LIFT_ROAD - 0.004, verge)
        edge = layout.get("edge_line", WHITE)
        self.band(m, -self.hw + 0.25, -self.hw + 0.42, LIFT_PAINT, edge)
        self.band(m, self.hw - 0.42, self.hw - 0.25, LIFT_PAINT, edge)
        if layout.get("centre_line"):
            colour = layout["centre_line"]
            for s in frange(6, self.line.length - 6, 9.0):
                self.band(m, -0.08, 0.08, LIFT_PAINT, colour, s, s + 4)
        self.chequered_line(m)
        for lat, s in self.grid_slots():
            self.grid_box(m, lat, s)
        return m

    def chequered_line(self, m):
        p = self.line.at(0)
        squares = int(self.hw * 2)
        for row in range(2):
            for col in range(squares):
                lat0 = -self.hw + col * self.hw * 2 / squares
                lat1 = lat0 + self.hw * 2 / squares
                colour = WHITE if (row + col) % 2 else (0.05, 0.05, 0.06, 1)
                ds0, ds1 = -1 + row, row
                corners = [self.offset(p, lat0, ds0), self.offset(p, lat1, ds0),
                           self.offset(p, lat1, ds1), self.offset(p, lat0, ds1)]
                m.face(corners, (0, 1, 0), colour)

    def offset(self, p, lat, ds, lift=LIFT_PAINT + 0.002):
        dx, dz = p.dir()
        x, y, z = self.line.point(p, lat, lift)
        return (x + dx * ds, y, z + dz * ds)

    def grid_slots(self):
        """(lateral offset, s) of the player's and the opponent's grid places."""
        return [(2.6, -16.0), (-2.6, -8.0)]

    def grid_box(self, m, lat, s):
        p = self.line.at(s)
        for lat0, lat1, ds0, ds1 in ((-1.4, -1.25, -2.6, 2.6), (1.25, 1.4, -2.6, 2.6),
                                     (-1.4, 1.4, 2.45, 2.6)):
            corners = [self.offset(p, lat + lat0, ds0), self.offset(p, lat + lat1, ds0),
                       self.offset(p, lat + lat1, ds1), self.offset(p, lat + lat0, ds1)]
            m.face(corners, (0, 1, 0), WHITE)

    def kerb_mesh(self):
        """Red and white kerbs either side of the bends, on the ground-level parts."""
        m = Mesh(colors=True)
        n = len(self.line.samples)
        bendy = [abs(p.kappa) > 1 / 80 and p.y < 0.3 for p in self.line.samples]
        wide = [any(bendy[(i + k) % n] for k in range(-10, 11)) for i in range(n)]
        for side in (-1, 1):
            lat0 = self.hw if side > 0 else -self.hw - 1.0
            for i in range(n):
                if not (wide[i] and wide[(i + 1) % n]):
                    continue
                a, b = self.line.samples[i], self.line.samples[(i + 1) % n]
                colour = KERB_RED if int(a.s / 2) % 2 else WHITE
                corners = [self.line.point(a, lat0, LIFT_KERB),
                           self.line.point(a, lat0 + 1.0, LIFT_KERB),
                           self.line.point(b, lat0 + 1.0, LIFT_KERB),
                           self.line.point(b, lat0, LIFT_KERB)]
                m.face(corners, (0, 1, 0), colour)
        return m

    # --- walls ------------------------------------------------------------------------------
    def wall_mesh(self):
        layout = self.layout
        height, thick = layout["wall_height"], 0.4
        m = Mesh(colors=True)
        paint = layout["wall_paint"]
        for side in (-1, 1):
            lat = self.wall_lat(side)
            out = lat + side * thick
            for i in range(len(self.sections) - 1):
                a, b = self.sections[i], self.sections[i + 1]
                face_colour, top_colour = paint(a.s)
                ia, ib = self.line.point(a, lat), self.line.point(b, lat)
                oa, ob = self.line.point(a, out), self.line.point(b, out)
                sink = layout.get("wall_sink", 0.3)

                def up(p, dy):
                    return (p[0], p[1] + dy, p[2])

                inward = self.inward(a, side)
                m.face([up(ia, -sink), up(ib, -sink), up(ib, height), up(ia, height)], inward,
                       face_colour)
                m.face([up(ia, height), up(ib, height), up(ob, height), up(oa, height)],
                       (0, 1, 0), top_colour)
                outward = (-inward[0], 0, -inward[2])
                m.face([up(oa, height), up(ob, height), up(ob, -sink), up(oa, -sink)], outward,
                       face_colour)
        return m

    def barrier_mesh(self, height=2.5):
        """An unseen fence on top of the walls: a car that rides up a wall meets it."""
        m = Mesh()
        top = self.layout["wall_height"]
        for side in (-1, 1):
            lat = self.wall_lat(side)
            prev = None
            for p in self.sections:
                x, y, z = self.line.point(p, lat)
                ids = (m.vertex((x, y + top - 0.1, z)), m.vertex((x, y + top + height, z)))
                if prev:
                    m.quad(prev[0], ids[0], ids[1], prev[1], self.inward(p, side))
                prev = ids
        return m

    def inward(self, p, side):
        rx, rz = p.right()
        return (-rx * side, 0, -rz * side)

    def skirt_mesh(self, ground=0.0, open_below=None):
        """Walls from the road's outer edges down to the ground where the road is raised
        (embankments), and a deck's underside where `open_below(sample)` says a road passes
        beneath."""
        m = Mesh(colors=True)
        colour = self.layout.get("skirt_colour", (0.62, 0.6, 0.56, 1))
        for i in range(len(self.sections) - 1):
            a, b = self.sections[i], self.sections[i + 1]
            deck = open_below and (open_below(a) or open_below(b))
            for side in (-1, 1):
                lat = self.wall_lat(side) + side * 0.4
                pa, pb = self.line.point(a, lat), self.line.point(b, lat)
                if not deck and max(pa[1], pb[1]) - 0.3 <= ground + 0.05:
                    continue
                bottom_a = pa[1] - 1.0 if deck else ground
                bottom_b = pb[1] - 1.0 if deck else ground
                outward = (-self.inward(a, side)[0], 0, -self.inward(a, side)[2])
                m.face([(pa[0], pa[1] - 0.3, pa[2]), (pb[0], pb[1] - 0.3, pb[2]),
                        (pb[0], bottom_b, pb[2]), (pa[0], bottom_a, pa[2])], outward, colour)
            if deck:
                la, lb = self.line.point(a, -self.wall_left - 0.4), self.line.point(b, -self.wall_left - 0.4)
                ra, rb = self.line.point(a, self.wall_right + 0.4), self.line.point(b, self.wall_right + 0.4)
                m.face([(la[0], la[1] - 1.0, la[2]), (lb[0], lb[1] - 1.0, lb[2]),
                        (rb[0], rb[1] - 1.0, rb[2]), (ra[0], ra[1] - 1.0, ra[2])], (0, -1, 0),
                       colour)
        return m

    # --- race objects -------------------------------------------------------------------------
    def gate_positions(self, count):
        """s of the checkpoints: evenly round the loop, moved on where another part of the
        course passes near (a bridge, a hairpin's other leg)."""
        out = []
        reach = self.hw + max(self.wall_left, self.wall_right) + 6
        for k in range(1, count):
            s = self.line.length * k / count
            for _ in range(20):
                p = self.line.at(s)
                if self.clear_of_other_legs(p, reach):
                    break
                s += 5
            out.append(s)
        return out

    def clear_of_other_legs(self, p, reach, along=80):
        length = self.line.length

        def same_leg(q):
            d = abs(q.s - p.s)
            return min(d, length - d) < along

        return self.grid.distance(p.x, p.z, reach, skip=same_leg) >= reach

    def yaw(self, p):
        return r2(math.degrees(p.h) % 360)

    def node_objects(self, spacing=6.0):
        nodes = []
        for k, s in enumerate(frange(0, self.line.length - spacing / 2, spacing)):
            p = self.line.at(s)
            nodes.append({"name": f"n{k:03d}", "position": pos(self.line.point(p, 0))})
        return nodes

    def spawn(self, name, lat, s):
        p = self.line.at(s)
        return {"id": name, "name": name, "position": pos(self.line.point(p, lat, 0.5)),
                "rotation": [0, self.yaw(p), 0]}

    def teleport_points(self, gates):
        points = []
        for k, s in enumerate([0.0] + gates):
            p = self.line.at(s - 6)
            points.append({"name": f"Teleport{k}", "position": pos(self.line.point(p, 0, 0.5)),
                           "rotation": [0, self.yaw(p), 0]})
        return points

    def camera_points(self, every=110.0):
        points = []
        for k, s in enumerate(frange(40, self.line.length, every)):
            p = self.line.at(s)
            side = 1 if k % 2 else -1
            lat = (self.wall_right if side > 0 else -self.wall_left) + side * 9
            x, y, z = self.line.point(p, lat, 5.5)
            points.append({"name": f"camPoint{k:02d}", "position": pos((x, y, z))})
        return points

    # --- the course map ---------------------------------------------------------------------
    def map_bounds(self, margin=0.07):
        xs = [p.x for p in self.line.samples]
        zs = [p.z for p in self.line.samples]
        cx, cz = (min(xs) + max(xs)) / 2, (min(zs) + max(zs)) / 2
        half = max(max(xs) - min(xs), max(zs) - min(zs)) / 2 * (1 + margin * 2)
        return (cx - half, cz - half), (cx + half, cz + half)

    def draw_map(self, path, size=256):
        (x0, z0), (x1, z1) = self.map_bounds()
        scale = size / (x1 - x0)

        def px(p):
            return ((p.x - x0) * scale, (z1 - p.z) * scale)

        c = Canvas(size)
        pts = [px(p) for p in self.line.samples[::3]]
        width = max(5.0, self.layout["width"] * scale * 1.6)
        c.stroke(pts, width + 5, (0.05, 0.07, 0.1, 0.95))
        c.stroke(pts, width, (0.82, 0.85, 0.88, 1))
        raised = [p for p in self.line.samples[::3] if p.y > 1.0]
        if raised and self.layout.get("bridge"):
            run = [px(p) for p in raised]
            c.stroke(run, width + 5, (0.05, 0.07, 0.1, 1), closed=False)
            c.stroke(run, width, (0.95, 0.95, 0.97, 1), closed=False)
        p = self.line.at(0)
        rx, rz = p.right()
        a = px(type(p)(0, p.x - rx * self.hw * 1.8, p.z - rz * self.hw * 1.8))
        b = px(type(p)(0, p.x + rx * self.hw * 1.8, p.z + rz * self.hw * 1.8))
        c.stroke([a, b], 4, (0.9, 0.15, 0.1, 1), closed=False)
        c.write(path)


def frange(a, b, step):
    out, v = [], a
    while v <= b + 1e-9:
        out.append(v)
        v += step
    return out
