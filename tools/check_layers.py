#!/usr/bin/env python3
"""Checks the layers of src/ (docs/architecture.md) from the #include lines of every file.

  - the API (platform/ and the engine's folders) includes only itself, the standard library,
    glm, nlohmann-json and fmt (spdlog inside .cpp files only); platform/ only itself;
  - a back-end includes the API (and its libraries), its own folder and its own libraries;
  - a game folder includes platform/, other game folders and the standard library: no engine
    header, no back-end header, no third-party header;
  - no folders include each other in a circle.

Usage: check_layers.py SRC_DIR      prints one line per fault; exit status 1 when there is one
       check_layers.py --self-test  shows on small trees that each kind of fault is caught
"""

import pathlib
import re
import sys
import tempfile

API = {"platform", "engine", "anim", "ui", "dynamics"}
# Each back-end with the third-party headers it may include (a prefix of the include's path).
BACKENDS = {
    "sdl": ("SDL", "mpg123.h"),
    "gl": ("epoxy/", "SDL"),
    "gltf": ("tiny_gltf.h",),
    "bullet": ("bt", "Bullet", "LinearMath/"),
    "sqlite": ("sqlite3",),
    "adverts": (),
}
APP = "app"  # the start-up: puts every layer together
API_LIBRARIES = ("glm/", "nlohmann/", "fmt/")
API_PRIVATE_LIBRARIES = ("spdlog/", "cxxabi.h")

STANDARD = set("""
algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv chrono
cinttypes climits clocale cmath codecvt compare complex concepts condition_variable coroutine
csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype deque
exception execution filesystem format forward_list fstream functional future initializer_list
iomanip ios iosfwd iostream istream iterator latch limits list locale map memory memory_resource
mutex new numbers numeric optional ostream queue random ranges ratio regex scoped_allocator
semaphore set shared_mutex source_location span sstream stack stdexcept stop_token streambuf
string string_view syncstream system_error thread tuple type_traits typeindex typeinfo
unordered_map unordered_set utility valarray variant vector version
""".split())

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def layer_of(folder):
    if folder in API:
        return "api"
    if folder in BACKENDS:
        return "backend"
    if folder == APP:
        return "app"
    return "game"


def includes(src):
    """(file, line number, folder, kind, path) for every #include of every source file."""
    for f in sorted(src.rglob("*")):
        if f.suffix not in (".h", ".hpp", ".cpp", ".inl") or not f.is_file():
            continue
        rel = f.relative_to(src)
        if len(rel.parts) < 2:
            continue
        folder = rel.parts[0]
        for n, line in enumerate(f.read_text(errors="replace").splitlines(), 1):
            m = INCLUDE.match(line)
            if m:
                yield rel, n, folder, m.group(1), m.group(2)


def fault_of(rel, folder, kind, path, folders):
    """Why this include breaks the layers, or None."""
    layer = layer_of(folder)
    target = path.split("/")[0] if kind == '"' and "/" in path else None
    if kind == '"' and target is None:
        return None  # a file next to this one
    if target in folders:
        tlayer = layer_of(target)
        if target == folder or layer == "app":
            return None
        if folder == "platform" and target != "platform":
            return f"platform/ includes \"{path}\": the platform interfaces stand on their own"
        if layer == "api" and tlayer != "api":
            return f"the engine includes the {tlayer} header \"{path}\""
        if layer == "backend" and tlayer != "api":
            return f"back-end {folder}/ includes the {tlayer} header \"{path}\""
        if layer == "game" and tlayer == "backend":
            return f"game folder {folder}/ includes the back-end header \"{path}\""
        if layer == "game" and tlayer != "game" and target != "platform":
            return f"game folder {folder}/ includes \"{path}\": the game reaches the engine " \
                   f"through platform/ only"
        return None
    # The standard library or a third-party header.
    if kind == "<" and path in STANDARD:
        return None
    if layer == "app":
        return None
    if layer == "api":
        if path.startswith(API_LIBRARIES):
            return None
        if path.startswith(API_PRIVATE_LIBRARIES) and rel.suffix == ".cpp" and folder != "platform":
            return None
        return f"the engine includes the third-party header <{path}>"
    if layer == "backend":
        if path.startswith(BACKENDS[folder] + API_LIBRARIES):
            return None
        return f"back-end {folder}/ includes <{path}>, not one of its own libraries"
    return f"game folder {folder}/ includes the third-party header <{path}>"


