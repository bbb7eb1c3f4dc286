"""Traffic lights: one Perempatan per signalled node, a pole with an overhead arm on the near
side of each approach, the red stop marker across the approach's lanes at its stop line."""
import math

import geom as g
from scene import obj

RED = (1.0, 0.12, 0.08, 1.0)
GREEN = (0.1, 1.0, 0.35, 1.0)
HOUSING = (0.12, 0.13, 0.12, 1.0)
POLE = (0.55, 0.57, 0.58, 1.0)
DARK_LENS = (0.16, 0.14, 0.12, 1.0)
STOP_BACK = 5.0   # stop line: this far out from the junction box


def local(p, origin, yaw):
    dx, dy, dz = p[0] - origin[0], p[1] - origin[1], p[2] - origin[2]
    c, s = math.cos(yaw), math.sin(yaw)
    return (dx * c - dz * s, dy, dx * s + dz * c)


def approach_geometry(node, arm):
    ins = arm.lanes_in()
    offs = [o for _, o in ins]
    centre = sum(offs) / len(offs)
    width = max(offs) - min(offs) + 3.5 - 0.5
    stop, t = arm.point_at(arm.trim + STOP_BACK, centre)
    yaw = g.heading(arm.dir)
    pole, _ = arm.point_at(arm.trim + STOP_BACK + 0.6, -(arm.right + 0.8))
    over, _ = arm.point_at(arm.trim + STOP_BACK + 0.6, centre)
    return dict(centre=centre, width=width, stop=stop, yaw=yaw, pole=pole, over=over)


def head(props, p, yaw, y):
    """A signal head's housing and its three dark lenses (the lit ones are separate objects)."""
    props.box((p[0], y, p[1]), (0.4, 1.05, 0.3), yaw, HOUSING)
    d = g.direction(yaw)
    for k in (0.33, 0.0, -0.33):
        c = (p[0] + d[0] * 0.15, y + k, p[1] + d[1] * 0.15)
        props.box(c, (0.24, 0.24, 0.04), yaw, DARK_LENS)
        # visor above each lens
        v = (p[0] + d[0] * 0.25, y + k + 0.13, p[1] + d[1] * 0.25)
        props.box(v, (0.28, 0.02, 0.18), yaw, HOUSING)


def build(net, get_props, ground_at):
    """Scene objects of all the signalled nodes; poles and housings go into the props meshes."""
    objects = []
    for node in net.nodes:
        if not node.lit:
            continue
        arms = [a for a in node.arms if a.lanes_in()]
        refs = {}
        children = []
        for k, arm in enumerate(arms[:4], start=1):
            geo = approach_geometry(node, arm)
            y0 = node.y
            props = get_props(geo['pole'])
            px, pz = geo['pole']
            gy = y0 + 0.15
            props.cylinder((px, gy, pz), 0.11, 6.0, 8, POLE)
            # the overhead arm, out over the approach lanes
            ox, oz = geo['over']
            mid = ((px + ox) / 2, gy + 5.85, (pz + oz) / 2)
            length = g.dist(geo['pole'], geo['over']) + 0.3
            props.box(mid, (length, 0.12, 0.12), geo['yaw'] + math.pi / 2, POLE)
            y_over, y_pole = gy + 5.2, gy + 2.9
            head(props, geo['over'], geo['yaw'], y_over)
            head(props, geo['pole'], geo['yaw'], y_pole)
            d = g.direction(geo['yaw'])
            lenses_red, lenses_green = [], []
            stop3 = (geo['stop'][0], y0, geo['stop'][1])
            for p, hy in ((geo['over'], y_over), (geo['pole'], y_pole)):
                for colour, dy, out in ((RED, 0.33, lenses_red), (GREEN, -0.33, lenses_green)):
                    w = (p[0] + d[0] * 0.175, hy + dy, p[1] + d[1] * 0.175)
                    out.append(w)
            tag = '%s_%d' % (node.name, k)
            merah = obj('Merah%d' % k, stop3, (0, math.degrees(geo['yaw']), 0), id='sig_m_' + tag,
                        tag='LampuMerah',
                        components=[{'type': 'BoxCollider', 'isTrigger': True,
                                     'size': [round(geo['width'], 2), 2.5, 0.6],
                                     'center': [0, 1.25, 0]}],
                        children=[obj('Lensa', local(w, stop3, geo['yaw']),
                                      components=lens('town/mat/signal_red'))
                                  for w in lenses_red])
            hijau = obj('Hijau%d' % k, stop3, (0, math.degrees(geo['yaw']), 0), id='sig_h_' + tag,
                        active=False,
                        children=[obj('Lensa', local(w, stop3, geo['yaw']),
                                      components=lens('town/mat/signal_green'))
                                  for w in lenses_green] +
                        [obj('Cahaya', local(lenses_green[0], stop3, geo['yaw']),
                             components=[light(GREEN), glow(GREEN)])])
            lampu = obj('Lampu%d' % k, lenses_red[0], id='sig_l_' + tag,
                        components=[light(RED), glow(RED)])
            children += [lampu, merah, hijau]
            refs['Lampu%d' % k] = '#sig_l_' + tag
            refs['Merah%d' % k] = '#sig_m_' + tag
            refs['Hijau%d' % k] = '#sig_h_' + tag
        comp = {'type': 'Perempatan'}
        comp.update(refs)
        objects.append(obj('Perempatan %s' % node.name, components=[comp], children=children))
    return objects


def lens(material):
    return [{'type': 'MeshFilter', 'mesh': 'town/mesh/lens'},
            {'type': 'MeshRenderer', 'materials': [material], 'castShadows': False}]


def light(colour):
    return {'type': 'Light', 'lightType': 'Point', 'color': list(colour), 'intensity': 1.4,
            'range': 9}


def glow(colour):
    return {'type': 'Glow', 'color': list(colour), 'size': 1.1}
