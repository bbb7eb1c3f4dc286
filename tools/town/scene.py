"""Scene-file objects for the town: plain dictionaries written as the engine's JSON."""
import json
import os


def r(v, k=3):
    return [round(x, k) for x in v]


def obj(name, position=None, rotation=None, components=None, children=None, id=None, tag=None,
        active=None, scale=None, template=None, override=None):
    o = {}
    if id:
        o['id'] = id
    if template:
        o['template'] = template
    o['name'] = name
    if tag:
        o['tag'] = tag
    if active is not None:
        o['active'] = active
    if position is not None:
        o['position'] = r(position)
    if rotation is not None:
        o['rotation'] = r(rotation, 2)
    if scale is not None:
        o['scale'] = r(scale)
    if components:
        o['components'] = components
    if children:
        o['children'] = children
    if override:
        o['override'] = override
    return o


def mesh_renderer(mesh, material, shadows=True, collide=False):
    c = [{'type': 'MeshFilter', 'mesh': mesh},
         {'type': 'MeshRenderer', 'materials': [material], 'castShadows': shadows}]
    if collide:
        c.append({'type': 'MeshCollider'})
    return c


def write_scene(path, objects, header=None):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w') as f:
        f.write('{"objects": [\n')
        for k, o in enumerate(objects):
            f.write(json.dumps(o, separators=(', ', ': ')))
            f.write(',\n' if k + 1 < len(objects) else '\n')
        f.write(']}\n')


def write_json(path, data, indent=1):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w') as f:
        json.dump(data, f, indent=indent)
        f.write('\n')
