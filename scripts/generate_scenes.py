#!/usr/bin/env python3
"""Writes the four gameplay scenes and the prefabs they share.

    python3 scripts/generate_scenes.py

Run it by hand after changing a level file (assets/levels/*.json, read by
scripts/level_layout.py) or this script (it reads the registry from a built game binary: see
scripts/scene_registry.py for --torvane and --out); the files it writes are committed with it
(assets/scenes/{Snow,Forest,Desert}Environment.scene.json, FreeWorld.scene.json,
assets/prefabs/gameplay*.prefab.json, assets/animations/intro_cutscene.anim.json), each with a
"generator" entry naming this script. Edit the level files or this script, not them.

What the scenes share:
  gameplay            the gameplay controller on the root, with the whole level interface under
                      it (HUD, driving controls, panels and popups, settings), the outcome
                      effects and the level's audio (music, effects with the sound manager,
                      horn, vehicle-audio switch). Its buttons are bound to the controller here.
  gameplay_vehicles   the fourteen player vehicles in garage-slot order, all inactive.
  gameplay_police_car, gameplay_race_car
  gameplay_camera     the driving camera.
  services            the surviving advert, connectivity and analytics services.
What each scene adds: ground and light, the start points and mission roots of its level
indexes, the home points of the police car and the race car, and the controller's references
to all of them (an override of the gameplay instance's root).
"""

import json
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import level_layout  # noqa: E402
import scene_registry  # noqa: E402

ROOT = Path(__file__).resolve().parent.parent
ASSETS = ROOT / "assets"
UI_LAYER = 5

# ----------------------------------------------------------------------------------------------
# The missions: one per career level index, with its MissionOpen data, read from the level files
# (assets/levels/*.json, through scripts/level_layout.py). A timed mission is lost when its
# countdown runs out (the police chase is won); the countdown decides snow 2, 3, 4, 6, 7, forest 8
# to 12 and desert 15, so those must be timed. Each time is what its planned course takes at a
# fair speed, plus about a third for the first try.
# ----------------------------------------------------------------------------------------------

SNOW, FOREST, DESERT, FREE = "SnowEnvironment", "ForestEnvironment", "DesertEnvironment", "FreeWorld"

MISSIONS = level_layout.missions()

# The level indexes the countdown decides; they and every forest mission need a positive time.
COUNTDOWN_DECIDES = {SNOW: {2, 3, 4, 6, 7}, FOREST: {8, 9, 10, 11, 12}, DESERT: {15}}
SCENE_OF_INDEX = [SNOW] * 8 + [FOREST] * 5 + [DESERT] * 3

LEVEL_COUNT = 16

# Intro cutscenes: every mission but the tutorial level opens with one when it is started from
# the level list; its end hands the screen back. The police chase's end also brings the police in.
INTRO_SECONDS = 3.0
INTRO_TIMELINE = "intro_cutscene"
POLICE_CHASE_INDEX = 4

# The skip button passes a reward number that no other grant uses; the skip grant does not read it.
SKIP_REWARD_ID = 23
DOUBLE_REWARD_ID = 4

# Audio clip names (named assets).
MUSIC = {SNOW: "music_snow", FOREST: "music_forest", DESERT: "music_desert", FREE: "music_free_roam"}
MISSION_MUSIC = {"crusingClip": "music_cruising", "parkingCllip": "music_parking",
                 "policeChaseClip": "music_police_chase", "raceClip": "music_race"}
EFFECTS = {"clickSound": "sfx_click", "levelpickupSound": "sfx_level_pickup",
           "checkpointTouchSound": "sfx_checkpoint", "LevelCompleteSound": "sfx_level_complete",
           "LevelFailedSound": "sfx_level_failed", "LevelPauseSound": "sfx_pause", "horn": "sfx_horn",
           "coin": "sfx_coin", "driftbuttonclick": "sfx_drift_button", "lapcollection": "sfx_lap",
           "nOSCollect": "sfx_nitrous_collect"}

# ----------------------------------------------------------------------------------------------
# Small builders
# ----------------------------------------------------------------------------------------------


def obj(name, components=None, children=None, **keys):
    """A scene-file object: name, optional keys (active, tag, layer, position, ...), components
    and children, with the keys in the order the format documents them."""
    o = {"name": name}
    for key in ("tag", "layer", "active", "position", "rotation", "scale"):
        if keys.get(key) is not None:
            o[key] = keys[key]
    unknown = set(keys) - {"tag", "layer", "active", "position", "rotation", "scale"}
    if unknown:
        raise ValueError(f"{name}: unknown object keys {sorted(unknown)}")
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def comp(type_name, **fields):
    return {"type": type_name, "fields": fields} if fields else type_name


def instance(prefab, name=None, overrides=None, **keys):
    o = {"prefab": prefab}
    if name:
        o["name"] = name
    for key in ("tag", "active", "position", "rotation", "scale"):
        if keys.get(key) is not None:
            o[key] = keys[key]
    if overrides:
        o["overrides"] = overrides
    return o


# Interface elements. Positions are pixels from the anchor; the screen is at least 1280 x 720.

def rect(size, pos=(0, 0), anchor=(0.5, 0.5), pivot=None):
    fields = {"anchorMin": list(anchor), "anchorMax": list(anchor), "sizeDelta": list(size),
              "anchoredPosition": list(pos)}
    if pivot:
        fields["pivot"] = list(pivot)
    return comp("RectTransform", **fields)


def full_rect():
    return comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0])


def ui(name, components=None, children=None, **keys):
    return obj(name, components, children, layer=UI_LAYER, **keys)


def label(name, text, size=(300, 50), pos=(0, 0), anchor=(0.5, 0.5), font=28, align="MiddleCenter",
          active=None):
    return ui(name, [rect(size, pos, anchor), comp("Text", text=text, fontSize=font, alignment=align)],
              active=active)


