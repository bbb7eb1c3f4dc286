#!/usr/bin/env python3
"""Generates the town of the driving scene: its meshes, pictures and materials under
assets/town/, its scene files under assets/scenes/drive/town/ and the sites file that the jobs
content is placed by (assets/scenes/drive/town_sites.json).

The game never runs this; its output is committed. Run from anywhere:
    python3 tools/town/make_town.py [--preview map.png]
"""
import argparse
import random
import json
import math
import os
import shutil
import struct
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))

import buildings  # noqa: E402
import coast  # noqa: E402
import facades  # noqa: E402
import glb  # noqa: E402
import geom as g  # noqa: E402
import landmarks  # noqa: E402
import lanes  # noqa: E402
import life  # noqa: E402
import plan  # noqa: E402
import props as propsmod  # noqa: E402
import roads  # noqa: E402
import signals  # noqa: E402
import sites  # noqa: E402
import terrain  # noqa: E402
import textures  # noqa: E402
import traffic  # noqa: E402
from meshes import Buckets, Mesh  # noqa: E402
from scene import obj, write_json, write_scene  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(HERE))
ASSETS = os.path.join(ROOT, 'assets')
OUT_MESH = os.path.join(ASSETS, 'town', 'mesh')
OUT_MAT = os.path.join(ASSETS, 'town', 'mat')
OUT_TEX = os.path.join(ASSETS, 'town', 'tex')
OUT_SCENE = os.path.join(ASSETS, 'scenes', 'drive', 'town')

# name: (shader settings), textures from textures.py
MATERIALS = {
    'ground': {'color': [1, 1, 1, 1], 'mainTexture': 'town/tex/ground'},
    'far_ground': {'color': [0.34, 0.5, 0.25, 1]},
    'asphalt': {'color': [1, 1, 1, 1], 'mainTexture': 'town/tex/asphalt'},
    'paving': {'color': [1, 1, 1, 1], 'mainTexture': 'town/tex/paving'},
    'kerb': {'color': [1, 1, 1, 1], 'mainTexture': 'town/tex/kerb'},
    'concrete': {'color': [1, 1, 1, 1], 'mainTexture': 'town/tex/concrete'},
    'gravel': {'color': [1, 1, 1, 1], 'mainTexture': 'town/tex/gravel'},
    'lawn': {'color': [1, 1, 1, 1], 'mainTexture': 'town/tex/lawn'},
    'ballast': {'color': [1, 1, 1, 1], 'mainTexture': 'town/tex/ballast'},
    'rail': {'color': [0.45, 0.42, 0.4, 1]},
    'marking': {'color': [0.93, 0.93, 0.9, 1]},
    'props': {'color': [1, 1, 1, 1]},
    'water': {'color': [0.16, 0.38, 0.52, 0.82], 'transparent': True},
    'signal_red': {'color': [1, 0.2, 0.15, 1], 'colors': {'_EmissionColor': [1.6, 0.15, 0.08, 1]}},
    'signal_green': {'color': [0.2, 1, 0.45, 1], 'colors': {'_EmissionColor': [0.1, 1.5, 0.45, 1]}},
}
for _style in facades.FACADES:
    MATERIALS['wall_' + _style] = {'color': [1, 1, 1, 1], 'mainTexture': 'town/tex/wall_' + _style}
    MATERIALS['wall_%s_night' % _style] = {
        'color': [1, 1, 1, 1], 'mainTexture': 'town/tex/wall_' + _style,
        'textures': {'_EmissionMap': 'town/tex/wall_%s_lit' % _style},
        'colors': {'_EmissionColor': [0.62, 0.55, 0.44, 1]}}
