#!/usr/bin/env python3
"""Writes the interface's icon set as PNG files in assets/sprites/, one per sprite name.

    python3 scripts/generate_sprites.py

Run it by hand after changing a drawing below and commit the PNGs with it; the front end packs
every PNG of the folder into one texture atlas when it starts, and a scene naming a sprite that is
not there is reported by name. Shapes are drawn white or in their own colours: an Image's colour
tints its sprite. Standard library only (zlib for the PNG stream); each pixel is sampled 4 x 4
times for smooth edges.
"""

import math
import struct
import sys
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
OUT = ROOT / "assets" / "sprites"
SAMPLES = 4

# ----------------------------------------------------------------------------------------------
# Shapes: functions of a point (x, y in 0..1, y down) that say whether it is inside.
# ----------------------------------------------------------------------------------------------


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r_out, r_in, start=None, end=None):
    """A band between two radii; with start/end (degrees clockwise from up) only that arc."""
    def inside(x, y):
        d2 = (x - cx) ** 2 + (y - cy) ** 2
        if not (r_in * r_in <= d2 <= r_out * r_out):
            return False
        if start is None:
            return True
        a = math.degrees(math.atan2(x - cx, cy - y)) % 360
        s, e = start % 360, end % 360
        return s <= a <= e if s <= e else a >= s or a <= e
    return inside


