"""The tracks' shared materials, textures, prop meshes and prop templates (trees, lamps, stands,
boards, houses, the lighthouse, checkpoint posts)."""

import math
import os

from tracks import pictures
from tracks.meshes import Mesh
from tracks.scene import MAT, box, shape, write_json

TEX = "tracks/textures/"

# name: material file contents
MATERIALS = {
    "asphalt": {"mainTexture": TEX + "asphalt"},
    "painted": {"color": [1, 1, 1, 1]},
    "terrain": {"mainTexture": TEX + "noise"},
    "grass": {"mainTexture": TEX + "grass", "mainTextureScale": [150, 150]},
    "sand": {"mainTexture": TEX + "sand", "mainTextureScale": [60, 8]},
    "water": {"color": [0.12, 0.42, 0.62, 0.82], "transparent": True},
    "seabed": {"color": [0.55, 0.5, 0.36, 1]},
    "concrete": {"color": [0.68, 0.68, 0.66, 1]},
    "dark_steel": {"color": [0.22, 0.24, 0.27, 1]},
    "white": {"color": [0.93, 0.93, 0.92, 1]},
    "orange": {"color": [1.0, 0.45, 0.08, 1], "colors": {"_EmissionColor": [0.25, 0.08, 0, 1]}},
    "bark": {"color": [0.42, 0.3, 0.2, 1]},
    "leaves": {"color": [0.3, 0.56, 0.22, 1]},
    "leaves_dark": {"color": [0.2, 0.42, 0.2, 1]},
    "pine": {"color": [0.14, 0.36, 0.2, 1]},
    "palm_leaf": {"color": [0.32, 0.62, 0.24, 1], "doubleSided": True},
    "pole": {"color": [0.45, 0.47, 0.5, 1]},
    "lamp_white": {"color": [1, 0.97, 0.85, 1], "colors": {"_EmissionColor": [1, 0.95, 0.8, 1]}},
    "lamp_off": {"color": [0.12, 0.12, 0.13, 1]},
    "lamp_red": {"color": [1, 0.1, 0.06, 1], "colors": {"_EmissionColor": [1, 0.08, 0.04, 1]}},
    "lamp_green": {"color": [0.1, 1, 0.3, 1], "colors": {"_EmissionColor": [0.08, 1, 0.25, 1]}},
    "roof_red": {"color": [0.62, 0.2, 0.14, 1]},
    "roof_grey": {"color": [0.36, 0.38, 0.42, 1]},
    "facade_cream": {"mainTexture": TEX + "facade_a", "color": [0.93, 0.86, 0.7, 1]},
    "facade_blue": {"mainTexture": TEX + "facade_b", "color": [0.62, 0.74, 0.86, 1]},
    "facade_grey": {"mainTexture": TEX + "facade_c", "color": [0.78, 0.78, 0.76, 1]},
    "facade_pink": {"mainTexture": TEX + "facade_a", "color": [0.92, 0.7, 0.7, 1]},
    "seat_blue": {"color": [0.15, 0.35, 0.75, 1]},
    "seat_red": {"color": [0.75, 0.16, 0.14, 1]},
    "tyre": {"color": [0.08, 0.08, 0.09, 1]},
    "chequer": {"mainTexture": TEX + "chequer"},
    "banner_a": {"mainTexture": TEX + "banner_a"},
    "banner_b": {"mainTexture": TEX + "banner_b"},
    "banner_c": {"mainTexture": TEX + "banner_c"},
    "rock": {"color": [0.5, 0.48, 0.45, 1]},
    "glass": {"color": [0.7, 0.85, 0.95, 0.6], "transparent": True},
}


def write_textures(root):
    out = os.path.join(root, "tracks", "textures")
    os.makedirs(out, exist_ok=True)
    pictures.surface(os.path.join(out, "asphalt.png"), 128, (0.36, 0.36, 0.38), 0.22, 11, 0.12)
    pictures.surface(os.path.join(out, "grass.png"), 128, (0.34, 0.55, 0.24), 0.35, 12, 0.08)
    pictures.surface(os.path.join(out, "sand.png"), 128, (0.82, 0.74, 0.54), 0.18, 13, 0.08)
    pictures.surface(os.path.join(out, "noise.png"), 128, (0.92, 0.92, 0.92), 0.25, 14, 0.05)
    pictures.chequer(os.path.join(out, "chequer.png"), 16, 4)
    pictures.facade(os.path.join(out, "facade_a.png"), 4, 5, 21)
    pictures.facade(os.path.join(out, "facade_b.png"), 5, 7, 22)
    pictures.facade(os.path.join(out, "facade_c.png"), 3, 4, 23)
    pictures.banner(os.path.join(out, "banner_a.png"),
                    ((0.85, 0.1, 0.1), (0.95, 0.95, 0.95), (0.1, 0.1, 0.1)), 31)
    pictures.banner(os.path.join(out, "banner_b.png"),
                    ((0.1, 0.3, 0.75), (1.0, 0.8, 0.1), (0.95, 0.95, 0.95)), 32)
    pictures.banner(os.path.join(out, "banner_c.png"),
                    ((0.1, 0.55, 0.3), (0.95, 0.95, 0.9), (0.9, 0.45, 0.05)), 33)