def image(name, size, pos=(0, 0), anchor=(0.5, 0.5), color="#ffffff", children=None, active=None,
          fill=None):
    img = {"color": color}
    if fill:
        img.update(type="Filled", fillMethod=fill, fillAmount=1.0)
    return ui(name, [rect(size, pos, anchor), comp("Image", **img)], children, active=active)


def calls(*entries):
    """Parallel listener lists from (target path, method, argument) entries."""
    return ([e[0] for e in entries], [e[1] for e in entries], [e[2] if len(e) > 2 else "" for e in entries])


def show(path):
    return (path, "GameObject.SetActive", "true")


def hide(path):
    return (path, "GameObject.SetActive", "false")


def button(name, text, size, pos=(0, 0), anchor=(0.5, 0.5), on_click=(), color="#2e6fd8", font=30,
           children=None, active=None):
    targets, methods, arguments = calls(*on_click)
    fields = {"onClickTargets": targets, "onClickMethods": methods, "onClickArguments": arguments}
    kids = [label("Label", text, size, font=font)] + (children or [])
    return ui(name, [rect(size, pos, anchor), comp("Image", color=color), comp("Button", **fields)], kids,
              active=active)


def window(title, size, children, color="#1d2b4a"):
    """The centred box of a popup, with its title on top."""
    return image("Window", size, color=color,
                 children=[label("Title", title, (size[0] - 40, 70), (0, size[1] / 2 - 50), font=44)] + children)


def popup(name, title, size, children, active=False):
    """A full-screen dimmed popup with a centred window."""
    return ui(name, [full_rect(), comp("Image", color=[0, 0, 0, 0.6])], [window(title, size, children)],
              active=active)


def particles(name, color, burst):
    return obj(name, [comp("ParticleSystem", loop=False, duration=2.0, burstCount=burst, startColor=color,
                           startLifetime=1.5, startSpeed=4.0)], active=False)


# ----------------------------------------------------------------------------------------------
# The gameplay prefab: controller, interface, effects and audio
# ----------------------------------------------------------------------------------------------

GPC = "/"  # the controller's object, the prefab root
GP = "GamePlayController."
DRIVING = "/Canvas/DrivingScreen"
HUD = DRIVING + "/TopBar"
CONTROLS = DRIVING + "/Controls"
POPUP_COMPLETE = "/Canvas/PopupComplete/Window"
POPUP_FAILED = "/Canvas/PopupFailed/Window"
POPUP_PAUSE = "/Canvas/PopupPause/Window"
SETTINGS = "/Canvas/SettingsPanel/Window"
PAUSE_SETTINGS = POPUP_PAUSE + "/PauseSettings"
EFFECT_SOURCE = "/Audio/Effects"


def driving_button(name, text, pos, anchor, hint, keys, extra_children=None):
    """A held driving control with its icon as child 0 and its tutorial hint as child 1; on the
    desktop the hint names the keys of the input binding `keys`."""
    hint_text = label("Text", hint, (250, 60), font=22)
    hint_text["components"].append(comp("KeyHint", binding=keys))
    return ui(name, [rect((130, 130), pos, anchor), comp("Image", color=[1, 1, 1, 0.35]), "DashboardButton"],
              [label("Icon", text, (130, 130), font=30),
               image("Hint", (260, 70), (0, 110), color="#f5c542", children=[hint_text])] + (extra_children or []))


def top_bar():
    return ui("TopBar", [comp("RectTransform", anchorMin=[0, 1], anchorMax=[1, 1], pivot=[0.5, 1],
                              sizeDelta=[0, 120], anchoredPosition=[0, 0])], [
        button("HomeTop", "HOME", (120, 70), (80, -60), (0, 1), on_click=[(GPC, GP + "Home")]),
        button("HomeFTUE", "HOME", (120, 70), (80, -60), (0, 1), on_click=[(GPC, GP + "onClickHomeFTUE")],
               active=False),
        image("Coins", (200, 64), (-120, -60), (1, 1), color="#00000080", children=[
            image("Icon", (48, 48), (-70, 0), color="#f5c542"),
            label("Amount", "0", (130, 50), (25, 0), align="MiddleRight")]),
        image("TimeHolder", (240, 70), (0, -60), (0.5, 1), color="#00000080", children=[
            image("Icon", (48, 48), (-90, 0), color="#ffffff"),
            label("Timer", "", (160, 60), (20, 0), font=36),
            image("TimerArrow", (30, 30), (0, -50), color="#f5c542")], active=False),
        image("TargetHolder", (200, 64), (-360, -60), (1, 1), color="#00000080", children=[
            image("Icon", (48, 48), (-70, 0), color="#4fc3f7"),
            label("Remaining", "0", (60, 50), (0, 0), align="MiddleRight"),
            label("Separator", "/", (20, 50), (40, 0)),
            label("Total", "0", (60, 50), (75, 0), align="MiddleLeft")], active=False),
        image("LapHolder", (200, 64), (280, -60), (0, 1), color="#00000080", children=[
            label("Caption", "LAP", (70, 50), (-55, 0)),
            label("Laps", "0", (50, 50), (15, 0)),
            label("Of", "/ 2", (60, 50), (65, 0))], active=False),
        image("PositionHolder", (200, 64), (280, -140), (0, 1), color="#00000080", children=[
            label("Caption", "POS", (70, 50), (-55, 0)),
            label("Position", "3/3", (90, 50), (35, 0))], active=False),
        image("HealthBar", (360, 30), (0, -130), (0.5, 1), color="#e53935", fill="Horizontal", children=[
            label("Caption", "HEALTH", (200, 30), (0, 30), font=22)], active=False),
        # The target vehicle's health (0 to 100) in the desert police mission.
        ui("TargetHealth", [rect((360, 30), (0, -180), (0.5, 1)), comp("Image", color="#00000080"),
                            comp("Slider", minValue=0.0, maxValue=100.0, value=100.0, interactable=False)],
           [label("Caption", "TARGET", (200, 30), (0, 30), font=22)], active=False),
    ])


