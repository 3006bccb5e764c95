"""The level layouts of the gameplay scenes, read from their data files (assets/levels/*.json).

A level file holds one scene's road network and, per mission, its kind, start point, course,
gates, targets, opponents, respawn points and time (docs/missions.md says how to edit one).
scripts/generate_scenes.py calls this module to place the missions in the scenes it writes; the
builder of each mission kind is one function below (KINDS).

Roads are centre lines of control points whose corners are rounded into arcs and whose heights
are smoothed into slopes and crests; the terrain follows each road's corridor and blends into the
hills beside it. A mission's course is a route along the roads (legs: a road and a range of
metres along it), and everything of the mission is placed by metres along that route. The mission
root stands where the route begins, facing along it; its children are written in the root's frame
(x across, z along, y = 0 where a vehicle's origin rests on the ground below the root).
"""

import json
import math
from collections import namedtuple
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
LEVELS = ROOT / "assets" / "levels"
LEVEL_FILES = {"SnowEnvironment": "snow.json", "ForestEnvironment": "forest.json",
               "DesertEnvironment": "desert.json", "FreeWorld": "free.json"}

Mission = namedtuple("Mission", "index scene time targets briefing")

RESPAWN = "/Respawn"
GATE_SIZE = [16, 4, 3]       # a drive-through trigger across the road
GATE_Y = 1.1                 # its centre above a vehicle's origin (2 m above the ground)
VEHICLE_HEIGHT = 0.9         # a vehicle's origin above the ground when it rests on its wheels
GROUND_Y = -VEHICLE_HEIGHT
RESPAWN_SIZE = [18, 1.6, 2]  # clear of the ground (0.1 m above it) around a vehicle at rest
ROUTE_STEP = 40.0            # metres between the waypoints of a course's route
PEDESTRIAN_Y = 0.85          # a figure's centre when it stands on the ground

_cache = {}


class LevelError(ValueError):
    """A level file that cannot be laid out; the message names the file and the mission."""


def level(scene):
    """The level data of a gameplay scene."""
    if scene not in _cache:
        path = LEVELS / LEVEL_FILES[scene]
        try:
            data = json.loads(path.read_text())
        except (OSError, ValueError) as e:
            raise LevelError(f"{path.relative_to(ROOT)}: {e}") from e
        if data.get("scene") != scene:
            raise LevelError(f"{path.relative_to(ROOT)}: \"scene\" must be \"{scene}\"")
        _cache[scene] = data
    return _cache[scene]


def level_path(scene):
    return LEVELS / LEVEL_FILES[scene]


def missions():
    """The career missions of every level file, by level index."""
    out = []
    for scene in LEVEL_FILES:
        if scene == "FreeWorld":
            continue
        for m in level(scene)["missions"]:
            out.append(Mission(m["index"], scene, m.get("time"), m.get("targets"), m["briefing"]))
    return sorted(out, key=lambda m: m.index)


def career(scene):
    """The scene's career missions in file order (a mission's place in it numbers nothing)."""
    return [] if scene == "FreeWorld" else level(scene)["missions"]


def indexes_of(scene):
    return [m["index"] for m in career(scene)]


def mission_data(index):
    for scene in LEVEL_FILES:
        for m in career(scene):
            if m["index"] == index:
                return m
    raise LevelError(f"no level file holds mission {index}")


def start_point(index, k=None):
    """Where level `index` starts: its position (vehicle origin) and rotation."""
    f = mission_course(mission_data(index), scene_of(index)).frame
    return [f.x, f.y, f.z], [0, f.heading, 0]


def scene_of(index):
    for scene in LEVEL_FILES:
        if any(m["index"] == index for m in career(scene)):
            return scene
    raise LevelError(f"no level file holds mission {index}")


def by_index(scene, path_of):
    """A list indexed by level index up to the scene's last one; other indexes are null."""
    own = indexes_of(scene)
    return [path_of(i) if i in own else None for i in range(max(own) + 1)]


def mission_name(index):
    return f"Mission{index:02d}"


# ----------------------------------------------------------------------------------------------
# Roads: control points with rounded corners and a height profile, sampled into centre lines
# ----------------------------------------------------------------------------------------------

ROAD_STEP = 4.0          # metres between the samples of a road's centre line
ARC_STEP = 2.0           # at most this long a piece of a rounded corner before resampling
DEFAULT_RADIUS = 30.0    # a corner's radius unless its point gives one
MIN_RADIUS = 12.0        # the tightest hairpin a car takes at walking pace without a shunt
MAX_GRADE = 0.10         # the slowest car climbs this at full throttle
SMOOTHING = 40.0         # metres of road a height is averaged over (vertical curves)
JOIN_REACH = 2.0         # a road's end this close to another road joins it


def polyline_length(points):
    return sum(math.hypot(x1 - x0, z1 - z0) for (x0, z0), (x1, z1) in zip(points, points[1:]))


def resample(points, step, closed=False):
    """Points every `step` metres along a polyline (its ends kept), with their distances."""
    if closed:
        points = list(points) + [points[0]]
    total = polyline_length(points)
    count = max(1, round(total / step))
    out, dist = [], []
    seg, seg_start = 0, 0.0
    for k in range(count + (0 if closed else 1)):
        d = total * k / count
        while seg < len(points) - 2 and seg_start + math.dist(points[seg], points[seg + 1]) < d:
            seg_start += math.dist(points[seg], points[seg + 1])
            seg += 1
        (x0, z0), (x1, z1) = points[seg], points[seg + 1]
        length = math.hypot(x1 - x0, z1 - z0)
        t = 0.0 if length == 0 else max(0.0, min(1.0, (d - seg_start) / length))
        out.append((x0 + (x1 - x0) * t, z0 + (z1 - z0) * t))
        dist.append(d)
    return out, dist, total


