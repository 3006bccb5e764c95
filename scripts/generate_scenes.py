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
import math
import sys
from collections import namedtuple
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
    # Labels never catch the pointer: a caption beside a button must not take its presses.
    return ui(name, [rect(size, pos, anchor), comp("Text", text=text, fontSize=font, alignment=align,
                                                   raycastTarget=False)], active=active)


def image(name, size, pos=(0, 0), anchor=(0.5, 0.5), color="#ffffff", children=None, active=None,
          fill=None, sprite=None):
    img = {"color": color}
    if sprite:
        img.update(sprite=sprite, preserveAspect=True)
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


def glyph(element, sprite, size=44, pos=(0, 0)):
    """Draws a control's picture in place of its caption: the caption (child 0) is emptied and an
    icon is added after the control's other children."""
    element["children"][0]["components"][1]["fields"]["text"] = ""
    element["children"].append(image("Glyph", (size, size), pos, sprite=sprite, color="#ffffff"))
    element["children"][-1]["components"][1]["fields"]["raycastTarget"] = False
    return element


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


HINT_SIZE = (300, 96)


def driving_button(name, text, pos, anchor, hint, keys, hint_x=0, size=(130, 130), extra_children=None):
    """A held driving control with its icon as child 0 and its tutorial hint as child 1: a callout
    just above the control (shifted by `hint_x` to stay on screen), shown by the tutorial's lesson;
    on the desktop the hint names the keys of the input binding `keys`."""
    hint_y = size[1] / 2 + 12 + HINT_SIZE[1] / 2
    # The hint (child 1) is shown and hidden by the tutorial set-up; its callout is what the
    # lessons show, one at a time.
    callout = image("Callout", HINT_SIZE, color="#f5c542", active=False,
                    children=[label("Text", hint, (HINT_SIZE[0] - 12, HINT_SIZE[1] - 8), font=18)])
    callout["components"][1]["fields"]["raycastTarget"] = False
    for c in callout["children"]:
        c["components"][1]["fields"]["color"] = "#1d2b4a"
        c["components"].append(comp("KeyHint", binding=keys))
    holder = ui("Hint", [rect(HINT_SIZE, (hint_x, hint_y))], [callout])
    return ui(name, [rect(size, pos, anchor), comp("Image", color=[1, 1, 1, 0.35]), "DashboardButton"],
              [label("Icon", text, size, font=28), holder] + (extra_children or []))


def top_bar():
    # Top-left: home and the race read-outs; top centre: countdown and health; top-right: coins
    # and targets. Each corner is anchored to its own corner of the screen.
    return ui("TopBar", [comp("RectTransform", anchorMin=[0, 1], anchorMax=[1, 1], pivot=[0.5, 1],
                              sizeDelta=[0, 120], anchoredPosition=[0, 0])], [
        button("HomeTop", "HOME", (110, 64), (72, -47), (0, 1), on_click=[(GPC, GP + "Home")], font=26),
        button("HomeFTUE", "HOME", (110, 64), (72, -47), (0, 1), on_click=[(GPC, GP + "onClickHomeFTUE")],
               active=False, font=26),
        image("Coins", (200, 60), (-115, -45), (1, 1), color="#00000080", children=[
            image("Icon", (44, 44), (-70, 0), color="#ffffff", sprite="coins"),
            label("Amount", "0", (130, 50), (25, 0), align="MiddleRight")]),
        image("TimeHolder", (240, 64), (0, -45), (0.5, 1), color="#00000080", children=[
            image("Icon", (44, 44), (-90, 0), color="#ffffff", sprite="clock"),
            label("Timer", "", (170, 56), (25, 0), font=34),
            image("TimerArrow", (26, 26), (0, -46), color="#f5c542")], active=False),
        image("TargetHolder", (200, 60), (-330, -45), (1, 1), color="#00000080", children=[
            image("Icon", (44, 44), (-70, 0), color="#4fc3f7", sprite="target"),
            label("Remaining", "0", (60, 50), (0, 0), align="MiddleRight"),
            label("Separator", "/", (20, 50), (40, 0)),
            label("Total", "0", (50, 50), (70, 0), align="MiddleLeft")], active=False),
        image("LapHolder", (200, 60), (245, -45), (0, 1), color="#00000080", children=[
            label("Caption", "LAP", (70, 50), (-55, 0)),
            label("Laps", "0", (50, 50), (15, 0)),
            label("Of", "/ 2", (60, 50), (65, 0))], active=False),
        image("PositionHolder", (200, 60), (245, -115), (0, 1), color="#00000080", children=[
            label("Caption", "POS", (70, 50), (-55, 0)),
            label("Position", "3/3", (90, 50), (35, 0))], active=False),
        image("HealthBar", (360, 30), (0, -100), (0.5, 1), color="#e53935", fill="Horizontal", children=[
            label("Caption", "HEALTH", (340, 30), (0, 0), font=20)], active=False),
        # The target vehicle's health (0 to 100) in the desert police mission.
        ui("TargetHealth", [rect((360, 30), (0, -140), (0.5, 1)), comp("Image", color="#00000080"),
                            comp("Slider", minValue=0.0, maxValue=100.0, value=100.0, interactable=False)],
           [label("Caption", "TARGET", (340, 30), (0, 0), font=20)], active=False),
    ])


