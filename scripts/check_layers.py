#!/usr/bin/env python3
"""Fails when an #include crosses a layer the wrong way.

    python3 scripts/check_layers.py [SOURCE_ROOT]

Layers point one way: app -> frontend -> engine, app -> web -> frontend, app -> game -> platform -> engine. Each layer
may include its own headers, the layers below it and the outside libraries it is allowed; the
table below is the rule. Inside a layer its subsystems (folders) are ordered too (SUBLAYERS): a
subsystem includes only itself and the ones before it. Run by ctest as `layers`. The build
already refuses an include of a layer or subsystem above (each compiles against an include root
of itself and what lies below); this check keeps what the compiler cannot see: outside libraries,
includes that climb with "../", and a subsystem folder nobody has placed in the order.

    python3 scripts/check_layers.py --sublayers LAYER   the layer's subsystems, bottom first (for CMake)
    python3 scripts/check_layers.py --links BUILD_DIR   no subsystem's archive uses a symbol only one above defines
"""

import re
import sys
from pathlib import Path

# Outside headers by library, recognised by the start of their include path.
LIBRARIES = {
    "SDL": ("SDL2/", "SDL.h", "SDL_"),
    "OpenGL": ("GL/", "epoxy/", "GLES", "gl.h"),
    "ImGui": ("imgui", "backends/imgui"),
    "curl": ("curl/",),
    "Bullet": ("btBulletDynamicsCommon.h", "btBulletCollisionCommon.h", "BulletDynamics/", "BulletCollision/",
               "LinearMath/", "BulletSoftBody/", "bullet/"),
    "Recast": ("Recast", "Detour", "recastnavigation/", "DebugUtils/"),
    "SQLite": ("sqlite3.h", "sqlite3ext.h"),
    "httplib": ("httplib.h",),
    "CLI11": ("CLI/",),
}
LAYERS = ("engine", "platform", "game", "frontend", "web", "app")

# What each layer may not reach: other layers of ours and outside libraries.
FORBIDDEN = {
    "engine": {"layers": {"platform", "game", "app", "frontend"}, "libraries": {"SDL", "OpenGL", "ImGui", "curl", "httplib", "CLI11"}},
    "platform": {"layers": {"game", "app", "frontend"}, "libraries": {"SDL", "OpenGL", "ImGui", "Recast", "SQLite", "httplib", "CLI11", "Bullet"}},
    "game": {"layers": {"app", "frontend"}, "libraries": {"SDL", "OpenGL", "ImGui", "curl", "Bullet", "Recast", "SQLite", "httplib", "CLI11"}},
    "frontend": {"layers": {"game", "platform", "app", "web"}, "libraries": {"curl", "Bullet", "Recast", "SQLite", "httplib", "CLI11"}},
    # The browser's shell: the engine and the desktop front end it reuses, nothing of the game.
    "web": {"layers": {"game", "platform", "app"}, "libraries": {"curl", "Bullet", "Recast", "SQLite", "httplib", "CLI11"}},
    "app": {"layers": set(), "libraries": set()},
}
# The subsystems of each layer, bottom first. The layer's own `<layer>_types.h` (declarations of
# the registration functions only) is seen by all of them; files at the layer's top level come last.
SUBLAYERS = {
    "engine": ("core", "log", "prefs", "registry", "scene", "reflect", "app", "anim", "audio", "scenefile", "input",
               "ui", "render", "physics", "nav"),
    "platform": ("http", "analytics", "android", "review", "share", "ads", "tween", "pedestrians", "vehicles"),
    "game": ("foundation", "services", "ads", "audio", "gameplay", "world", "rewards", "menu", "flow", "presentation"),
}

# The vehicle package drives Bullet's raycast vehicle through the engine's physics access.
ALLOWED = {("platform/vehicles/", "Bullet")}

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]', re.M)


def library_of(header):
    for name, prefixes in LIBRARIES.items():
        if any(header.startswith(p) for p in prefixes):
            return name
    return None


def subsystem_of(path):
    """(layer, subsystem) of a path in the tree; the subsystem is None at the layer's top level."""
    parts = path.split("/")
    return parts[0], (parts[1] if len(parts) > 2 else None)


