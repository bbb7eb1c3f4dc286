"""The centre line of a track: a closed loop of straights and circular bends (a polygon whose
corners are rounded with given radii), or a smooth spline through points, sampled every metre
with heading, curvature, height and banking.

Coordinates are the game's: x east, z north, y up. A heading is measured from north towards
east in radians, so the right of a direction (sin h, cos h) is (cos h, -sin h).
"""

import math


def direction(h):
    return math.sin(h), math.cos(h)


def right_of(h):
    return math.cos(h), -math.sin(h)


def heading(dx, dz):
    return math.atan2(dx, dz)


def wrap_angle(a):
    return (a + math.pi) % (2 * math.pi) - math.pi


def rounded_polygon(corners):
    """corners: [(x, z, radius)], in driving order. Returns a dense closed polyline [(x, z)]."""
    n = len(corners)
    pts = []
    for i in range(n):
        px, pz, _ = corners[i - 1]
        cx, cz, r = corners[i]
        nx, nz, _ = corners[(i + 1) % n]
        h_in = heading(cx - px, cz - pz)
        h_out = heading(nx - cx, nz - cz)
        turn = wrap_angle(h_out - h_in)
        t = r * math.tan(abs(turn) / 2)
        for leg, other in ((math.hypot(cx - px, cz - pz), "in"), (math.hypot(nx - cx, nz - cz), "out")):
            if t > leg / 2 + 1e-6:
                raise ValueError(f"corner {i} at ({cx}, {cz}): radius {r} needs {t:.1f} m of its "
                                 f"{other} leg of {leg:.1f} m")
        dx, dz = direction(h_in)
        ax, az = cx - dx * t, cz - dz * t
        rx, rz = right_of(h_in)
        side = 1 if turn > 0 else -1  # right turns bend about a centre on the right
        ox, oz = ax + rx * r * side, az + rz * r * side
        steps = max(1, int(abs(turn) * r))  # about a metre apart
        for k in range(steps + 1):
            h = h_in + turn * k / steps
            qx, qz = right_of(h)
            pts.append((ox - qx * r * side, oz - qz * r * side))
    return pts


def spline_loop(points, per_segment=40):
    """A closed Catmull-Rom spline (centripetal) through [(x, z)]."""
    n = len(points)
    out = []
    for i in range(n):
        p0, p1, p2, p3 = (points[(i + k - 1) % n] for k in range(4))
        t0 = 0.0
        t1 = t0 + math.dist(p0, p1) ** 0.5
        t2 = t1 + math.dist(p1, p2) ** 0.5
        t3 = t2 + math.dist(p2, p3) ** 0.5
        for k in range(per_segment):
            t = t1 + (t2 - t1) * k / per_segment
            a1 = lerp2(p0, p1, (t - t0) / (t1 - t0))
            a2 = lerp2(p1, p2, (t - t1) / (t2 - t1))
            a3 = lerp2(p2, p3, (t - t2) / (t3 - t2))
            b1 = lerp2(a1, a2, (t - t0) / (t2 - t0))
            b2 = lerp2(a2, a3, (t - t1) / (t3 - t1))
            out.append(lerp2(b1, b2, (t - t1) / (t2 - t1)))
    return out


def lerp2(a, b, t):
    return a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t


def resample(poly, step):
    """Points every `step` metres along a closed polyline, starting at its first point."""
    lengths = [0.0]
    for i in range(len(poly)):
        lengths.append(lengths[-1] + math.dist(poly[i], poly[(i + 1) % len(poly)]))
    total = lengths[-1]
    count = max(3, round(total / step))
    out, j = [], 0
    for k in range(count):
        s = total * k / count
        while lengths[j + 1] < s:
            j += 1
        seg = lengths[j + 1] - lengths[j]
        t = (s - lengths[j]) / seg if seg > 0 else 0
        out.append(lerp2(poly[j], poly[(j + 1) % len(poly)], t))
    return out, total


def nearest_index(points, x, z):
    return min(range(len(points)), key=lambda i: (points[i][0] - x) ** 2 + (points[i][1] - z) ** 2)


class Sample:
    __slots__ = ("s", "x", "y", "z", "h", "kappa", "bank", "outward")

    def __init__(self, s, x, z):
        self.s, self.x, self.z = s, x, z
        self.y = 0.0
        self.h = 0.0
        self.kappa = 0.0
        self.bank = 0.0  # degrees, the outside of the bend raised
        self.outward = 1  # which side is the outside of the bend: 1 right, -1 left

    def right(self):
        return right_of(self.h)

    def dir(self):
        return direction(self.h)