def write_materials(root):
    for name, doc in MATERIALS.items():
        write_json(os.path.join(root, "tracks", "materials", name + ".mat.json"), doc)


def cone_mesh(sides=10):
    """A cone of radius 0.5 from y = 0 to its tip at y = 1, with a base."""
    m = Mesh()
    tip, base = (0, 1, 0), (0, 0, 0)
    ring = [(0.5 * math.sin(2 * math.pi * k / sides), 0, 0.5 * math.cos(2 * math.pi * k / sides))
            for k in range(sides)]
    for k in range(sides):
        a, b = ring[k], ring[(k + 1) % sides]
        mid = ((a[0] + b[0]) / 2, 0.3, (a[2] + b[2]) / 2)
        ids = [m.vertex(p) for p in (a, b, tip)]
        m.triangle(*ids, mid)
        ids = [m.vertex(p) for p in (a, b, base)]
        m.triangle(*ids, (0, -1, 0))
    return m


def prism_mesh():
    """A roof: a triangular prism 1 wide (x), 1 high, 1 deep (z), its ridge along z."""
    m = Mesh()
    l, r, t = (-0.5, 0), (0.5, 0), (0, 1)
    for z0, z1, f in ((-0.5, 0.5, None),):
        m.face([(l[0], l[1], z0), (t[0], t[1], z0), (t[0], t[1], z1), (l[0], l[1], z1)], (-1, 1, 0))
        m.face([(r[0], r[1], z0), (t[0], t[1], z0), (t[0], t[1], z1), (r[0], r[1], z1)], (1, 1, 0))
        for z, facing in ((z0, (0, 0, -1)), (z1, (0, 0, 1))):
            ids = [m.vertex(p) for p in ((l[0], l[1], z), (r[0], r[1], z), (t[0], t[1], z))]
            m.triangle(*ids, facing)
    return m


def palm_leaves_mesh(blades=7):
    """Drooping blades from a crown at the origin."""
    m = Mesh()
    for k in range(blades):
        a = 2 * math.pi * k / blades
        dx, dz = math.sin(a), math.cos(a)
        sx, sz = -dz * 0.35, dx * 0.35
        pts = [(0, 0, 0), (dx * 1.4, 0.45, dz * 1.4), (dx * 2.6, 0.1, dz * 2.6), (dx * 3.2, -0.7, dz * 3.2)]
        for i in range(len(pts) - 1):
            (x0, y0, z0), (x1, y1, z1) = pts[i], pts[i + 1]
            w0 = 0.05 if i == 0 else 1.0
            w1 = 0.1 if i == len(pts) - 2 else 1.0
            m.face([(x0 - sx * w0, y0, z0 - sz * w0), (x0 + sx * w0, y0, z0 + sz * w0),
                    (x1 + sx * w1, y1, z1 + sz * w1), (x1 - sx * w1, y1, z1 - sz * w1)], (0, 1, 0))
    return m


def mesh_part(name, mesh, material, position, scale=None):
    o = {"name": name, "position": [round(c, 2) for c in position],
         "components": [{"type": "MeshFilter", "mesh": mesh},
                        {"type": "MeshRenderer", "materials": [MAT + material]}]}
    if scale:
        o["scale"] = [round(c, 2) for c in scale]
    return o


def template_doc(name, children):
    return {"object": {"name": name, "children": children}}