def box(x0, y0, x1, y1, r=0.0):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        if r <= 0:
            return True
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def polygon(points):
    def inside(x, y):
        hit = False
        n = len(points)
        for i in range(n):
            (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
            if (ay > y) != (by > y) and x < (bx - ax) * (y - ay) / (by - ay) + ax:
                hit = not hit
        return hit
    return inside


def segment(ax, ay, bx, by, w):
    def inside(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        px, py = ax + t * dx, ay + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= (w / 2) ** 2
    return inside


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def minus(a, b):
    return lambda x, y: a(x, y) and not b(x, y)


def star(cx, cy, r_out, r_in, points=5):
    pts = []
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.pi * i / points
        pts.append((cx + r * math.sin(a), cy - r * math.cos(a)))
    return polygon(pts)


def gear(cx, cy, r_out, r_in, teeth=8):
    body = circle(cx, cy, r_in)
    tooth = []
    for i in range(teeth):
        a = 2 * math.pi * i / teeth
        dx, dy = math.sin(a), -math.cos(a)
        tooth.append(segment(cx + dx * r_in * 0.8, cy + dy * r_in * 0.8, cx + dx * r_out, cy + dy * r_out, 0.13))
    return minus(union(body, *tooth), circle(cx, cy, r_in * 0.42))


# ----------------------------------------------------------------------------------------------
# Colours and drawing
# ----------------------------------------------------------------------------------------------

WHITE = (255, 255, 255, 255)


def hexc(h, a=255):
    h = h.lstrip("#")
    return (int(h[0:2], 16), int(h[2:4], 16), int(h[4:6], 16), a)


def draw(size, layers):
    """Paints (shape, colour) layers in order over a transparent square `size` pixels wide."""
    w, h = size if isinstance(size, tuple) else (size, size)
    rows = []
    offsets = [(i + 0.5) / SAMPLES for i in range(SAMPLES)]
    n = SAMPLES * SAMPLES
    for py in range(h):
        row = bytearray()
        for px in range(w):
            r = g = b = a = 0.0
            for shape, colour in layers:
                hits = 0
                for oy in offsets:
                    y = (py + oy) / h
                    for ox in offsets:
                        if shape((px + ox) / w, y):
                            hits += 1
                if not hits:
                    continue
                ca = colour[3] / 255 * hits / n
                # "over" compositing, straight alpha
                na = ca + a * (1 - ca)
                if na > 0:
                    r = (colour[0] * ca + r * a * (1 - ca)) / na
                    g = (colour[1] * ca + g * a * (1 - ca)) / na
                    b = (colour[2] * ca + b * a * (1 - ca)) / na
                a = na
            row += bytes((int(round(r)), int(round(g)), int(round(b)), int(round(a * 255))))
        rows.append(bytes(row))
    return w, h, rows


def png(w, h, rows):
    raw = b"".join(b"\x00" + r for r in rows)

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xffffffff)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


# ----------------------------------------------------------------------------------------------
# The icon set
# ----------------------------------------------------------------------------------------------

def coin():
    return [(circle(.5, .5, .46), hexc("#e0a800")), (circle(.5, .5, .38), hexc("#f5c542")),
            (box(.44, .28, .56, .72, .03), hexc("#e0a800"))]


def lock():
    return [(minus(ring(.5, .38, .26, .16), box(0, .42, 1, 1)), WHITE),
            (box(.18, .4, .82, .9, .08), WHITE),
            (circle(.5, .6, .07), hexc("#000000", 110)), (box(.47, .6, .53, .76), hexc("#000000", 110))]


def nitrous():
    flame = polygon([(.5, .06), (.72, .42), (.66, .62), (.5, .5), (.34, .62), (.28, .42)])
    return [(box(.32, .46, .68, .94, .1), WHITE), (flame, hexc("#4fc3f7"))]


def pause():
    return [(box(.24, .18, .42, .82, .04), WHITE), (box(.58, .18, .76, .82, .04), WHITE)]


def camera():
    return [(box(.1, .3, .9, .82, .08), WHITE), (box(.34, .18, .62, .34, .03), WHITE),
            (circle(.5, .56, .19), hexc("#000000", 150)), (circle(.5, .56, .12), WHITE)]


def horn():
    bell = polygon([(.14, .4), (.34, .4), (.72, .16), (.72, .84), (.34, .6), (.14, .6)])
    return [(bell, WHITE), (ring(.7, .5, .3, .23, 30, 150), WHITE)]


def settings():
    return [(gear(.5, .5, .46, .32), WHITE)]


def arrow(direction):
    pts = [(.68, .12), (.3, .5), (.68, .88)]
    if direction == "right":
        pts = [(1 - x, y) for x, y in pts]
    return [(union(segment(*pts[0], *pts[1], .16), segment(*pts[1], *pts[2], .16)), WHITE)]


def star_icon():
    return [(star(.5, .53, .47, .2), hexc("#f5c542"))]


def trophy():
    return [(polygon([(.22, .14), (.78, .14), (.72, .46), (.5, .6), (.28, .46)]), hexc("#f5c542")),
            (ring(.22, .3, .16, .09, 180, 360), hexc("#f5c542")), (ring(.78, .3, .16, .09, 0, 180), hexc("#f5c542")),
            (box(.45, .58, .55, .76), hexc("#e0a800")), (box(.3, .76, .7, .88, .03), hexc("#e0a800"))]


def check():
    return [(circle(.5, .5, .47), hexc("#43a047")),
            (union(segment(.27, .52, .44, .7, .12), segment(.44, .7, .75, .33, .12)), WHITE)]


def clock():
    return [(ring(.5, .52, .44, .34), WHITE), (segment(.5, .52, .5, .28, .08), WHITE),
            (segment(.5, .52, .66, .6, .08), WHITE), (box(.42, .02, .58, .1), WHITE)]


def target():
    return [(ring(.5, .5, .46, .36), WHITE), (ring(.5, .5, .26, .16), WHITE), (circle(.5, .5, .07), WHITE)]


def home():
    return [(polygon([(.5, .1), (.92, .5), (.08, .5)]), WHITE), (box(.2, .46, .8, .9, .03), WHITE),
            (box(.42, .62, .58, .9), hexc("#000000", 130))]


def car():
    return [(box(.04, .42, .96, .74, .1), WHITE), (polygon([(.24, .44), (.34, .2), (.68, .2), (.8, .44)]), WHITE),
            (box(.36, .25, .49, .42, .02), hexc("#4fc3f7")), (box(.53, .25, .66, .42, .02), hexc("#4fc3f7")),
            (circle(.26, .76, .12), hexc("#202833")), (circle(.74, .76, .12), hexc("#202833"))]


def dial():
    # The face: a dark disc with marks every 30 km/h along three quarters of a turn.
    layers = [(circle(.5, .5, .49), hexc("#101820", 210)), (ring(.5, .5, .49, .46), hexc("#ffffff", 120))]
    for k in range(9):
        a = math.radians(-135 + 270 * k / 8)
        dx, dy = math.sin(a), -math.cos(a)
        layers.append((segment(.5 + dx * .33, .5 + dy * .33, .5 + dx * .42, .5 + dy * .42, .025), WHITE))
    return layers


def dial_arc():
    # The band the speed fills: from the lower left clockwise over the top to the lower right.
    return [(ring(.5, .5, .5, .42, 225, 135), WHITE)]


def needle():
    return [(polygon([(.5, 0), (.85, .92), (.5, 1), (.15, .92)]), WHITE)]


def card(top, bottom, scenery):
    """An environment or mode card: a sky-to-ground picture with its own motif."""
    return [(box(0, 0, 1, .62, .06), hexc(top)), (box(0, .55, 1, 1, .06), hexc(bottom)), (box(0, .55, 1, .62), hexc(bottom))] + scenery


def tree(x, y, s, colour):
    return [(polygon([(x, y - s), (x + s * .45, y), (x - s * .45, y)]), hexc(colour)),
            (box(x - s * .06, y, x + s * .06, y + s * .25), hexc("#5d4037"))]


def env_snow():
    return card("#9fc3e6", "#eef4fa", tree(.25, .6, .35, "#2e6b57") + tree(.72, .58, .3, "#3b7d68") +
                [(polygon([(.35, .55), (.55, .25), (.78, .55)]), hexc("#ffffff"))])


def env_forest():
    return card("#7aa6c2", "#3d6b35", tree(.2, .62, .4, "#1f5130") + tree(.5, .6, .45, "#2c6b3d") +
                tree(.8, .62, .38, "#1f5130"))


def env_desert():
    sun = [(circle(.76, .24, .12), hexc("#ffd54f"))]
    dunes = [(circle(.28, 1.05, .5), hexc("#e0b25a")), (circle(.85, 1.1, .5), hexc("#d19a3f"))]
    cactus = [(box(.22, .4, .28, .7, .03), hexc("#4c7a34")), (box(.14, .48, .2, .58, .03), hexc("#4c7a34"))]
    return card("#f2c57c", "#e8c27a", sun + dunes + cactus)


def mode_career():
    flag = [(box(.3, .2, .34, .85), WHITE)]
    for i in range(3):
        for j in range(2):
            if (i + j) % 2 == 0:
                flag.append((box(.34 + .12 * i, .2 + .12 * j, .46 + .12 * i, .32 + .12 * j), WHITE))
    return card("#2e6fd8", "#1d4fa8", flag + [(box(.34, .2, .7, .44), hexc("#ffffff", 70))])


def mode_free():
    road = [(polygon([(.42, .55), (.58, .55), (.9, 1), (.1, 1)]), hexc("#455a64")),
            (polygon([(.49, .6), (.51, .6), (.53, .75), (.47, .75)]), hexc("#f5c542")),
            (polygon([(.485, .82), (.515, .82), (.53, .97), (.47, .97)]), hexc("#f5c542"))]
    return card("#66bb6a", "#388e3c", road + tree(.2, .55, .3, "#1f5130") + tree(.82, .55, .26, "#1f5130"))


SPRITES = {
    "coins": (96, coin), "lock": (96, lock), "nitrous": (96, nitrous), "pause": (96, pause),
    "camera": (96, camera), "horn": (96, horn), "settings": (96, settings),
    "arrow_left": (96, lambda: arrow("left")), "arrow_right": (96, lambda: arrow("right")),
    "star": (96, star_icon), "trophy": (96, trophy), "check": (64, check), "clock": (64, clock),
    "target": (64, target), "home": (64, home), "car": (96, car),
    "dial": (128, dial), "dial_arc": (128, dial_arc), "needle": ((16, 64), needle),
    "env_snow": ((160, 96), env_snow), "env_forest": ((160, 96), env_forest),
    "env_desert": ((160, 96), env_desert), "mode_career": ((160, 96), mode_career),
    "mode_free": ((160, 96), mode_free),
}


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    names = sys.argv[1:] or sorted(SPRITES)
    for name in names:
        size, layers = SPRITES[name]
        path = OUT / f"{name}.png"
        path.write_bytes(png(*draw(size, layers())))
        print(path.relative_to(ROOT))
    return 0


if __name__ == "__main__":
    sys.exit(main())
