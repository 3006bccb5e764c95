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

# The roads keep within +-420; the rim of the ground rises beyond, to +-600.
PLAY = (-420, 420, -420, 420)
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


def solid(o, size, navigation=False):
    """A prop a car cannot drive through: a box collider (no body, so it joins the ground's static
    patch) a little inside the drawn shape, so that grazing a round trunk or stone looks fair.
    Buildings also cut their footprint out of the navigation mesh, so paths go round them."""
    fields = {"size": [round(v, 2) for v in size]}
    if navigation:
        fields["navigationStatic"] = True
    o["components"].append({"type": "BoxCollider", "fields": fields})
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
    kids = [solid(mesh("Trunk", "Cylinder", [0.9, h * 0.35, 0.9], "#5d4030", [0, h * 0.17, 0]), [0.7, h * 0.35, 0.7])]
    for k, (w, y) in enumerate(((h * 0.55, h * 0.42), (h * 0.42, h * 0.62), (h * 0.26, h * 0.8))):
        kids.append(mesh(f"Needles{k}", "Sphere", [w, h * 0.34, w], "#24513a", [0, y, 0]))
    if snowy:
        kids.append(mesh("Snow", "Sphere", [h * 0.2, h * 0.12, h * 0.2], "#f4f8fc", [0, h * 0.9, 0]))
    return group(f"Pine{i:03d}", [x, 0, z], kids, rng.uniform(0, 360))


def leafy(rng, i, x, z):
    h = rng.uniform(7, 11)
    crown = rng.choice(["#3f7d2f", "#4c8a34", "#35692a", "#5a8f3a"])
    return group(f"Tree{i:03d}", [x, 0, z], [
        solid(mesh("Trunk", "Cylinder", [0.9, h * 0.55, 0.9], "#6b4a33", [0, h * 0.27, 0]), [0.7, h * 0.55, 0.7]),
        mesh("Crown", "Sphere", [h * 0.75, h * 0.6, h * 0.75], crown, [0, h * 0.7, 0]),
        mesh("Crown2", "Sphere", [h * 0.5, h * 0.45, h * 0.5], crown, [h * 0.2, h * 0.9, h * 0.1]),
    ], rng.uniform(0, 360))


def cactus(rng, i, x, z):
    h = rng.uniform(4, 7)
    green = "#5f8f43"
    kids = [solid(mesh("Stem", "Capsule", [0.9, h, 0.9], green, [0, h / 2, 0]), [0.7, h, 0.7])]
    for side in (-1, 1):
        if rng.random() < 0.8:
            y = rng.uniform(h * 0.35, h * 0.6)
            kids.append(mesh("Arm", "Capsule", [0.6, 1.4, 0.6], green, [side * 0.9, y, 0], [0, 0, 90]))
            kids.append(mesh("ArmUp", "Capsule", [0.6, 2.0, 0.6], green, [side * 1.5, y + 0.9, 0]))
    return group(f"Cactus{i:03d}", [x, 0, z], kids, rng.uniform(0, 360))


def rock(rng, i, x, z, color):
    s = rng.uniform(2, 6)
    return group(f"Rock{i:03d}", [x, 0, z], [
        solid(mesh("Stone", "Sphere", [s * 1.3, s * 0.7, s], color, [0, s * 0.2, 0]), [s * 0.95, s * 0.5, s * 0.72]),
        mesh("Stone2", "Sphere", [s * 0.7, s * 0.5, s * 0.8], color, [s * 0.5, s * 0.1, s * 0.3]),
    ], rng.uniform(0, 360))


def mound(rng, i, x, z, color, name):
    w = rng.uniform(25, 60)
    return mesh(f"{name}{i:03d}", "Sphere", [w, rng.uniform(6, 14), w * rng.uniform(0.6, 1.2)], color, [x, -1, z],
                [0, rng.uniform(0, 360), 0])


