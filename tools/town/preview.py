"""A map of the town drawn from above, for checking the layout by eye."""
import math
import random

from png import Canvas


def draw(net, circuits, site, path, size=(1300, 1150), bounds=(-1300, -1300, 1300, 1000)):
    W, H = size
    x0, z0, x1, z1 = bounds
    sx = W / (x1 - x0)
    sz = H / (z1 - z0)
    s = min(sx, sz)

    def P(x, z):
        return ((x - x0) * s, (z1 - z) * s)

    cv = Canvas(W, H, (40, 70, 40, 255))
    for e in net.edges:
        col = (120, 120, 120, 255) if e.lanes else (150, 120, 80, 255)
        for a, b in zip(e.line.pts, e.line.pts[1:]):
            cv.line(*P(*a), *P(*b), col, 3)
    rnd = random.Random(2)
    for c in circuits:
        col = (rnd.randint(90, 255), rnd.randint(90, 255), rnd.randint(90, 255), 255)
        pts = c.pts
        for a, b in zip(pts, pts[1:] + pts[:1]):
            cv.line(*P(a[0], a[2]), *P(b[0], b[2]), col, 1)
    for n in net.nodes:
        col = {'junction': (255, 255, 0, 255), 'end': (255, 0, 255, 255),
               'split': (0, 255, 255, 255), 'roundabout': (255, 128, 0, 255),
               'bend': (80, 80, 255, 255)}[n.kind]
        if n.lit:
            col = (255, 0, 0, 255)
        cv.disc(*P(*n.p), 3, col)
    d = site['data']
    for st in d['passenger_stops']:
        cv.disc(*P(st['stop'][0], st['stop'][2]), 4, (0, 200, 255, 255))
    for cg in d['cargo']:
        cv.disc(*P(cg['pad'][0], cg['pad'][2]), 4, (255, 160, 0, 255))
    loop = d['railway']['loop']
    for a, b in zip(loop, loop[1:] + loop[:1]):
        cv.line(*P(a[0], a[2]), *P(b[0], b[2]), (60, 40, 30, 255), 2)
    fp = d['sea']['ferry_path']
    for a, b in zip(fp, fp[1:]):
        cv.line(*P(a[0], a[2]), *P(b[0], b[2]), (255, 255, 255, 255), 1)
    sp = d['spawn']['at']
    cv.disc(*P(sp[0], sp[2]), 5, (255, 255, 255, 255))
    cv.save(path)
