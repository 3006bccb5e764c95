#!/usr/bin/env python3
"""Writes the scenery of the driving scenes as prefabs (assets/prefabs/scenery_*.prefab.json).

Scenery is only looks: mesh primitives without colliders, so it changes nothing the game does.
Roads are flat strips on the ground along the road network of each level file
(assets/levels/*.json), lined with the environment's lamp posts, fences, marker posts and
signs; trees, rocks, dunes and buildings stand in a belt around the play area, where no mission
goes, on the terrain's hills. Placement comes from a fixed seed.

    scripts/generate_scenery.py [--out DIR]

--out DIR writes the files under DIR instead of assets/ (the freshness test uses it).
"""
import json
import math
import os
import random
import sys
from pathlib import Path

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import level_layout  # noqa: E402
import scene_registry  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
OUT = os.path.join(ROOT, "assets", "prefabs")
GENERATOR = "scripts/generate_scenery.py"
SCENE_OF = {"snow": "SnowEnvironment", "forest": "ForestEnvironment", "desert": "DesertEnvironment",
            "town": "FreeWorld"}

# The missions keep to x -320..330, z -290..490; the ground reaches +-600.
PLAY = (-340, 345, -300, 505)
LIMIT = 585


def mesh(name, shape, size, color, pos, rot=None, material=None):
    fields = {"shape": shape, "size": size, "overrideColor": True, "color": color, "castShadows": False}
    if material:
        fields = {"shape": shape, "size": size, "material": material, "castShadows": False}
    o = {"name": name, "position": [round(v, 2) for v in pos]}
    if rot:
        o["rotation"] = rot
    o["components"] = [{"type": "MeshPrimitive", "fields": fields}]
    return o


def group(name, pos, children, yaw=0.0):
    return {"name": name, "position": [round(v, 2) for v in pos], "rotation": [0, round(yaw, 1), 0],
            "children": children}


def belt_points(rng, count, spacing):
    """Points around the play area, not too close to one another."""
    points = []
    tries = 0
    while len(points) < count and tries < count * 60:
        tries += 1
        x, z = rng.uniform(-LIMIT, LIMIT), rng.uniform(-LIMIT, LIMIT)
        if PLAY[0] < x < PLAY[1] and PLAY[2] < z < PLAY[3]:
            continue
        if any((x - px) ** 2 + (z - pz) ** 2 < spacing ** 2 for px, pz in points):
            continue
        points.append((x, z))
    return points


def pine(rng, i, x, z, snowy):
    h = rng.uniform(9, 15)
    kids = [mesh("Trunk", "Cylinder", [0.9, h * 0.35, 0.9], "#5d4030", [0, h * 0.17, 0])]
    for k, (w, y) in enumerate(((h * 0.55, h * 0.42), (h * 0.42, h * 0.62), (h * 0.26, h * 0.8))):
        kids.append(mesh(f"Needles{k}", "Sphere", [w, h * 0.34, w], "#24513a", [0, y, 0]))
    if snowy:
        kids.append(mesh("Snow", "Sphere", [h * 0.2, h * 0.12, h * 0.2], "#f4f8fc", [0, h * 0.9, 0]))
    return group(f"Pine{i:03d}", [x, 0, z], kids, rng.uniform(0, 360))


def leafy(rng, i, x, z):
    h = rng.uniform(7, 11)
    crown = rng.choice(["#3f7d2f", "#4c8a34", "#35692a", "#5a8f3a"])
    return group(f"Tree{i:03d}", [x, 0, z], [
        mesh("Trunk", "Cylinder", [0.9, h * 0.55, 0.9], "#6b4a33", [0, h * 0.27, 0]),
        mesh("Crown", "Sphere", [h * 0.75, h * 0.6, h * 0.75], crown, [0, h * 0.7, 0]),
        mesh("Crown2", "Sphere", [h * 0.5, h * 0.45, h * 0.5], crown, [h * 0.2, h * 0.9, h * 0.1]),
    ], rng.uniform(0, 360))