def indicator_pane():
    # Children 0 and 3 make way for the opening countdown.
    return ui("IndicatorPane", [full_rect()], [
        image("Minimap", (220, 220), (-130, -250), (1, 1), color="#00000060"),
        label("Distance", "0.0 km", (200, 40), (-130, -375), (1, 1), font=24),
        label("WrongWay", "WRONG WAY!", (500, 80), (0, 120), font=48, active=False),
        label("Objective", "", (700, 50), (0, -160), (0.5, 1), font=26),
    ])


def controls():
    # The brake's and the camera button's bindings name scene objects; each scene adds them
    # (gameplay_instance). The respawn button is bound with the respawn checkpoints.
    return ui("Controls", [full_rect(), comp("Dashboard", gasButton=CONTROLS + "/Gas",
                                               brakeButton=CONTROLS + "/Brake", leftButton=CONTROLS + "/Left",
                                               rightButton=CONTROLS + "/Right",
                                               nitrousButton=CONTROLS + "/NosButton",
                                               handbrakeButton=CONTROLS + "/Handbrake",
                                               steeringWheel=CONTROLS + "/SteeringWheel")], [
        driving_button("Gas", "GAS", (-110, 110), (1, 0), "Hold to accelerate", "Vertical+"),
        driving_button("Brake", "BRAKE", (-260, 90), (1, 0), "Hold to brake and reverse", "Vertical-"),
        driving_button("Left", "<", (110, 110), (0, 0), "Steer left", "Horizontal-"),
        driving_button("Right", ">", (260, 110), (0, 0), "Steer right", "Horizontal+"),
        driving_button("NosButton", "NOS", (-110, 270), (1, 0), "Boost with nitrous", "Nitrous",
                       extra_children=[image("Reserve", (16, 120), (80, 0), color="#4fc3f7", fill="Vertical")]),
        ui("Handbrake", [rect((130, 90), (-410, 80), (1, 0)), comp("Image", color=[1, 1, 1, 0.35]),
                         comp("DashboardButton")], [label("Icon", "HANDBRAKE", (130, 90), font=20)]),
        button("Drift", "DRIFT", (110, 80), (-410, 190), (1, 0), color="#7e57c2",
               on_click=[(EFFECT_SOURCE, "SoundManager.OnClickDriftButtonSound")]),
        button("Pause", "II", (80, 80), (-60, -200), (1, 1), color="#00000080",
               on_click=[(GPC, GP + "OnclickPause"), (EFFECT_SOURCE, "SoundManager.OnLevelPauseSound")]),
        button("Camera", "CAM", (80, 80), (-160, -200), (1, 1), color="#00000080"),
        button("Respawn", "RESET", (100, 80), (80, -200), (0, 1), color="#00000080"),
        button("Settings", "SET", (80, 80), (-260, -200), (1, 1), color="#00000080",
               on_click=[(GPC, GP + "Setting"), show("/Canvas/SettingsPanel")]),
        ui("Horn", [rect((100, 100), (-260, 250), (1, 0)), comp("Image", color=[1, 1, 1, 0.35]),
                    comp("Toggle", isOn=False, onValueChangedTargets=[GPC], onValueChangedMethods=[GP + "Horn"],
                         onValueChangedArguments=[""])], [label("Icon", "HORN", (100, 100), font=24)]),
        ui("SteeringWheel", [rect((240, 240), (180, 170), (0, 0)), comp("Image", color=[1, 1, 1, 0.35]),
                             comp("SteeringWheel")], [label("Icon", "O", (240, 240), font=60)], active=False),
        # The nitrous control of the steering-wheel scheme, shown once the nitrous tutorial is done;
        # it holds the dashboard's nitrous button while it is held.
        ui("NosSteering", [rect((110, 110), (-110, 420), (1, 0)), comp("Image", color=[1, 1, 1, 0.35]),
                           comp("DashboardButton", onPressTargets=[CONTROLS + "/NosButton"],
                                onPressMethods=["DashboardButton.Press"], onPressArguments=[""],
                                onReleaseTargets=[CONTROLS + "/NosButton"],
                                onReleaseMethods=["DashboardButton.Release"], onReleaseArguments=[""])],
           [label("Icon", "NOS", (110, 110), font=26),
            image("Reserve", (16, 100), (70, 0), color="#4fc3f7", fill="Vertical")], active=False),
    ])


def scheme_buttons(handlers, marks_shown):
    """The three control-scheme buttons of a settings panel, each with its mark."""
    out = []
    for i, (name, text, handler) in enumerate(zip(("Steering", "Buttons", "Tilt"),
                                                  ("WHEEL", "BUTTONS", "TILT"), handlers)):
        out.append(button(name, text, (180, 90), (-210 + 210 * i, 60), on_click=[(GPC, GP + handler)],
                          children=[image("Mark", (40, 40), (70, 35), color="#43a047",
                                          active=marks_shown[i])]))
    return out


def audio_toggle(name, y, on_off_handlers):
    """The on and off icons of one audio setting; each button swaps itself for the other."""
    on_path, off_path = f"{SETTINGS}/{name}On", f"{SETTINGS}/{name}Off"
    turn_off, turn_on = on_off_handlers
    return [
        label(name + "Caption", name.upper(), (160, 60), (-150, y)),
        button(name + "On", "ON", (140, 70), (60, y), color="#43a047",
               on_click=[(GPC, GP + turn_off), hide(on_path), show(off_path)]),
        button(name + "Off", "OFF", (140, 70), (60, y), color="#9e9e9e",
               on_click=[(GPC, GP + turn_on), hide(off_path), show(on_path)], active=False),
    ]


LOADING_SECONDS = 5.0  # a full bar from 0.2 in 4 s

LOADING_TIPS = ["Checkpoints show the way: follow the arrow.", "Nitrous refills while you drive clean.",
                "Hold the brake to reverse out of trouble.", "Every mission pays coins for the garage."]