MATERIALS.update({
    'roof_tile': {'color': [1, 1, 1, 1], 'mainTexture': 'town/tex/roof_tile'},
    'roof_metal': {'color': [1, 1, 1, 1], 'mainTexture': 'town/tex/roof_metal'},
    'sign': {'color': [1, 1, 1, 1], 'mainTexture': 'town/tex/signs'},
    'sign_night': {'color': [1, 1, 1, 1], 'mainTexture': 'town/tex/signs',
                   'textures': {'_EmissionMap': 'town/tex/signs_lit'},
                   'colors': {'_EmissionColor': [1, 1, 1, 1]}},
})
MATERIALS.update({
    'lamp_glass': {'color': [0.86, 0.86, 0.8, 1]},
    'lamp_glass_night': {'color': [1, 0.95, 0.8, 1], 'colors': {'_EmissionColor': [1.6, 1.3, 0.9, 1]}},
    'lamp_pool': {'shader': 'Unlit', 'color': [1, 0.8, 0.5, 0.62], 'transparent': True,
                  'mainTexture': 'town/tex/pool'},
    'trees': {'color': [1, 1, 1, 1]},
})
NIGHT_SWAPS = ['wall_' + s for s in facades.FACADES] + ['sign', 'lamp_glass']
NIGHT_ONLY = ['lamp_pool']
SHADOWLESS = {'lamp_pool', 'ground', 'asphalt', 'paving', 'kerb', 'marking', 'gravel', 'lawn', 'ballast',
              'far_ground', 'water'}