def sublayer_problems(rel, header):
    """An include inside one layer must not reach a subsystem above the including one."""
    layer, sub = subsystem_of(rel)
    order = SUBLAYERS.get(layer)
    if order is None:
        return []
    _, target = subsystem_of(header)
    if sub is not None and sub not in order:
        return [f"{layer}/{sub} is not in the sub-layer order of {layer} (scripts/check_layers.py SUBLAYERS)"]
    if target is None:
        # The layer's registration declarations are for all; its other top-level files sit on top.
        if sub is None or header == f"{layer}/{layer}_types.h":
            return []
        return [f"{layer}/{sub} must not include the top of its layer ({header})"]
    if target not in order:
        return [f"{layer}/{target} is not in the sub-layer order of {layer} (scripts/check_layers.py SUBLAYERS)"]
    if sub is not None and order.index(target) > order.index(sub):
        return [f"{layer}/{sub} must not include {layer}/{target}, a sub-layer above it ({header})"]
    return []


def problems(root):
    found = []
    for layer in LAYERS:
        for source in sorted((root / layer).rglob("*")):
            if source.suffix not in (".h", ".hpp", ".cpp", ".cc", ".inl"):
                continue
            rel = source.relative_to(root).as_posix()
            text = source.read_text(errors="replace")
            for match in INCLUDE.finditer(text):
                header = match.group(1)
                line = text.count("\n", 0, match.start()) + 1
                # A relative climb out of the file's folder hides which layer it reaches: the
                # include roots of the build would not catch it, so it is refused outright.
                if ".." in header.split("/"):
                    found.append(f"{rel}:{line}: {layer} includes by a relative path ({header}); name it from the tree's root")
                    continue
                top = header.split("/", 1)[0]
                if top in LAYERS and "/" in header:
                    if top in FORBIDDEN[layer]["layers"]:
                        found.append(f"{rel}:{line}: {layer} must not include {top} ({header})")
                    elif top == layer:
                        found.extend(f"{rel}:{line}: {p}" for p in sublayer_problems(rel, header))
                    continue
                lib = library_of(header)
                if lib and lib in FORBIDDEN[layer]["libraries"] and not any(
                        rel.startswith(prefix) and lib == allowed for prefix, allowed in ALLOWED):
                    found.append(f"{rel}:{line}: {layer} must not include {lib} ({header})")
    return found


def archive_order():
    """Our subsystem archives bottom first, as CMake names them; each layer's top after its subsystems."""
    order = []
    for layer in ("engine", "platform", "game"):
        order += [f"torvane_{layer}_{sub}" for sub in SUBLAYERS[layer]] + [f"torvane_{layer}"]
    return order


def read_archive(path):
    """(defined, undefined) global symbols of a static archive, by nm."""
    import subprocess
    out = subprocess.run(["nm", "-g", "--no-sort", str(path)], check=True, capture_output=True, text=True).stdout
    defined, undefined = set(), set()
    for line in out.splitlines():
        fields = line.split()
        if len(fields) == 2 and fields[0] in ("U", "w", "v"):
            undefined.add(fields[1])
        elif len(fields) == 3:
            defined.add(fields[2])
    return defined, undefined - defined


def link_problems(archives):
    """archives: name -> (defined, undefined), for names in archive_order(). A symbol one archive
    uses and only archives above it define is a dependency the includes did not show (a header
    below declaring what a file above defines)."""
    order = [name for name in archive_order() if name in archives]
    rank = {name: i for i, name in enumerate(order)}
    definers = {}
    for name in order:
        for sym in archives[name][0]:
            definers.setdefault(sym, []).append(name)
    found = []
    for name in order:
        for sym in sorted(archives[name][1]):
            where = definers.get(sym)
            if where and all(rank[d] > rank[name] for d in where):
                found.append(f"{name} uses {sym}, defined only above it in {', '.join(where)}")
    return found


