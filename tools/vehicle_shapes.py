"""Shapes of road vehicles for tools/make_vehicle_models.py: a body lofted through cross-sections
along its length (rounded in section and in plan, wheel arches cut into its sill, glass where the
greenhouse is), with end faces, lamps, bumpers and small parts placed on it.

Everything is in the game's space (x right, y up, z forward, metres) and built on the right half
(x >= 0), then mirrored. A quad of the body is classified by where it lies: which band of the
cross-section (under, side, window frame, window, roof edge, roof) and which stretch of the length
(bonnet, windscreen, cabin, rear window, deck), and goes to one material of one part (the shell or
a door).
"""
import math

from glb import Mesh, normalized

GLASS_BANDS = ("frameb", "glass", "framet")


def lerp(a, b, t):
    return a + (b - a) * t


def along(points, z):
    """The height of a line given as (z, y) points from front to rear, at z (clamped)."""
    if z >= points[0][0]:
        return points[0][1]
    for (z0, y0), (z1, y1) in zip(points, points[1:]):
        if z1 <= z <= z0:
            return lerp(y0, y1, (z0 - z) / (z0 - z1)) if z0 != z1 else y1
    return points[-1][1]


class Body:
    """A vehicle body by its lines. Heights are lists of (z, y) from front to rear.

    front, rear: z of the end faces; width: overall; sill: underside between the arches;
    arches: (z, y, radius) of each wheel; belt: top of the lower body (bonnet, waist, deck);
    roof: the greenhouse's top from the windscreen's foot to the rear window's foot (empty for
    none); plan: plan-view corner radius; tumble: how far the glass leans in at the roof;
    face_glass: (y0, y1) of a windscreen in the front face (vans, buses), rear_glass likewise;
    pillars: z of pillars between side windows; windows: (z0, z1) of the side glass (defaults to
    the roof's level stretch); rounding: radii of the sill, shoulder and roof edges.
    """

    def __init__(self, front, rear, width, sill, belt, roof=(), arches=(), plan=0.25, tumble=0.1,
                 face_glass=None, rear_glass=None, pillars=(), windows=None, sill_round=0.08,
                 shoulder=0.06, roof_round=0.1, face_bulge=0.03, doors=()):
        self.front, self.rear, self.width, self.sill = front, rear, width, sill
        self.belt, self.roof, self.arches = list(belt), list(roof), list(arches)
        self.plan, self.tumble = plan, tumble
        self.face_glass, self.rear_glass = face_glass, rear_glass
        self.pillars = list(pillars)
        if windows is None and len(self.roof) >= 4:
            windows = (self.roof[1][0], self.roof[-2][0])
        self.windows = windows
        self.sill_round, self.shoulder, self.roof_round = sill_round, shoulder, roof_round
        self.face_bulge = face_bulge
        self.doors = list(doors)  # (part name, side +1/-1, z0, z1, y0, y1)
        self.coarse = False  # fewer sections and points: the far-away version

    # --- lines -------------------------------------------------------------------------

    def half_width(self, z):
        w = self.width / 2
        d = min(self.front - z, z - self.rear)
        c = self.plan
        if d >= c:
            return w
        return w - c + math.sqrt(max(c * c - (c - d) ** 2, 0.0))

    def bottom(self, z):
        y = self.sill
        for az, ay, r in self.arches:
            dz = z - az
            if abs(dz) < r:
                y = max(y, ay + math.sqrt(r * r - dz * dz))
        return min(y, self.belt_at(z) - 0.08)

    def belt_at(self, z):
        return along(self.belt, z)

    def roof_at(self, z):
        if len(self.roof) < 2 or z > self.roof[0][0] or z < self.roof[-1][0]:
            return self.belt_at(z)
        return max(along(self.roof, z), self.belt_at(z))

    def zone(self, z):
        """Which stretch of the length z lies in: a windscreen or rear window where the roof
        line climbs from the belt, the cabin where it is level, the deck outside it."""
        r = self.roof
        if len(r) < 2 or z > r[0][0] or z < r[-1][0]:
            return "deck"
        if z > r[1][0] and r[1][1] - r[0][1] > 0.05:
            return "windscreen"
        if z < r[-2][0] and r[-2][1] - r[-1][1] > 0.05:
            return "rearwindow"
        return "cabin"

    # --- sections ------------------------------------------------------------------------

    def section(self, z):
        """The right half of the cross-section at z: (x, y, band of the segment to the next)."""
        w = self.half_width(z)
        yb, yl, yr = self.bottom(z), self.belt_at(z), self.roof_at(z)
        rb = min(self.sill_round, (yl - yb) / 3)
        rs = min(self.shoulder, (yl - yb) / 3)
        green = yr - yl
        wt = max(w - rs - self.tumble * min(green / 0.5, 1.0), 0.05)
        wg = max(w - rs * 1.2, wt)
        rr = max(min(self.roof_round, green / 2, wt / 2), 0.0)
        inner = (1.5,) if self.coarse else (1, 2)  # points inside a rounded corner, in 30°
        edge = (0, 1.5) if self.coarse else (0, 1, 2)
        pts = [(0.0, yb, "under"), (w - rb, yb, "lower")]
        for k in inner:
            a = -math.pi / 2 + k * math.pi / 6
            pts.append((w - rb + rb * math.cos(a), yb + rb + rb * math.sin(a), "lower"))
        pts.append((w, yb + rb, "lower"))
        if not self.coarse:
            pts.append((w, lerp(yb + rb, yl - rs, 0.5), "lower"))
        for k in edge:
            a = k * math.pi / 6
            pts.append((w - rs + rs * math.cos(a), yl - rs + rs * math.sin(a), "lower"))
        pts.append((w - rs, yl, "lower"))
        g0, g3 = (wg, yl), (wt, yr - rr)
        for t, band in ((0.0, "frameb"), (0.14, "glass"), (0.88, "framet")):
            pts.append((lerp(g0[0], g3[0], t), lerp(g0[1], g3[1], t), band))
        for k in edge:
            a = k * math.pi / 6
            pts.append((wt - rr + rr * math.cos(a), yr - rr + rr * math.sin(a), "roofedge"))
        pts.append((wt - rr, yr, "roofedge"))
        pts.append((max(wt - rr - 0.09, 0.0), yr, "roof"))
        pts.append((0.0, yr, "end"))
        return pts

    def stations(self, extra=()):
        zs = {self.front, self.rear}
        n = max(int((self.front - self.rear) / (0.7 if self.coarse else 0.22)), 4)
        zs.update(self.rear + (self.front - self.rear) * i / n for i in range(n + 1))
        for d in (0.04, 0.12) if self.coarse else (0.01, 0.03, 0.06, 0.1, 0.15, 0.2):
            if d < self.plan:
                zs.update((self.front - d, self.rear + d))
        for z, _ in self.belt + self.roof:
            zs.add(z)
        for az, _, r in self.arches:
            steps = range(-2, 3) if self.coarse else range(-4, 5)
            zs.update(az + r * math.sin(a * math.pi / (4 if self.coarse else 8)) for a in steps)
        for p in self.pillars:
            zs.update((p - 0.05, p + 0.05))
        if self.windows:
            zs.update(self.windows)
        for _, _, z0, z1, _, _ in self.doors:
            zs.update((z0, z1))
        zs.update(extra)
        out = []
        for z in sorted((z for z in zs if self.rear <= z <= self.front), reverse=True):
            if not out or out[-1] - z > 0.004:
                out.append(z)
        return out

    # --- materials ---------------------------------------------------------------------------

    def side_material(self, band, z):
        zone = self.zone(z)
        if band == "under":
            return "Trim"
        if band in ("lower",):
            return "Paint"
        if band in GLASS_BANDS:
            if zone != "cabin" or not self.windows or not (self.windows[1] <= z <= self.windows[0]):
                return "Paint"
            if band == "glass":
                if any(abs(z - p) < 0.05 for p in self.pillars):
                    return "Trim"
                return "Glass"
            return "Trim"
        if band == "roofedge":
            return "Paint"
        if band == "roof":
            return "Glass" if zone in ("windscreen", "rearwindow") else "Paint"
        return "Paint"

    def door_of(self, side, band, z, y):
        if band not in ("lower",) + GLASS_BANDS:
            return None
        for name, s, z0, z1, y0, y1 in self.doors:
            if s == side and z0 <= z <= z1 and y0 <= y <= y1:
                return name
        return None

    # --- meshes ------------------------------------------------------------------------------

    def build(self, parts, uv_box, lining=False):
        """Adds the body's quads to parts: {part: {material: Mesh}} ("Shell" and the doors)."""
        zs = self.stations()
        rings = [self.section(z) for z in zs]
        normals = self._normals(zs, rings)
        for side in (1, -1):
            for k in range(len(zs) - 1):
                za, zb = zs[k], zs[k + 1]
                ra, rb = rings[k], rings[k + 1]
                for j in range(len(ra) - 1):
                    band = ra[j][2]
                    zm = (za + zb) / 2
                    mat = self.side_material(band, zm)
                    q = [(ra[j][0], ra[j][1], za), (rb[j][0], rb[j][1], zb),
                         (rb[j + 1][0], rb[j + 1][1], zb), (ra[j + 1][0], ra[j + 1][1], za)]
                    n = [normals[k][j], normals[k + 1][j], normals[k + 1][j + 1], normals[k][j + 1]]
                    if side < 0:
                        q = [(-p[0], p[1], p[2]) for p in q]
                        n = [(-v[0], v[1], v[2]) for v in n]
                    ym = sum(p[1] for p in q) / 4
                    part = self.door_of(side, band, zm, ym) or "Shell"
                    outward = normalized(tuple(sum(v[i] for v in n) for i in range(3)))
                    add_quad(parts, part, mat, q, n, outward, uv_box)
                    if lining and mat != "Glass" and band not in ("under",) and (
                            band in GLASS_BANDS or band in ("roofedge", "roof") or
                            ym > self.belt_at(zm) - 0.35):
                        inner = [(p[0] - v[0] * 0.02, p[1] - v[1] * 0.02, p[2] - v[2] * 0.02)
                                 for p, v in zip(q, n)]
                        flip = [(-v[0], -v[1], -v[2]) for v in n]
                        add_quad(parts, part, "Interior", inner, flip,
                                 (-outward[0], -outward[1], -outward[2]), uv_box)
        self._face(parts, zs[0], rings[0], 1, uv_box)
        self._face(parts, zs[-1], rings[-1], -1, uv_box)

    def _normals(self, zs, rings):
        out = []
        for k, ring in enumerate(rings):
            kn, kp = min(k + 1, len(rings) - 1), max(k - 1, 0)
            row = []
            for j in range(len(ring)):
                jn, jp = min(j + 1, len(ring) - 1), max(j - 1, 0)
                a = (ring[jp][0], ring[jp][1]) if j > 0 else (-ring[1][0], ring[1][1])
                b = (ring[jn][0], ring[jn][1]) if j < len(ring) - 1 else (-ring[-2][0], ring[-2][1])
                t_ring = (b[0] - a[0], b[1] - a[1], 0.0)
                pa = (rings[kp][j][0], rings[kp][j][1], zs[kp])
                pb = (rings[kn][j][0], rings[kn][j][1], zs[kn])
                t_len = (pb[0] - pa[0], pb[1] - pa[1], pb[2] - pa[2])
                # The ring runs up the right side and stations run front to rear, so the
                # length's tangent crossed with the ring's points out of the body.
                n = (t_len[1] * t_ring[2] - t_len[2] * t_ring[1],
                     t_len[2] * t_ring[0] - t_len[0] * t_ring[2],
                     t_len[0] * t_ring[1] - t_len[1] * t_ring[0])
                if abs(n[0]) + abs(n[1]) + abs(n[2]) < 1e-9:
                    n = (t_ring[1], -t_ring[0], 0.0)
                row.append(normalized(n))
            out.append(row)
        return out

    def _face(self, parts, z, ring, sign, uv_box):
        """An end face: the section filled with rings shrinking to its middle, bulging out."""
        cy = (ring[0][1] + ring[-1][1]) / 2
        if self.coarse:
            scales, bulge = (1.0, 0.85, 0.0), (0.0, self.face_bulge * 0.7, self.face_bulge)
        else:
            scales = (1.0, 0.9, 0.6, 0.3, 0.0)
            bulge = (0.0, self.face_bulge * 0.6, self.face_bulge * 0.9, self.face_bulge,
                     self.face_bulge)
        glass = self.face_glass if sign > 0 else self.rear_glass
        if glass:
            wt = next(p[0] for p in ring if p[2] == "roofedge")
            pane = parts.setdefault("Shell", {}).setdefault("Glass", Mesh())
            lens(pane, (0, (glass[0] + glass[1]) / 2, z + sign * self.face_bulge * 0.7),
                 2 * (wt - 0.08), glass[1] - glass[0], 0.02, (0, 0, sign), r=0.06)
        for side in (1, -1):
            for s in range(len(scales) - 1):
                for j in range(len(ring) - 1):
                    def at(jj, ss):
                        x, y = ring[jj][0] * scales[ss], cy + (ring[jj][1] - cy) * scales[ss]
                        return (x * side, y, z + sign * bulge[ss])
                    q = [at(j, s), at(j + 1, s), at(j + 1, s + 1), at(j, s + 1)]
                    if q[2] == q[3] and q[0] == q[1]:
                        continue
                    mat = "Trim" if ring[j][2] == "under" and s == 0 else "Paint"
                    n = (0.0, 0.0, float(sign))
                    add_quad(parts, "Shell", mat, q, [n] * 4, n, uv_box)