def loading_screen(path):
    """The LoadingHome component of a loading panel at `path` (the same path in the menu scene
    and in the gameplay prefab)."""
    return comp("LoadingHome", cooldown=path + "/Bar", coolingDown=True, waitTime=LOADING_SECONDS,
                carslider=path + "/CarSlider", textComponent=path + "/Tip", textpercentage=path + "/Percent",
                textOptions=LOADING_TIPS, backgrounds=[path + f"/Background{i}" for i in range(3)])


def loading_panel():
    # The level's loading screen back to the menu; its bar and labels are the loading screen's.
    return ui("LoadingPanel", [full_rect(), comp("Image", color="#101820"), loading_screen("/Canvas/LoadingPanel")], [
        image("Background0", (1280, 720), color="#24344d"),
        image("Background1", (1280, 720), color="#2d4a3e", active=False),
        image("Background2", (1280, 720), color="#4d3b24", active=False),
        image("BarFrame", (800, 40), (0, 120), (0.5, 0), color="#00000080"),
        image("Bar", (800, 40), (0, 120), (0.5, 0), color="#f5c542", fill="Horizontal"),
        ui("CarSlider", [rect((800, 40), (0, 170), (0.5, 0)), comp("Slider", minValue=0.0, maxValue=1.0)]),
        label("Tip", "", (1000, 60), (0, 220), (0.5, 0), font=28),
        label("Percent", "20 %", (200, 50), (0, 70), (0.5, 0), font=26),
    ], active=False)


def briefings():
    texts = [""] * LEVEL_COUNT
    for m in MISSIONS:
        texts[m.index] = m.briefing.format(time=m.time, targets=m.targets)
    return texts


CD = "/Canvas/CountdownHolder/OpeningCountdown"


def canvas():
    return ui("Canvas", [full_rect()], [
        ui("DrivingScreen", [full_rect()], [indicator_pane(), top_bar(), controls()]),
        # The 3-2-1-GO of a new player's first level.
        ui("CountdownHolder", [full_rect()], [
            ui("OpeningCountdown", [full_rect(), {"type": "Animator", "enabled": False, "fields": {"controller": COUNTDOWN_TIMELINE}},
                                    comp("openingcutscene", three=CD + "/Three", two=CD + "/Two", one=CD + "/One",
                                         go=CD + "/Go")], [
                label("Three", "3", (300, 300), font=200),
                label("Two", "2", (300, 300), font=200, active=False),
                label("One", "1", (300, 300), font=200, active=False),
                label("Go", "GO!", (500, 300), font=180, active=False)], active=False)], active=False),
        ui("ObjectivePanel", [full_rect(), comp("Image", color=[0, 0, 0, 0.7]),
                              comp("ObjectivePanelHome", missionText=briefings(),
                                   missionTxt="/Canvas/ObjectivePanel/Window/Briefing")], [
            window("MISSION", (760, 420), [
                label("Briefing", "", (680, 200), (0, 20), font=32),
                button("Start", "START", (240, 80), (0, -150), color="#43a047",
                       on_click=[(GPC, GP + "onclickCloseObjective")])])], active=False),
        popup("PopupComplete", "LEVEL COMPLETE", (760, 480), [
            label("MissionCoins", "", (600, 60), (0, 120), font=34),
            button("Reward2x", "2X REWARD", (300, 80), (0, 30), color="#f5a623",
                   on_click=[(GPC, GP + "onclickreward2x"), (GPC, GP + "SetRewardedId", str(DOUBLE_REWARD_ID))],
                   active=False),
            button("Next", "NEXT", (200, 80), (220, -150), color="#43a047", on_click=[(GPC, GP + "OnclickNext")]),
            button("Restart", "RESTART", (200, 80), (0, -150), on_click=[(GPC, GP + "Restart")]),
            button("Home", "HOME", (200, 80), (-220, -150),
                   on_click=[(GPC, GP + "LevelCompleteHomeForEvent"), (GPC, GP + "Home")])]),
        popup("PopupFailed", "LEVEL FAILED", (760, 420), [
            button("Retry", "RETRY", (200, 80), (220, -120), color="#43a047",
                   on_click=[(GPC, GP + "Onclickrestart"), (GPC, GP + "Restart")]),
            button("Skip", "SKIP LEVEL", (240, 80), (0, 20), color="#f5a623",
                   on_click=[(GPC, GP + "SetRewardedIdSkip", str(SKIP_REWARD_ID))]),
            button("Home", "HOME", (200, 80), (-220, -120),
                   on_click=[(GPC, GP + "LevelFailHomeForEvent"), (GPC, GP + "Home")])]),
        popup("PopupPause", "PAUSED", (760, 460), [
            label("TimeLeft", "", (400, 50), (0, 110), font=30),
            button("Resume", "RESUME", (240, 80), (0, 20), color="#43a047", on_click=[(GPC, GP + "OnclickResume")]),
            button("Restart", "RESTART", (200, 80), (-220, -130), on_click=[(GPC, GP + "Restart")]),
            button("Controls", "CONTROLS", (200, 80), (0, -130), on_click=[show(PAUSE_SETTINGS)]),
            button("Home", "HOME", (200, 80), (220, -130),
                   on_click=[(GPC, GP + "PauseHomeForEvent"), (GPC, GP + "Home")]),
            # The second settings panel: only the control schemes, over the pause window.
            image("PauseSettings", (760, 460), color="#1d2b4a", children=[
                label("Title", "CONTROLS", (700, 70), (0, 180), font=44)]
                + scheme_buttons(("steeringa", "UIButtonsa", "Tilta"), (False, True, False))
                + [button("Back", "BACK", (200, 80), (0, -150), on_click=[hide(PAUSE_SETTINGS)])],
                active=False)]),
        ui("SettingsPanel", [full_rect(), comp("Image", color=[0, 0, 0, 0.6])], [
            window("SETTINGS", (760, 560),
                   scheme_buttons(("steering", "UIButtons", "Tilt"), (False, True, False))
                   + audio_toggle("Music", -60, ("oncllickMusicOn", "onclickMusicOff"))
                   + audio_toggle("Sound", -150, ("oncllickSoundOn", "onclickSoundOff"))
                   + [button("Apply", "APPLY", (200, 80), (0, -230), color="#43a047",
                             on_click=[(GPC, GP + "Apply"), hide("/Canvas/SettingsPanel")])])], active=False),
        popup("PopupReward2x", "REWARD", (660, 360), [
            label("RewardText", "", (600, 80), (0, 30), font=32),
            button("Ok", "OK", (200, 80), (0, -110), color="#43a047", on_click=[hide("/Canvas/PopupReward2x")])]),
        popup("RewardedVideoPanel", "FREE REWARD", (660, 400), [
            label("Info", "", (600, 120), (0, 30), font=30),
            button("Close", "CLOSE", (200, 80), (0, -130), on_click=[hide("/Canvas/RewardedVideoPanel")])]),
        # A mission picked up in free roam, offered with its description.
        popup("PickupOffer", "NEW MISSION", (700, 400), [
            label("Info", "", (640, 120), (0, 40), font=30),
            button("Accept", "ACCEPT", (220, 80), (130, -120), color="#43a047",
                   on_click=[(GPC, GP + "AcceptMission"), hide("/Canvas/PickupOffer")]),
            button("Decline", "DECLINE", (220, 80), (-130, -120), color="#9e9e9e",
                   on_click=[(GPC, GP + "DeclineMission"), hide("/Canvas/PickupOffer")])]),
        loading_panel(),
    ])


