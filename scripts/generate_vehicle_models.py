#!/usr/bin/env python3
"""Writes the vehicles' models as glTF 2.0 files in assets/models/ (one .gltf with its buffer
embedded per kind), built from boxes and side profiles since no modeller is at hand; a
modeller's file with the same node and material names replaces one.

Each file has two nodes: "body" (shell, cabin with windows, bumpers, lights; in the vehicle's
frame, +z forward, y up, the wheel centres at y = -0.25) and "wheel" (one wheel, its axle along
y, radius 0.36 m). Materials are named after their role, which the game colours by:
"paint" takes the vehicle's paint, "taillight" brightens when braking, "lightbar_red" and
"lightbar_blue" flash; the others ("glass", "trim", "headlight", "tyre", "rim", "chrome") keep
their base colour.

    python3 scripts/generate_vehicle_models.py   # rewrites assets/models/*.gltf
"""
import base64
import json
import math
import struct
from pathlib import Path

OUT = Path(__file__).resolve().parent.parent / "assets" / "models"

MATERIALS = {
    "paint": (0.8, 0.8, 0.8), "glass": (0.10, 0.14, 0.20), "trim": (0.12, 0.12, 0.13),
    "headlight": (1.0, 0.96, 0.82), "taillight": (0.55, 0.05, 0.04), "tyre": (0.07, 0.07, 0.07),
    "rim": (0.72, 0.74, 0.78), "chrome": (0.85, 0.86, 0.88), "lightbar_red": (0.9, 0.1, 0.1),
    "lightbar_blue": (0.1, 0.25, 0.95),
}


class Mesh:
    """Triangles grouped by material, flat-shaded (each face its own vertices)."""

    def __init__(self):
        self.parts = {}

    def tri(self, mat, a, b, c):
        n = normal(a, b, c)
        if n is None:
            return
        self.parts.setdefault(mat, []).append((a, b, c, n))

    def quad(self, mat, a, b, c, d):
        self.tri(mat, a, b, c)
        self.tri(mat, a, c, d)

    def shape(self, centre, build):
        """Builds one convex solid and turns its faces outward from its centre."""
        part = Mesh()
        build(part)
        fix_winding(part, centre)
        merge(self, part)

    def box(self, mat, centre, size):
        self.shape(centre, lambda m: m._box(mat, centre, size))

    def prism(self, mat, profile, x0, x1):
        centre = ((x0 + x1) / 2, sum(y for _, y in profile) / len(profile), sum(z for z, _ in profile) / len(profile))
        self.shape(centre, lambda m: m._prism(mat, profile, x0, x1))

    def cylinder(self, mat, cap_mat, radius, width, segments=14):
        self.shape((0, 0, 0), lambda m: m._cylinder(mat, cap_mat, radius, width, segments))

    def _box(self, mat, centre, size):
        cx, cy, cz = centre
        hx, hy, hz = size[0] / 2, size[1] / 2, size[2] / 2
        p = [(cx + sx * hx, cy + sy * hy, cz + sz * hz) for sx in (-1, 1) for sy in (-1, 1) for sz in (-1, 1)]
        # index = 4*(sx>0) + 2*(sy>0) + (sz>0)
        faces = [(4, 6, 7, 5), (0, 1, 3, 2), (2, 3, 7, 6), (0, 4, 5, 1), (1, 5, 7, 3), (0, 2, 6, 4)]
        for f in faces:
            self.quad(mat, *(p[i] for i in f))

    def _prism(self, mat, profile, x0, x1):
        """A side profile (convex, (z, y) points counter-clockwise seen from +x) extruded from x0 to x1."""
        n = len(profile)
        right = [(x1, y, z) for z, y in profile]
        left = [(x0, y, z) for z, y in profile]
        for i in range(1, n - 1):
            self.tri(mat, right[0], right[i], right[i + 1])
            self.tri(mat, left[0], left[i + 1], left[i])
        for i in range(n):
            j = (i + 1) % n
            self.quad(mat, left[i], left[j], right[j], right[i])

    def _cylinder(self, mat, cap_mat, radius, width, segments):
        """Along y, centred at the origin; the caps in cap_mat."""
        h = width / 2
        ring = [(radius * math.cos(2 * math.pi * i / segments), radius * math.sin(2 * math.pi * i / segments))
                for i in range(segments)]
        for i in range(segments):
            (xa, za), (xb, zb) = ring[i], ring[(i + 1) % segments]
            self.quad(mat, (xa, -h, za), (xb, -h, zb), (xb, h, zb), (xa, h, za))
            self.tri(cap_mat, (0, h, 0), (xb, h, zb), (xa, h, za))
            self.tri(cap_mat, (0, -h, 0), (xa, -h, za), (xb, -h, zb))


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def normal(a, b, c):
    u, v = sub(b, a), sub(c, a)
    n = (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])
    length = math.sqrt(sum(x * x for x in n))
    return None if length < 1e-9 else tuple(x / length for x in n)