def add_quad(parts, part, mat, q, n, facing, uv_box):
    """A quad with its own four vertices and projected livery coordinates."""
    d1 = [q[2][i] - q[0][i] for i in range(3)]
    d2 = [q[3][i] - q[1][i] for i in range(3)]
    cross = (d1[1] * d2[2] - d1[2] * d2[1], d1[2] * d2[0] - d1[0] * d2[2], d1[0] * d2[1] - d1[1] * d2[0])
    if sum(c * c for c in cross) < 1e-10:
        return  # a band that has shrunk to nothing here
    mesh = parts.setdefault(part, {}).setdefault(mat, Mesh())
    uv = [project_uv(p, facing, uv_box) for p in q]
    idx = [mesh.vertex(p, v, t) for p, v, t in zip(q, n, uv)]
    mesh.quad(*idx, facing=facing)


def project_uv(p, n, box):
    """The livery picture across each side (front to rear seen from that side), the bonnet and
    roof seen from above, and the end faces seen from outside."""
    (x0, y0, z0), (x1, y1, z1) = box
    ax = [abs(c) for c in n]
    if ax[0] >= ax[1] and ax[0] >= ax[2]:
        u = (p[2] - z0) / (z1 - z0)
        if n[0] < 0:
            u = 1 - u
        return (u, (p[1] - y0) / (y1 - y0))
    if ax[1] >= ax[2]:
        return ((p[0] - x0) / (x1 - x0), (p[2] - z0) / (z1 - z0))
    u = (p[0] - x0) / (x1 - x0)
    return (1 - u if n[2] > 0 else u, (p[1] - y0) / (y1 - y0))


