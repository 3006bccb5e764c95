"""The level layouts of the gameplay scenes, read from their data files (assets/levels/*.json).

A level file holds one scene's road network and, per mission, its kind, start point, course,
gates, targets, opponents, respawn points and time (docs/missions.md says how to edit one).
scripts/generate_scenes.py calls this module to place the missions in the scenes it writes; the
builder of each mission kind is one function below (KINDS).

Frames: a mission's root stands on its start point facing its heading, and everything of the
mission is placed in the root's frame: x across the course, z along it, y = 0 where a vehicle's
origin rests (the ground is at -VEHICLE_HEIGHT). Courses, gates and targets are given in that
frame; roads, pick-ups and pedestrians in the scene's.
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
    start = mission_data(index)["start"]
    x, z = start["point"]
    return [float(x), VEHICLE_HEIGHT, float(z)], [0, start.get("heading", 0), 0]


def by_index(scene, path_of):
    """A list indexed by level index up to the scene's last one; other indexes are null."""
    own = indexes_of(scene)
    return [path_of(i) if i in own else None for i in range(max(own) + 1)]


def mission_name(index):
    return f"Mission{index:02d}"


# ----------------------------------------------------------------------------------------------
# Courses: polylines of (x, z) points in a mission root's frame
# ----------------------------------------------------------------------------------------------

def along(course, distance):
    """The (x, z) point `distance` metres along a course's centre line, and the heading (degrees
    about y) there."""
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


def course_from(course, start):
    """The part of a course from `start` metres along it to its end."""
    (x, z), _ = along(course, start)
    out, walked = [(round(x, 2), round(z, 2))], 0.0
    for (x0, z0), (x1, z1) in zip(course, course[1:]):
        walked += math.hypot(x1 - x0, z1 - z0)
        if walked > start + 1e-6:
            out.append((x1, z1))
    return out


def lane(course, offset, start):
    """A line `offset` metres to the right of the course's centre line, from `start` metres on:
    a racer that keeps to it never crosses the player's line."""
    points = []
    total = course_length(course)
    d = start
    while True:
        (x, z), heading = along(course, min(d, total))
        h = math.radians(heading)
        points.append((round(x + offset * math.cos(h), 2), round(z - offset * math.sin(h), 2)))
        if d >= total:
            return points
        d = min(total, d + 20.0)


def place(course, spec):
    """The (x, z) point and heading of a gate or target: `at` metres along the course ("end" for
    its end), or an explicit `point` with its `heading`."""
    if "point" in spec:
        return tuple(spec["point"]), float(spec.get("heading", 0.0))
    at = spec["at"]
    return along(course, course_length(course) if at == "end" else float(at))


def rnd(v):
    return [round(float(c), 2) for c in v]


# ----------------------------------------------------------------------------------------------
# What a mission is made of
# ----------------------------------------------------------------------------------------------

def gate(name, point, heading, tag=None, active=None, components=None, size=None, children=None):
    """A drive-through trigger volume across the road."""
    (x, z) = point
    return gs.obj(name, [gs.comp("BoxCollider", isTrigger=True, size=size or GATE_SIZE)] + (components or []),
                  children, tag=tag, active=active, position=rnd([x, GATE_Y, z]), rotation=[0, round(heading, 1), 0])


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


def solid(name, point, size, tag=None, colour="#e53935", heading=0.0, components=None, children=None, y=None):
    """A solid block standing on the ground (tagged obstacles, parking stops, boxes)."""
    (x, z) = point
    centre = GROUND_Y + size[1] / 2 if y is None else y
    return gs.obj(name, [gs.comp("MeshPrimitive", shape="Box", size=size, overrideColor=True, color=colour),
                         gs.comp("BoxCollider", size=size)] + (components or []), children, tag=tag,
                  position=rnd([x, centre, z]), rotation=[0, round(heading, 1), 0])