class Road:
    """One road of a level file, sampled: `xz` centre line points ROAD_STEP apart, `s` their
    distances along it, `h` the road's height there, `radii` each rounded corner's radius."""

    def __init__(self, spec, where):
        self.name, self.width = spec["name"], float(spec.get("width", 12))
        self.loop = bool(spec.get("loop", False))
        self.spec = spec
        self.where = f"{where}: road {self.name}"
        ctrl = [tuple(float(v) for v in p[:2]) for p in spec["points"]]
        heights = [p[2] if len(p) > 2 else None for p in spec["points"]]
        radii = [p[3] if len(p) > 3 else spec.get("radius", DEFAULT_RADIUS) for p in spec["points"]]
        if len(ctrl) < 2:
            raise LevelError(f"{self.where}: needs two points at least")
        dense, marks, self.radii = self._fillet(ctrl, radii)
        self.xz, _, _ = resample(dense, ROAD_STEP, self.loop)
        # metres along the road are measured on the samples' polyline, as anything reading the
        # drawn centre line measures them
        self.s = [0.0]
        for a, b in zip(self.xz, self.xz[1:]):
            self.s.append(self.s[-1] + math.dist(a, b))
        self.length = self.s[-1] + (math.dist(self.xz[-1], self.xz[0]) if self.loop else 0.0)
        dense_s = [0.0]
        for a, b in zip(dense, dense[1:]):
            dense_s.append(dense_s[-1] + math.dist(a, b))
        ctrl_s = [dense_s[i] for i in marks]
        self.ctrl_s = ctrl_s
        self.ctrl_h = heights
        self.h = [0.0] * len(self.xz)

    def _fillet(self, ctrl, radii):
        """The centre line with each corner rounded into an arc (shrunk where its legs are short),
        the index of each control point's place on it, and the radii used."""
        n = len(ctrl)
        corners = range(n) if self.loop else range(1, n - 1)
        arcs, used = {}, []
        for i in corners:
            a, p, b = ctrl[(i - 1) % n], ctrl[i], ctrl[(i + 1) % n]
            l1, l2 = math.dist(a, p), math.dist(p, b)
            if l1 < 1e-6 or l2 < 1e-6:
                continue
            u1 = ((p[0] - a[0]) / l1, (p[1] - a[1]) / l1)
            u2 = ((b[0] - p[0]) / l2, (b[1] - p[1]) / l2)
            cross = u1[0] * u2[1] - u1[1] * u2[0]
            turn = math.atan2(cross, u1[0] * u2[0] + u1[1] * u2[1])
            if abs(turn) < 1e-3:
                continue
            r = float(radii[i])
            t = r * math.tan(abs(turn) / 2)
            # a leg is shared with the corner at its other end, but not with a road's open end
            limit = min(l1 * (0.95 if not self.loop and i == 1 else 0.5),
                        l2 * (0.95 if not self.loop and i == n - 2 else 0.5))
            if t > limit:
                t = limit
                r = t / math.tan(abs(turn) / 2)
            used.append((i, round(r, 1)))
            t1 = (p[0] - u1[0] * t, p[1] - u1[1] * t)
            # centre of the arc: to the left of the way in for a left turn (cross > 0 in x, z)
            side = 1.0 if cross > 0 else -1.0
            normal = (-u1[1] * side, u1[0] * side)
            centre = (t1[0] + normal[0] * r, t1[1] + normal[1] * r)
            a0 = math.atan2(t1[1] - centre[1], t1[0] - centre[0])
            steps = max(2, math.ceil(r * abs(turn) / ARC_STEP))
            pts = [(centre[0] + r * math.cos(a0 + turn * k / steps), centre[1] + r * math.sin(a0 + turn * k / steps))
                   for k in range(steps + 1)]
            arcs[i] = pts
        dense, marks = [], []
        order = list(range(n))
        for i in order:
            if i in arcs:
                marks.append(len(dense) + len(arcs[i]) // 2)
                dense.extend(arcs[i])
            else:
                marks.append(len(dense))
                dense.append(ctrl[i])
        return dense, marks, used

    def set_heights(self, joined):
        """Heights along the road: the control points' (ends joined to a road take its height
        there), linear between them, averaged over SMOOTHING metres, the ends kept."""
        known = [(s, h) for s, h in zip(self.ctrl_s, self.ctrl_h) if h is not None]
        if not self.loop:
            for end, h in joined.items():
                known = [k for k in known if abs(k[0] - (0 if end == 0 else self.length)) > 1e-6]
                known.append((0.0 if end == 0 else self.length, h))
        known.sort()
        if not known:
            known = [(0.0, 0.0)]
        if self.loop:
            ext = [(s - self.length, h) for s, h in known] + known + [(s + self.length, h) for s, h in known]
        else:
            ext = [(-1e9, known[0][1])] + known + [(1e9, known[-1][1])]

        def raw(d):
            if self.loop:
                d %= self.length
            for (s0, h0), (s1, h1) in zip(ext, ext[1:]):
                if s0 <= d <= s1:
                    return h0 if s1 == s0 else h0 + (h1 - h0) * (d - s0) / (s1 - s0)
            return ext[-1][1]
        half = SMOOTHING / 2
        k = max(1, int(half / ROAD_STEP))
        smooth = []
        for d in self.s:
            if not self.loop:
                reach = min(half, d, self.length - d)
                kk = int(reach / ROAD_STEP)
            else:
                kk = k
            vals = [raw(d + j * ROAD_STEP) for j in range(-kk, kk + 1)]
            smooth.append(sum(vals) / len(vals))
        self.h = smooth

    def grades(self):
        pts = list(zip(self.s, self.h))
        return [abs(h1 - h0) / (s1 - s0) for (s0, h0), (s1, h1) in zip(pts, pts[1:]) if s1 > s0]

    def at(self, d):
        """(x, z), height and heading (degrees about y, 0 along +z) `d` metres along the road;
        past an end the road runs on straight."""
        if self.loop:
            d %= self.length
        xz, s = self.xz, self.s
        if not self.loop and (d < 0 or d > self.length):
            i = 0 if d < 0 else len(xz) - 2
            (x0, z0), (x1, z1) = xz[i], xz[i + 1]
            seg = math.hypot(x1 - x0, z1 - z0)
            base, over = (xz[0], d) if d < 0 else (xz[-1], d - self.length)
            ux, uz = (x1 - x0) / seg, (z1 - z0) / seg
            return (base[0] + ux * over, base[1] + uz * over), self.h[0 if d < 0 else -1], math.degrees(math.atan2(ux, uz))
        pts = xz + ([xz[0]] if self.loop else [])
        dist = s + ([self.length] if self.loop else [])
        hs = self.h + ([self.h[0]] if self.loop else [])
        lo, hi = 0, len(dist) - 1
        while hi - lo > 1:
            mid = (lo + hi) // 2
            if dist[mid] <= d:
                lo = mid
            else:
                hi = mid
        (x0, z0), (x1, z1) = pts[lo], pts[hi]
        span = dist[hi] - dist[lo]
        t = 0.0 if span == 0 else (d - dist[lo]) / span
        return ((x0 + (x1 - x0) * t, z0 + (z1 - z0) * t), hs[lo] + (hs[hi] - hs[lo]) * t,
                math.degrees(math.atan2(x1 - x0, z1 - z0)))

    def nearest(self, p):
        """Distance from p to the centre line, and the metres along the road there."""
        best, where = float("inf"), 0.0
        pts = self.xz + ([self.xz[0]] if self.loop else [])
        dist = self.s + ([self.length] if self.loop else [])
        for i, ((ax, az), (bx, bz)) in enumerate(zip(pts, pts[1:])):
            dx, dz = bx - ax, bz - az
            l2 = dx * dx + dz * dz
            t = 0.0 if l2 == 0 else max(0.0, min(1.0, ((p[0] - ax) * dx + (p[1] - az) * dz) / l2))
            d = math.hypot(p[0] - ax - dx * t, p[1] - az - dz * t)
            if d < best:
                best, where = d, dist[i] + (dist[i + 1] - dist[i]) * t
        return best, where


_network_cache = {}


def network(scene):
    """The scene's roads by name, sampled, with their heights (a road whose end meets an earlier
    road takes that road's height at the join)."""
    if scene not in _network_cache:
        where = level_path(scene).relative_to(ROOT)
        out = {}
        for spec in level(scene).get("roads", []):
            road = Road(spec, where)
            joined = {}
            if not road.loop:
                for end, p in ((0, road.xz[0]), (1, road.xz[-1])):
                    for other in out.values():
                        d, s = other.nearest(p)
                        if d <= other.width / 2 + JOIN_REACH:
                            joined[end] = other.at(s)[1]
                            break
            road.set_heights(joined)
            out[road.name] = road
        _network_cache[scene] = out
    return _network_cache[scene]


def road_height(scene, x, z):
    """The height of the road nearest (x, z) at its nearest point."""
    best = None
    for r in network(scene).values():
        d, s = r.nearest((x, z))
        if best is None or d < best[0]:
            best = (d, r.at(s)[1])
    return best[1] if best else 0.0


# ----------------------------------------------------------------------------------------------
# Courses: a mission's route along the roads, in the scene's frame
# ----------------------------------------------------------------------------------------------

class Course:
    """A route of legs along the scene's roads (each a road and a range of metres along it,
    driven backwards when `from` is above `to`): `points` its (x, z) centre line, `length` its
    metres as seen from above. Before its start and past its end it runs on along the roads of
    its first and last legs."""

    def __init__(self, m, scene):
        roads_by_name = network(scene)
        label = f"{level_path(scene).relative_to(ROOT)}: mission {m.get('index', m.get('id'))}"
        legs = m["course"]
        if isinstance(legs, dict):
            legs = [legs]
        self.legs = []
        points = []
        for leg in legs:
            if leg.get("road") not in roads_by_name:
                raise LevelError(f"{label}: the course names no road {leg.get('road')!r}")
            r = roads_by_name[leg["road"]]
            a = float(leg.get("from", 0))
            b = r.length if leg.get("to", "end") == "end" else float(leg["to"])
            if not r.loop and not (0 <= a <= r.length + 1e-6 and 0 <= b <= r.length + 1e-6):
                raise LevelError(f"{label}: {a:.0f} to {b:.0f} m is off the {r.length:.0f} m road {r.name}")
            self.legs.append((r, a, b))
            # the road's own samples between the ends, so that metres along the course are metres
            # along the road
            lo, hi = min(a, b), max(a, b)
            laps = range(math.floor(lo / r.length), math.floor(hi / r.length) + 1) if r.loop else [0]
            inner = [k * r.length + s for k in laps for s in r.s if lo + 1e-6 < k * r.length + s < hi - 1e-6]
            for d in [a] + (inner if b >= a else inner[::-1]) + [b]:
                p = r.at(d)[0]
                if not points or math.dist(points[-1], p) > 1e-6:
                    points.append(p)
        self.points = points
        self.length = course_length(points)

    def at(self, d):
        """(x, z) and heading `d` metres along the course."""
        if d < 0 or d > self.length:
            r, a, b = self.legs[0] if d < 0 else self.legs[-1]
            sign = 1.0 if b >= a else -1.0
            over = d if d < 0 else d - self.length
            p, _, heading = r.at((a if d < 0 else b) + sign * over)
            return p, heading if sign > 0 else (heading + 180.0) % 360.0
        return along(self.points, d)


class Frame:
    """A mission root: on its course's start, at rest height over the ground, facing along it."""

    def __init__(self, scene, point, heading):
        self.scene = scene
        self.px, self.pz = point
        self.heading = round(heading, 2)
        self.ground = terrain_height(scene, self.px, self.pz)
        self.x, self.z = round(self.px, 2), round(self.pz, 2)
        self.y = round(self.ground + VEHICLE_HEIGHT, 2)

    def local(self, point, lift=0.0):
        """A scene point (x, z) as [x, y, z] of the root's frame, `lift` metres above a vehicle's
        rest height over the ground there."""
        h = math.radians(self.heading)
        dx, dz = point[0] - self.x, point[1] - self.z
        ground = terrain_height(self.scene, point[0], point[1])
        return rnd([dx * math.cos(h) - dz * math.sin(h), ground + VEHICLE_HEIGHT - self.y + lift,
                    dx * math.sin(h) + dz * math.cos(h)])

    def scene_point(self, offset):
        """A point of the root's frame (x across, z along) in the scene's."""
        h = math.radians(self.heading)
        x, z = offset
        return (self.x + x * math.cos(h) + z * math.sin(h), self.z - x * math.sin(h) + z * math.cos(h))

    def turn(self, heading):
        return round((heading - self.heading + 180.0) % 360.0 - 180.0, 1)


class MissionCourse:
    def __init__(self, m, scene):
        self.m, self.scene = m, scene
        self.course = Course(m, scene)
        p, heading = self.course.at(0.0)
        self.frame = Frame(scene, p, heading)

    def distance(self, at):
        return self.course.length if at == "end" else float(at)

    def place(self, spec, side=0.0, ahead=0.0):
        """The scene (x, z) and heading of a thing `at` metres along the course, `side` metres to
        the right of its centre line (left when negative) and `ahead` further along."""
        (x, z), heading = self.course.at(self.distance(spec["at"]) if isinstance(spec, dict) else spec)
        h = math.radians(heading)
        return (x + side * math.cos(h) + ahead * math.sin(h), z - side * math.sin(h) + ahead * math.cos(h)), heading


_course_cache = {}


def mission_course(m, scene):
    key = (scene, m.get("index", m.get("id")), "index" in m)
    if key not in _course_cache:
        _course_cache[key] = MissionCourse(m, scene)
    return _course_cache[key]


def along(course, distance):
    """The (x, z) point `distance` metres along a polyline, and the heading (degrees about y)
    there."""
    left = distance
    for (x0, z0), (x1, z1) in zip(course, course[1:]):
        length = math.hypot(x1 - x0, z1 - z0)
        if left <= length or (x1, z1) == tuple(course[-1]) or [x1, z1] == list(course[-1]):
            t = min(1.0, left / length) if length else 0.0
            return (x0 + (x1 - x0) * t, z0 + (z1 - z0) * t), math.degrees(math.atan2(x1 - x0, z1 - z0))
        left -= length
    return tuple(course[-1]), 0.0


def course_length(course):
    return sum(math.hypot(x1 - x0, z1 - z0) for (x0, z0), (x1, z1) in zip(course, course[1:]))


def rnd(v):
    return [round(float(c), 2) for c in v]


ROUTE_SAG = 1.5  # metres a straight line between two waypoints may cut a bend by


def route_points(mc, start, end, step=ROUTE_STEP):
    """Distances along the course for waypoints from `start` to `end`: `step` apart on the
    straights, closer in the bends, so that the straight line between two never strays more than
    ROUTE_SAG metres from the road's centre line (a driver steers at the next one)."""
    out = [start]
    d = start
    while d < end - 1e-6:
        last, best = out[-1], min(end, out[-1] + step)
        a = mc.course.at(last)[0]
        probe = last + 2.0
        while probe <= best + 1e-6:
            b = mc.course.at(probe)[0]
            dx, dz = b[0] - a[0], b[1] - a[1]
            chord = math.hypot(dx, dz) or 1.0
            sag = max(abs((mc.course.at(e)[0][0] - a[0]) * dz - (mc.course.at(e)[0][1] - a[1]) * dx) / chord
                      for e in [last + (probe - last) * k / 6 for k in range(1, 6)])
            if sag > ROUTE_SAG:
                best = max(last + 2.0, probe - 2.0)
                break
            probe += 2.0
        d = best
        if end - d < 5.0:
            d = end
        out.append(d)
    return out


# ----------------------------------------------------------------------------------------------
# What a mission is made of
# ----------------------------------------------------------------------------------------------

def gate(name, position, heading, tag=None, active=None, components=None, size=None, children=None):
    """A drive-through trigger volume across the road, centred at `position` (its root's frame)."""
    return gs.obj(name, [gs.comp("BoxCollider", isTrigger=True, size=size or GATE_SIZE)] + (components or []),
                  children, tag=tag, active=active, position=rnd(position), rotation=[0, round(heading, 1), 0])


def marker(name, colour, size, y=0.0):
    """What a player sees of a trigger: a coloured arch, ring or coin."""
    return gs.obj(name, [gs.comp("MeshPrimitive", shape="Box", size=size, overrideColor=True, color=colour,
                                 castShadows=False)], position=[0, y, 0])


def checkpoint_gate(name, point, heading, tag="Checkpoint", colour="#29b6f6", active=None):
    return gate(name, point, heading, tag=tag, active=active,
                children=[marker("PostL", colour, [0.6, 4, 0.6]), marker("PostR", colour, [0.6, 4, 0.6]),
                          marker("Bar", colour, [16, 0.5, 0.5], y=1.8)])


def coin(name, point, heading, tag="Coin", active=None):
    return gate(name, point, heading, tag=tag, active=active, size=[6, 4, 3],
                children=[gs.obj("Coin", [gs.comp("MeshPrimitive", shape="Cylinder", size=[2, 0.3, 2], overrideColor=True,
                                                  color="#f5c542")], rotation=[90, 0, 0])])


def finish_gate(name, point, heading, tag="Finish", active=None):
    return checkpoint_gate(name, point, heading, tag=tag, colour="#f2f2f2", active=active)


def booster(name, point, heading, tag="booster", active=None):
    return gate(name, point, heading, tag=tag, active=active, size=[8, 2, 4],
                children=[marker("Pad", "#7e57c2", [8, 0.1, 4], y=-1.0)])


def lap_line(name, point, heading, tag="LapChecker", active=None):
    return gate(name, point, heading, tag=tag, active=active, children=[marker("Line", "#fdd835", [16, 0.1, 1], y=-1.0)])


# A gate's look, and the tag it has unless the data gives one ("tag": null for none).
LOOKS = {"checkpoint": (checkpoint_gate, "Checkpoint"), "finish": (finish_gate, "Finish"), "coin": (coin, "Coin"),
         "booster": (booster, "booster"), "lapline": (lap_line, "LapChecker")}


def solid(name, position, size, tag=None, colour="#e53935", heading=0.0, components=None, children=None):
    """A solid block (tagged obstacles, parking stops, boxes) centred at `position`."""
    return gs.obj(name, [gs.comp("MeshPrimitive", shape="Box", size=size, overrideColor=True, color=colour),
                         gs.comp("BoxCollider", size=size)] + (components or []), children, tag=tag,
                  position=rnd(position), rotation=[0, round(heading, 1), 0])


def standing(mc, point, size):
    """Where a block of `size` stands on the ground at a scene point, in the mission's frame."""
    return mc.frame.local(point, GROUND_Y + size[1] / 2)


def route(mc, root_path, name="Route", nodes=None, step=ROUTE_STEP, start=0.0, side=0.0):
    """A WaypointPath along the course (the AI drivers', the race trackers' and the autopilot's):
    waypoints `step` metres apart on the straights and closer in the bends, named N00..., or the
    data's named `nodes` ((metres along, name) pairs) with waypoints between them named after the
    one before; `side` metres right of the centre line, from `start` metres on."""
    if nodes is None:
        ds = route_points(mc, start, mc.course.length, step)
        named = [(d, f"N{i:02d}") for i, d in enumerate(ds)]
    else:
        named = []
        for k, (d, n) in enumerate(nodes):
            named.append((d, n))
            if k + 1 < len(nodes) and nodes[k + 1][0] > d:
                between = route_points(mc, d, nodes[k + 1][0], step)[1:-1]
                named += [(e, f"{n}_{j + 1}") for j, e in enumerate(between)]
    waypoints = [gs.obj(n, position=mc.frame.local(mc.place(d, side=side)[0])) for d, n in named]
    path = root_path + "/" + name
    return gs.obj(name, [gs.comp("WaypointPath", waypoints=[f"{path}/{n}" for _, n in named])], waypoints)


def named_route(parts, root_path, name="Route", laps=1):
    mc = parts.mc
    nodes = [(mc.distance(n["at"]), n["name"]) for n in parts.m["route"]]
    node = route(mc, root_path, name=name, nodes=nodes)
    if laps > 1:
        points = node["children"]
        node["children"] = [dict(c, name=f"{c['name']}L{k}") for k in range(1, laps + 1) for c in points]
        path = root_path + "/" + name
        node["components"][0]["fields"]["waypoints"] = [f"{path}/{c['name']}" for c in node["children"]]
    return node


class Respawns:
    """The respawn checkpoints of one scene, numbered in the order they are placed."""

    def __init__(self):
        self.paths = []

    def along(self, mc, distances, root_path):
        out = []
        for d in distances:
            point, heading = mc.place(float(d))
            name = f"RP{len(self.paths):02d}"
            # A respawn puts the vehicle where this volume's centre is: at rest height, on its wheels.
            volume = gate(name, mc.frame.local(point), mc.frame.turn(heading), size=RESPAWN_SIZE,
                          components=[gs.comp("Checkpoint", checkpointIndex=len(self.paths), playerRespawn=RESPAWN)])
            out.append(volume)
            self.paths.append(f"{root_path}/Respawn/{name}")
        return gs.obj("Respawn", children=out)


def guide(root_path, destination):
    """The guidance line from the player's vehicle to the mission's destination."""
    return gs.obj("Guide", [gs.comp("FollowPlayerVehicle"),
                            gs.comp("LineRenderer", width=1.2, color="#29b6f6"),
                            gs.comp("NavmeshPathDraw", destination=destination, recalculationTime=0.1),
                            gs.comp("DrawAndStopInputs", navmeshDraw=root_path + "/Guide")])


def gates(mc):
    """The mission's gates in data order, built with their looks."""
    out = []
    for g in mc.m.get("gates", []):
        build, default_tag = LOOKS[g.get("look", "checkpoint")]
        point, heading = mc.place(g)
        out.append(build(g["name"], mc.frame.local(point, GATE_Y), mc.frame.turn(heading),
                         tag=g.get("tag", default_tag), active=g.get("active")))
    return out


def sequence(m, root_path, course_children):
    """The checkpoint sequence over the gates the data lists, in its order; only the first is on
    when the mission starts (the handler's start makes sure of it a frame later)."""
    by_name = {c["name"]: c for c in course_children}
    names = m.get("sequence", [])
    missing = [n for n in names if n not in by_name]
    if missing:
        raise LevelError(f"mission {m.get('index', m.get('id'))}: the sequence names no gate {missing}")
    for n in names[1:]:
        by_name[n]["active"] = False
    return gs.comp("CheckpointHandler", AllcheckPoints=[f"{root_path}/Course/{n}" for n in names])


def obstacles(mc):
    """Tagged obstacles beside the course: `side` metres right of its centre line (left when negative)."""
    out = []
    for o in mc.m.get("obstacles", []):
        point, heading = mc.place(o, side=o.get("side", 0))
        size = o.get("size", [4, 1.2, 1.2])
        out.append(solid(o["name"], standing(mc, point, size), size, tag="Obstacles",
                         colour=o.get("colour", "#ff7043"), heading=mc.frame.turn(heading)))
    return out


def props(mc):
    """Solid objects at a place on the course, shifted by their `offset` (metres right of the
    centre line and further along it: a bay's stop board, the cars or woodpiles beside it, a
    cabin), square to the course there."""
    out = []
    for p in mc.m.get("props", []):
        dx, dz = p.get("offset", [0, 0])
        point, heading = mc.place(p, side=dx, ahead=dz)
        out.append(solid(p["name"], standing(mc, point, p["size"]), p["size"], tag=p.get("tag"),
                         colour=p.get("colour", "#e53935"), heading=mc.frame.turn(heading)))
    return out


def racer(name, tag, position, path, speed, prefab="gameplay_race_car", colour="#ff6f00"):
    return gs.instance(prefab, name, {"": {"VehicleAiDriver": {"path": path, "cruiseSpeedKmh": float(speed),
                                                                "cornerSpeedKmh": 35.0}},
                                      "Body": {"MeshPrimitive": {"color": colour}, "ModelRenderer": {"paint": colour}}},
                       tag=tag, position=rnd(position))


class Parts:
    """A mission's children while its kind's builder assembles them."""

    def __init__(self, m, root_path, scene):
        self.m = m
        self.mc = mission_course(m, scene)
        self.root_path = root_path
        self.course = gates(self.mc)     # Course's children after its route
        self.route = None                # the autopilot's route, first in Course
        self.before_route = []           # Course children ahead of the route (the lap race's tracker nodes)
        self.targets = props(self.mc) + obstacles(self.mc)
        self.opponents = []
        self.refs = {}

    def children(self, respawns):
        m, root_path = self.m, self.root_path
        route_node = self.route or route(self.mc, root_path + "/Course")
        course_children = self.before_route + [route_node] + self.course
        handler = sequence(m, root_path, course_children)
        destination = f"{root_path}/{m['destination']}"
        return [gs.obj("Course", [handler], course_children), gs.obj("Targets", children=self.targets),
                gs.obj("Opponents", children=self.opponents), guide(root_path, destination),
                respawns.along(self.mc, m.get("respawns", []), root_path)]


# ----------------------------------------------------------------------------------------------
# One builder per mission kind: what the kind adds to the gates, targets and respawns of its data
# ----------------------------------------------------------------------------------------------

def course_run(parts):
    """Tutorial, checkpoint and coin runs, time trial, speed bomb, parking: the data is all."""


def police_chase(parts):
    # The police start behind the player and chase the point that follows the player; they come
    # in at the end of the intro (the controller's delayPolicecar).
    root_path, police = parts.root_path, parts.m["police"]
    # on the road, `behind` metres back from the player's start
    x, _, z = home = parts.mc.frame.local(parts.mc.place(-float(police["behind"]))[0])
    parts.opponents.append(gs.obj("Pursuit", [gs.comp("WaypointPath", waypoints=[root_path + "/Guide"])]))
    parts.opponents.append(gs.instance("gameplay_police_car", "PoliceCar",
                                       {"": {"VehicleAiDriver": {"path": root_path + "/Opponents/Pursuit",
                                                                 "cruiseSpeedKmh": float(police["cruiseKmh"]),
                                                                 "cornerSpeedKmh": float(police["cornerKmh"]),
                                                                 "reachDistance": 3.0}}},
                                       position=home, active=False))
    parts.opponents.append(gs.obj("PoliceHome", position=home))
    parts.refs.update(policecar=root_path + "/Opponents/PoliceCar",
                      policecarposition=root_path + "/Opponents/PoliceHome")


def race(parts):
    # The rival starts beside the player and keeps to its own lane.
    root_path, mc = parts.root_path, parts.mc
    for r in parts.m["opponents"]:
        home = mc.frame.local(mc.frame.scene_point(r["start"]))
        parts.opponents.append(route(mc, root_path + "/Opponents", name=r["name"] + "Route", step=20.0,
                                     start=float(r["laneFrom"]), side=float(r["lane"])))
        parts.opponents.append(racer(r["name"], "RaceCar", home, f"{root_path}/Opponents/{r['name']}Route",
                                     r["cruiseKmh"]))
        parts.opponents.append(gs.obj(r["name"] + "Home", position=home))
    parts.refs.update(racecar=root_path + "/Opponents/RaceCar", racecarposition=root_path + "/Opponents/RaceCarHome")


def obstacle_course(parts):
    mc = parts.mc
    for i, t in enumerate(parts.m.get("turnstiles", [])):
        point, _ = mc.place(t)
        parts.targets.append(gs.obj(f"Turnstile{i}", [gs.comp("Rigidbody", isKinematic=True, useGravity=False),
                                                        gs.comp("moveObstacle", speed=float(t["speed"]))],
                                    [solid("Arm", [0, 0, 0], [12, 1.2, 0.8], tag="Obstacles", colour="#ffca28")],
                                    position=mc.frame.local(point, GROUND_Y + 0.6)))


def boxes(parts):
    # Breakable boxes along the tracks; the mission is won at the fourth broken.
    root_path = parts.root_path
    mc = parts.mc
    for i, b in enumerate(parts.m["boxes"]):
        point, heading = mc.place(float(b))
        parts.targets.append(gate(f"Box{i + 1}", mc.frame.local(point, GATE_Y), mc.frame.turn(heading),
                                  tag="Breakable Box", size=[3, 3, 3],
                                  children=[marker("Crate", "#a1887f", [2.5, 2.5, 2.5], y=-0.3)]))
    parts.targets.append(gs.obj("BoxBreak", [gs.comp("ParticleSystem", loop=False, duration=1.0, burstCount=60,
                                                     startColor="#a1887f", startLifetime=1.0, startSpeed=5.0),
                                             gs.comp("AudioSource", clip="sfx_checkpoint", playOnAwake=False)],
                                [gs.obj("Splinters", [gs.comp("ParticleSystem", loop=False, duration=1.0, burstCount=30,
                                                              startColor="#6d4c41", startLifetime=1.5, startSpeed=3.0)])]))
    parts.targets.append(gs.obj("BoxCounter", [gs.comp("Destrucable", destroyedable=root_path + "/Targets/BoxBreak")]))


def field(parts, laps=1):
    """The desert field: racers from their own start points on the course's route."""
    for r in parts.m["opponents"]:
        home = parts.mc.frame.local(parts.mc.frame.scene_point(r["start"]))
        parts.opponents.append(racer(r["name"], "RaceCarDesert", home, parts.root_path + "/Course/Route",
                                     r["cruiseKmh"], colour=r["colour"]))


def desert_race(parts):
    parts.route = named_route(parts, parts.root_path + "/Course")
    field(parts)


def lap_race(parts):
    # The race trackers read the laps one after another (RoadNodes); the racers loop the route.
    m, root_path = parts.m, parts.root_path
    parts.before_route = [named_route(parts, root_path + "/Course", name="RoadNodes", laps=m["laps"])]
    parts.route = named_route(parts, root_path + "/Course")
    field(parts)
    parts.refs.update(AIcar1M2D=root_path + "/Opponents/Racer1", AIcar2M2D=root_path + "/Opponents/Racer2")


def runaway(parts):
    # The player takes the police car after the runaway, which has a head start; its route begins
    # ahead of where it stands, so it never turns back toward the player.
    m, root_path, mc = parts.m, parts.root_path, parts.mc
    r = m["runaway"]
    parts.opponents.append(route(mc, root_path + "/Opponents", name="RunawayRoute", start=float(r["routeFrom"])))
    point, heading = mc.place(float(r["ahead"]))
    car = gs.instance("vehicle_ai", "Runaway",
                      gs.with_model({"": {"VehicleAiDriver": {"path": root_path + "/Opponents/RunawayRoute",
                                                              "cruiseSpeedKmh": float(r["cruiseKmh"]),
                                                              "cornerSpeedKmh": float(r["cornerKmh"])},
                                          "VehicleController": {"maxSpeedKmh": float(r["topKmh"])}},
                                     "Body": {"MeshPrimitive": {"color": "#212121"}}}, "muscle", "#212121"),
                      tag="Untagged", position=mc.frame.local(point), rotation=[0, mc.frame.turn(heading), 0])
    car["components"] = [gs.comp("HealthSystemAI", HealthUI="/GamePlay/Canvas/DrivingScreen/TopBar/TargetHealth",
                                 CrashCar=root_path + "/Opponents/Runaway",
                                 fireSmoke=[f"{root_path}/Opponents/Runaway/Smoke{i}" for i in range(4)])]
    car["children"] = [gs.particles(f"Smoke{i}", c, 30 + 20 * i)
                       for i, c in enumerate(("#bdbdbd", "#757575", "#424242", "#ff5722"))]
    parts.opponents.append(car)
    parts.opponents.append(gs.player_police_car(root_path))
    parts.opponents.append(gs.obj("PoliceHome", position=[0, 0, 0]))
    parts.refs.update(policecar=root_path + "/Opponents/PoliceCar", policecarposition=root_path + "/Opponents/PoliceHome")


KINDS = {"tutorial": course_run, "parking": course_run, "checkpoints": course_run, "coins": course_run,
         "time_trial": course_run, "speed_bomb": course_run, "truck_run": course_run,
         "police_chase": police_chase, "race": race, "obstacle_course": obstacle_course, "boxes": boxes,
         "desert_race": desert_race, "lap_race": lap_race, "runaway": runaway}


def mission_content(m, root_path, respawns, scene):
    """Course, targets, opponents, guidance and respawn checkpoints of a mission, as the children
    of its root, and the scene references it needs (controller fields)."""
    if m["kind"] not in KINDS:
        raise LevelError(f"mission {m.get('index', m.get('id'))}: unknown kind \"{m['kind']}\" "
                         f"(one of {', '.join(sorted(KINDS))})")
    parts = Parts(m, root_path, scene)
    KINDS[m["kind"]](parts)
    return parts.children(respawns), parts.refs


def intro(index):
    """The mission's intro cutscene: its camera flies along a short route over the start while
    the driving camera and HUD are off; the timeline's last events hand the screen back
    (DisabaleCutscene) and tell the controller (the toggle's listeners: the driving camera, and
    the police for the chase). The cutscene camera draws under the driving camera, so it may stay
    on where the switch leaves it on (entered from the level list)."""
    relay = [(gs.GAMEPLAY, gs.GP + "delayCamera")]
    if index == gs.POLICE_CHASE_INDEX:
        relay.append((gs.GAMEPLAY, gs.GP + "delayPolicecar"))
    targets, methods, arguments = gs.calls(*relay)
    here = f"/Missions/{mission_name(index)}"
    return [gs.obj("Intro", [
        gs.comp("Camera", fieldOfView=50, depth=-1),
        gs.comp("DisabaleCutscene", drivingCamera="/Main Camera", drivingHud=gs.GAMEPLAY + gs.DRIVING,
                cutScene_Camera=here + "/Intro"),
        gs.comp("Chase_CutSceneController", target=[here + f"/IntroRoute/P{i}" for i in range(3)], speed=12.0),
        gs.comp("Animator", controller=gs.INTRO_TIMELINE),
        gs.comp("Toggle", isOn=False, interactable=False, onValueChangedTargets=targets, onValueChangedMethods=methods,
                onValueChangedArguments=arguments)], position=[-25, 12, -30], rotation=[18, 40, 0]),
        gs.obj("IntroRoute", children=[gs.obj(f"P{i}", position=p)
                                       for i, p in enumerate(([-25, 12, -30], [-10, 9, -12], [0, 6, -14]))])]


def mission_root(m, respawns):
    """A career mission's root with its MissionOpen, on its start point."""
    index = m["index"]
    mission = {"levelNumber": index + 1, "isTimeBase": m.get("time") is not None,
               "missionTime": float(m.get("time") or 0), "isTargetBase": m.get("targets") is not None,
               "totalTarget": m.get("targets") or 0, "bgMusic": gs.MUSIC_SOURCE}
    mission.update(gs.MISSION_MUSIC)
    root_path = "/Missions/" + mission_name(index)
    scene = scene_of(index)
    children, refs = mission_content(m, root_path, respawns, scene)
    if "truck" in m:
        # Child 4: the truck waiting at the start, hidden when the player is put into it.
        f = mission_course(m, scene).frame
        children.insert(4, gs.obj("ParkedTruck", [gs.comp("MeshPrimitive", shape="Box", size=[2.4, 2.6, 6.0],
                                                          overrideColor=True, color="#8d6e63")],
                                  position=f.local(f.scene_point(m["truck"]), 0.4)))
    if index != 0:  # the tutorial level opens with the 3-2-1 countdown instead
        children.extend(intro(index))
    position, rotation = start_point(index)
    return gs.obj(mission_name(index), [gs.comp("MissionOpen", **mission)], children, active=False,
                  position=position, rotation=rotation), refs


def free_mission(m, respawns):
    """A free-roam mission's root and its pick-up."""
    mid = m["id"]
    name = f"FreeMission{mid:02d}"
    root_path = "/Missions/" + name
    children, _ = mission_content(m, root_path, respawns, "FreeWorld")
    # Its start shows the timer and the target count and picks the music like a career mission's.
    counted = m["kind"] != "parking"
    mission_open = {"levelNumber": m["levelNumber"], "isTimeBase": True, "missionTime": float(m["time"]),
                    "isTargetBase": counted, "totalTarget": m["targets"] if counted else 0,
                    "bgMusic": gs.MUSIC_SOURCE}
    mission_open.update(gs.MISSION_MUSIC)
    mc = mission_course(m, "FreeWorld")
    f = mc.frame
    # The free missions have no opponents: their roots keep Course, Targets, Guide and Respawn.
    children = [c for c in children if c["name"] != "Opponents"]
    root = gs.obj(name, [gs.comp("MissionOpen", **mission_open)], children, active=False,
                  position=[f.x, f.y, f.z], rotation=[0, f.heading, 0])
    # The pick-up stands on the road `picker` metres before the start (after it when negative).
    (px, pz), heading = mc.place(-float(m["picker"]))
    picker = gate(f"Picker{mid}", [px, terrain_height("FreeWorld", px, pz) + GATE_Y + VEHICLE_HEIGHT, pz],
                  round(heading, 1), tag="ChallengePicker", size=[6, 4, 6],
                  components=[gs.comp("MissioPickerData", missionID=mid, missionInfo=m["info"], totalTarget=m["targets"],
                                      CoinMissionCompleted=m["coins"], timerformisson=float(m["time"])),
                              gs.comp("ChallengeOffer", offerPanel="/GamePlay/Canvas/PickupOffer",
                                      offerText="/GamePlay/Canvas/PickupOffer/Window/Info")],
                  children=[marker("Beacon", "#f5c542", [2, 6, 2], y=1.0)])
    return root, picker


def free_missions():
    return level("FreeWorld")["missions"]


# ----------------------------------------------------------------------------------------------
# Scene-wide placements
# ----------------------------------------------------------------------------------------------

def pedestrians(scene):
    """Pedestrians crossing the roads; the player's vehicle knocks them out."""
    walks = level(scene).get("pedestrians", [])
    if not walks:
        return []
    out = []
    net = network(scene)
    for i, w in enumerate(walks):
        # across a road at a place along it, from kerb to kerb and a few steps beyond
        r = net[w["road"]]
        (cx, cz), _, heading = r.at(float(w["at"]))
        h, reach = math.radians(heading), r.width / 2 + 4
        (x0, z0), (x1, z1) = [(cx + k * reach * math.cos(h), cz - k * reach * math.sin(h)) for k in (-1, 1)]
        y0, y1 = (round(terrain_height(scene, x, z) + PEDESTRIAN_Y, 2) for x, z in ((x0, z0), (x1, z1)))
        x0, z0, x1, z1 = (round(v, 2) for v in (x0, z0, x1, z1))
        path = f"/Pedestrians/Walker{i}"
        figures = [gs.obj(f"Figure{c}", [gs.comp("MeshPrimitive", shape="Capsule", size=[0.6, 1.7, 0.6],
                                                 overrideColor=True, color=colour)], active=False)
                   for c, colour in enumerate(("#5c6bc0", "#ef5350"))]
        walker = gs.comp("PedestrianControllerNew", target=[f"/Pedestrians/Route{i}/A", f"/Pedestrians/Route{i}/B"],
                         speed=1.2)
        # The hit volume stops 15 cm above the ground: a volume touching the ground mesh would be a
        # pair Bullet tests against its triangles every step, for nothing.
        out.append(gs.obj(f"Walker{i}", [gs.comp("BoxCollider", isTrigger=True, size=[1, 1.4, 1]),
                                         gs.comp("Rigidbody", useGravity=False, isKinematic=False, freezeRotation=True),
                                         walker,
                                         gs.comp("CharacterEnabler", characterList=[path + "/Figure0", path + "/Figure1"])],
                          figures, position=[x0, y0, z0]))
        out.append(gs.obj(f"Route{i}", children=[gs.obj("A", position=[x0, y0, z0]),
                                                 gs.obj("B", position=[x1, y1, z1])]))
        if i == 0:
            exit_at = [x1 + (x1 - x0) / (2 * reach) * 6, y1 + 0.15, z1 + (z1 - z0) / (2 * reach) * 6]
    out.append(gs.obj("ExitZone", [gs.comp("BoxCollider", isTrigger=True, size=[4, 3, 4]), "PedastrianDestroyer"],
                      position=rnd(exit_at)))
    return [gs.obj("Pedestrians", [gs.comp("CivilPeople_Chase", animators=[])], out)]


def tutorial_triggers(scene):
    lessons = level(scene).get("tutorialTriggers")
    if not lessons:
        return gs.obj("TutorialTriggers", active=False)

    mc = mission_course(mission_data(lessons["mission"]), scene)

    def volume(v):
        point, heading = mc.place(float(v["at"]))
        return gs.obj(v["name"], [gs.comp("BoxCollider", isTrigger=True, size=[16, 4, 4])], tag=v.get("tag"),
                      position=mc.frame.local(point, 1.1), rotation=[0, mc.frame.turn(heading), 0])
    # The first level's lessons along its road; the nitrous one marks the nitrous tutorial as taken.
    f = mc.frame
    return gs.obj("TutorialTriggers", children=[volume(v) for v in lessons["volumes"]], active=False,
                  position=[f.x, f.y, f.z], rotation=[0, f.heading, 0])


def free_world_extras(scene):
    """The free world's garage and booster pad."""
    data = level(scene)
    out = []
    net = network(scene)
    for key, name in (("garage", "Garage"), ("booster", "Booster")):
        if key not in data:
            continue
        # on a road, `at` metres along it, `side` metres right of its centre line
        g = data[key]
        r = net[g["road"]]
        (x, z), _, heading = r.at(float(g["at"]))
        h = math.radians(heading)
        x, z = x + g.get("side", 0) * math.cos(h), z - g.get("side", 0) * math.sin(h)
        ground = terrain_height(scene, x, z)
        if key == "garage":
            out.append(gate("Garage", [x, ground + GATE_Y + VEHICLE_HEIGHT, z], heading + g.get("turn", 0), tag="Garage",
                            size=[8, 4, 8], children=[marker("Door", "#90a4ae", [8, 4, 0.4], y=0.9)]))
        else:
            out.append(booster("Booster", [x, ground + 1.0, z], heading))
    return out


# ----------------------------------------------------------------------------------------------
# The terrain: each road's corridor at the road's height, blending beyond it into the hills, the
# lakes' level ground and a rim toward the borders
# ----------------------------------------------------------------------------------------------

def smoothstep(e0, e1, x):
    t = max(0.0, min(1.0, (x - e0) / (e1 - e0)))
    return t * t * (3 - 2 * t)


def terrain_spec(scene):
    b = level(scene).get("bounds", {"min": [-600, -600], "max": [600, 600]})
    return b, level(scene).get("terrain", {})


BUCKET = 25.0
_buckets_cache = {}


def road_buckets(scene):
    """The road samples of the scene in BUCKET-metre squares: (x, z, height, half width)."""
    if scene not in _buckets_cache:
        grid = {}
        for r in network(scene).values():
            for (x, z), h in zip(r.xz, r.h):
                grid.setdefault((math.floor(x / BUCKET), math.floor(z / BUCKET)), []).append((x, z, h, r.width / 2))
        _buckets_cache[scene] = grid
    return _buckets_cache[scene]


def near_roads(scene, x, z, reach):
    grid = road_buckets(scene)
    k = int(math.ceil(reach / BUCKET))
    bx, bz = math.floor(x / BUCKET), math.floor(z / BUCKET)
    for i in range(bx - k, bx + k + 1):
        for j in range(bz - k, bz + k + 1):
            yield from grid.get((i, j), ())


def natural_height(scene, x, z):
    """The ground away from the roads: hills, level basins (`flats`: lakes, a clearing) and the rim."""
    b, t = terrain_spec(scene)
    (x0, z0), (x1, z1) = b["min"], b["max"]
    edge = min(x - x0, x1 - x, z - z0, z1 - z)
    h = t.get("base", 0.0) + t.get("rimHeight", 0.0) * smoothstep(t.get("rimWidth", 100.0), 0.0, edge)
    h += sum(k["height"] * math.exp(-((x - k["at"][0]) ** 2 + (z - k["at"][1]) ** 2) / k["radius"] ** 2)
             for k in t.get("hills", []))
    for f in t.get("flats", []):
        d = math.hypot(x - f["at"][0], z - f["at"][1])
        w = smoothstep(f["radius"] + f.get("margin", 40.0), f["radius"], d)
        h += (f["height"] - h) * w
    return h


def terrain_function(scene, x, z):
    """The terrain's height at (x, z) of the scene, before it is sampled into its grid: on a road's
    corridor (within `roadClearance[0]` metres of its edge) the road's height, through the next
    metres to `roadClearance[1]` a blend into the natural ground."""
    b, t = terrain_spec(scene)
    if not t:
        return 0.0
    natural = natural_height(scene, x, z)
    clear0, clear1 = t.get("roadClearance", [8.0, 40.0])
    best_edge, total, weight = float("inf"), 0.0, 0.0
    for rx, rz, rh, half in near_roads(scene, x, z, clear1 + 10.0):
        d = math.hypot(x - rx, z - rz)
        best_edge = min(best_edge, d - half)
        w = 1.0 / (d * d + 1.0) ** 2
        total += w * rh
        weight += w
    if weight == 0.0:
        return natural
    road = total / weight
    return road + (natural - road) * smoothstep(clear0, clear1, best_edge)


_terrain_cache = {}


def terrain(scene):
    """The terrain grid: (size, samples, heights row by row along +z, each row along +x)."""
    if scene not in _terrain_cache:
        b, t = terrain_spec(scene)
        (x0, z0), (x1, z1) = b["min"], b["max"]
        n = int(t.get("samples", 2)) if t else 2
        heights = []
        for iz in range(n):
            for ix in range(n):
                x = x0 + (x1 - x0) * ix / (n - 1)
                z = z0 + (z1 - z0) * iz / (n - 1)
                heights.append(round(terrain_function(scene, x, z), 2))
        _terrain_cache[scene] = ([x1 - x0, 0, z1 - z0], n, heights)
    return _terrain_cache[scene]


def terrain_height(scene, x, z):
    """The ground's height at (x, z) of the scene on the terrain's triangles (as the engine's
    Terrain.HeightAt computes it)."""
    size, n, heights = terrain(scene)
    b, _ = terrain_spec(scene)
    (x0, z0) = b["min"]
    cell = n - 1
    fx = max(0.0, min(cell, (x - x0) / size[0] * cell))
    fz = max(0.0, min(cell, (z - z0) / size[2] * cell))
    ix, iz = min(int(fx), n - 2), min(int(fz), n - 2)
    u, v = fx - ix, fz - iz

    def at(i, k):
        return heights[k * n + i]
    h00, h10, h01, h11 = at(ix, iz), at(ix + 1, iz), at(ix, iz + 1), at(ix + 1, iz + 1)
    if u >= v:
        return h00 + (h10 - h00) * u + (h11 - h10) * v
    return h00 + (h11 - h01) * u + (h01 - h00) * v


def ground(scene, colour):
    """The scene's ground: its terrain, collided with, walked on by the navigation mesh and drawn."""
    size, n, heights = terrain(scene)
    b, _ = terrain_spec(scene)
    (x0, z0), (x1, z1) = b["min"], b["max"]
    # Paths are only ever asked for along the roads and the missions beside them.
    nav = {}
    net = network(scene)
    if net:
        xs = [x for r in net.values() for x, _ in r.xz]
        zs = [z for r in net.values() for _, z in r.xz]
        cx, cz, margin = (x0 + x1) / 2, (z0 + z1) / 2, NAVIGATION_MARGIN
        nav = {"navigationMin": rnd([max(x0, min(xs) - margin) - cx, 0, max(z0, min(zs) - margin) - cz]),
               "navigationMax": rnd([min(x1, max(xs) + margin) - cx, 0, min(z1, max(zs) + margin) - cz])}
    return gs.obj("Ground", [gs.comp("Terrain", size=size, samples=n, heights=heights, color=colour, **nav),
                             # its triangles: wheel rays meet them exactly, where a box needs a convex cast
                             gs.comp("MeshCollider", navigationStatic=True)],
                  position=[(x0 + x1) / 2, 0, (z0 + z1) / 2])


NAVIGATION_MARGIN = 40.0  # metres beyond the roads the navigation mesh takes in
WALL_THICKNESS = 4.0
WALL_REACH = 60.0
BELOW_GROUND = -10.0  # a vehicle's origin this low has gone through the ground


def world_bounds(scene):
    """The world's edge: barriers along the borders of the level's box, and the WorldBounds that
    puts back a vehicle that ends outside it or below the ground anyway."""
    b = level(scene).get("bounds", {"min": [-600, -600], "max": [600, 600]})
    (x0, z0), (x1, z1) = b["min"], b["max"]
    h, t = float(b.get("wallHeight", 8)), WALL_THICKNESS
    colour = b.get("wallColour", "#8f969c")
    cx, cz, w, d = (x0 + x1) / 2, (z0 + z1) / 2, x1 - x0, z1 - z0
    walls = [("North", [cx, z1 - t / 2], [w, h, t]), ("South", [cx, z0 + t / 2], [w, h, t]),
             ("East", [x1 - t / 2, cz], [t, h, d]), ("West", [x0 + t / 2, cz], [t, h, d])]
    # Each barrier stands from the ground up to `wallHeight` above the highest ground along it.
    children = []
    for name, (x, z), size in walls:
        along_x = size[0] > size[2]
        top = max(terrain_height(scene, x - size[0] / 2 + size[0] * k / 60 if along_x else x,
                                 z if along_x else z - size[2] / 2 + size[2] * k / 60) for k in range(61)) + h
        size = [size[0], round(top, 2), size[2]]
        # What stops a car reaches far above what is drawn: a car climbing the rim at speed
        # would otherwise ride over the top.
        reach = [size[0], round(top + WALL_REACH, 2), size[2]]
        children.append(gs.obj(name, [gs.comp("MeshPrimitive", shape="Box", size=size, overrideColor=True,
                                              color=colour, castShadows=False),
                                      gs.comp("BoxCollider", size=reach, center=[0, WALL_REACH / 2, 0])],
                               position=[x, round(top / 2, 2), z]))
    return gs.obj("WorldBounds", [gs.comp("WorldBounds", min=[x0, BELOW_GROUND, z0], max=[x1, 1000.0, z1],
                                          restHeight=VEHICLE_HEIGHT)], children)


def atmosphere(scene):
    """The environment's fog and ambient light (the sky's colour is the camera's background)."""
    a = level(scene).get("atmosphere")
    if not a:
        return []
    return [gs.obj("Atmosphere", [gs.comp("RenderSettings", fog=True, fogColor=a["fogColor"],
                                          fogDensity=float(a["fogDensity"]), ambientSkyColor=a["ambientSky"],
                                          ambientGroundColor=a["ambientGround"])])]


def spawn(scene):
    """Where the player's vehicles wait before a mission places one."""
    own = indexes_of(scene)
    if own:
        return start_point(own[0])[0]
    x, z = level(scene).get("spawn", [0, 0])
    return [float(x), VEHICLE_HEIGHT, float(z)]


def roads(scene):
    """The scene's road network, sampled (name -> Road)."""
    return network(scene)


def road_distance(scene, p):
    """How far (x, z) is from the edge of the nearest road (negative on one)."""
    best = float("inf")
    for rx, rz, _, half in near_roads(scene, p[0], p[1], 60.0):
        best = min(best, math.hypot(p[0] - rx, p[1] - rz) - half)
    if best == float("inf"):
        best = min((r.nearest(p)[0] - r.width / 2 for r in network(scene).values()), default=float("inf"))
    return best


# ----------------------------------------------------------------------------------------------
# Checks the scene validator does not make
# ----------------------------------------------------------------------------------------------

def connected(net):
    """The roads grouped by the joins of their ends and crossings."""
    names = list(net)
    group = {n: n for n in names}

    def find(n):
        while group[n] != n:
            group[n] = group[group[n]]
            n = group[n]
        return n
    for a in names:
        ra = net[a]
        for b in names:
            if a >= b:
                continue
            rb = net[b]
            reach = (ra.width + rb.width) / 2
            if any(rb.nearest(p)[0] <= reach for p in ra.xz[::2] + [ra.xz[-1]]):
                group[find(a)] = find(b)
    return {find(n) for n in names}


def check(problems):
    """Roads: drivable gradients, no corner tighter than a hairpin, one connected network per
    scene. Missions: a known kind, every gate on its course."""
    for scene in LEVEL_FILES:
        data = level(scene)
        where = level_path(scene).relative_to(ROOT)
        try:
            net = network(scene)
        except LevelError as e:
            problems.append(str(e))
            continue
        for r in net.values():
            steep = max(r.grades(), default=0.0)
            if steep > MAX_GRADE + 1e-3:
                problems.append(f"{where}: road {r.name} climbs {steep * 100:.1f} % somewhere, more than "
                                f"{MAX_GRADE * 100:.0f} %")
            for i, radius in r.radii:
                if radius < MIN_RADIUS:
                    problems.append(f"{where}: road {r.name}: the corner at point {i} has room for a "
                                    f"{radius:.1f} m radius only, less than {MIN_RADIUS:.0f} m")
        if len(connected(net)) > 1:
            problems.append(f"{where}: the roads are not one network ({len(connected(net))} parts)")
        for m in data["missions"]:
            label = f"{where}: mission {m.get('index', m.get('id'))}"
            if m.get("kind") not in KINDS:
                problems.append(f"{label}: unknown kind {m.get('kind')!r}")
            try:
                mc = mission_course(m, scene)
            except LevelError as e:
                problems.append(str(e))
                continue
            total = mc.course.length
            for g in m.get("gates", []) + m.get("obstacles", []) + m.get("props", []):
                at = g.get("at")
                if at is not None and at != "end" and not 0 <= float(at) <= total:
                    problems.append(f"{label}: {g['name']} at {at} m is off the {total:.0f} m course")


# The scene generator's builders; imported last, since generate_scenes reads this module's data
# functions while it is itself being imported.
import generate_scenes as gs  # noqa: E402