def controller_fields():
    """The controller's references inside the prefab; the scene adds its own (scene_references)."""
    c = "/Canvas"
    return {
        "indicatorpane": DRIVING + "/IndicatorPane",
        "maincanvas": DRIVING,
        "objectivePanel": c + "/ObjectivePanel",
        "loadingPanel": c + "/LoadingPanel",
        "popupMissionComplete": c + "/PopupComplete",
        "popupMissionFailed": c + "/PopupFailed",
        "popupPause": c + "/PopupPause",
        "popupreward2x": c + "/PopupReward2x",
        "rewardedVideoPanel": c + "/RewardedVideoPanel",
        "homeTop": HUD + "/HomeTop",
        "homeFTUE": HUD + "/HomeFTUE",
        "openingcutscene": c + "/CountdownHolder/OpeningCountdown",
        "counterdown": c + "/CountdownHolder",
        "controllesbuttons": CONTROLS,
        "gasBtn": CONTROLS + "/Gas",
        "brakeBtn": CONTROLS + "/Brake",
        "leftBtn": CONTROLS + "/Left",
        "rightBtn": CONTROLS + "/Right",
        "nosBtn": CONTROLS + "/NosButton",
        "handbrake": CONTROLS + "/Handbrake",
        "drift": CONTROLS + "/Drift",
        "pause": CONTROLS + "/Pause",
        "cameraGP": CONTROLS + "/Camera",
        "Nos": CONTROLS + "/NosSteering",
        "SpwanButton": CONTROLS + "/Respawn",
        "timerText": HUD + "/TimeHolder/Timer",
        "UIText": POPUP_PAUSE + "/TimeLeft",
        "coinText": HUD + "/Coins/Amount",
        "timeHolder": HUD + "/TimeHolder",
        "TimerArrow": HUD + "/TimeHolder/TimerArrow",
        "HealthBar": HUD + "/HealthBar",
        "TotalTarget": HUD + "/TargetHolder/Total",
        "RemaingTarget": HUD + "/TargetHolder/Remaining",
        "TargetLevelHolder": HUD + "/TargetHolder",
        "lapHolder": HUD + "/LapHolder",
        "lapText": HUD + "/LapHolder/Laps",
        "positionHolderHolder": HUD + "/PositionHolder",
        "nosFillBar": CONTROLS + "/NosButton/Reserve",
        "nosFillBarSteering": CONTROLS + "/NosSteering/Reserve",
        "airFlow": "/Effects/AirFlow",
        "MissionCompetedCoin": POPUP_COMPLETE + "/MissionCoins",
        "rewardsxtext": "/Canvas/PopupReward2x/Window/RewardText",
        "ReawrdInfoText": "/Canvas/RewardedVideoPanel/Window/Info",
        "Reward2xButton": POPUP_COMPLETE + "/Reward2x",
        "skipLevelButton": POPUP_FAILED + "/Skip",
        "explosion": "/Effects/Explosion",
        "particaleslevelcomplete": "/Effects/LevelCompleteParticles",
        "particaleVictory": "/Effects/VictoryParticles",
        "particaleLoss": "/Effects/LossParticles",
        "steeringSelected": SETTINGS + "/Steering/Mark",
        "UIButtonSelected": SETTINGS + "/Buttons/Mark",
        "TiltSelected": SETTINGS + "/Tilt/Mark",
        "steeringSelecteda": PAUSE_SETTINGS + "/Steering/Mark",
        "UIButtonSelecteda": PAUSE_SETTINGS + "/Buttons/Mark",
        "TiltSelecteda": PAUSE_SETTINGS + "/Tilt/Mark",
        "musiconbtn": SETTINGS + "/MusicOn",
        "musicoffbtn": SETTINGS + "/MusicOff",
        "soundonbtn": SETTINGS + "/SoundOn",
        "soundoffbtn": SETTINGS + "/SoundOff",
        "soundAd": EFFECT_SOURCE,
        "musicAd": "/Audio/Music",
        "hornSource": "/Audio/Horn",
    }