def templates():
    trees = {
        "tree_round": [shape("Trunk", "Cylinder", (0, 1.3, 0), (0.36, 2.6, 0.36), "bark", segments=8),
                       shape("Crown", "Sphere", (0, 3.9, 0), (3.6, 3.2, 3.6), "leaves", segments=10),
                       shape("Crown2", "Sphere", (0.7, 4.7, 0.3), (2.4, 2.2, 2.4), "leaves", segments=10)],
        "tree_dark": [shape("Trunk", "Cylinder", (0, 1.5, 0), (0.4, 3.0, 0.4), "bark", segments=8),
                      shape("Crown", "Sphere", (0, 4.6, 0), (4.2, 4.0, 4.2), "leaves_dark", segments=10)],
        "pine": [shape("Trunk", "Cylinder", (0, 0.8, 0), (0.34, 1.6, 0.34), "bark", segments=8),
                 mesh_part("Lower", "tracks/props/cone", "pine", (0, 1.2, 0), (3.4, 4.6, 3.4)),
                 mesh_part("Upper", "tracks/props/cone", "pine", (0, 3.6, 0), (2.4, 3.6, 2.4))],
    }
    palm = []
    x = 0.0
    for k in range(4):
        x += 0.18 * k
        palm.append(shape(f"Trunk{k}", "Cylinder", (x, 0.8 + 1.55 * k, 0), (0.34 - 0.03 * k, 1.7, 0.34 - 0.03 * k),
                          "bark", rotation=[0, 0, -4 * k], segments=8))
    palm.append(mesh_part("Leaves", "tracks/props/palm_leaves", "palm_leaf", (x + 0.3, 6.6, 0)))
    lamp = [shape("Pole", "Cylinder", (0, 3.6, 0), (0.18, 7.2, 0.18), "pole", segments=8),
            box("Arm", (0, 7.1, 0.8), (0.12, 0.12, 1.7), "pole"),
            box("Head", (0, 7.0, 1.55), (0.5, 0.16, 0.7), "lamp_white")]
    tyres = [shape(f"Tyre{k}", "Cylinder", (0, 0.15 + 0.3 * k, 0), (0.75, 0.3, 0.75), "tyre", segments=12)
             for k in range(3)]
    stand = []
    for k in range(6):
        top = 0.5 + 0.75 * k
        stand.append(box(f"Step{k}", (0, top / 2, -1.3 * k), (30, top, 1.3),
                         "seat_blue" if k % 2 else "seat_red"))
    stand += [box("Back", (0, 2.6, -7.4), (30.4, 5.2, 0.4), "concrete"),
              box("Roof", (0, 6.0, -3.6), (31, 0.25, 8.4), "roof_grey"),
              box("PostL", (-15, 3.0, -0.2), (0.3, 6.0, 0.3), "pole"),
              box("PostR", (15, 3.0, -0.2), (0.3, 6.0, 0.3), "pole")]
    boards = {}
    for v in "abc":
        boards["billboard_" + v] = [
            shape("PostL", "Cylinder", (-2.4, 1.6, 0), (0.16, 3.2, 0.16), "pole", segments=8),
            shape("PostR", "Cylinder", (2.4, 1.6, 0), (0.16, 3.2, 0.16), "pole", segments=8),
            box("Board", (0, 3.4, 0), (6.4, 1.6, 0.14), "banner_" + v)]
    tower = [shape("Mast", "Cylinder", (0, 11, 0), (0.6, 22, 0.6), "pole", segments=10),
             box("Head", (0, 22.2, 0.3), (3.6, 1.6, 0.5), "lamp_white")]
    lighthouse = []
    for k in range(6):
        d = 3.2 - 0.14 * k
        lighthouse.append(shape(f"Band{k}", "Cylinder", (0, 1.5 + 3 * k, 0), (d, 3.0, d),
                                "white" if k % 2 == 0 else "roof_red", segments=16))
    lighthouse += [shape("Lantern", "Cylinder", (0, 19.0, 0), (1.9, 2.0, 1.9), "lamp_white", segments=12),
                   shape("Cap", "Cylinder", (0, 20.3, 0), (2.4, 0.6, 2.4), "roof_red", segments=12)]
    house = [box("Body", (0, 2.2, 0), (8, 4.4, 7), "facade_cream"),
             mesh_part("Roof", "tracks/props/prism", "roof_red", (0, 4.4, 0), (8.6, 2.6, 7.6))]
    house_blue = [box("Body", (0, 2.2, 0), (7, 4.4, 6), "facade_blue"),
                  mesh_part("Roof", "tracks/props/prism", "roof_grey", (0, 4.4, 0), (7.6, 2.2, 6.6))]
    rock = [shape("Stone", "Sphere", (0, 0.3, 0), (2.4, 1.6, 1.9), "rock", segments=8)]
    post = [box("Pole", (0, 1.7, 0), (0.3, 3.4, 0.3), "white"),
            box("Sign", (0, 3.0, 0), (0.14, 1.1, 1.5), "orange"),
            box("Band", (0, 1.2, 0), (0.32, 0.4, 0.32), "orange")]
    docs = dict(trees)
    docs.update({"palm": palm, "lamp": lamp, "tyres": tyres, "stand": stand, "light_tower": tower,
                 "lighthouse": lighthouse, "house": house, "house_blue": house_blue, "rock": rock,
                 "checkpoint_post": post})
    docs.update(boards)
    return docs


def write_props(root):
    props = os.path.join(root, "tracks", "props")
    cone_mesh().write(os.path.join(props, "cone.mesh.json"))
    prism_mesh().write(os.path.join(props, "prism.mesh.json"))
    palm_leaves_mesh().write(os.path.join(props, "palm_leaves.mesh.json"))
    for name, children in templates().items():
        write_json(os.path.join(props, name + ".json"), template_doc(name, children))