def speedometer():
    # The dial: an arc filled with the speed over the dial's range, the needle turned to it and
    # the read-out in km/h.
    d = DRIVING + "/IndicatorPane/Speedometer"
    return ui("Speedometer", [rect((176, 176), (400, 100), (0, 0)), comp("Image", sprite="dial", color="#ffffff",
                                                                       raycastTarget=False),
                              comp("Speedometer", speedText=d + "/Speed", speedArc=d + "/Arc",
                                   needle=d + "/Needle", maxSpeedKmh=240.0)], [
        ui("Arc", [rect((150, 150)), comp("Image", sprite="dial_arc", color="#4fc3f7", type="Filled",
                                          fillMethod="Radial360", fillOrigin=0, fillAmount=0.0,
                                          raycastTarget=False)]),
        ui("Needle", [rect((12, 70), (0, 0), pivot=(0.5, 0.08)),
                      comp("Image", sprite="needle", color="#ff7043", raycastTarget=False)]),
        label("Speed", "0 km/h", (120, 30), (0, -52), font=20),
    ])


def indicator_pane():
    # Children 0 and 3 make way for the opening countdown. The minimap sits under the top-right
    # buttons, clear of the driving controls below it.
    return ui("IndicatorPane", [full_rect()], [
        image("Minimap", (180, 180), (-105, -262), (1, 1), color="#00000060"),
        label("Distance", "0.0 km", (180, 34), (-105, -372), (1, 1), font=22),
        label("WrongWay", "WRONG WAY!", (500, 80), (0, 120), font=48, active=False),
        label("Objective", "", (640, 44), (0, -190), (0.5, 1), font=24),
        speedometer(),
    ])