def main():
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('--preview', help='also draw a map of the town to this PNG')
    args = ap.parse_args()
    t0 = time.time()
    net = plan.build()
    log = []
    circuits = lanes.circuits(net, log)
    ground = terrain.Terrain(net)
    buckets = Buckets(300.0)

    def get(layer, material, p, collide=None):
        if collide is None:
            collide = material in ('asphalt', 'paving', 'concrete', 'gravel', 'lawn')
        return buckets.get(layer, material, p[0], p[1], collide)

    ground.emit(buckets)
    for e in net.edges:
        roads.edge_meshes(e, get, ground.at)
        roads.marking_meshes(e, get, (e.a.lit, e.b.lit))
    for n in net.nodes:
        roads.junction_meshes(net, n, get)
    coast.quay(get, net)
    coast.rail_meshes(get, net, ground.at)
    rail_crossings = coast.crossing_panels(get, net)
    site = sites.build(net, circuits, rail_crossings)

    rnd = random.Random(7)
    placer = buildings.Placer(net, terrain.RoadIndex(net, 40.0), ground.at, site['reserved'])
    placer.street(rnd)
    em = buildings.Emit(get)
    for plot in placer.plots:
        buildings.emit(em, plot, rnd)
    furniture = propsmod.Props(net, get, ground.at, placer.occ, placer.index, site['clear'], rnd)
    furniture.street_lamps()
    furniture.street_trees()
    furniture.guard_rails()
    marks = landmarks.Landmarks(em, furniture, ground.at, rnd)
    marks.build_all()
    green(furniture)

    objects = {}
    objects['signals'] = signals.build(net, lambda p: get('props', 'props', p, False), ground.at)
    objects['traffic'] = traffic.build(circuits, site)
    objects['sea'] = coast.sea_objects()

    # --- write ---
    if os.path.isdir(os.path.join(ASSETS, 'town')):
        shutil.rmtree(os.path.join(ASSETS, 'town'))
    for folder in (OUT_MESH, OUT_MAT, OUT_TEX, OUT_SCENE):
        if os.path.isdir(folder):
            shutil.rmtree(folder)
        os.makedirs(folder)
    textures.write_all(OUT_TEX)
    from png import write_png
    for style, fn in facades.FACADES.items():
        day, night = fn()
        write_png(os.path.join(OUT_TEX, 'wall_%s.png' % style), facades.W, facades.H, day)
        write_png(os.path.join(OUT_TEX, 'wall_%s_lit.png' % style), facades.W, facades.H, night)
    write_png(os.path.join(OUT_TEX, 'roof_tile.png'), 128, 128, facades.roof_tile())
    write_png(os.path.join(OUT_TEX, 'pool.png'), 64, 64, textures.pool())
    write_png(os.path.join(OUT_TEX, 'roof_metal.png'), 128, 128, facades.roof_metal())
    day, night, sw, sh = facades.signs()
    write_png(os.path.join(OUT_TEX, 'signs.png'), sw, sh, day)
    write_png(os.path.join(OUT_TEX, 'signs_lit.png'), sw, sh, night)
    for name, m in MATERIALS.items():
        doc = {'shader': 'Lit'}
        doc.update(m)
        write_json(os.path.join(OUT_MAT, name + '.mat.json'), doc, indent=None)
    extra = {'lens': lens_mesh(), 'water': coast.water_mesh(Mesh),
             'far_ground': coast.far_ground_mesh(Mesh)}
    for name, m in extra.items():
        m.write(os.path.join(OUT_MESH, name + '.mesh.json'))
    layers = {}
    night = {}
    night_only = []
    models = {}
    vertices = 0
    for (layer, material, collide, i, j), m in sorted(buckets.meshes.items()):
        if not m.i:
            continue
        name = '%s_%s_%s' % (material, _n(i), _n(j))
        model = models.setdefault(layer, PackedGlb())
        if not model._materials:
            model.material('town')
        gm = glb.Mesh()
        gm.positions, gm.normals, gm.uvs, gm.colors, gm.indices = m.v, m.n, m.uv, m.c, m.i
        model.node(name, model.mesh(name, [(gm, 0)]))
        vertices += len(m.v)
        comps = [{'type': 'MeshFilter', 'mesh': 'town/%s#%s' % (layer, name)}]
        if material != 'collision':
            comps.append({'type': 'MeshRenderer', 'materials': ['town/mat/' + material],
                          'castShadows': material not in SHADOWLESS})
        if collide:
            comps.append({'type': 'MeshCollider'})
        oid = 'town_%s_%s' % (layer, name)
        if material in NIGHT_SWAPS:
            night.setdefault(material, []).append('#' + oid)
        if material in NIGHT_ONLY:
            night_only.append('#' + oid)
        layers.setdefault(layer, []).append(obj('%s %s %d,%d' % (layer, material, i, j),
                                                components=comps, id=oid,
                                                active=False if material in NIGHT_ONLY else None))
    for layer, model in models.items():
        model.write(os.path.join(ASSETS, 'town', layer + '.glb'))
    includes = []
    for layer, objs in sorted(layers.items()):
        write_scene(os.path.join(OUT_SCENE, layer + '.json'), [obj(layer.capitalize(), children=objs)])
        includes.append('scenes/drive/town/%s.json' % layer)
    objects['night'] = [obj('Lit ' + m, components=[{
        'type': 'NightLights', 'Renderers': ids, 'OnMaterial': 'town/mat/%s_night' % m,
        'OffMaterial': 'town/mat/' + m}]) for m, ids in sorted(night.items())]
    objects['night'].append(obj('Street lamps', components=[{
        'type': 'NightLights', 'Lit': night_only + ['#' + l[0] for l in furniture.lights]}],
        children=furniture.light_objects()))
    objects['parked'] = [obj('Parked cars', children=furniture.parked)]
    objects['landmarks'] = marks.objects
    os.makedirs(os.path.join(ASSETS, 'town', 'models'), exist_ok=True)
    for name, meshes in marks.models.items():
        model = PackedGlb()
        model.material('town')
        for mesh_name, m in meshes.items():
            gm = glb.Mesh()
            gm.positions, gm.normals, gm.uvs, gm.colors, gm.indices = m.v, m.n, m.uv, m.c, m.i
            model.node(mesh_name, model.mesh(mesh_name, [(gm, 0)]))
        model.write(os.path.join(ASSETS, 'town', 'models', name + '.glb'))
    for name, objs in objects.items():
        write_scene(os.path.join(OUT_SCENE, name + '.json'), objs)
        includes.append('scenes/drive/town/%s.json' % name)
    write_scene(os.path.join(OUT_SCENE, 'sites.json'), site['objects'])
    write_scene(os.path.join(ASSETS, 'scenes', 'drive', 'world.json'), life.build(random.Random(3)))
    includes.append('scenes/drive/town/sites.json')
    write_json(os.path.join(ASSETS, 'scenes', 'drive', 'town_sites.json'), site['data'])
    write_json(os.path.join(OUT_SCENE, 'index.json'), {'include': includes})
    lengths = sum(e.length for e in net.edges if e.profile.kind not in ('pier',))
    print('town: %d nodes (%d signalled), %d roads, %.1f km of road lanes, %d traffic circuits, '
          '%d mesh files, %d vertices, %.1f s' % (
              len(net.nodes), sum(n.lit for n in net.nodes), len(net.edges), lengths / 1000,
              len(circuits), len(buckets.meshes), vertices, time.time() - t0))
    if args.preview:
        import preview
        preview.draw(net, circuits, site, args.preview)