def fix_winding(mesh, centre):
    """Turns every face to point away from `centre`, whatever order its corners came in."""
    for mat, tris in mesh.parts.items():
        fixed = []
        for a, b, c, n in tris:
            mid = tuple((a[i] + b[i] + c[i]) / 3 for i in range(3))
            if sum((mid[i] - centre[i]) * n[i] for i in range(3)) < 0:
                a, c, n = c, a, tuple(-x for x in n)
            fixed.append((a, b, c, n))
        mesh.parts[mat] = fixed


# Per kind: body length, width, shell height, bonnet (front) and boot (rear) lengths, cabin
# profile ((z, y) from the rear up over the roof to the front), wheel rim colour, extras.
def body(kind):
    m = Mesh()
    k = KINDS[kind]
    L, W, H = k["length"], k["width"], k["height"]
    bottom = -0.32
    top = bottom + H
    # The shell: a wedge that narrows at the nose, in paint.
    nose = k.get("nose", 0.12)
    shell = [(-L / 2, bottom), (L / 2, bottom), (L / 2, top - nose), (L / 2 - 0.35, top), (-L / 2 + 0.1, top),
             (-L / 2, top - 0.08)]
    parts = []
    m.prism("paint", shell, -W / 2, W / 2)
    parts.append(("shell", (0, (bottom + top) / 2, 0)))
    # The cabin: its glass all round, a roof and pillars in paint.
    if k.get("cabin"):
        cab = [(z, top + y) for z, y in k["cabin"]]
        inset = k.get("cabin_inset", 0.1)
        m.prism("glass", cab, -W / 2 + inset, W / 2 - inset)
        roof_y = max(y for _, y in cab)
        zs = [z for z, y in cab if y >= roof_y - 1e-6]
        rz0, rz1 = min(zs), max(zs)
        m.box("paint", (0, roof_y + 0.03, (rz0 + rz1) / 2), (W - 2 * inset + 0.04, 0.06, rz1 - rz0 + 0.08))
        # B pillars split the side windows.
        mid = (rz0 + rz1) / 2 - 0.1
        for side in (-1, 1):
            m.box("paint", (side * (W / 2 - inset + 0.005), top + (roof_y - top) / 2, mid),
                  (0.03, roof_y - top, 0.12))
    # A pickup's bed, a truck's box, a van's tall body.
    for extra in k.get("extras", []):
        m.box(extra[0], extra[1], extra[2])
    # Bumpers, lights, grille.
    m.box("trim", (0, bottom + 0.1, L / 2 + 0.04), (W + 0.04, 0.2, 0.16))
    m.box("trim", (0, bottom + 0.1, -L / 2 - 0.04), (W + 0.04, 0.2, 0.16))
    light_y = top - nose - 0.1
    for side in (-1, 1):
        m.box("headlight", (side * (W / 2 - 0.28), light_y, L / 2 + 0.005), (0.36, 0.12, 0.04))
        m.box("taillight", (side * (W / 2 - 0.25), top - 0.16, -L / 2 - 0.005), (0.34, 0.12, 0.04))
    m.box("trim", (0, light_y - 0.02, L / 2 + 0.01), (W * 0.4, 0.12, 0.03))
    # Wheel arches: dark wells above the wheels.
    for z in (1.35, -1.3):
        for side in (-1, 1):
            m.box("trim", (side * (W / 2 + 0.005), bottom + 0.12, z), (0.02, 0.22, 0.86))
    if k.get("lightbar"):
        roof_y = max(y for _, y in k["cabin"]) + top + 0.06
        cz = sum(z for z, _ in k["cabin"]) / len(k["cabin"])
        m.box("trim", (0, roof_y + 0.03, cz), (1.1, 0.05, 0.3))
        m.box("lightbar_red", (-0.3, roof_y + 0.1, cz), (0.5, 0.1, 0.24))
        m.box("lightbar_blue", (0.3, roof_y + 0.1, cz), (0.5, 0.1, 0.24))
    if k.get("spoiler"):
        zs = -L / 2 + 0.15
        m.box("trim", (0, top + 0.2, zs), (W - 0.1, 0.04, 0.3))
        for side in (-1, 1):
            m.box("trim", (side * (W / 2 - 0.3), top + 0.1, zs), (0.05, 0.2, 0.1))
    return m