# --- small parts --------------------------------------------------------------------------------

def rounded_rect(cx, cy, w, h, r, segments=3):
    """Corners of a rounded rectangle in a plane, anticlockwise from the right."""
    r = min(r, w / 2, h / 2)
    out = []
    for qx, qy, a0 in ((1, 1, 0), (-1, 1, 90), (-1, -1, 180), (1, -1, 270)):
        ccx, ccy = cx + qx * (w / 2 - r), cy + qy * (h / 2 - r)
        for s in range(segments + 1):
            a = math.radians(a0 + 90 * s / segments)
            out.append((ccx + r * math.cos(a), ccy + r * math.sin(a)))
    return out


def lens(mesh, centre, w, h, depth, facing, r=0.03, color=(1, 1, 1, 1)):
    """A rounded plate standing out of a surface: a lamp lens, a grille, a number plate.
    facing is (0, 0, 1), (0, 0, -1), (1, 0, 0) or (-1, 0, 0)."""
    cx, cy, cz = centre
    outline = rounded_rect(0, 0, w, h, r)
    fx, fz = facing[0], facing[2]

    def place(a, b, d):
        # a across the surface, b up, d out of it
        if fz:
            return (cx + a * (-fz), cy + b, cz + d * fz)
        return (cx + d * fx, cy + b, cz + a * fx)

    front = [mesh.vertex(place(a, b, depth), facing, (0.5 + a / w, 0.5 + b / h), color)
             for a, b in outline]
    centre_v = mesh.vertex(place(0, 0, depth), facing, (0.5, 0.5), color)
    for i in range(len(front)):
        mesh.tri(centre_v, front[i], front[(i + 1) % len(front)], facing)
    for i in range(len(outline)):
        a0, b0 = outline[i]
        a1, b1 = outline[(i + 1) % len(outline)]
        out = normalized(place(a0 + a1, b0 + b1, 0))
        out = normalized((out[0] - cx, out[1] - cy, out[2] - cz))
        v = [mesh.vertex(place(a0, b0, 0), out, (0, 0), color),
             mesh.vertex(place(a1, b1, 0), out, (0, 0), color),
             mesh.vertex(place(a1, b1, depth), out, (0, 0), color),
             mesh.vertex(place(a0, b0, depth), out, (0, 0), color)]
        mesh.quad(*v, facing=out)
    return mesh