class PackedGlb(glb.Glb):
    """glb.Glb with vertex colours stored as bytes (a quarter of the floats' size)."""

    def mesh(self, name, primitives):
        colours = [m.colors for m, _ in primitives]
        for m, _ in primitives:
            m.colors = []
        index = super().mesh(name, primitives)
        prims = self._meshes[index]['primitives']
        for prim, c in zip(prims, [c for (m, _), c in zip(primitives, colours) if m.indices]):
            if any(v != (1.0, 1.0, 1.0, 1.0) for v in c):
                data = struct.pack('<%dB' % (len(c) * 4), *[
                    max(0, min(255, int(round(x * 255)))) for v in c
                    for x in (glb.srgb_to_linear(v[0]), glb.srgb_to_linear(v[1]),
                              glb.srgb_to_linear(v[2]), v[3])])
                self._accessors.append({'bufferView': self._view(data, 34962),
                                        'componentType': 5121, 'normalized': True,
                                        'count': len(c), 'type': 'VEC4'})
                prim['attributes']['COLOR_0'] = len(self._accessors) - 1
        return index


def green(f):
    """Trees, palms and bushes off the streets: parks, yards, the country round the town."""
    f.scatter((-60, 95, 60, 205), 26, ('broad', 'broad', 'bush'), (1.0, 1.6), clear=4.0)
    f.scatter((-320, -260, 320, 320), 200, ('broad', 'broad', 'palm', 'bush'), (0.8, 1.2), clear=5.0)
    f.scatter((330, 380, 470, 495), 14, ('palm', 'bush'), (0.9, 1.2))
    f.scatter((-1000, -700, 1000, 640), 380, ('broad', 'broad', 'palm', 'bush'), (0.9, 1.5), clear=9.0)
    f.scatter((-1250, -1250, 1250, -760), 300, ('broad', 'broad', 'bush'), (1.0, 1.7), clear=9.0)
    f.scatter((-1250, -760, -1060, 640), 80, ('broad', 'palm'), (1.0, 1.5), clear=9.0)
    f.scatter((1060, -760, 1250, 640), 80, ('broad', 'palm'), (1.0, 1.5), clear=9.0)
    f.scatter((-1000, 640, 1000, 690), 60, ('palm',), (1.0, 1.4), clear=7.0)


def _n(i):
    return ('m%d' % -i) if i < 0 else str(i)


def lens_mesh():
    m = Mesh()
    r = 0.11
    c = m.vertex((0, 0, 0), (0, 0, 1), (0.5, 0.5))
    ring = [m.vertex((math.sin(a) * r, math.cos(a) * r, 0), (0, 0, 1), (0.5, 0.5))
            for a in [2 * math.pi * k / 12 for k in range(12)]]
    for k in range(12):
        m.tri(c, ring[k], ring[(k + 1) % 12], (0, 0, 1))
    return m


if __name__ == '__main__':
    main()
