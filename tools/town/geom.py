"""Plane geometry for the town generator: points are (x, z) tuples in metres, X east, Z north.

Headings are angles in radians measured from +Z towards +X (the game's yaw), so the direction of
heading h is (sin h, cos h) and the left of a direction (dx, dz) is (-dz, dx).
"""
import math


def add(a, b):
    return (a[0] + b[0], a[1] + b[1])


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1])


def mul(a, k):
    return (a[0] * k, a[1] * k)


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1]


def cross(a, b):
    """Positive when b points to the left of a (seen from above)."""
    return a[0] * b[1] - a[1] * b[0]


def length(a):
    return math.hypot(a[0], a[1])


def dist(a, b):
    return math.hypot(a[0] - b[0], a[1] - b[1])


def norm(a):
    n = length(a)
    return (a[0] / n, a[1] / n) if n > 1e-12 else (0.0, 1.0)


def left(d):
    return (-d[1], d[0])


def lerp(a, b, t):
    return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)


def heading(d):
    return math.atan2(d[0], d[1])


def direction(h):
    return (math.sin(h), math.cos(h))


def wrap(a):
    """Angle into (-pi, pi]."""
    while a <= -math.pi:
        a += 2 * math.pi
    while a > math.pi:
        a -= 2 * math.pi
    return a


def turn_angle(d0, d1):
    """Signed angle from direction d0 to d1, positive turning left."""
    return math.atan2(cross(d0, d1), dot(d0, d1))


def line_intersection(p, d, q, e):
    """Point where p + t d meets q + s e, with t and s, or None when parallel."""
    den = d[0] * e[1] - d[1] * e[0]
    if abs(den) < 1e-9:
        return None
    w = sub(q, p)
    t = (w[0] * e[1] - w[1] * e[0]) / den
    s = (w[0] * d[1] - w[1] * d[0]) / den
    return add(p, mul(d, t)), t, s


def segment_intersection(a, b, c, d):
    """Intersection of segments ab and cd as (point, t along ab, s along cd) or None."""
    r = line_intersection(a, sub(b, a), c, sub(d, c))
    if r is None:
        return None
    p, t, s = r
    if -1e-9 <= t <= 1 + 1e-9 and -1e-9 <= s <= 1 + 1e-9:
        return r
    return None


def point_segment_distance(p, a, b):
    ab = sub(b, a)
    l2 = dot(ab, ab)
    t = 0.0 if l2 == 0 else max(0.0, min(1.0, dot(sub(p, a), ab) / l2))
    return dist(p, add(a, mul(ab, t))), t


def arc_points(centre, radius, a0, a1, step):
    """Points on a circle from angle a0 to a1 (headings from the centre), about every `step` m."""
    n = max(1, int(math.ceil(abs(a1 - a0) * radius / step)))
    return [add(centre, mul(direction(a0 + (a1 - a0) * i / n), radius)) for i in range(n + 1)]


def fillet_path(ctrl, closed=False, step=3.0, default_radius=0.0):
    """A dense polyline through control points whose corners are rounded by circular arcs.

    ctrl holds (x, z) or (x, z, radius); the radius rounds that corner (ignored at open ends).
    Returns the point list (closed paths do not repeat the first point).
    """
    pts = [(c[0], c[1]) for c in ctrl]
    radii = [c[2] if len(c) > 2 else default_radius for c in ctrl]
    n = len(pts)
    out = []

    def corner(i):
        p, prev, nxt = pts[i], pts[(i - 1) % n], pts[(i + 1) % n]
        r = radii[i]
        d0, d1 = norm(sub(p, prev)), norm(sub(nxt, p))
        ang = turn_angle(d0, d1)
        if r <= 0 or abs(ang) < 1e-4:
            return [p]
        tlen = r * math.tan(abs(ang) / 2)
        tlen = min(tlen, dist(p, prev) * 0.5, dist(p, nxt) * 0.5)
        r = tlen / math.tan(abs(ang) / 2)
        start = sub(p, mul(d0, tlen))
        side = 1 if ang > 0 else -1
        centre = add(start, mul(left(d0), r * side))
        a0 = heading(sub(start, centre))
        a1 = a0 - ang  # turning left decreases the heading of the radius vector
        return arc_points(centre, r, a0, a1, step)

    for i in range(n):
        if not closed and (i == 0 or i == n - 1):
            out.append(pts[i])
        else:
            out.extend(corner(i))
    return densify(out, step * 4, closed)


def densify(pts, max_seg, closed=False):
    """Splits segments longer than max_seg."""
    out = []
    n = len(pts)
    last = n if closed else n - 1
    for i in range(last):
        a, b = pts[i], pts[(i + 1) % n]
        out.append(a)
        k = int(math.ceil(dist(a, b) / max_seg))
        for j in range(1, k):
            out.append(lerp(a, b, j / k))
    if not closed:
        out.append(pts[-1])
    # drop near-duplicates
    clean = [out[0]]
    for p in out[1:]:
        if dist(p, clean[-1]) > 0.05:
            clean.append(p)
    if closed and len(clean) > 2 and dist(clean[0], clean[-1]) < 0.05:
        clean.pop()
    return clean