def check_links(build):
    archives = {}
    for name in archive_order():
        path = Path(build) / f"lib{name}.a"
        if path.exists():
            archives[name] = read_archive(path)
    if not archives:
        print(f"layers: no subsystem archives in {build}; build it first", file=sys.stderr)
        return 1
    found = link_problems(archives)
    for p in found:
        print(p, file=sys.stderr)
    if found:
        print(f"{len(found)} symbol(s) used from a sub-layer above", file=sys.stderr)
        return 1
    print(f"layers: {len(archives)} archives link downwards only")
    return 0


def self_test():
    """Plants the includes the compiler cannot catch in a scratch tree and checks each is reported."""
    import tempfile
    planted = {
        "engine/scene/a.cpp": '#include "../../game/gameplay/x.h"',
        "platform/ads/b.cpp": "#include <bullet/btBulletDynamicsCommon.h>",
        "game/menu/c.cpp": "#include <SDL2/SDL.h>",
        "frontend/d.cpp": '#include "../platform/ads/y.h"',
        "engine/core/e.cpp": '#include "platform/ads/z.h"',
        # A cycle between two subsystems of one layer: the include that climbs is the one reported.
        "game/world/h.cpp": '#include "game/menu/m.h"',
        "engine/scene/i.h": '#include "engine/render/camera.h"',
        "game/stray/j.cpp": '#include "game/foundation/tags.h"',
        "engine/physics/k.cpp": '#include "engine/engine_main.h"',
    }
    clean = {"platform/vehicles/f.cpp": "#include <BulletDynamics/Vehicle/btRaycastVehicle.h>",
             "game/menu/g.cpp": '#include "engine/scene/world.h"',
             "game/menu/m.h": '#include "game/world/n.h"',
             "engine/render/camera.h": '#include "engine/scene/i.h"',
             "game/world/world_types.cpp": '#include "game/game_types.h"',
             "engine/engine_types.cpp": '#include "engine/nav/nav_mesh.h"'}
    with tempfile.TemporaryDirectory() as tmp:
        root = Path(tmp)
        for rel, line in {**planted, **clean}.items():
            (root / rel).parent.mkdir(parents=True, exist_ok=True)
            (root / rel).write_text(line + "\n")
        found = problems(root)
    missed = [rel for rel in planted if not any(p.startswith(rel + ":") for p in found)]
    wrong = [p for p in found if any(p.startswith(rel + ":") for rel in clean)]
    for rel in missed:
        print(f"self-test: the planted include in {rel} was not reported", file=sys.stderr)
    for p in wrong:
        print(f"self-test: an allowed include was reported: {p}", file=sys.stderr)
    # A routine declared in core and defined in the scene: only the symbols can show it.
    archives = {
        "torvane_engine_core": ({"core_fn"}, {"scene_fn", "printf"}),
        "torvane_engine_scene": ({"scene_fn", "inline_fn"}, {"core_fn"}),
        "torvane_engine_render": ({"render_fn", "inline_fn"}, {"scene_fn", "core_fn", "inline_fn2"}),
        "torvane_game_menu": ({"inline_fn2"}, set()),
    }
    links = link_problems(archives)
    expected = ["torvane_engine_core uses scene_fn", "torvane_engine_render uses inline_fn2"]
    for want in expected:
        if not any(p.startswith(want + ",") for p in links):
            print(f"self-test: the planted symbol ({want}) was not reported", file=sys.stderr)
            missed.append(want)
    for p in links:
        if not any(p.startswith(want + ",") for want in expected):
            print(f"self-test: an allowed symbol was reported: {p}", file=sys.stderr)
            wrong.append(p)
    if missed or wrong:
        return 1
    print(f"layers self-test: all {len(planted)} planted includes and {len(expected)} symbols reported, none of the allowed")
    return 0


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--self-test":
        return self_test()
    if len(sys.argv) > 2 and sys.argv[1] == "--sublayers":
        print(";".join(SUBLAYERS[sys.argv[2]]), end="")
        return 0
    if len(sys.argv) > 2 and sys.argv[1] == "--links":
        return check_links(sys.argv[2])
    root = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent)
    found = problems(root)
    for p in found:
        print(p, file=sys.stderr)
    if found:
        print(f"{len(found)} include(s) cross a layer the wrong way", file=sys.stderr)
        return 1
    print("layers: every include points down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