def controls():
    # The brake's and the camera button's bindings name scene objects; each scene adds them
    # (gameplay_instance). The respawn button is bound with the respawn checkpoints.
    # Bottom-right: gas, brake and nitrous in a row with the handbrake and drift beside them;
    # bottom-left: steering; top-right under the coins: pause, camera, settings and horn.
    return ui("Controls", [full_rect(), comp("Dashboard", gasButton=CONTROLS + "/Gas",
                                               brakeButton=CONTROLS + "/Brake", leftButton=CONTROLS + "/Left",
                                               rightButton=CONTROLS + "/Right",
                                               nitrousButton=CONTROLS + "/NosButton",
                                               handbrakeButton=CONTROLS + "/Handbrake",
                                               steeringWheel=CONTROLS + "/SteeringWheel")], [
        driving_button("Gas", "GAS", (-85, 85), (1, 0), "Hold to accelerate", "Vertical+", hint_x=-40),
        driving_button("Brake", "BRAKE", (-230, 85), (1, 0), "Hold to brake and reverse", "Vertical-"),
        glyph(driving_button("Left", "<", (85, 85), (0, 0), "Steer left", "Horizontal-", hint_x=60), "arrow_left", 64),
        glyph(driving_button("Right", ">", (230, 85), (0, 0), "Steer right", "Horizontal+"), "arrow_right", 64),
        glyph(driving_button("NosButton", "NOS", (-375, 85), (1, 0), "Boost with nitrous", "Nitrous", size=(120, 120),
                             extra_children=[image("Reserve", (14, 110), (-72, 0), color="#4fc3f7", fill="Vertical")]),
              "nitrous", 72),
        ui("Handbrake", [rect((130, 90), (-525, 65), (1, 0)), comp("Image", color=[1, 1, 1, 0.35]),
                         comp("DashboardButton")], [label("Icon", "HANDBRAKE", (126, 90), font=18)]),
        button("Drift", "DRIFT", (110, 70), (-525, 170), (1, 0), color="#7e57c2",
               on_click=[(EFFECT_SOURCE, "SoundManager.OnClickDriftButtonSound")], font=26),
        glyph(button("Pause", "II", (76, 76), (-53, -120), (1, 1), color="#00000080",
                     on_click=[(GPC, GP + "OnclickPause"), (EFFECT_SOURCE, "SoundManager.OnLevelPauseSound")]),
              "pause"),
        glyph(button("Camera", "CAM", (76, 76), (-139, -120), (1, 1), color="#00000080", font=24), "camera"),
        button("Respawn", "RESET", (110, 64), (72, -122), (0, 1), color="#00000080", font=24),
        glyph(button("Settings", "SET", (76, 76), (-225, -120), (1, 1), color="#00000080", font=24,
                     on_click=[(GPC, GP + "Setting"), show("/Canvas/SettingsPanel")]), "settings"),
        glyph(ui("Horn", [rect((76, 76), (-311, -120), (1, 1)), comp("Image", color="#00000080"),
                          comp("Toggle", isOn=False, onValueChangedTargets=[GPC], onValueChangedMethods=[GP + "Horn"],
                               onValueChangedArguments=[""])], [label("Icon", "HORN", (76, 76), font=20)]), "horn"),
        ui("SteeringWheel", [rect((240, 240), (150, 150), (0, 0)), comp("Image", color=[1, 1, 1, 0.35]),
                             comp("SteeringWheel")], [label("Icon", "O", (240, 240), font=60)], active=False),
        # The nitrous control of the steering-wheel scheme, shown once the nitrous tutorial is done;
        # it holds the dashboard's nitrous button while it is held.
        ui("NosSteering", [rect((110, 110), (-380, 300), (1, 0)), comp("Image", color=[1, 1, 1, 0.35]),
                           comp("DashboardButton", onPressTargets=[CONTROLS + "/NosButton"],
                                onPressMethods=["DashboardButton.Press"], onPressArguments=[""],
                                onReleaseTargets=[CONTROLS + "/NosButton"],
                                onReleaseMethods=["DashboardButton.Release"], onReleaseArguments=[""])],
           [label("Icon", "NOS", (110, 110), font=26),
            image("Reserve", (14, 100), (-66, 0), color="#4fc3f7", fill="Vertical"),
            image("Glyph", (64, 64), sprite="nitrous")], active=False),
    ])


def scheme_buttons(handlers, marks_shown, y=60, xs=(-210, 0, 210), size=(180, 90), target=None):
    """The three control-scheme buttons of a settings panel, each with its mark in its corner."""
    out = []
    for i, (name, text, handler) in enumerate(zip(("Steering", "Buttons", "Tilt"),
                                                  ("WHEEL", "BUTTONS", "TILT"), handlers)):
        call = (GPC, GP + handler) if target is None else (target[0], target[1] + handler)
        b = button(name, text, size, (xs[i], y), on_click=[call], font=24 if size[0] < 160 else 30,
                   children=[image("Mark", (26, 26), (size[0] / 2 - 17, size[1] / 2 - 17), color="#43a047",
                                   sprite="check", active=marks_shown[i])])
        out.append(b)
    return out


# The settings window of both scenes: the game's own settings on the left, the desktop's on the
# right, the panel's way out at the bottom.
SETTINGS_WINDOW = (1000, 640)
LEFT_X, RIGHT_X = -500, 0  # each column's left edge from the window's centre


def audio_toggle(name, y, on_off_handlers, settings=SETTINGS, target=None):
    """The on and off icons of one audio setting; each button swaps itself for the other."""
    on_path, off_path = f"{settings}/{name}On", f"{settings}/{name}Off"
    turn_off, turn_on = on_off_handlers
    call = (lambda h: (GPC, GP + h)) if target is None else (lambda h: (target[0], target[1] + h))
    return [
        label(name + "Caption", name.upper(), (170, 44), (LEFT_X + 115, y), align="MiddleLeft", font=22),
        button(name + "On", "ON", (120, 56), (LEFT_X + 300, y), color="#43a047", font=24,
               on_click=[call(turn_off), hide(on_path), show(off_path)]),
        button(name + "Off", "OFF", (120, 56), (LEFT_X + 300, y), color="#9e9e9e", font=24,
               on_click=[call(turn_on), hide(off_path), show(on_path)], active=False),
    ]