def house(rng, i, x, z, wall, roof, tall=False):
    w, d = rng.uniform(8, 14), rng.uniform(8, 12)
    h = rng.uniform(14, 40) if tall else rng.uniform(4, 6)
    kids = [solid(mesh("Walls", "Box", [w, h, d], wall, [0, h / 2, 0], material="facade_" + wall[1:] if tall else None),
                  [w, h, d], navigation=True),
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


# Each environment's road paint: surface, verge, edge lines and centre dashes (None: not painted).
ROAD_LOOKS = {
    "snow": ("#5b6168", "#dfe6ee", "#f4f4f4", "#f2c230"),
    "forest": ("#6b5a45", "#4f5e37", None, None),
    "desert": ("#c9a66b", "#b88f55", None, "#eee1c4"),
    "town": ("#4a4e54", "#b7b7b2", "#f4f4f4", "#f4f4f4"),
}
VERGE = 2.0      # metres of verge (or kerb) beside each edge
LIFTS = {"Surface": 0.07, "Verges": 0.05, "EdgeLines": 0.1, "CentreLines": 0.1}


def band_points(scene, road, offset, lift):
    """A band's centre line `offset` metres right of a road's centre line, lying on the terrain
    `lift` metres up (never below the ground across a road's half width)."""
    out = []
    pts = road.xz + ([road.xz[0]] if road.loop else [])
    for i, (x, z) in enumerate(pts):
        a, b = pts[max(i - 1, 0)], pts[min(i + 1, len(pts) - 1)]
        if road.loop and i == 0:
            a = road.xz[-1]
        if road.loop and i == len(pts) - 1:
            b = road.xz[1]
        dx, dz = b[0] - a[0], b[1] - a[1]
        length = math.hypot(dx, dz) or 1.0
        rx, rz = dz / length, -dx / length
        px, pz = x + rx * offset, z + rz * offset
        half = road.width / 2
        ground = max(level_layout.terrain_height(scene, px + rx * k, pz + rz * k) for k in (-half / 2, 0, half / 2))
        out.append([round(px, 2), round(ground + lift, 2), round(pz, 2)])
    return out


def strip(name, lines, widths, colour, dash=0.0, gap=0.0):
    points, starts = [], []
    for line in lines:
        starts.append(len(points))
        points.extend(line)
    fields = {"points": points, "starts": starts, "widths": widths, "color": colour}
    if dash:
        fields.update(dash=dash, gap=gap)
    return {"name": name, "position": [0, 0, 0], "components": [{"type": "RoadStrip", "fields": fields}]}


def roads(scene, kind):
    """The level's road network drawn on the terrain: one strip per paint over every road."""
    surface, verge, edge, centre = ROAD_LOOKS[kind]
    net = list(level_layout.roads(scene).values())
    bands = {"Surface": ([], []), "Verges": ([], []), "EdgeLines": ([], []), "CentreLines": ([], [])}

    def add(band, road, offset, width):
        lines, widths = bands[band]
        lines.append(band_points(scene, road, offset, LIFTS[band]))
        widths.append(width)
    for r in net:
        add("Surface", r, 0.0, r.width)
        for side in (-1, 1):
            add("Verges", r, side * (r.width / 2 + VERGE / 2 - 0.2), VERGE + 0.4)
            if edge:
                add("EdgeLines", r, side * (r.width / 2 - 0.45), 0.18)
        if centre and r.width >= 10:
            add("CentreLines", r, 0.0, 0.16)
    out = [strip("RoadSurface", *bands["Surface"], surface), strip("RoadVerges", *bands["Verges"], verge)]
    if edge:
        out.append(strip("RoadEdgeLines", *bands["EdgeLines"], edge))
    if centre and bands["CentreLines"][0]:
        out.append(strip("RoadCentreLines", *bands["CentreLines"], centre, dash=3.0, gap=6.0))
    return [group("Roads", [0, 0, 0], out)]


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


def beside(road, d, offset):
    """The scene point `offset` metres right of a road's centre line `d` metres along it, and the
    road's heading there."""
    (x, z), _, heading = road.at(d)
    h = math.radians(heading)
    return (x + offset * math.cos(h), z - offset * math.sin(h)), heading


def clear_of_roads(scene, p, margin):
    return level_layout.road_distance(scene, p) > margin and abs(p[0]) < LIMIT and abs(p[1]) < LIMIT


def roadside(scene, kind):
    """Posts, lamps, fences and signs along every road of the level, one group per road."""
    first, second = ROADSIDE[kind]
    out = []
    for road in level_layout.roads(scene).values():
        props, walked, k = [], ROADSIDE_EVERY / 2, 0
        offset = road.width / 2 + ROADSIDE_OFFSET - 6.0
        while walked < road.length:
            side = offset if k % 2 == 0 else -offset
            (px, pz), heading = beside(road, walked, side)
            if clear_of_roads(scene, (px, pz), 4.0 + ROADSIDE_OFFSET - 6.0 - 0.5):
                yaw = round(heading + (90 if side > 0 else -90), 1)
                build = first if k % 3 else second
                props.append(build(f"Prop{len(props):03d}", px, pz, yaw) if build is not sign else
                             sign(f"Prop{len(props):03d}", px, pz, yaw, "#1565c0" if kind != "forest" else "#2e7d32"))
            walked += ROADSIDE_EVERY
            k += 1
        if props:
            out.append({"name": f"{road.name}_Roadside", "position": [0, 0, 0], "children": props})
    return out


def spots_along(scene, rng, every, near, far, margin, keep_out=()):
    """Points beside the roads, about `every` metres apart along each side, `near` to `far`
    metres from the centre line, at least `margin` metres from every road's edge and outside the
    `keep_out` circles ((x, z, radius))."""
    out = []
    for road in level_layout.roads(scene).values():
        for side in (-1, 1):
            d = rng.uniform(0, every)
            while d < road.length:
                p, _ = beside(road, d, side * rng.uniform(near, far))
                if clear_of_roads(scene, p, margin) and all(math.hypot(p[0] - x, p[1] - z) > r for x, z, r in keep_out):
                    if all((p[0] - q[0]) ** 2 + (p[1] - q[1]) ** 2 > (every * 0.4) ** 2 for q in out[-12:]):
                        out.append(p)
                d += every * rng.uniform(0.7, 1.3)
    return out


def places(scene, kind=None):
    return [p for p in level_layout.level(scene).get("places", []) if kind is None or p["kind"] == kind]


def ring_spots(scene, rng, place, count, margin=9.0):
    """Spots inside a place's circle, clear of the roads."""
    (cx, cz), radius = place["at"], place["radius"]
    out, tries = [], 0
    while len(out) < count and tries < count * 80:
        tries += 1
        a, r = rng.uniform(0, 2 * math.pi), radius * math.sqrt(rng.random())
        p = (cx + r * math.cos(a), cz + r * math.sin(a))
        if clear_of_roads(scene, p, margin) and all(math.dist(p, q) > 16 for q in out):
            out.append(p)
    return out


def facing_road(scene, p):
    """The yaw that turns a building's door toward the nearest road."""
    best = None
    for road in level_layout.roads(scene).values():
        d, s = road.nearest(p)
        if best is None or d < best[0]:
            best = (d, road.at(s)[0])
    (x, z) = best[1]
    return math.degrees(math.atan2(x - p[0], z - p[1]))


def parked_car(rng, i, x, z, yaw):
    colour = rng.choice(["#c62828", "#1565c0", "#f9a825", "#eceff1", "#37474f", "#2e7d32"])
    return group(f"ParkedCar{i:03d}", [x, 0, z], [
        solid(mesh("Body", "Box", [1.9, 0.8, 4.3], colour, [0, 0.6, 0]), [1.9, 1.2, 4.3]),
        mesh("Cabin", "Box", [1.7, 0.6, 2.2], "#9fc6e8", [0, 1.3, -0.2]),
    ], yaw)


def frozen_lake(place, scene):
    (x, z), r = place["at"], place["radius"]
    return mesh("FrozenLake", "Cylinder", [r * 2, 0.05, r * 2], "#cfe7f5",
                [x, level_layout.terrain_height(scene, x, z) + 0.03, z])


def canyon_walls(rng, scene, place):
    """Red rock walls along both sides of the canyon's road."""
    road = level_layout.roads(scene)[place["road"]]
    a, b = place["from"], place["to"]
    out, d, i = [], a, 0
    while d < b:
        for side in (-1, 1):
            p, heading = beside(road, d, side * (road.width / 2 + rng.uniform(9, 12)))
            h = rng.uniform(10, 18)
            out.append(mesh(f"Wall{i:03d}", "Box", [rng.uniform(6, 9), h, rng.uniform(11, 14)], "#a0573a",
                            [p[0], h / 2 - 1, p[1]], [0, round(heading + rng.uniform(-8, 8), 1), 0]))
            i += 1
        d += 10
    return out


def scenery(kind, seed):
    rng = random.Random(seed)
    scene = SCENE_OF[kind]
    kids = []
    keep_out = [(p["at"][0], p["at"][1], p["radius"] + 6) for p in places(scene) if p["kind"] in ("lake", "clearing", "square")]
    if kind == "snow":
        kids += [pine(rng, i, x, z, True) for i, (x, z) in enumerate(spots_along(scene, rng, 26, 15, 45, 9, keep_out))]
        kids += [pine(rng, 500 + i, x, z, True) for i, (x, z) in enumerate(belt_points(rng, 60, 24))
                 if clear_of_roads(scene, (x, z), 12)]
        kids += [mound(rng, i, x, z, "#f2f6fa", "Drift") for i, (x, z) in enumerate(belt_points(rng, 14, 80))
                 if clear_of_roads(scene, (x, z), 40)]
        for v in places(scene, "village"):
            kids += [house(rng, i, x, z, rng.choice(["#8d6e63", "#a1887f", "#6d4c41"]), "#eef3f7")
                     for i, (x, z) in enumerate(ring_spots(scene, rng, v, 14))]
    elif kind == "forest":
        pts = spots_along(scene, rng, 16, 11, 45, 7, keep_out)
        kids += [(pine(rng, i, x, z, False) if i % 3 == 0 else leafy(rng, i, x, z)) for i, (x, z) in enumerate(pts)]
        kids += [leafy(rng, 900 + i, x, z) for i, (x, z) in enumerate(belt_points(rng, 80, 22))
                 if clear_of_roads(scene, (x, z), 12)]
        kids += [rock(rng, i, x, z, "#7b7b74") for i, (x, z) in enumerate(spots_along(scene, rng, 90, 9, 20, 5, keep_out))]
    elif kind == "desert":
        kids += [mound(rng, i, x, z, "#e0c184", "Dune") for i, (x, z) in enumerate(belt_points(rng, 30, 60))
                 if clear_of_roads(scene, (x, z), 35)]
        kids += [cactus(rng, i, x, z) for i, (x, z) in enumerate(spots_along(scene, rng, 45, 12, 40, 8, keep_out))]
        kids += [rock(rng, i, x, z, "#b07a4f") for i, (x, z) in enumerate(spots_along(scene, rng, 70, 12, 35, 8, keep_out))]
        for c in places(scene, "canyon"):
            kids += canyon_walls(rng, scene, c)
        for v in places(scene, "village"):
            kids += [house(rng, i, x, z, "#d8b48a", "#b8865b") for i, (x, z) in enumerate(ring_spots(scene, rng, v, 6))]
    else:  # the free-roam town
        walls = ["#b0bec5", "#cfd8dc", "#d7ccc8", "#a1887f", "#90a4ae"]
        for t in places(scene, "town"):
            kids += [house(rng, i, x, z, rng.choice(walls), "#546e7a", tall=True)
                     for i, (x, z) in enumerate(ring_spots(scene, rng, t, 40, margin=11))]
        kids += [leafy(rng, i, x, z) for i, (x, z) in enumerate(spots_along(scene, rng, 30, 14, 40, 9, keep_out))]
        cars = []
        for road in level_layout.roads(scene).values():
            if not road.spec.get("parking"):
                continue
            d = 20.0
            while d < road.length - 20:
                side = 1 if len(cars) % 2 else -1
                p, heading = beside(road, d, side * (road.width / 2 + 1.4))
                if clear_of_roads(scene, p, -0.6) or level_layout.road_distance(scene, p) > -1.2:
                    cars.append(parked_car(rng, len(cars), p[0], p[1], heading))
                d += rng.uniform(25, 45)
        kids += cars
    for c in places(scene, "cabin"):
        (x, z) = c["at"]
        kids.append(house(rng, 800, x, z, "#795548", "#4e342e"))
        kids[-1]["rotation"][1] = round(facing_road(scene, (x, z)), 1)
    for k in places(scene, "house"):
        (x, z) = k["at"]
        kids.append(house(rng, 850, x, z, "#c9b48f", "#7b3b2a"))
    kids += roadside(scene, kind)
    for kid in kids:
        if kid["name"].startswith("House"):
            kid["rotation"][1] = round(facing_road(scene, (kid["position"][0], kid["position"][2])), 1)
    # Everything stands on the terrain.
    for kid in kids:
        x, _, z = kid["position"]
        if kid.get("children") and kid["name"].endswith("_Roadside"):
            for c in kid["children"]:
                c["position"][1] = round(c["position"][1] + level_layout.terrain_height(scene, c["position"][0], c["position"][2]), 2)
            continue
        kid["position"][1] = round(kid["position"][1] + level_layout.terrain_height(scene, x, z), 2)
    for lake in places(scene, "lake"):
        kids.append(frozen_lake(lake, scene))
    return {"prefab": f"scenery_{kind}", "root": {"name": "Scenery", "children": roads(scene, kind) + kids}}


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