def route(course, root_path, name="Route", names=None, step=ROUTE_STEP):
    """A WaypointPath along the course (the AI drivers', the race trackers' and the autopilot's);
    waypoints every `step` metres, named N00... unless `names` gives (point, name) pairs."""
    if names is None:
        total = course_length(course)
        count = max(2, int(total // step) + 1)
        points = [along(course, min(total, i * step))[0] for i in range(count)]
        if tuple(points[-1]) != tuple(course[-1]):
            points.append(tuple(course[-1]))
        names = [f"N{i:02d}" for i in range(len(points))]
    else:
        points = [p for p, _ in names]
        names = [n for _, n in names]
    waypoints = [gs.obj(n, position=rnd([x, 0, z])) for n, (x, z) in zip(names, points)]
    path = root_path + "/" + name
    return gs.obj(name, [gs.comp("WaypointPath", waypoints=[f"{path}/{n}" for n in names])], waypoints)


def named_route(m, root_path, name="Route", laps=1):
    nodes = [(tuple(n["point"]), n["name"]) for n in m["route"]]
    if laps > 1:
        nodes = [(p, f"{n}L{k}") for k in range(1, laps + 1) for p, n in nodes]
    return route(m["course"], root_path, name=name, names=nodes)


class Respawns:
    """The respawn checkpoints of one scene, numbered in the order they are placed."""

    def __init__(self):
        self.paths = []

    def along(self, course, distances, root_path):
        out = []
        for d in distances:
            point, heading = along(course, float(d))
            name = f"RP{len(self.paths):02d}"
            # A respawn puts the vehicle where this volume's centre is: at rest height, on its wheels.
            volume = gate(name, point, heading, size=RESPAWN_SIZE,
                          components=[gs.comp("Checkpoint", checkpointIndex=len(self.paths), playerRespawn=RESPAWN)])
            volume["position"][1] = 0.0
            out.append(volume)
            self.paths.append(f"{root_path}/Respawn/{name}")
        return gs.obj("Respawn", children=out)


def guide(root_path, destination):
    """The guidance line from the player's vehicle to the mission's destination."""
    return gs.obj("Guide", [gs.comp("FollowPlayerVehicle"),
                            gs.comp("LineRenderer", width=1.2, color="#29b6f6"),
                            gs.comp("NavmeshPathDraw", destination=destination, recalculationTime=0.1),
                            gs.comp("DrawAndStopInputs", navmeshDraw=root_path + "/Guide")])


def gates(m):
    """The mission's gates in data order, built with their looks."""
    out = []
    for g in m.get("gates", []):
        build, default_tag = LOOKS[g.get("look", "checkpoint")]
        point, heading = place(m["course"], g)
        out.append(build(g["name"], point, heading, tag=g.get("tag", default_tag), active=g.get("active")))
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


def obstacles(m):
    """Tagged obstacles beside the course: `side` metres right of its centre line (left when negative)."""
    out = []
    for o in m.get("obstacles", []):
        (x, z), heading = place(m["course"], o)
        out.append(solid(o["name"], (x + o.get("side", 0), z), o.get("size", [4, 1.2, 1.2]), tag="Obstacles",
                         colour=o.get("colour", "#ff7043"), heading=heading))
    return out


def props(m):
    """Solid objects at a place on the course, shifted by their `offset` (a bay's stop board, the
    cars or woodpiles beside it, a cabin)."""
    out = []
    for p in m.get("props", []):
        (x, z), _ = place(m["course"], p)
        dx, dz = p.get("offset", [0, 0])
        out.append(solid(p["name"], (x + dx, z + dz), p["size"], tag=p.get("tag"), colour=p.get("colour", "#e53935")))
    return out


def racer(name, tag, position, path, speed, prefab="gameplay_race_car", colour="#ff6f00"):
    return gs.instance(prefab, name, {"": {"VehicleAiDriver": {"path": path, "cruiseSpeedKmh": float(speed),
                                                                "cornerSpeedKmh": 35.0}},
                                      "Body": {"MeshPrimitive": {"color": colour}, "ModelRenderer": {"paint": colour}}},
                       tag=tag, position=rnd(position))


class Parts:
    """A mission's children while its kind's builder assembles them."""

    def __init__(self, m, root_path):
        self.m = m
        self.root_path = root_path
        self.course = gates(m)           # Course's children after its route
        self.route = None                # the autopilot's route, first in Course
        self.before_route = []           # Course children ahead of the route (the lap race's tracker nodes)
        self.targets = props(m) + obstacles(m)
        self.opponents = []
        self.refs = {}

    def children(self, respawns):
        m, root_path = self.m, self.root_path
        route_node = self.route or route(m["course"], root_path + "/Course")
        course_children = self.before_route + [route_node] + self.course
        handler = sequence(m, root_path, course_children)
        destination = f"{root_path}/{m['destination']}"
        return [gs.obj("Course", [handler], course_children), gs.obj("Targets", children=self.targets),
                gs.obj("Opponents", children=self.opponents), guide(root_path, destination),
                respawns.along(m["course"], m.get("respawns", []), root_path)]


# ----------------------------------------------------------------------------------------------
# One builder per mission kind: what the kind adds to the gates, targets and respawns of its data
# ----------------------------------------------------------------------------------------------

def course_run(parts):
    """Tutorial, checkpoint and coin runs, time trial, speed bomb, parking: the data is all."""


def police_chase(parts):
    # The police start behind the player and chase the point that follows the player; they come
    # in at the end of the intro (the controller's delayPolicecar).
    root_path, police = parts.root_path, parts.m["police"]
    x, z = police["start"]
    parts.opponents.append(gs.obj("Pursuit", [gs.comp("WaypointPath", waypoints=[root_path + "/Guide"])]))
    parts.opponents.append(gs.instance("gameplay_police_car", "PoliceCar",
                                       {"": {"VehicleAiDriver": {"path": root_path + "/Opponents/Pursuit",
                                                                 "cruiseSpeedKmh": float(police["cruiseKmh"]),
                                                                 "cornerSpeedKmh": float(police["cornerKmh"]),
                                                                 "reachDistance": 3.0}}},
                                       position=[x, 0, z], active=False))
    parts.opponents.append(gs.obj("PoliceHome", position=[x, 0, z]))
    parts.refs.update(policecar=root_path + "/Opponents/PoliceCar",
                      policecarposition=root_path + "/Opponents/PoliceHome")


def race(parts):
    # The rival starts beside the player and keeps to its own lane.
    root_path, course = parts.root_path, parts.m["course"]
    for r in parts.m["opponents"]:
        x, z = r["start"]
        parts.opponents.append(route(lane(course, r["lane"], r["laneFrom"]), root_path + "/Opponents",
                                     name=r["name"] + "Route", step=20.0))
        parts.opponents.append(racer(r["name"], "RaceCar", [x, 0, z], f"{root_path}/Opponents/{r['name']}Route",
                                     r["cruiseKmh"]))
        parts.opponents.append(gs.obj(r["name"] + "Home", position=[x, 0, z]))
    parts.refs.update(racecar=root_path + "/Opponents/RaceCar", racecarposition=root_path + "/Opponents/RaceCarHome")


def obstacle_course(parts):
    for i, t in enumerate(parts.m.get("turnstiles", [])):
        (x, z), _ = place(parts.m["course"], t)
        parts.targets.append(gs.obj(f"Turnstile{i}", [gs.comp("Rigidbody", isKinematic=True, useGravity=False),
                                                        gs.comp("moveObstacle", speed=float(t["speed"]))],
                                    [solid("Arm", (0, 0), [12, 1.2, 0.8], tag="Obstacles", colour="#ffca28", y=0.0)],
                                    position=[x, GROUND_Y + 0.6, z]))


def boxes(parts):
    # Breakable boxes along the tracks; the mission is won at the fourth broken.
    root_path = parts.root_path
    for i, b in enumerate(parts.m["boxes"]):
        point, heading = place(parts.m["course"], {"at": b})
        parts.targets.append(gate(f"Box{i + 1}", point, heading, tag="Breakable Box", size=[3, 3, 3],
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
        x, z = r["start"]
        parts.opponents.append(racer(r["name"], "RaceCarDesert", [x, 0, z], parts.root_path + "/Course/Route",
                                     r["cruiseKmh"], colour=r["colour"]))


def desert_race(parts):
    parts.route = named_route(parts.m, parts.root_path + "/Course")
    field(parts)


def lap_race(parts):
    # The race trackers read the laps one after another (RoadNodes); the racers loop the route.
    m, root_path = parts.m, parts.root_path
    parts.before_route = [named_route(m, root_path + "/Course", name="RoadNodes", laps=m["laps"])]
    parts.route = named_route(m, root_path + "/Course")
    field(parts)
    parts.refs.update(AIcar1M2D=root_path + "/Opponents/Racer1", AIcar2M2D=root_path + "/Opponents/Racer2")


def runaway(parts):
    # The player takes the police car after the runaway, which has a head start; its route begins
    # ahead of where it stands, so it never turns back toward the player.
    m, root_path = parts.m, parts.root_path
    r = m["runaway"]
    parts.opponents.append(route(course_from(m["course"], float(r["routeFrom"])), root_path + "/Opponents",
                                 name="RunawayRoute"))
    (x, z), _ = place(m["course"], {"at": r["ahead"]})
    car = gs.instance("vehicle_ai", "Runaway",
                      gs.with_model({"": {"VehicleAiDriver": {"path": root_path + "/Opponents/RunawayRoute",
                                                              "cruiseSpeedKmh": float(r["cruiseKmh"]),
                                                              "cornerSpeedKmh": float(r["cornerKmh"])},
                                          "VehicleController": {"maxSpeedKmh": float(r["topKmh"])}},
                                     "Body": {"MeshPrimitive": {"color": "#212121"}}}, "muscle", "#212121"),
                      tag="Untagged", position=[round(x, 2), 0, round(z, 2)])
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


def mission_content(m, root_path, respawns):
    """Course, targets, opponents, guidance and respawn checkpoints of a mission, as the children
    of its root, and the scene references it needs (controller fields)."""
    if m["kind"] not in KINDS:
        raise LevelError(f"mission {m.get('index', m.get('id'))}: unknown kind \"{m['kind']}\" "
                         f"(one of {', '.join(sorted(KINDS))})")
    parts = Parts(m, root_path)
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
    children, refs = mission_content(m, root_path, respawns)
    if "truck" in m:
        # Child 4: the truck waiting at the start, hidden when the player is put into it.
        x, z = m["truck"]
        children.insert(4, gs.obj("ParkedTruck", [gs.comp("MeshPrimitive", shape="Box", size=[2.4, 2.6, 6.0],
                                                          overrideColor=True, color="#8d6e63")],
                                  position=[x, 0.4, z]))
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
    children, _ = mission_content(m, root_path, respawns)
    # Its start shows the timer and the target count and picks the music like a career mission's.
    counted = m["kind"] != "parking"
    mission_open = {"levelNumber": m["levelNumber"], "isTimeBase": True, "missionTime": float(m["time"]),
                    "isTargetBase": counted, "totalTarget": m["targets"] if counted else 0,
                    "bgMusic": gs.MUSIC_SOURCE}
    mission_open.update(gs.MISSION_MUSIC)
    x, z = m["start"]["point"]
    # The free missions have no opponents: their roots keep Course, Targets, Guide and Respawn.
    children = [c for c in children if c["name"] != "Opponents"]
    root = gs.obj(name, [gs.comp("MissionOpen", **mission_open)], children, active=False,
                  position=[float(x), VEHICLE_HEIGHT, float(z)])
    px, pz = m["picker"]
    picker = gate(f"Picker{mid}", (px, pz), 0, tag="ChallengePicker", size=[6, 4, 6],
                  components=[gs.comp("MissioPickerData", missionID=mid, missionInfo=m["info"], totalTarget=m["targets"],
                                      CoinMissionCompleted=m["coins"], timerformisson=float(m["time"])),
                              gs.comp("ChallengeOffer", offerPanel="/GamePlay/Canvas/PickupOffer",
                                      offerText="/GamePlay/Canvas/PickupOffer/Window/Info")],
                  children=[marker("Beacon", "#f5c542", [2, 6, 2], y=1.0)])
    picker["position"][1] = GATE_Y + VEHICLE_HEIGHT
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
    for i, w in enumerate(walks):
        (x0, z0), (x1, z1) = w["from"], w["to"]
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
                          figures, position=[x0, PEDESTRIAN_Y, z0]))
        out.append(gs.obj(f"Route{i}", children=[gs.obj("A", position=[x0, PEDESTRIAN_Y, z0]),
                                                 gs.obj("B", position=[x1, PEDESTRIAN_Y, z1])]))
    first_end = walks[0]["to"]
    out.append(gs.obj("ExitZone", [gs.comp("BoxCollider", isTrigger=True, size=[4, 3, 4]), "PedastrianDestroyer"],
                      position=[first_end[0] + 6, 1.0, first_end[1]]))
    return [gs.obj("Pedestrians", [gs.comp("CivilPeople_Chase", animators=[])], out)]


def tutorial_triggers(scene):
    lessons = level(scene).get("tutorialTriggers")
    if not lessons:
        return gs.obj("TutorialTriggers", active=False)

    def volume(v):
        return gs.obj(v["name"], [gs.comp("BoxCollider", isTrigger=True, size=[16, 4, 4])], tag=v.get("tag"),
                      position=[0, 2, v["at"]])
    # The first level's lessons along its road; the nitrous one marks the nitrous tutorial as taken.
    x, _, z = start_point(lessons["mission"])[0]
    return gs.obj("TutorialTriggers", children=[volume(v) for v in lessons["volumes"]], active=False,
                  position=[x, 0, z])


def free_world_extras(scene):
    """The free world's garage and booster pad."""
    data = level(scene)
    out = []
    if "garage" in data:
        g = data["garage"]
        out.append(gate("Garage", tuple(g["point"]), g["heading"], tag="Garage", size=[8, 4, 8],
                        children=[marker("Door", "#90a4ae", [8, 4, 0.4], y=0.9)]))
        out[-1]["position"][1] = GATE_Y + VEHICLE_HEIGHT
    if "booster" in data:
        b = data["booster"]
        out.append(booster("Booster", tuple(b["point"]), b["heading"]))
        out[-1]["position"][1] = 1.0
    return out


# ----------------------------------------------------------------------------------------------
# The terrain: flat where the missions are and along every road, rising into hills and a rim
# toward the borders
# ----------------------------------------------------------------------------------------------

def smoothstep(e0, e1, x):
    t = max(0.0, min(1.0, (x - e0) / (e1 - e0)))
    return t * t * (3 - 2 * t)


def terrain_spec(scene):
    b = level(scene).get("bounds", {"min": [-600, -600], "max": [600, 600]})
    return b, level(scene).get("terrain", {})


def terrain_function(scene, x, z):
    """The terrain's height at (x, z) of the scene, before it is sampled into its grid."""
    b, t = terrain_spec(scene)
    if not t:
        return 0.0
    (x0, z0), (x1, z1) = b["min"], b["max"]
    edge = min(x - x0, x1 - x, z - z0, z1 - z)
    rim = t.get("rimHeight", 0.0) * smoothstep(t.get("rimWidth", 100.0), 0.0, edge)
    hills = sum(h["height"] * math.exp(-((x - h["at"][0]) ** 2 + (z - h["at"][1]) ** 2) / h["radius"] ** 2)
                for h in t.get("hills", []))
    (px0, pz0), (px1, pz1) = t["flat"]["min"], t["flat"]["max"]
    outside = math.hypot(max(px0 - x, 0.0, x - px1), max(pz0 - z, 0.0, z - pz1))
    away = smoothstep(0.0, t.get("flatMargin", 60.0), outside)
    road = min((distance_to_road((x, z), r) - r["width"] / 2 for r in roads(scene)), default=1e9)
    clear0, clear1 = t.get("roadClearance", [8.0, 40.0])
    return (rim + hills) * away * smoothstep(clear0, clear1, road)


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
    # Paths are only ever asked for on the flat ground of the roads and missions.
    _, t = terrain_spec(scene)
    nav = {}
    if t:
        (fx0, fz0), (fx1, fz1) = t["flat"]["min"], t["flat"]["max"]
        cx, cz, margin = (x0 + x1) / 2, (z0 + z1) / 2, NAVIGATION_MARGIN
        nav = {"navigationMin": [fx0 - margin - cx, 0, fz0 - margin - cz],
               "navigationMax": [fx1 + margin - cx, 0, fz1 + margin - cz]}
    return gs.obj("Ground", [gs.comp("Terrain", size=size, samples=n, heights=heights, color=colour, **nav),
                             # its triangles: wheel rays meet them exactly, where a box needs a convex cast
                             gs.comp("MeshCollider", navigationStatic=True)],
                  position=[(x0 + x1) / 2, 0, (z0 + z1) / 2])


NAVIGATION_MARGIN = 40.0  # metres of the hills' foot the navigation mesh takes in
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
    """The scene's road network: name, width and centre line (x, z) in the scene's frame."""
    return level(scene).get("roads", [])


# ----------------------------------------------------------------------------------------------
# Checks the scene validator does not make
# ----------------------------------------------------------------------------------------------

def to_scene(start, point):
    """A point of a mission's frame in the scene's frame (headings about y, 0 along +z)."""
    (sx, sz), h = start["point"], math.radians(start.get("heading", 0))
    x, z = point
    return (sx + x * math.cos(h) + z * math.sin(h), sz - x * math.sin(h) + z * math.cos(h))


def distance_to_road(p, road):
    best = float("inf")
    pts = road["points"]
    for (ax, az), (bx, bz) in zip(pts, pts[1:]):
        dx, dz = bx - ax, bz - az
        l2 = dx * dx + dz * dz
        t = 0.0 if l2 == 0 else max(0.0, min(1.0, ((p[0] - ax) * dx + (p[1] - az) * dz) / l2))
        best = min(best, math.hypot(p[0] - ax - dx * t, p[1] - az - dz * t))
    return best


def check(problems):
    """Every course keeps to the scene's roads; every mission names a known kind and its gates."""
    for scene in LEVEL_FILES:
        data = level(scene)
        where = level_path(scene).relative_to(ROOT)
        network = data.get("roads", [])
        for m in data["missions"]:
            label = f"{where}: mission {m.get('index', m.get('id'))}"
            if m.get("kind") not in KINDS:
                problems.append(f"{label}: unknown kind {m.get('kind')!r}")
            course = m["course"]
            total = course_length(course)
            for g in m.get("gates", []) + m.get("obstacles", []) + m.get("props", []):
                at = g.get("at")
                if at is not None and at != "end" and not 0 <= float(at) <= total:
                    problems.append(f"{label}: {g['name']} at {at} m is off the {total:.0f} m course")
            d = 0.0
            while d <= total:
                p = to_scene(m["start"], along(course, d)[0])
                if network and min(distance_to_road(p, r) - r["width"] / 2 for r in network) > 0.5:
                    problems.append(f"{label}: the course leaves the roads {d:.0f} m along it, at "
                                    f"{p[0]:.0f}, {p[1]:.0f}")
                    break
                d += 10.0


# The scene generator's builders; imported last, since generate_scenes reads this module's data
# functions while it is itself being imported.
import generate_scenes as gs  # noqa: E402