# What the key list shows before the settings screen writes the bindings in use over it.
KEY_BINDINGS = "KEYS"


def desktop_settings(window_path):
    """The rows the SettingsScreen on the window at `window_path` drives: music and effects
    volumes, window size, fullscreen, graphics quality, and the keys."""
    def call(op):
        return [(window_path, "SettingsScreen." + op)]

    def stepper(name, caption, x, y, op, value):
        return [label(name + "Caption", caption, (170, 44), (x + 115, y), align="MiddleLeft", font=22),
                button(name + "Down", "-", (56, 56), (x + 230, y), on_click=call(op + "Down"), font=30),
                label(name + "Value", value, (144, 44), (x + 340, y), font=22),
                button(name + "Up", "+", (56, 56), (x + 442, y), on_click=call(op + "Up"), font=30)]
    rows = (stepper("MusicVolume", "MUSIC VOLUME", LEFT_X, -30, "MusicVolume", "100 %") +
            stepper("EffectsVolume", "EFFECTS VOLUME", LEFT_X, -100, "EffectsVolume", "100 %") +
            stepper("WindowSize", "WINDOW", RIGHT_X, 190, "WindowSize", "1280 x 720") +
            [label("FullscreenCaption", "FULLSCREEN", (170, 44), (RIGHT_X + 115, 110), align="MiddleLeft", font=22),
             button("Fullscreen", "OFF", (120, 56), (RIGHT_X + 300, 110), on_click=call("ToggleFullscreen"), font=24)] +
            stepper("Quality", "GRAPHICS", RIGHT_X, 40, "Quality", "MEDIUM") +
            [label("Keys", KEY_BINDINGS, (440, 206), (RIGHT_X + 250, -112), align="UpperLeft", font=15),
             button("ChangeKeys", "CHANGE KEYS", (220, 56), (LEFT_X + 230, -170), font=24,
                    on_click=[show(window_path + "/KeysPanel")]),
             keys_panel(window_path)])
    return rows


# The key list's page: one line per action (KeyBindingButton in game/presentation/key_rebinding.h
# names them), selected to take the next key pressed.
DRIVING_KEYS = ["Accelerate", "Brake", "SteerLeft", "SteerRight", "Handbrake", "Nitrous", "Horn", "Camera",
                "Respawn", "Pause"]
MENU_KEYS = ["MenuUp", "MenuDown", "MenuLeft", "MenuRight", "MenuSelect", "MenuBack"]


def keys_panel(window_path):
    panel = window_path + "/KeysPanel"

    def line(action, x, y):
        path = panel + "/Key" + action
        row = button("Key" + action, action, (420, 36), (x, y), font=18, color="#2a3f66",
                     on_click=[(path, "KeyBindingButton.Listen")])
        row["components"].append(comp("KeyBindingButton", action=action, label=path + "/Label",
                                      messageText=panel + "/Message"))
        return row
    rows = ([line(a, -235, 185 - 40 * i) for i, a in enumerate(DRIVING_KEYS)] +
            [line(a, 235, 185 - 40 * i) for i, a in enumerate(MENU_KEYS)])
    return image("KeysPanel", SETTINGS_WINDOW, color="#1d2b4a", active=False, children=[
        label("Title", "KEYS", (960, 60), (0, 270), font=40),
        label("DrivingCaption", "DRIVING", (420, 30), (-235, 222), font=20),
        label("MenuCaption", "MENUS", (420, 30), (235, 222), font=20)] + rows + [
        label("Message", "Select a line, then press its new key", (940, 40), (0, -222), font=20),
        button("Reset", "RESET KEYS", (220, 60), (-130, -280), color="#c62828", font=24,
               on_click=[(window_path, "SettingsScreen.ResetKeys")]),
        button("Back", "BACK", (200, 60), (130, -280), font=24, on_click=[hide(panel)])])