def merge(into, other):
    for mat, tris in other.parts.items():
        into.parts.setdefault(mat, []).extend(tris)


def wheel(kind):
    m = Mesh()
    rim = KINDS[kind].get("rim", "rim")
    m.cylinder("tyre", "tyre", 0.36, 0.3, segments=16)
    # The rim stands a little proud of the tyre's walls, so that it shows on both sides.
    m.cylinder(rim, rim, 0.22, 0.32, segments=12)
    return m


def cabin(rear, rise, roof_rear, roof_front, front):
    """A cabin profile: from the rear glass foot over the roof to the windscreen foot."""
    return [(rear, 0.0), (front, 0.0), (roof_front, rise), (roof_rear, rise)]


KINDS = {
    "hatchback": dict(length=3.9, width=1.74, height=0.62, cabin=cabin(-1.75, 0.52, -1.6, 0.35, 1.05)),
    "saloon": dict(length=4.4, width=1.8, height=0.6, cabin=cabin(-1.3, 0.48, -0.75, 0.45, 1.15)),
    "estate": dict(length=4.5, width=1.8, height=0.62, cabin=cabin(-2.05, 0.5, -2.0, 0.45, 1.2)),
    "coupe": dict(length=4.3, width=1.8, height=0.55, cabin=cabin(-1.2, 0.42, -0.6, 0.25, 1.0)),
    "suv": dict(length=4.5, width=1.9, height=0.85, nose=0.2, cabin=cabin(-2.05, 0.58, -1.95, 0.6, 1.25)),
    "pickup": dict(length=4.9, width=1.9, height=0.8, nose=0.2, cabin=cabin(-0.4, 0.55, -0.35, 0.75, 1.3),
                   extras=[("trim", (0, 0.49, -1.6), (1.7, 0.04, 1.9))]),
    "sports": dict(length=4.3, width=1.88, height=0.48, nose=0.2, cabin=cabin(-0.9, 0.36, -0.35, 0.2, 0.85),
                   spoiler=True, rim="chrome"),
    "muscle": dict(length=4.7, width=1.9, height=0.58, nose=0.05, cabin=cabin(-1.1, 0.4, -0.55, 0.15, 0.75),
                   extras=[("trim", (0, 0.27, 1.3), (0.5, 0.08, 0.9))], rim="chrome"),
    "rally": dict(length=4.0, width=1.8, height=0.62, cabin=cabin(-1.7, 0.5, -1.55, 0.3, 1.0), spoiler=True),
    "van": dict(length=4.8, width=1.9, height=1.0, nose=0.3, cabin=cabin(-2.35, 0.7, -2.3, 1.2, 1.7)),
    "supercar": dict(length=4.5, width=1.95, height=0.42, nose=0.25, cabin=cabin(-0.7, 0.34, -0.2, 0.35, 1.1),
                     spoiler=True, rim="chrome"),
    "compact": dict(length=3.5, width=1.66, height=0.62, cabin=cabin(-1.6, 0.56, -1.45, 0.4, 0.95)),
    "roadster": dict(length=4.0, width=1.78, height=0.5, cabin=cabin(-0.5, 0.22, -0.4, 0.15, 0.35), cabin_inset=0.2,
                     extras=[("trim", (-0.3, 0.22, -0.85), (1.2, 0.06, 0.5))], rim="chrome"),
    "truck": dict(length=4.9, width=1.95, height=0.9, nose=0.15, cabin=cabin(0.6, 0.75, 0.65, 1.8, 1.95),
                  extras=[("trim", (0, 0.95, -0.95), (1.95, 1.35, 2.9))]),
    "police": dict(length=4.5, width=1.82, height=0.6, cabin=cabin(-1.3, 0.5, -0.8, 0.45, 1.15), lightbar=True),
    "racer": dict(length=4.4, width=1.9, height=0.46, nose=0.22, cabin=cabin(-0.8, 0.34, -0.3, 0.15, 0.8),
                  spoiler=True, rim="chrome"),
}