def gameplay_prefab():
    return {"prefab": "gameplay", "root": obj("GamePlay", [comp("GamePlayController", **controller_fields())], [
        canvas(),
        obj("Effects", children=[
            particles("VictoryParticles", "#f5c542", 120),
            particles("LevelCompleteParticles", "#43a047", 80),
            particles("LossParticles", "#9e9e9e", 60),
            particles("Explosion", "#ff7043", 200),
            particles("AirFlow", "#b3e5fc", 40)]),
        obj("Audio", children=[
            obj("Music", [comp("AudioSource", clip="", loop=True, playOnAwake=True, volume=0.6)]),
            obj("Effects", [comp("AudioSource", playOnAwake=False), comp("SoundManager", **EFFECTS)]),
            obj("Horn", [comp("AudioSource", clip=EFFECTS["horn"], loop=True, playOnAwake=False)]),
            obj("VehicleAudio", ["CarSoundsDisabale"])]),
    ])}


# ----------------------------------------------------------------------------------------------
# Vehicles and camera
# ----------------------------------------------------------------------------------------------

# Garage slots 0..13 in order; the names are 1-based like the store's keys ("Car3Unlock" is slot 2).
VEHICLE_SLOTS = 14
TRUCK_SLOT = 13  # forest mission 8 hands the player this one


def car_name(slot):
    return f"Car{slot + 1:02d}"


# Per slot: body colour, engine force (N) and top speed (km/h). Dearer slots are quicker; slot
# 13 is the forest truck, heavy and slow; slot 11 is a new player's car.
VEHICLE_LOOKS = [
    ("#c8302a", 8000, 150), ("#2a60c8", 8500, 155), ("#f2f2f2", 9000, 160), ("#1f1f1f", 9500, 165),
    ("#f5a623", 10000, 170), ("#43a047", 10500, 175), ("#8e24aa", 11000, 180), ("#00acc1", 11500, 185),
    ("#fdd835", 12000, 190), ("#6d4c41", 12500, 195), ("#d81b60", 13000, 205), ("#3949ab", 8500, 155),
    ("#9e9e9e", 9000, 160), ("#8d6e63", 14000, 130),
]

# The vehicle companion's braking: one step toward drag 30, and the lucky boxes' slow halt.
VEHICLE_HOOKS = comp("PlayerVehicleHooks", tarDrag=30.0, dragIncreaseSpeed=6.0, maxDragnew=30.0, increseratio=10.0)


def player_vehicle(slot):
    colour, force, top_speed = VEHICLE_LOOKS[slot]
    overrides = {"": {"VehicleController": {"engineForce": float(force), "maxSpeedKmh": float(top_speed)}},
                 "Body": {"MeshPrimitive": {"color": colour}}}
    if slot == TRUCK_SLOT:
        overrides[""]["Rigidbody"] = {"mass": 2600.0}
        overrides["Body"]["scale"] = [1.15, 1.4, 1.25]
    car = instance("vehicle", car_name(slot), overrides, tag="PlayerParent", active=False)
    # The odometer, wrong-way check and race tracker; each scene points them at its HUD and course.
    car["components"] = [VEHICLE_HOOKS, comp("DistanceTracker"),
                         comp("WrongDirectionDetector", detectionThreshold=WRONG_WAY_THRESHOLD),
                         comp("currentRoadNode", isPlayer=True)]
    # The root is the player's vehicle for the controller; this shell is what others touch as "Player".
    car["children"] = [obj("Hitbox", [comp("BoxCollider", size=[1.9, 0.8, 4.3])], tag="Player")]
    return car


def police_car_prefab():
    car = instance("vehicle_ai", "PoliceCar", {"Body": {"MeshPrimitive": {"color": "#f2f2f2"}},
                                               "Body/Cabin": {"MeshPrimitive": {"color": "#1a3d8f"}}},
                   tag="PoliceCar")
    # The siren is the police car's own sound source (the controller switches it).
    # The chaser has no mission rules of its own: the player's vehicle has the contact rule.
    car["components"] = [comp("AudioSource", clip="sfx_police_siren", loop=True, playOnAwake=True)]
    return {"prefab": "gameplay_police_car", "root": car}


def race_car_prefab():
    car = instance("vehicle_ai", "RaceCar", {"Body": {"MeshPrimitive": {"color": "#ff6f00"}}}, tag="RaceCar")
    car["components"] = [VEHICLE_HOOKS, comp("currentRoadNode")]
    return {"prefab": "gameplay_race_car", "root": car}


def driving_camera_prefab():
    return {"prefab": "gameplay_camera",
            "root": obj("Main Camera", [comp("Camera", fieldOfView=60), "AudioListener",
                                        comp("ChaseCamera", minFieldOfView=55.0)], tag="MainCamera")}


def player_vehicles_prefab():
    cars = [player_vehicle(slot) for slot in range(VEHICLE_SLOTS)]
    return {"prefab": "gameplay_vehicles", "root": obj("Vehicles", children=cars)}


# ----------------------------------------------------------------------------------------------
# Scenes
# ----------------------------------------------------------------------------------------------

GAMEPLAY = "/GamePlay"
VEHICLE_HEIGHT = 0.9  # a vehicle's origin above the ground when it rests on its wheels
MUSIC_SOURCE = GAMEPLAY + "/Audio/Music"

SCENERY = {SNOW: "scenery_snow", FOREST: "scenery_forest", DESERT: "scenery_desert", FREE: "scenery_town"}

ENVIRONMENTS = {
    # scene: ground colour, light colour, sky colour (the camera's clear colour)
    SNOW: ("#e8eef5", "#dfe9ff", "#b9c8d8"),
    FOREST: ("#3f6b35", "#fff4d6", "#8fb39a"),
    DESERT: ("#d9b979", "#ffe7b0", "#e8cf9a"),
    FREE: ("#6d8f5a", "#fff4d6", "#9cc3e0"),
}


# Level placement (courses, gates, targets, opponents, start and respawn points, pedestrians) is
# read from the level files by scripts/level_layout.py.
RESPAWN = level_layout.RESPAWN