def settings_window(window_image, window_path):
    window_image["components"].append(settings_screen(window_path))
    return window_image


def settings_screen(window_path):
    return comp("SettingsScreen", windowSizeText=window_path + "/WindowSizeValue",
                fullscreenText=window_path + "/Fullscreen/Label", qualityText=window_path + "/QualityValue",
                musicVolumeText=window_path + "/MusicVolumeValue",
                effectsVolumeText=window_path + "/EffectsVolumeValue", bindingsText=window_path + "/Keys",
                keysMessageText=window_path + "/KeysPanel/Message")


LOADING_SECONDS = 5.0  # a full bar from 0.2 in 4 s

LOADING_TIPS = ["Checkpoints show the way: follow the arrow.", "Nitrous refills while you drive clean.",
                "Hold the brake to reverse out of trouble.", "Every mission pays coins for the garage."]


def loading_screen(path):
    """The LoadingHome component of a loading panel at `path` (the same path in the menu scene
    and in the gameplay prefab)."""
    return comp("LoadingHome", cooldown=path + "/Bar", coolingDown=True, waitTime=LOADING_SECONDS,
                carslider=path + "/CarSlider", textComponent=path + "/Tip", textpercentage=path + "/Percent",
                textOptions=LOADING_TIPS, backgrounds=[path + f"/Background{i}" for i in range(3)])


def backdrop(name, color, active=None):
    """A picture behind a whole screen, whatever its shape."""
    return ui(name, [full_rect(), comp("Image", color=color)], active=active)


def car_slider(pos):
    """The loading bar's second indicator: a car that rides along the bar (it shows, it is not dragged)."""
    return ui("CarSlider", [rect((800, 44), pos, (0.5, 0)), comp("Slider", minValue=0.0, maxValue=1.0,
                                                                interactable=False)])


def loading_panel():
    # The level's loading screen back to the menu; its bar and labels are the loading screen's.
    return ui("LoadingPanel", [full_rect(), comp("Image", color="#101820"), loading_screen("/Canvas/LoadingPanel")], [
        backdrop("Background0", "#24344d"),
        backdrop("Background1", "#2d4a3e", active=False),
        backdrop("Background2", "#4d3b24", active=False),
        image("BarFrame", (800, 40), (0, 120), (0.5, 0), color="#00000080"),
        image("Bar", (800, 40), (0, 120), (0.5, 0), color="#f5c542", fill="Horizontal"),
        car_slider((0, 176)),
        label("Tip", "", (1000, 60), (0, 240), (0.5, 0), font=28),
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
                label("Go", "GO!", (500, 300), font=180, active=False),
                # The tutorial's countdown hides the driving camera: this one shows the car and the
                # road behind the numbers until GO (below the driving camera's depth, so it never
                # takes over while that one is on).
                obj("CountdownCamera", [comp("Camera", fieldOfView=60.0, depth=-1.0,
                                             clearColor=ENVIRONMENTS[SNOW][2]),
                                        comp("ChaseCamera", minFieldOfView=55.0)])], active=False)],
           active=False),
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
                   on_click=[(GPC, GP + "LevelCompleteHomeForEvent"), (GPC, GP + "Home")]),
            image("Trophy", (64, 64), (-320, 190), sprite="trophy"),
            image("Stars", (180, 52), (0, -62), color=[0, 0, 0, 0], children=[
                image(f"Star{i}", (48, 48), (-60 + 60 * i, 0), sprite="star") for i in range(3)])]),
        popup("PopupFailed", "LEVEL FAILED", (760, 420), [
            button("Retry", "RETRY", (200, 80), (220, -120), color="#43a047",
                   on_click=[(GPC, GP + "Onclickrestart"), (GPC, GP + "Restart")]),
            button("Skip", "SKIP LEVEL", (240, 80), (0, -5), color="#f5a623",
                   on_click=[(GPC, GP + "SetRewardedIdSkip", str(SKIP_REWARD_ID))]),
            button("Home", "HOME", (200, 80), (-220, -120),
                   on_click=[(GPC, GP + "LevelFailHomeForEvent"), (GPC, GP + "Home")]),
            # Why the mission was lost, written when it is lost.
            label("Reason", "", (680, 56), (0, 85), font=28)]),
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
            settings_window(window("SETTINGS", SETTINGS_WINDOW,
                   scheme_buttons(("steering", "UIButtons", "Tilt"), (False, True, False), y=190,
                                  xs=(LEFT_X + 80, LEFT_X + 230, LEFT_X + 380), size=(140, 66))
                   + audio_toggle("Music", 110, ("oncllickMusicOn", "onclickMusicOff"))
                   + audio_toggle("Sound", 40, ("oncllickSoundOn", "onclickSoundOff"))
                   + [button("Apply", "APPLY", (200, 70), (130, -255), color="#43a047",
                             on_click=[(GPC, GP + "Apply"), hide("/Canvas/SettingsPanel")])]
                   + desktop_settings(SETTINGS)), SETTINGS)], active=False),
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
        "lossReasonText": POPUP_FAILED + "/Reason",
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