def gltf(kind):
    meshes, nodes, accessors, views = [], [], [], []
    blob = bytearray()
    mats = list(MATERIALS)

    def add_view(data, target):
        while len(blob) % 4:
            blob.append(0)
        views.append({"buffer": 0, "byteOffset": len(blob), "byteLength": len(data), "target": target})
        blob.extend(data)
        return len(views) - 1

    for name, mesh in (("body", body(kind)), ("wheel", wheel(kind))):
        prims = []
        for mat in sorted(mesh.parts, key=mats.index):
            tris = mesh.parts[mat]
            pos, nor, idx = [], [], []
            for a, b, c, n in tris:
                for p in (a, b, c):
                    idx.append(len(pos))
                    pos.append(p)
                    nor.append(n)
            lo = [min(p[i] for p in pos) for i in range(3)]
            hi = [max(p[i] for p in pos) for i in range(3)]
            pv = add_view(b"".join(struct.pack("<3f", *p) for p in pos), 34962)
            nv = add_view(b"".join(struct.pack("<3f", *n) for n in nor), 34962)
            iv = add_view(b"".join(struct.pack("<H", i) for i in idx), 34963)
            accessors.append({"bufferView": pv, "componentType": 5126, "count": len(pos), "type": "VEC3",
                              "min": [round(x, 6) for x in lo], "max": [round(x, 6) for x in hi]})
            accessors.append({"bufferView": nv, "componentType": 5126, "count": len(nor), "type": "VEC3"})
            accessors.append({"bufferView": iv, "componentType": 5123, "count": len(idx), "type": "SCALAR"})
            n = len(accessors)
            prims.append({"attributes": {"POSITION": n - 3, "NORMAL": n - 2}, "indices": n - 1,
                          "material": mats.index(mat)})
        meshes.append({"name": name, "primitives": prims})
        nodes.append({"name": name, "mesh": len(meshes) - 1})
    return {
        "asset": {"version": "2.0", "generator": "Torvane scripts/generate_vehicle_models.py"},
        "scene": 0, "scenes": [{"nodes": list(range(len(nodes)))}], "nodes": nodes, "meshes": meshes,
        "materials": [{"name": m, "pbrMetallicRoughness": {"baseColorFactor": [*MATERIALS[m], 1.0],
                                                           "metallicFactor": 0.0, "roughnessFactor": 0.6}}
                      for m in mats],
        "accessors": accessors, "bufferViews": views,
        "buffers": [{"byteLength": len(blob),
                     "uri": "data:application/octet-stream;base64," + base64.b64encode(bytes(blob)).decode()}],
    }


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for kind in KINDS:
        (OUT / f"{kind}.gltf").write_text(json.dumps(gltf(kind), separators=(",", ":")) + "\n")
    print(f"wrote {len(KINDS)} models to {OUT}")


if __name__ == "__main__":
    main()
