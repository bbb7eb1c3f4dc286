"""The scene-change sensor of the player vehicles, added by make_vehicles.py through
extend(kind, root): SpawnManager notes the gate the vehicle drives into on its way to the other
free-drive scene (the town and the coastal track; see tools/make_gates.py).
"""


def extend(kind, root):
    root["components"].append({"type": "SpawnManager"})