# Per slot, the vehicle's record: what it looks like and how it drives. Each garage bar follows
# one of these through the physics (docs/vehicles.md): top speed, acceleration (engine force per
# kilogram), road grip (tyre friction), handling (steering lock, with the steering rate and the
# player's cornering rising alongside it). Slot 13 is the forest truck, heavy and slow; slot 11
# is a new player's car. Rally, super and hyper cars drive all four wheels.
VehicleRecord = namedtuple("VehicleRecord", "colour mass accel top_speed lock steer_rate corner_g grip stiffness awd")
VEHICLE_LOOKS = [
    VehicleRecord("#c8302a", 1150, 4.3, 150, 27.5, 2.17, 0.436, 1.05, 38, False),
    VehicleRecord("#2a60c8", 1180, 4.5, 155, 29, 2.34, 0.452, 1.10, 40, False),
    VehicleRecord("#f2f2f2", 1250, 4.9, 162, 32, 2.68, 0.484, 1.23, 48, False),
    VehicleRecord("#1f1f1f", 1280, 5.3, 167, 33.5, 2.85, 0.5, 1.29, 50, False),
    VehicleRecord("#f5a623", 1300, 5.8, 172, 36.5, 3.19, 0.532, 1.35, 52, False),
    VehicleRecord("#43a047", 1300, 5.1, 165, 42.5, 3.87, 0.596, 1.20, 36, True),
    VehicleRecord("#8e24aa", 1280, 5.6, 170, 44, 4.04, 0.612, 1.26, 38, True),
    VehicleRecord("#00acc1", 1260, 6.1, 175, 45.5, 4.21, 0.628, 1.32, 40, True),
    VehicleRecord("#fdd835", 1380, 6.6, 190, 35, 3.02, 0.516, 1.40, 58, True),
    VehicleRecord("#6d4c41", 1400, 7.1, 196, 38, 3.36, 0.548, 1.45, 60, True),
    VehicleRecord("#d81b60", 1350, 8.0, 205, 41, 3.7, 0.58, 1.50, 62, True),
    VehicleRecord("#3949ab", 1200, 4.1, 152, 30.5, 2.51, 0.468, 1.13, 40, False),
    VehicleRecord("#9e9e9e", 1320, 4.7, 158, 39.5, 3.53, 0.564, 1.16, 35, True),
    VehicleRecord("#8d6e63", 2600, 2.1, 130, 26, 2.0, 0.42, 0.95, 30, False),
]

# The model each garage slot is drawn with (assets/models, scripts/generate_vehicle_models.py).
VEHICLE_MODELS = ["hatchback", "saloon", "estate", "coupe", "suv", "pickup", "sports", "muscle", "rally", "van",
                  "supercar", "compact", "roadster", "truck"]


def with_model(overrides, model, paint=None):
    """Adds to a vehicle instance's overrides its model on the body and the wheels, and its paint."""
    body = {"model": model}
    if paint:
        body["paint"] = paint
    overrides.setdefault("Body", {})["ModelRenderer"] = body
    for wheel in ("FL", "FR", "RL", "RR"):
        overrides.setdefault(f"Wheel {wheel}", {})["ModelRenderer"] = {"model": model}
    return overrides


WHEELBASE = 2.65  # metres between the vehicle prefab's axles
GRAVITY = 9.81


def steer_lock_at(record, kmh):
    """The wheels' lock in degrees at this speed, as the vehicle controller narrows it."""
    share = min(1.0, kmh / record.top_speed)
    return record.lock + (high_speed_lock(record) - record.lock) * share


