#!/usr/bin/env python3
"""Writes assets/scenes/drive/extras.json: roadworks with blinking lamps and cones on the ring
road's west sidewalk north of the spawn, a direction sign to the harbour, and the town's other
small life. Run from the repository root; the output is committed."""
import json

BOX = "mesh/box"
SIDEWALK_X = -331.2  # middle of the ring road's west sidewalk (kerb -328.75, shelters -332.45)
KERB_Y = 0.15  # top of the sidewalks


def box(name, pos, scale, mat, rot=None, extra=None, oid=None):
    o = {"name": name, "position": pos, "scale": scale,
         "components": [{"type": "MeshFilter", "mesh": BOX},
                        {"type": "MeshRenderer", "materials": [mat]}] + (extra or [])}
    if rot: o["rotation"] = rot
    if oid: o["id"] = oid
    return o


def barrier(i, z):
    """A striped roadwork barrier on two feet with an amber lamp that blinks."""
    lamp = f"roadworkLamp{i}"
    o = {"id": f"roadwork{i}", "name": f"Roadwork barrier {i}", "position": [SIDEWALK_X - 0.6, KERB_Y, z],
         "components": [{"type": "BoxCollider", "size": [0.3, 1.1, 2.0], "center": [0, 0.55, 0]},
                        {"type": "Blinker", "flashing_Label": "#" + lamp, "waktu": 0.5}],
         "children": [
             box("Board", [0, 0.8, 0], [0.08, 0.3, 2.0], "world/mat/barrier_orange"),
             box("Stripe", [0, 0.8, 0.5], [0.09, 0.3, 0.35], "world/mat/barrier_white"),
             box("Stripe", [0, 0.8, -0.5], [0.09, 0.3, 0.35], "world/mat/barrier_white"),
             box("Leg", [0, 0.35, 0.85], [0.5, 0.7, 0.08], "world/mat/metal"),
             box("Leg", [0, 0.35, -0.85], [0.5, 0.7, 0.08], "world/mat/metal"),
             box("Lamp", [0, 1.07, 0.85], [0.16, 0.16, 0.16], "world/mat/warning_lamp", oid=lamp)]}
    return o


def cone(i, pos, near):
    """A loose traffic cone standing against a barrier's foot: it ignores that barrier so it does
    not jump away at the start, and still falls over when a car hits it."""
    return {"id": f"cone{i}", "name": f"Cone {i}", "position": pos,
            "components": [{"type": "Rigidbody", "mass": 3},
                           {"type": "BoxCollider", "size": [0.36, 0.7, 0.36], "center": [0, 0.35, 0]},
                           {"type": "IgnoreCollisions", "ignoreCollisionWith": ["#" + near]}],
            "children": [box("Body", [0, 0.35, 0], [0.3, 0.7, 0.3], "world/mat/barrier_orange"),
                         box("Band", [0, 0.45, 0], [0.32, 0.1, 0.32], "world/mat/barrier_white"),
                         box("Foot", [0, 0.03, 0], [0.42, 0.06, 0.42], "world/mat/barrier_orange")]}


def harbour_sign(z):
    """A blue sign on a post; its arrow model points the wrong way and turns itself round."""
    arrow = {"id": "harbourArrow", "name": "Arrow", "position": [0, 0, -0.07],
             "components": [{"type": "Arrow"}],
             "children": [box("Shaft", [0.15, 0, 0], [0.7, 0.12, 0.02], "world/mat/barrier_white"),
                          box("Head", [0.42, 0.1, 0], [0.32, 0.1, 0.02], "world/mat/barrier_white", rot=[0, 0, -40]),
                          box("Head", [0.42, -0.1, 0], [0.32, 0.1, 0.02], "world/mat/barrier_white", rot=[0, 0, 40])]}
    return {"id": "harbourSign", "name": "Harbour sign", "position": [SIDEWALK_X - 0.9, KERB_Y, z],
            "components": [{"type": "BoxCollider", "size": [0.15, 2.4, 0.15], "center": [0, 1.2, 0]}],
            "children": [box("Post", [0, 1.2, 0], [0.1, 2.4, 0.1], "world/mat/metal"),
                         {"name": "Panel", "position": [0, 2.2, 0], "children": [
                             box("Board", [0, 0, 0], [1.3, 0.6, 0.05], "world/mat/sign_blue"), arrow]}]}


STROLL_X = SIDEWALK_X + 1.0  # the kerb side, clear of the roadworks and the cones
STROLL_ENDS = (146.0, 170.0)  # short of the stop's kerb at z 178


def stroll():
    """Two people strolling to and fro on the sidewalk; at each end a trigger hands them another
    idle pose to stand in for a few seconds."""
    path = {"id": "strollPath", "name": "Stroll", "components": [{"type": "WaypointsHolder"}],
            "children": [{"name": f"wp{i}", "position": [STROLL_X, KERB_Y, z],
                          "components": [{"type": "Waypoint", "delay": 4}]}
                         for i, z in enumerate(STROLL_ENDS)]}
    people = [{"template": "world/stroller", "name": f"Stroller{i}", "position": [STROLL_X, KERB_Y, z],
               "override": {"WaypointMover": {"waypointsHolder": "#strollPath", "loopingType": "PingPong",
                                              "direction": d, "movementSpeed": v}}}
              for i, (z, d, v) in enumerate([(150.0, 1, 1.2), (165.0, -1, 1.05)])]
    triggers = [{"name": f"Idle pose trigger {i}", "position": [STROLL_X, KERB_Y + 1.0, z],
                 "components": [{"type": "BoxCollider", "size": [1.6, 2.0, 1.0], "isTrigger": True},
                                {"type": "ChangeAnimation_Trigger", "animationToChange": "Idle"}]}
                for i, z in enumerate(STROLL_ENDS)]
    return [path] + people + triggers


def main():
    objects = [barrier(0, 141.0), barrier(1, 143.2),
               cone(0, [SIDEWALK_X - 0.4, KERB_Y, 140.0], "roadwork0"),
               cone(1, [SIDEWALK_X - 0.8, KERB_Y, 141.5], "roadwork0"),
               harbour_sign(152.0)] + stroll()
    with open("assets/scenes/drive/extras.json", "w") as f:
        json.dump({"objects": [{"name": "Town extras", "children": objects}]}, f, indent=1)
        f.write("\n")


main()