def player_police_car(root_path):
    """The police car of desert mission 15: a player's vehicle in police colours."""
    car = instance("vehicle", "PoliceCar", {"": {"VehicleController": {"engineForce": 11000.0, "maxSpeedKmh": 175.0}},
                                           "Body": {"MeshPrimitive": {"color": "#f2f2f2"}},
                                           "Body/Cabin": {"MeshPrimitive": {"color": "#1a3d8f"}}},
                   tag="PlayerParent", position=[0, 0, 0])
    car["components"] = [VEHICLE_HOOKS, comp("AudioSource", clip="sfx_police_siren", loop=True, playOnAwake=True),
                         comp("DistanceTracker", DistanceText=DISTANCE_LABEL),
                         comp("WrongDirectionDetector", trackDirectionPoint="/TrackDirection",
                              detectionThreshold=WRONG_WAY_THRESHOLD)]
    car["children"] = [obj("Hitbox", [comp("BoxCollider", size=[1.9, 0.8, 4.3])], tag="Player")]
    return car


DISTANCE_LABEL = "/GamePlay/Canvas/DrivingScreen/IndicatorPane/Distance"
POSITION_LABEL = "/GamePlay/Canvas/DrivingScreen/TopBar/PositionHolder/Position"
# Every course runs toward +z, so a vehicle whose right-hand side points away from +x is
# heading back down the lane.
WRONG_WAY_THRESHOLD = -0.5


def scene_references(scene, mission_refs):
    own = level_layout.indexes_of(scene)
    by_index, mission_name = level_layout.by_index, level_layout.mission_name
    refs = {
        "AllCars": [f"/Vehicles/{car_name(s)}" for s in range(VEHICLE_SLOTS)],
        "snowPositions": by_index(scene, lambda i: f"/StartPoints/Start{i:02d}") if own else [],
        "AllMissions": by_index(scene, lambda i: "/Missions/" + mission_name(i)) if own else
        [f"/Missions/FreeMission{m['id']:02d}" for m in level_layout.free_missions()],
        "cutscens": [f"/Missions/{mission_name(i)}/Intro" for i in own if i != 0],
        # Vehicles a scene does not use are not in it: these stay null there.
        "policecar": None,
        "policecarposition": None,
        "racecar": None,
        "racecarposition": None,
        "tutorialTriggers": "/TutorialTriggers",
        "MainCamera": "/Main Camera",
    }
    refs.update(mission_refs)
    if scene == DESERT:
        refs["CheckpointM2Desert"] = f"/Missions/{mission_name(14)}/Course/LastLapGate"
    return refs


def gameplay_instance(scene, mission_refs):
    first_car = f"/Vehicles/{car_name(0)}"
    # Holding the brake adds braking drag; letting go restores the driving drag and gives the
    # player control (mission acceptance takes it away until the brake is first touched).
    brake = calls((first_car, "PlayerVehicleHooks.OnBreakUp"))
    release = calls((first_car, "PlayerVehicleHooks.OnBreakDown"))
    overrides = {
        "": {"GamePlayController": scene_references(scene, mission_refs)},
        "Canvas/DrivingScreen/Controls/Respawn": {"Button": {
            "onClickTargets": [RESPAWN], "onClickMethods": ["PlayerRespawn.RespawnPlayer"], "onClickArguments": [""]}},
        "Audio/Music": {"AudioSource": {"clip": MUSIC[scene]}},
        "Canvas/DrivingScreen/Controls/Camera": {"Button": {
            "onClickTargets": ["/Main Camera"], "onClickMethods": ["ChaseCamera.ChangeMode"], "onClickArguments": [""]}},
        "Canvas/DrivingScreen/Controls/Brake": {"DashboardButton": {
            "onPressTargets": brake[0], "onPressMethods": brake[1], "onPressArguments": brake[2],
            "onReleaseTargets": release[0], "onReleaseMethods": release[1], "onReleaseArguments": release[2]}},
    }
    return instance("gameplay", "GamePlay", overrides)


def vehicle_overrides(scene):
    """The scene's HUD labels and course direction for the guidance on every player vehicle."""
    out = {}
    for slot in range(VEHICLE_SLOTS):
        out[car_name(slot)] = {"DistanceTracker": {"DistanceText": DISTANCE_LABEL},
                               "WrongDirectionDetector": {"trackDirectionPoint": "/TrackDirection"},
                               "currentRoadNode": {"positionText": POSITION_LABEL}}
    return out


def scene_file(scene):
    ground, light, sky = ENVIRONMENTS[scene]
    levels = level_layout
    own = levels.indexes_of(scene)
    spawn = levels.spawn(scene)
    respawns = levels.Respawns()
    missions, mission_refs, extras = [], {}, []
    if own:
        for m in levels.career(scene):
            root, refs = levels.mission_root(m, respawns)
            missions.append(root)
            mission_refs.update(refs)
        directions = [obj(f"Level{i:02d}", rotation=levels.start_point(i)[1]) for i in own]
        level_directions = levels.by_index(scene, lambda i: f"/LevelDirections/Level{i:02d}")
    else:
        pickers = []
        for m in levels.free_missions():
            root, picker = levels.free_mission(m, respawns)
            missions.append(root)
            pickers.append(picker)
        extras.append(obj("Pickups", children=pickers))
        extras += levels.free_world_extras(scene)
        directions = [obj(f"Level{m['id']:02d}") for m in levels.free_missions()]
        level_directions = [f"/LevelDirections/Level{m['id']:02d}" for m in levels.free_missions()]
    if scene == FOREST:
        # The stormy one: lightning over the forest.
        extras.append(obj("Storm", [comp("Light", type="Point", color="#dfe9ff", intensity=0.3, range=900.0),
                                    comp("AudioSource", clip="", playOnAwake=False),
                                    comp("LighningEffect", lightningSound="sfx_thunder")], position=[0, 250, 0]))
    objects = [
        obj("Directional Light", [comp("Light", type="Directional", color=light, intensity=1.1, shadows="Soft")],
            rotation=[50, -30, 0]),
        instance("gameplay_camera", "Main Camera",
                 overrides={"": {"Camera": {"clearColor": sky}}}, position=[spawn[0], 4, spawn[2] - 9]),
        obj("EventSystem", ["EventSystem"]),
        instance("services", "Services"),
        levels.ground(scene, ground),
        gameplay_instance(scene, mission_refs),
        instance("gameplay_vehicles", "Vehicles", overrides=vehicle_overrides(scene), position=spawn),
        obj("StartPoints", children=[obj(f"Start{i:02d}", position=levels.start_point(i)[0],
                                         rotation=levels.start_point(i)[1]) for i in own]),
        obj("Missions", children=missions),
        levels.tutorial_triggers(scene),
        # After the controller and the vehicles, so that it finds the level's vehicle when it starts.
        obj("Respawn", [comp("PlayerRespawn", checkpoints=respawns.paths, levels=level_directions)]),
        obj("LevelDirections", children=directions),
        obj("TrackDirection", position=[5000, 0, 0]),
        # The world's edge: barriers at its borders and the put-back of a vehicle beyond them.
        levels.world_bounds(scene),
    ]
    if scene == DESERT:
        objects.append(obj("Race", ["positioningManager"]))
    objects += extras + levels.pedestrians(scene) + levels.atmosphere(scene)
    # Looks only (scripts/generate_scenery.py): roads, trees, buildings around the missions.
    objects.append(instance(SCENERY[scene], "Scenery"))
    return {"scene": scene, "objects": objects}