def cycles(edges):
    """Every strongly connected group of two or more folders (Tarjan), each as a sorted list."""
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on_stack.add(v)
        for w in sorted(edges.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    for v in sorted(edges):
        if v not in index:
            visit(v)
    return groups


def check(src):
    src = pathlib.Path(src)
    folders = {p.name for p in src.iterdir() if p.is_dir()}
    faults, edges, example = [], {}, {}
    for rel, n, folder, kind, path in includes(src):
        why = fault_of(rel, folder, kind, path, folders)
        if why:
            faults.append(f"{src.name}/{rel}:{n}: {why}")
        target = path.split("/")[0] if kind == '"' and "/" in path else None
        if target in folders and target != folder:
            edges.setdefault(folder, set()).add(target)
            example.setdefault((folder, target), f"{src.name}/{rel}:{n}")
    for group in cycles(edges):
        links = [f"{a}/ -> {b}/ ({example[(a, b)]})"
                 for a in group for b in sorted(edges.get(a, ())) if b in group]
        faults.append("folders include each other in a circle: " + "; ".join(links))
    return faults


def self_test():
    cases = [
        ("a clean tree", {"platform/scene.h": "#include <vector>",
                          "engine/world.cpp": '#include "platform/scene.h"\n#include <spdlog/spdlog.h>',
                          "bullet/world.cpp": '#include <btBulletDynamicsCommon.h>\n#include "engine/world.h"',
                          "pooling/pool.h": '#include "platform/scene.h"',
                          "traffic/car.cpp": '#include "pooling/pool.h"\n#include "car.h"',
                          "app/main.cpp": '#include <CLI/CLI.hpp>\n#include "traffic/car.h"'}, 0),
        ("a game folder including SDL", {"world/flag.cpp": "#include <SDL.h>"}, 1),
        ("a game folder including Bullet", {"traffic/car.cpp": "#include <btBulletDynamicsCommon.h>"}, 1),
        ("a game folder including a back-end", {"bullet/world.h": "", "input/car.cpp":
                                                '#include "bullet/world.h"'}, 1),
        ("a game folder including the engine", {"engine/world.h": "", "scene/gm.cpp":
                                                '#include "engine/world.h"'}, 1),
        ("a game folder including glm", {"cameras/cam.cpp": "#include <glm/glm.hpp>"}, 1),
        ("the engine including a back-end", {"sdl/events.h": "", "engine/frame.cpp":
                                             '#include "sdl/events.h"'}, 1),
        ("the engine including a game folder", {"scene/gm.h": "", "engine/frame.cpp":
                                                '#include "scene/gm.h"'}, 1),
        ("platform/ including the engine", {"engine/world.h": "", "platform/scene.h":
                                            '#include "engine/world.h"'}, 1),
        ("spdlog in a platform header", {"platform/log.h": "#include <spdlog/spdlog.h>"}, 1),
        ("a back-end including another", {"sdl/window.h": "", "gl/render.cpp":
                                          '#include "sdl/window.h"'}, 1),
        ("a back-end including a foreign library", {"sqlite/store.cpp": "#include <SDL.h>"}, 1),
        ("two folders in a circle", {"scene/gm.h": '#include "input/car.h"',
                                     "input/car.h": "",
                                     "input/keys.cpp": '#include "scene/gm.h"'}, 1),
        ("three folders in a circle", {"scene/a.h": '#include "world/b.h"',
                                       "world/b.h": '#include "traffic/c.h"',
                                       "traffic/c.h": '#include "scene/a.h"'}, 1),
    ]
    failed = 0
    for name, files, expected in cases:
        with tempfile.TemporaryDirectory() as tmp:
            src = pathlib.Path(tmp) / "src"
            for rel, text in files.items():
                (src / rel).parent.mkdir(parents=True, exist_ok=True)
                (src / rel).write_text(text + "\n")
            faults = check(src)
        if len(faults) != expected:
            failed += 1
            print(f"FAILED: {name}: expected {expected} fault(s), found {faults}")
    print(f"{len(cases) - failed} of {len(cases)} cases caught as expected")
    return 1 if failed else 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) != 2:
        print(__doc__)
        return 2
    faults = check(argv[1])
    for f in faults:
        print(f)
    print(f"layers: {len(faults)} fault(s)" if faults else "layers: clean")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
