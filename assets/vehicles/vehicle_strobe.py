"""Makes the strobe lamps of each player car flash, added by make_vehicles.py through
extend(kind, root).

Both strobe surfaces (StroboLamp, StroboList) get a StroboLamp with the car's flash sequence and
a ControlStrobo that plays it exactly while the surface shows the lit strobe material, which the
strobe button swaps in. The sequence starts switched off: it runs only once the lamp is lit, so
it never tints the unlit material.
"""

LIT_SHADER = "Lit/Strobe"  # the shader name of vehicles/materials/LampuStroboOn
SHEET = "world/strobe_sheet"
FLASHES = [("PingPong", 8, 16), ("Order", 6, 24), ("Random", 6, 12)]  # order, passes, FPS


def strobe_parts():
    animations = [{"AnimTexture": SHEET, "FramesOrder": order, "PlayCount": passes,
                   "XTiles": 4, "YTiles": 2, "FPS": fps} for order, passes, fps in FLASHES]
    return [{"type": "StroboLamp", "enabled": False, "Animations": animations},
            {"type": "ControlStrobo", "shader1": LIT_SHADER}]


def extend(kind, root):
    def walk(o):
        if o.get("id") in ("StroboLamp", "StroboList"):
            o["components"] += strobe_parts()
        for child in o.get("children", []):
            walk(child)
    walk(root)