def rounded_box(mesh, centre, size, r, color=(1, 1, 1, 1)):
    """A box rounded round its vertical edges (bumpers, mirrors, seats), flat top and bottom."""
    cx, cy, cz = centre
    sx, sy, sz = size
    outline = rounded_rect(cx, cz, sx, sz, r)
    y0, y1 = cy - sy / 2, cy + sy / 2
    n = len(outline)
    for i in range(n):
        (x0, z0), (x1, z1) = outline[i], outline[(i + 1) % n]
        mid = ((x0 + x1) / 2 - cx, 0, (z0 + z1) / 2 - cz)
        out0 = normalized((x0 - cx, 0, z0 - cz))
        out1 = normalized((x1 - cx, 0, z1 - cz))
        v = [mesh.vertex((x0, y0, z0), out0, (0, 0), color),
             mesh.vertex((x1, y0, z1), out1, (1, 0), color),
             mesh.vertex((x1, y1, z1), out1, (1, 1), color),
             mesh.vertex((x0, y1, z0), out0, (0, 1), color)]
        mesh.quad(*v, facing=normalized(mid))
    for y, ny in ((y1, 1), (y0, -1)):
        mesh.face([(x, y, z) for x, z in outline], (0, ny, 0), color)
    return mesh


def tyre(mesh, radius, width, sides=20, color=(1, 1, 1, 1)):
    """A tyre about the x axis at the origin: a tread with rounded shoulders and sidewalls."""
    profile = [(radius * 0.62, -width / 2), (radius * 0.9, -width / 2),
               (radius * 0.98, -width * 0.42), (radius, -width * 0.25), (radius, width * 0.25),
               (radius * 0.98, width * 0.42), (radius * 0.9, width / 2), (radius * 0.62, width / 2)]
    lathe(mesh, profile, sides, color)
    return mesh