def high_speed_lock(record):
    return round(record.lock * 0.3, 1)


def turning_circle(record):
    """Metres across the circle the car turns at 20 km/h on full lock: the circle of its wheels'
    lock, which the tyres' grip tightens (the weights fit the vehicle physics' own measurements to
    a tenth of a metre; tests/platform/garage_records_test.cpp measures them)."""
    lock_circle = 2 * WHEELBASE / math.tan(math.radians(steer_lock_at(record, 20)))
    return 0.76 * lock_circle - 0.77 * record.grip + 4.57


def vehicle_controller(record):
    force = record.accel * record.mass
    root = math.sqrt(record.stiffness)
    return {"engineForce": float(round(force)), "maxSpeedKmh": float(record.top_speed),
            # enough pedal to lock every wheel: stopping is the tyres' grip
            "brakeForce": float(round(record.grip * record.mass * GRAVITY * 0.5)),
            "maxSteerAngle": float(record.lock), "highSpeedSteerAngle": high_speed_lock(record),
            "steerSpeed": record.steer_rate, "playerCornerG": record.corner_g, "frictionSlip": record.grip,
            "suspensionStiffness": float(record.stiffness), "suspensionCompression": round(0.4 * root, 2),
            "suspensionDamping": round(0.55 * root, 2)}


# The vehicle companion's braking: one step toward drag 30, and the lucky boxes' slow halt.
VEHICLE_HOOKS = comp("PlayerVehicleHooks", tarDrag=30.0, dragIncreaseSpeed=6.0, maxDragnew=30.0, increseratio=10.0)


def player_vehicle(slot):
    record = VEHICLE_LOOKS[slot]
    overrides = {"": {"VehicleController": vehicle_controller(record), "Rigidbody": {"mass": float(record.mass)}},
                 "Body": {"MeshPrimitive": {"color": record.colour}}}
    if record.awd:
        for wheel in ("Wheel FL", "Wheel FR"):
            overrides[wheel] = {"VehicleWheel": {"powered": True}}
    if slot == TRUCK_SLOT:
        overrides["Body"]["scale"] = [1.15, 1.4, 1.25]
    car = instance("vehicle", car_name(slot), with_model(overrides, VEHICLE_MODELS[slot], record.colour), tag="PlayerParent",
                   active=False)
    # The odometer, wrong-way check and race tracker; each scene points them at its HUD and course.
    car["components"] = [VEHICLE_HOOKS, comp("DistanceTracker"),
                         comp("WrongDirectionDetector", detectionThreshold=WRONG_WAY_THRESHOLD),
                         comp("currentRoadNode", isPlayer=True)]
    # The root is the player's vehicle for the controller; this shell is what others touch as "Player".
    car["children"] = [obj("Hitbox", [comp("BoxCollider", size=[1.9, 0.8, 4.3])], tag="Player")]
    return car


def police_car_prefab():
    # It strikes, falls back for a second and strikes again: a chase is lost by its contacts.
    car = instance("vehicle_ai", "PoliceCar", with_model({"": {"VehicleAiDriver": {"backOffAfterContact": 1.0}},
                                                          "Body": {"MeshPrimitive": {"color": "#f2f2f2"}},
                                                          "Body/Cabin": {"MeshPrimitive": {"color": "#1a3d8f"}}},
                                                         "police", "#f2f2f2"),
                   tag="PoliceCar")
    # The siren is the police car's own sound source (the controller switches it).
    # The chaser has no mission rules of its own: the player's vehicle has the contact rule.
    car["components"] = [comp("AudioSource", clip="sfx_police_siren", loop=True, playOnAwake=True)]
    return {"prefab": "gameplay_police_car", "root": car}


def race_car_prefab():
    car = instance("vehicle_ai", "RaceCar", with_model({"Body": {"MeshPrimitive": {"color": "#ff6f00"}}}, "racer", "#ff6f00"),
                   tag="RaceCar")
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
    car = instance("vehicle", "PoliceCar", with_model({"": {"VehicleController": {"engineForce": 11000.0, "maxSpeedKmh": 175.0}},
                                                      "Body": {"MeshPrimitive": {"color": "#f2f2f2"}},
                                                      "Body/Cabin": {"MeshPrimitive": {"color": "#1a3d8f"}}},
                                                     "police", "#f2f2f2"),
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