def cactus(rng, i, x, z):
    h = rng.uniform(4, 7)
    green = "#5f8f43"
    kids = [mesh("Stem", "Capsule", [0.9, h, 0.9], green, [0, h / 2, 0])]
    for side in (-1, 1):
        if rng.random() < 0.8:
            y = rng.uniform(h * 0.35, h * 0.6)
            kids.append(mesh("Arm", "Capsule", [0.6, 1.4, 0.6], green, [side * 0.9, y, 0], [0, 0, 90]))
            kids.append(mesh("ArmUp", "Capsule", [0.6, 2.0, 0.6], green, [side * 1.5, y + 0.9, 0]))
    return group(f"Cactus{i:03d}", [x, 0, z], kids, rng.uniform(0, 360))


def rock(rng, i, x, z, color):
    s = rng.uniform(2, 6)
    return group(f"Rock{i:03d}", [x, 0, z], [
        mesh("Stone", "Sphere", [s * 1.3, s * 0.7, s], color, [0, s * 0.2, 0]),
        mesh("Stone2", "Sphere", [s * 0.7, s * 0.5, s * 0.8], color, [s * 0.5, s * 0.1, s * 0.3]),
    ], rng.uniform(0, 360))


def mound(rng, i, x, z, color, name):
    w = rng.uniform(25, 60)
    return mesh(f"{name}{i:03d}", "Sphere", [w, rng.uniform(6, 14), w * rng.uniform(0.6, 1.2)], color, [x, -1, z],
                [0, rng.uniform(0, 360), 0])


def house(rng, i, x, z, wall, roof, tall=False):
    w, d = rng.uniform(8, 14), rng.uniform(8, 12)
    h = rng.uniform(14, 40) if tall else rng.uniform(4, 6)
    kids = [mesh("Walls", "Box", [w, h, d], wall, [0, h / 2, 0], material="facade_" + wall[1:] if tall else None),
            mesh("Door", "Box", [1.6, 2.4, 0.1], "#4e342e", [0, 1.2, d / 2 + 0.05])]
    if tall:
        kids.append(mesh("Roof", "Box", [w + 0.6, 0.6, d + 0.6], roof, [0, h + 0.3, 0]))
    else:
        side = math.hypot(w / 2, 2.2)
        kids += [mesh("RoofL", "Box", [side, 0.4, d + 1], roof, [-w / 4, h + 1.0, 0], [0, 0, 24]),
                 mesh("RoofR", "Box", [side, 0.4, d + 1], roof, [w / 4, h + 1.0, 0], [0, 0, -24])]
        for k, wx in enumerate((-w / 3, w / 3)):
            kids.append(mesh(f"Window{k}", "Box", [1.4, 1.2, 0.1], "#9fc6e8", [wx, h * 0.55, d / 2 + 0.05]))
    return group(f"House{i:03d}", [x, 0, z], kids, rng.choice([0, 90, 180, 270]) + rng.uniform(-8, 8))


def roads(scene, color_edge):
    """The level's road network: a strip per straight piece, with its shoulder, and a round
    patch at each joint so that bends have no gaps."""
    out = []
    for road in level_layout.roads(scene):
        width = road["width"]
        points = road["points"]
        for k, ((x0, z0), (x1, z1)) in enumerate(zip(points, points[1:])):
            length = math.hypot(x1 - x0, z1 - z0)
            if length < 0.01:
                continue
            heading = round(math.degrees(math.atan2(x1 - x0, z1 - z0)), 2)
            mid = [(x0 + x1) / 2, 0, (z0 + z1) / 2]
            name = f"{road['name']}_{k}"
            out.append(mesh(name, "Plane", [width, 0, round(length, 2)], "#ffffff", [mid[0], 0.035, mid[2]],
                            [0, heading, 0], material="road"))
            out.append(mesh(name + "Shoulder", "Plane", [width + 4, 0, round(length + 4, 2)], color_edge,
                            [mid[0], 0.025, mid[2]], [0, heading, 0]))
        for k, (x, z) in enumerate(points[1:-1]):
            out.append(mesh(f"{road['name']}_Joint{k}", "Cylinder", [width + 4, 0.01, width + 4], color_edge,
                            [x, 0.03, z]))
    return out