class Polyline:
    """An open polyline with arc length; closed paths are opened by repeating the first point."""

    def __init__(self, pts):
        self.pts = list(pts)
        self.s = [0.0]
        for a, b in zip(self.pts, self.pts[1:]):
            self.s.append(self.s[-1] + dist(a, b))

    @property
    def length(self):
        return self.s[-1]

    def locate(self, s):
        """(segment index, fraction) for arc length s, clamped to the ends."""
        s = max(0.0, min(self.length, s))
        lo, hi = 0, len(self.s) - 1
        while hi - lo > 1:
            mid = (lo + hi) // 2
            if self.s[mid] <= s:
                lo = mid
            else:
                hi = mid
        seg = self.s[lo + 1] - self.s[lo]
        return lo, (s - self.s[lo]) / seg if seg > 0 else 0.0

    def point(self, s):
        i, t = self.locate(s)
        return lerp(self.pts[i], self.pts[i + 1], t)

    def tangent(self, s):
        i, _ = self.locate(s)
        return norm(sub(self.pts[i + 1], self.pts[i]))

    def vertex_tangent(self, i):
        n = len(self.pts)
        a = self.pts[max(0, i - 1)]
        b = self.pts[min(n - 1, i + 1)]
        return norm(sub(b, a))

    def sub_path(self, s0, s1):
        """Points from s0 to s1 (s0 < s1), keeping the inner vertices."""
        out = [self.point(s0)]
        for p, s in zip(self.pts, self.s):
            if s0 + 1e-6 < s < s1 - 1e-6:
                out.append(p)
        out.append(self.point(s1))
        return out

    def project(self, p):
        """Arc length and distance of the point of the polyline closest to p."""
        best = (1e18, 0.0)
        for i, (a, b) in enumerate(zip(self.pts, self.pts[1:])):
            d, t = point_segment_distance(p, a, b)
            if d < best[0]:
                best = (d, self.s[i] + t * (self.s[i + 1] - self.s[i]))
        return best[1], best[0]

    def offset(self, d):
        """The polyline moved sideways by d metres to its left (negative: right), mitred."""
        out = []
        n = len(self.pts)
        for i, p in enumerate(self.pts):
            if i == 0 or i == n - 1:
                t = self.vertex_tangent(i)
                out.append(add(p, mul(left(t), d)))
                continue
            t0 = norm(sub(p, self.pts[i - 1]))
            t1 = norm(sub(self.pts[i + 1], p))
            m = norm(add(t0, t1))
            c = max(0.3, dot(m, t0))
            out.append(add(p, mul(left(m), d / c)))
        return out

    def resample(self, spacing, keep_turns_deg=6.0):
        """Arc lengths about `spacing` apart along straight runs, denser where the line bends.

        A point is placed whenever the path has turned more than keep_turns_deg since the last
        one, so bends keep their shape at any spacing.
        """
        out = [0.0]
        last_dir = self.tangent(0.0)
        last_s = 0.0
        for i in range(1, len(self.pts) - 1):
            s = self.s[i]
            d = norm(sub(self.pts[i + 1], self.pts[i]))
            turned = abs(math.degrees(turn_angle(last_dir, d)))
            if turned > keep_turns_deg and s - last_s > 0.8:
                while s - last_s > spacing * 1.5:
                    last_s += spacing
                    out.append(last_s)
                out.append(s)
                last_s, last_dir = s, d
        while self.length - last_s > spacing * 1.5:
            last_s += spacing
            out.append(last_s)
        if self.length - out[-1] > 0.5:
            out.append(self.length)
        return out


def polygon_area(poly):
    a = 0.0
    for i in range(len(poly)):
        x0, z0 = poly[i]
        x1, z1 = poly[(i + 1) % len(poly)]
        a += x0 * z1 - x1 * z0
    return a * 0.5


def point_in_polygon(p, poly):
    x, z = p
    inside = False
    n = len(poly)
    for i in range(n):
        x0, z0 = poly[i]
        x1, z1 = poly[(i + 1) % n]
        if (z0 > z) != (z1 > z):
            xi = x0 + (z - z0) * (x1 - x0) / (z1 - z0)
            if xi > x:
                inside = not inside
    return inside


def polygon_distance(p, poly):
    return min(point_segment_distance(p, poly[i], poly[(i + 1) % len(poly)])[0]
               for i in range(len(poly)))


def rounded_rect(x0, z0, x1, z1, r):
    """Control points of a rectangle with rounded corners, anticlockwise seen from above."""
    return [(x0, z0, r), (x1, z0, r), (x1, z1, r), (x0, z1, r)]


def smoothstep(e0, e1, x):
    t = max(0.0, min(1.0, (x - e0) / (e1 - e0)))
    return t * t * (3 - 2 * t)
