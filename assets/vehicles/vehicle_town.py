"""The town's parts of the player vehicles, added by make_vehicles.py through extend(kind, root):
the driver figure in the driver's seat, whose steering pose follows the steering input
(DriverControllerScript), and the exhaust's puffs of smoke (ExhaustPuffs, from the scene's "Puff"
pool). The scene-change sensor is vehicle_gates.py's.
Coordinates are the car's own (x right, y up, z forward), the ground at y 0.
"""

FACE = 1.31  # the driver figure's face above its own origin


def _find(node, name, offset=(0.0, 0.0, 0.0)):
    """The node called name and its position in the root's space (the path has no turns)."""
    p = node.get("position", [0, 0, 0])
    here = (offset[0] + p[0], offset[1] + p[1], offset[2] + p[2])
    if node.get("name") == name:
        return node, here
    for child in node.get("children", []):
        found = _find(child, name, here)
        if found:
            return found
    return None


def extend(kind, root):
    found = _find({"children": root["children"]}, "DriverView")
    if found:
        _, (x, y, z) = found
        # the eyes inside the figure's face: seen from the driver's camera the face's inside is
        # culled, the arms on the wheel are what shows
        root["children"].append({"template": "world/driver", "name": "Sopir",
                                 "position": [round(x, 3), round(y - FACE + 0.04, 3),
                                              round(z - 0.06, 3)]})

    size, center = kind["collider"]
    rear = center[2] - size[2] / 2
    # the tail pipe under the rear bumper, driver's side; the puffs leave it backwards
    root["children"].append({"name": "Exhaust", "position": [round(-size[0] * 0.3, 3), 0.3, round(rear - 0.05, 3)],
                             "rotation": [0, 180, 0], "components": [{"type": "ExhaustPuffs"}]})