def intro_timeline():
    return {"length": INTRO_SECONDS,
            "events": [{"time": INTRO_SECONDS, "function": "DisabaleCutscene.HideCutsceneCam"},
                       {"time": INTRO_SECONDS, "function": "Toggle.SetIsOn", "argument": True}]}


COUNTDOWN_TIMELINE = "opening_countdown"


def countdown_timeline():
    """3, 2, 1, GO a second each; the last step hands the screen back."""
    steps = [(1.0, "HideThree"), (1.0, "ShowTwo"), (2.0, "HideTwo"), (2.0, "ShowOne"), (3.0, "HideOne"),
             (3.0, "ShowGo"), (3.8, "HideGo")]
    return {"length": 3.8, "events": [{"time": t, "function": "openingcutscene." + f} for t, f in steps]}


# ----------------------------------------------------------------------------------------------
# Checks the scene validator does not make: the mission table keeps the rules the code relies on
# ----------------------------------------------------------------------------------------------

def check_missions(problems):
    if [m.index for m in MISSIONS] != list(range(LEVEL_COUNT)):
        problems.append("MISSIONS must hold level indexes 0 to 15 in order")
        return
    for m in MISSIONS:
        if m.scene != SCENE_OF_INDEX[m.index]:
            problems.append(f"mission {m.index}: belongs in {SCENE_OF_INDEX[m.index]}, not {m.scene}")
        must_be_timed = m.index in COUNTDOWN_DECIDES.get(m.scene, set()) or m.scene == FOREST
        if must_be_timed and not (m.time and m.time > 0):
            problems.append(f"mission {m.index}: the countdown decides it, so it needs a positive time")
        if m.targets is not None and m.targets <= 0:
            problems.append(f"mission {m.index}: a target count must be positive")


# ----------------------------------------------------------------------------------------------
# Every listener names a registered operation (the loader checks it too; this names the generator's line)
# ----------------------------------------------------------------------------------------------

def registered_operations():
    """Operation names by component class, from the built game's registry."""
    return scene_registry.operations()


def check_listeners(tree, where, ops, problems):
    if isinstance(tree, dict):
        for key, value in tree.items():
            if key.endswith("Methods") and isinstance(value, list):
                for method in value:
                    if method == "GameObject.SetActive":
                        continue
                    type_name, _, op = method.partition(".")
                    if type_name not in ops:
                        problems.append(f"{where}: {method}: no component class {type_name}")
                    elif op not in ops[type_name]:
                        problems.append(f"{where}: {method}: {type_name} has no operation {op}")
            check_listeners(value, where, ops, problems)
    elif isinstance(tree, list):
        for item in tree:
            check_listeners(item, where, ops, problems)


# ----------------------------------------------------------------------------------------------

def write(path, document):
    """Writes a generated file, marked with the script that writes it (the one running)."""
    document = {"generator": f"scripts/{Path(sys.argv[0]).name}", **document}
    path = scene_registry.output_path(path)
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(json.dumps(document, indent=1, ensure_ascii=False) + "\n")


def main():
    files = {
        ASSETS / "prefabs" / "gameplay.prefab.json": gameplay_prefab(),
        ASSETS / "prefabs" / "gameplay_vehicles.prefab.json": player_vehicles_prefab(),
        ASSETS / "prefabs" / "gameplay_police_car.prefab.json": police_car_prefab(),
        ASSETS / "prefabs" / "gameplay_race_car.prefab.json": race_car_prefab(),
        ASSETS / "prefabs" / "gameplay_camera.prefab.json": driving_camera_prefab(),
        ASSETS / "animations" / f"{INTRO_TIMELINE}.anim.json": intro_timeline(),
        ASSETS / "animations" / f"{COUNTDOWN_TIMELINE}.anim.json": countdown_timeline(),
    }
    for scene in (SNOW, FOREST, DESERT, FREE):
        files[ASSETS / "scenes" / f"{scene}.scene.json"] = scene_file(scene)
    import reward_scene_content
    reward_scene_content.apply_gameplay(files, ASSETS)

    ops = registered_operations()
    problems = []
    check_missions(problems)
    level_layout.check(problems)
    for path, document in files.items():
        check_listeners(document, path.relative_to(ROOT), ops, problems)
    if problems:
        print("\n".join(problems), file=sys.stderr)
        return 1
    for path, document in files.items():
        write(path, document)
        print(path.relative_to(ROOT))
    return 0


if __name__ == "__main__":
    sys.exit(main())