def rim(mesh, radius, width, spokes=5, sides=20, color=(1, 1, 1, 1)):
    """A wheel rim about the x axis: a dished disc with a hub, facing both ways."""
    profile = [(radius * 0.12, width * 0.5), (radius * 0.3, width * 0.42), (radius * 0.9, width * 0.32),
               (radius, width * 0.4), (radius, -width * 0.4), (radius * 0.9, -width * 0.32),
               (radius * 0.3, -width * 0.42), (radius * 0.12, -width * 0.5)]
    lathe(mesh, profile, sides, color)
    for sign in (1, -1):
        mesh.face([(sign * width * 0.5, radius * 0.12 * math.cos(2 * math.pi * i / 8),
                    radius * 0.12 * math.sin(2 * math.pi * i / 8)) for i in range(8)],
                  (sign, 0, 0), color)
    return mesh


def steering_wheel(mesh, radius, grip, sides=28, ring=8, color=(1, 1, 1, 1)):
    """A steering wheel about the z axis at the origin, the driver on its -z side: a round rim,
    three spokes (left, right, down) and a padded hub."""
    grid = []
    for i in range(sides):
        a = 2 * math.pi * i / sides
        row = []
        for j in range(ring):
            b = 2 * math.pi * j / ring
            n = (math.cos(b) * math.cos(a), math.cos(b) * math.sin(a), math.sin(b))
            d = radius + grip * math.cos(b)
            row.append(mesh.vertex((d * math.cos(a), d * math.sin(a), grip * math.sin(b)), n,
                                   color=color))
        grid.append(row)
    for i in range(sides):
        for j in range(ring):
            a, b = grid[i][j], grid[(i + 1) % sides][j]
            c, d = grid[(i + 1) % sides][(j + 1) % ring], grid[i][(j + 1) % ring]
            mesh.quad(a, b, c, d, facing=mesh.normals[a])
    spoke = grip * 1.6
    rounded_box(mesh, (0, 0, 0.005), (2 * radius, spoke, grip * 1.2), grip * 0.5, color)
    rounded_box(mesh, (0, -radius / 2, 0.005), (spoke * 1.4, radius, grip * 1.2), grip * 0.5, color)
    rounded_box(mesh, (0, -0.01, -0.025), (radius * 0.62, radius * 0.5, 0.06), 0.025, color)
    return mesh


def lathe(mesh, profile, sides, color):
    """Turns a (radius, x) profile about the x axis; the profile runs round the outside."""
    rows = []
    for i in range(sides + 1):
        a = 2 * math.pi * i / sides
        c, s = math.cos(a), math.sin(a)
        rows.append([(x, r * c, r * s) for r, x in profile])
    for i in range(sides):
        for j in range(len(profile) - 1):
            q = [rows[i][j], rows[i + 1][j], rows[i + 1][j + 1], rows[i][j + 1]]
            r0, x0 = profile[j]
            r1, x1 = profile[j + 1]
            # out of the profile: perpendicular to it, away from the axis
            a = 2 * math.pi * (i + 0.5) / sides
            nr, nx = (x1 - x0), -(r1 - r0)
            if nr < 0 or (abs(nr) < 1e-9 and nx * (x0 + x1) < 0):
                nr, nx = -nr, -nx
            n = normalized((nx, nr * math.cos(a), nr * math.sin(a)))
            idx = [mesh.vertex(p, n) for p in q]
            mesh.quad(*idx, facing=n)