# What stands beside each environment's roads, every ROADSIDE_EVERY metres, alternately left
# and right, ROADSIDE_OFFSET metres from the road's centre line: clear of the road, the lucky
# boxes and the missions' obstacles.
ROADSIDE_EVERY = 45.0
ROADSIDE_OFFSET = 14.5


def lamp_post(name, x, z, yaw):
    return group(name, [x, 0, z], [mesh("Pole", "Cylinder", [0.25, 6, 0.25], "#5f6a72", [0, 3, 0]),
                                   mesh("Arm", "Box", [0.15, 0.15, 1.6], "#5f6a72", [0, 5.9, -0.7]),
                                   mesh("Lamp", "Box", [0.5, 0.25, 0.7], "#fff3c4", [0, 5.8, -1.4])], yaw)


def fence(name, x, z, yaw):
    return group(name, [x, 0, z], [mesh("PostA", "Box", [0.2, 1.2, 0.2], "#6d5238", [0, 0.6, -2]),
                                   mesh("PostB", "Box", [0.2, 1.2, 0.2], "#6d5238", [0, 0.6, 2]),
                                   mesh("Rail", "Box", [0.1, 0.15, 4.2], "#8a6a48", [0, 0.9, 0]),
                                   mesh("Rail2", "Box", [0.1, 0.15, 4.2], "#8a6a48", [0, 0.45, 0])], yaw)


def marker_post(name, x, z, yaw):
    return group(name, [x, 0, z], [mesh("Post", "Box", [0.2, 1.1, 0.2], "#f2f2f2", [0, 0.55, 0]),
                                   mesh("Band", "Box", [0.22, 0.2, 0.22], "#e53935", [0, 0.9, 0])], yaw)


def sign(name, x, z, yaw, colour):
    return group(name, [x, 0, z], [mesh("Pole", "Cylinder", [0.12, 2.4, 0.12], "#8e8e8e", [0, 1.2, 0]),
                                   mesh("Plate", "Box", [1.0, 0.7, 0.06], colour, [0, 2.4, 0])], yaw)


ROADSIDE = {"snow": (lamp_post, marker_post), "forest": (fence, sign), "desert": (marker_post, sign),
            "town": (lamp_post, sign)}


def roadside(scene, kind):
    """Props along every road of the level, one group per road."""
    first, second = ROADSIDE[kind]
    out = []
    for road in level_layout.roads(scene):
        points = road["points"]
        props, walked, k = [], ROADSIDE_EVERY / 2, 0
        total = sum(math.hypot(x1 - x0, z1 - z0) for (x0, z0), (x1, z1) in zip(points, points[1:]))
        while walked < total:
            (x, z), heading = level_layout.along(points, walked)
            h = math.radians(heading)
            side = ROADSIDE_OFFSET if k % 2 == 0 else -ROADSIDE_OFFSET
            px, pz = x + side * math.cos(h), z - side * math.sin(h)
            if all(level_layout.distance_to_road((px, pz), r) > r["width"] / 2 + 4 for r in level_layout.roads(scene)):
                yaw = round(heading + (90 if side > 0 else -90), 1)
                build = first if k % 3 else second
                props.append(build(f"Prop{len(props):03d}", px, pz, yaw) if build is not sign else
                             sign(f"Prop{len(props):03d}", px, pz, yaw, "#1565c0" if kind != "forest" else "#2e7d32"))
            walked += ROADSIDE_EVERY
            k += 1
        if props:
            out.append({"name": f"{road['name']}_Roadside", "position": [0, 0, 0], "children": props})
    return out


