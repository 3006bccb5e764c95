#!/usr/bin/env python3
"""Fails when an #include crosses a layer the wrong way.

    python3 scripts/check_layers.py [SOURCE_ROOT]

Layers point one way: app -> frontend -> engine, app -> game -> platform -> engine. Each layer
may include its own headers, the layers below it and the outside libraries it is allowed; the
table below is the rule. Run by ctest as `layers`. The build already refuses an include of a
layer above (each layer compiles against an include root of itself and the layers below); this
check keeps what the compiler cannot see: outside libraries and includes that climb with "../".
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
LAYERS = ("engine", "platform", "game", "frontend", "app")

# What each layer may not reach: other layers of ours and outside libraries.
FORBIDDEN = {
    "engine": {"layers": {"platform", "game", "app", "frontend"}, "libraries": {"SDL", "OpenGL", "ImGui", "curl", "httplib", "CLI11"}},
    "platform": {"layers": {"game", "app", "frontend"}, "libraries": {"SDL", "OpenGL", "ImGui", "Recast", "SQLite", "httplib", "CLI11", "Bullet"}},
    "game": {"layers": {"app", "frontend"}, "libraries": {"SDL", "OpenGL", "ImGui", "curl", "Bullet", "Recast", "SQLite", "httplib", "CLI11"}},
    "frontend": {"layers": {"game", "platform", "app"}, "libraries": {"curl", "Bullet", "Recast", "SQLite", "httplib", "CLI11"}},
    "app": {"layers": set(), "libraries": set()},
}
# The vehicle package drives Bullet's raycast vehicle through the engine's physics access.
ALLOWED = {("platform/vehicles/", "Bullet")}

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]', re.M)


def library_of(header):
    for name, prefixes in LIBRARIES.items():
        if any(header.startswith(p) for p in prefixes):
            return name
    return None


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
                    continue
                lib = library_of(header)
                if lib and lib in FORBIDDEN[layer]["libraries"] and not any(
                        rel.startswith(prefix) and lib == allowed for prefix, allowed in ALLOWED):
                    found.append(f"{rel}:{line}: {layer} must not include {lib} ({header})")
    return found


def self_test():
    """Plants the includes the compiler cannot catch in a scratch tree and checks each is reported."""
    import tempfile
    planted = {
        "engine/scene/a.cpp": '#include "../../game/gameplay/x.h"',
        "platform/ads/b.cpp": "#include <bullet/btBulletDynamicsCommon.h>",
        "game/menu/c.cpp": "#include <SDL2/SDL.h>",
        "frontend/d.cpp": '#include "../platform/ads/y.h"',
        "engine/core/e.cpp": '#include "platform/ads/z.h"',
    }
    clean = {"platform/vehicles/f.cpp": "#include <BulletDynamics/Vehicle/btRaycastVehicle.h>",
             "game/menu/g.cpp": '#include "engine/scene/world.h"'}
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
    if missed or wrong:
        return 1
    print(f"layers self-test: all {len(planted)} planted includes reported, none of the allowed")
    return 0


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--self-test":
        return self_test()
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
