#!/usr/bin/env python3
"""Generates the town of the driving scene: its meshes, pictures and materials under
assets/town/, its scene files under assets/scenes/drive/town/ and the sites file that the jobs
content is placed by (assets/scenes/drive/town_sites.json).

The game never runs this; its output is committed. Run from anywhere:
    python3 tools/town/make_town.py [--preview map.png]
"""
import argparse
import json
import math
import os
import shutil
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))

import coast  # noqa: E402
import glb  # noqa: E402
import geom as g  # noqa: E402
import lanes  # noqa: E402
import plan  # noqa: E402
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
SHADOWLESS = {'ground', 'asphalt', 'paving', 'kerb', 'marking', 'gravel', 'lawn', 'ballast',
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

    objects = {}
    objects['signals'] = signals.build(net, lambda p: get('props', 'props', p, False), ground.at)
    site = sites.build(net, circuits, rail_crossings)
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
    for name, m in MATERIALS.items():
        doc = {'shader': 'Lit'}
        doc.update(m)
        write_json(os.path.join(OUT_MAT, name + '.mat.json'), doc, indent=None)
    extra = {'lens': lens_mesh(), 'water': coast.water_mesh(Mesh),
             'far_ground': coast.far_ground_mesh(Mesh)}
    for name, m in extra.items():
        m.write(os.path.join(OUT_MESH, name + '.mesh.json'))
    layers = {}
    models = {}
    vertices = 0
    for (layer, material, collide, i, j), m in sorted(buckets.meshes.items()):
        if not m.i:
            continue
        name = '%s_%s_%s' % (material, _n(i), _n(j))
        model = models.setdefault(layer, glb.Glb())
        if not model._materials:
            model.material('town')
        gm = glb.Mesh()
        gm.positions, gm.normals, gm.uvs, gm.colors, gm.indices = m.v, m.n, m.uv, m.c, m.i
        model.node(name, model.mesh(name, [(gm, 0)]))
        vertices += len(m.v)
        comps = [{'type': 'MeshFilter', 'mesh': 'town/%s#%s' % (layer, name)},
                 {'type': 'MeshRenderer', 'materials': ['town/mat/' + material],
                  'castShadows': material not in SHADOWLESS}]
        if collide:
            comps.append({'type': 'MeshCollider'})
        layers.setdefault(layer, []).append(obj('%s %s %d,%d' % (layer, material, i, j),
                                                components=comps))
    for layer, model in models.items():
        model.write(os.path.join(ASSETS, 'town', layer + '.glb'))
    includes = []
    for layer, objs in sorted(layers.items()):
        write_scene(os.path.join(OUT_SCENE, layer + '.json'), [obj(layer.capitalize(), children=objs)])
        includes.append('scenes/drive/town/%s.json' % layer)
    for name, objs in objects.items():
        write_scene(os.path.join(OUT_SCENE, name + '.json'), objs)
        includes.append('scenes/drive/town/%s.json' % name)
    write_scene(os.path.join(OUT_SCENE, 'sites.json'), site['objects'])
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