class CentreLine:
    """A closed loop sampled every metre from its start; s runs 0 … length."""

    def __init__(self, poly, start):
        pts, self.length = resample(poly, 1.0)
        first = nearest_index(pts, *start)
        pts = pts[first:] + pts[:first]
        self.step = self.length / len(pts)
        self.bank_pivot = 0.0
        self.samples = [Sample(i * self.step, x, z) for i, (x, z) in enumerate(pts)]
        n = len(pts)
        for i, p in enumerate(self.samples):
            a, b = self.samples[i - 1], self.samples[(i + 1) % n]
            p.h = heading(b.x - a.x, b.z - a.z)
        for i, p in enumerate(self.samples):
            a, b = self.samples[i - 2], self.samples[(i + 2) % n]
            p.kappa = wrap_angle(b.h - a.h) / (4 * self.step)

    def __len__(self):
        return len(self.samples)

    def at(self, s):
        """The sample nearest to distance s (wrapped)."""
        return self.samples[round((s % self.length) / self.step) % len(self.samples)]

    def set_heights(self, keys, smooth=30.0):
        """keys: [(s, y)] in order of s; linear between them round the loop, then averaged over
        `smooth` metres so that slopes are even."""
        keys = sorted(keys)
        raw = []
        for p in self.samples:
            raw.append(interpolate_loop(keys, p.s, self.length))
        self.smooth_into(raw, smooth, "y")

    def set_banking(self, degrees, smooth=40.0, min_kappa=1 / 400):
        """Bends (|curvature| above min_kappa) banked by `degrees`, eased in and out."""
        raw = [degrees if abs(p.kappa) > min_kappa else 0.0 for p in self.samples]
        self.smooth_into(raw, smooth, "bank")
        self.smooth_into([p.kappa for p in self.samples], smooth * 2, "outward")
        for p in self.samples:
            p.outward = -1 if p.outward > 0 else 1  # right bends have their outside on the left

    def smooth_into(self, raw, window, attr):
        n = len(raw)
        half = max(1, int(window / self.step / 2))
        for i, p in enumerate(self.samples):
            setattr(p, attr, sum(raw[(i + k) % n] for k in range(-half, half + 1)) / (2 * half + 1))

    def min_radius(self):
        return 1 / max(abs(p.kappa) for p in self.samples)

    def surface(self, p, lat):
        """Height of the road's cross-section at `lat` metres right of the centre. Banking
        turns the section about the foot of the inside wall (bank_pivot metres from the centre),
        so the outside of the bend rises and the inside stays on the ground."""
        if p.bank == 0:
            return p.y
        return p.y + math.tan(math.radians(p.bank)) * (p.outward * lat + self.bank_pivot)

    def point(self, p, lat, dy=0.0):
        rx, rz = p.right()
        return (p.x + rx * lat, self.surface(p, lat) + dy, p.z + rz * lat)


def interpolate_loop(keys, s, length):
    for i in range(len(keys)):
        s0, y0 = keys[i]
        s1, y1 = keys[(i + 1) % len(keys)]
        if i + 1 == len(keys):
            s1 += length
        t = s if s >= s0 else s + length
        if s0 <= t <= s1:
            return y0 + (y1 - y0) * (t - s0) / (s1 - s0) if s1 > s0 else y0
    return keys[0][1]


class Grid:
    """Buckets of the centre line's samples for quick "how near is the road" questions."""

    def __init__(self, line, cell=20.0, every=2):
        self.cell = cell
        self.buckets = {}
        for p in line.samples[::every]:
            self.buckets.setdefault(self.key(p.x, p.z), []).append(p)

    def key(self, x, z):
        return int(math.floor(x / self.cell)), int(math.floor(z / self.cell))

    def near(self, x, z, radius):
        kx, kz = self.key(x, z)
        reach = int(math.ceil(radius / self.cell))
        for dx in range(-reach, reach + 1):
            for dz in range(-reach, reach + 1):
                for p in self.buckets.get((kx + dx, kz + dz), ()):
                    if (p.x - x) ** 2 + (p.z - z) ** 2 <= radius * radius:
                        yield p

    def distance(self, x, z, radius=60.0, skip=None):
        """Distance to the nearest sample within radius (not those `skip` says to)."""
        best = radius
        for p in self.near(x, z, radius):
            if skip and skip(p):
                continue
            best = min(best, math.hypot(p.x - x, p.z - z))
        return best