def scenery(kind, seed):
    rng = random.Random(seed)
    kids = []
    if kind == "snow":
        kids += roads(SCENE_OF["snow"], "#c9d3dd")
        kids += [pine(rng, i, x, z, True) for i, (x, z) in enumerate(belt_points(rng, 110, 22))]
        kids += [mound(rng, i, x, z, "#f2f6fa", "Drift") for i, (x, z) in enumerate(belt_points(rng, 14, 80))]
        kids += [house(rng, i, x, z, "#8d6e63", "#eef3f7") for i, (x, z) in enumerate(belt_points(rng, 8, 60))]
    elif kind == "forest":
        kids += roads(SCENE_OF["forest"], "#5b5140")
        pts = belt_points(rng, 150, 18)
        kids += [(pine(rng, i, x, z, False) if i % 3 == 0 else leafy(rng, i, x, z)) for i, (x, z) in enumerate(pts)]
        kids += [rock(rng, i, x, z, "#7b7b74") for i, (x, z) in enumerate(belt_points(rng, 20, 40))]
        kids += [house(rng, i, x, z, "#c9b48f", "#7b3b2a") for i, (x, z) in enumerate(belt_points(rng, 8, 60))]
    elif kind == "desert":
        kids += roads(SCENE_OF["desert"], "#c6a466")
        kids += [mound(rng, i, x, z, "#e0c184", "Dune") for i, (x, z) in enumerate(belt_points(rng, 24, 70))]
        kids += [cactus(rng, i, x, z) for i, (x, z) in enumerate(belt_points(rng, 60, 25))]
        kids += [rock(rng, i, x, z, "#b07a4f") for i, (x, z) in enumerate(belt_points(rng, 30, 35))]
        kids += [house(rng, i, x, z, "#d8b48a", "#b8865b") for i, (x, z) in enumerate(belt_points(rng, 6, 70))]
    else:  # the free-roam town
        kids += roads(SCENE_OF["town"], "#59705a")
        walls = ["#b0bec5", "#cfd8dc", "#d7ccc8", "#a1887f", "#90a4ae"]
        kids += [house(rng, i, x, z, rng.choice(walls), "#546e7a", tall=True)
                 for i, (x, z) in enumerate(belt_points(rng, 40, 40))]
        kids += [leafy(rng, i, x, z) for i, (x, z) in enumerate(belt_points(rng, 60, 20))]
    scene = SCENE_OF[kind]
    kids += roadside(scene, kind)
    # Everything stands on the terrain (the roads keep to its flat ground).
    for kid in kids:
        x, _, z = kid["position"]
        kid["position"][1] = round(kid["position"][1] + level_layout.terrain_height(scene, x, z), 2)
    return {"prefab": f"scenery_{kind}", "root": {"name": "Scenery", "children": kids}}


def facade_materials():
    """Tall buildings show rows of windows on their walls' colour."""
    out = {}
    for wall in ["#b0bec5", "#cfd8dc", "#d7ccc8", "#a1887f", "#90a4ae"]:
        h = wall[1:]
        rgb = [round(int(h[i:i + 2], 16) / 255, 3) for i in (0, 2, 4)]
        out[f"facade_{h}"] = {"color": rgb + [1], "mainTexture": "window", "mainTextureScale": [2, 6]}
    return out


def write(path, document, **dump):
    """Writes a generated file under assets/ (or --out), marked with this script."""
    path = scene_registry.output_path(Path(path))
    path.parent.mkdir(parents=True, exist_ok=True)
    with open(path, "w") as f:
        json.dump({"generator": GENERATOR, **document}, f, **dump)
        f.write("\n")


def main():
    for kind, seed in (("snow", 11), ("forest", 12), ("desert", 13), ("town", 14)):
        write(os.path.join(OUT, f"scenery_{kind}.prefab.json"), scenery(kind, seed), separators=(",", ":"))
    mats = os.path.join(ROOT, "assets", "materials")
    materials = facade_materials()
    # Road strips: the road pattern across, its dashes repeating along the strip.
    materials["road"] = {"color": [1, 1, 1, 1], "mainTexture": "road", "mainTextureScale": [1, 60]}
    for name, m in materials.items():
        write(os.path.join(mats, f"{name}.mat.json"), m, indent=1)
    print("wrote scenery_{snow,forest,desert,town}.prefab.json and the facade materials")


if __name__ == "__main__":
    main()
