#!/usr/bin/env python3
"""Writes the launch scene and the menu scene, with the animation timelines they play.

    python3 scripts/generate_menu_scenes.py

Run it by hand after changing the layout below; the files it writes are committed with it
(assets/scenes/Launch.scene.json, assets/scenes/MainMenu.scene.json,
assets/animations/level_highlight.anim.json, assets/animations/popup_open.anim.json). Edit this
script, not them. The interface builders and the loading panel are shared with the gameplay
scenes (scripts/generate_scenes.py).

Launch: the logo (HideLogo), then the launch loading screen (Loading) with its tips and
backgrounds, and the privacy notice with Continue and its link; the frame-rate cap; the
surviving services.

MainMenu: the menu controller (MainMenuController) on the first root object, the services (a
second copy removes itself when the launch scene's survives), the garage stage with the fourteen
vehicles and their records, the orbit camera, the vehicle show of a new player, and the canvas:
home and first-time home panels, vehicle selection, mode selection and its first-time variant,
the level list with its environment locks, the objective panel, the loading panel, settings,
exit, rating, daily-reward and achievement panels, and every popup.

Paths other subsystems rely on (keep them stable):
  /Canvas/DailyRewardPanel          the daily-reward panel (the controller's dailyrewardPanel);
                                    its Days, ClaimButton, DoubleButton, CloseButton, Countdown
                                    and RewardPanel/RewardLabel children
  /Canvas/AchievementPanel          the stage-2 achievement panel (acheivementPanel)
  /Canvas/Popups/DoubleDailyReward  the popup of a daily reward paid again
"""

import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import generate_scenes as gs  # noqa: E402
from generate_scenes import (button, calls, comp, full_rect, hide, image, instance, label, obj,  # noqa: E402,F401
                             popup, show, ui, window)

ROOT = gs.ROOT
ASSETS = gs.ASSETS

MENU = "/MenuController"
MC = "MainMenuController."
LEVELS = "/Canvas/LevelSelection"
LSM = "LevelSelectionManager."
POPUPS = "/Canvas/Popups"
GARAGE_PANEL = "/Canvas/CarSelection"
SETTINGS = "/Canvas/SettingsPanel/Window"

LEVEL_COUNT = gs.LEVEL_COUNT
SLOTS = 14
FIRST_FOREST, FIRST_DESERT = 8, 13

# ----------------------------------------------------------------------------------------------
# The garage: the buying table's fixed prices for slots 2..10 (the record's carPrice must equal
# its slot's price, so the price shown is the price paid) and the adverts that unlock each slot.
# ----------------------------------------------------------------------------------------------

SLOT_PRICES = {2: 1000, 3: 1500, 4: 2000, 5: 3000, 6: 4000, 7: 5000, 8: 6500, 9: 8000, 10: 9500}
ADVERTS_TO_UNLOCK = {2: 2, 3: 3, 4: 3, 5: 4, 6: 4, 7: 5, 8: 5, 9: 6, 10: 6}

CAR_NAMES = ["Comet", "Harbor", "Glacier", "Nightfall", "Ember", "Ridgeback", "Violet", "Tidewater",
             "Sunburst", "Timber", "Rosefire", "Trailblazer", "Granite", "Mule"]
CAR_CLASSES = ["STREET", "STREET", "SPORT", "SPORT", "SPORT", "RALLY", "RALLY", "RALLY", "SUPER", "SUPER",
               "HYPER", "STREET", "RALLY", "TRUCK"]


def rank_of(slot):
    return "D" if slot in (0, 1, 11, 12, 13) else "C" if slot <= 4 else "B" if slot <= 7 else "A" if slot <= 9 else "S"


def garage_bars(record):
    """The four bars of a vehicle record, each a measure of its physics (docs/vehicles.md): top
    speed, engine force per kilogram (the quicker to 100 km/h, the fuller), tyre grip (the
    shorter the stop from 100 km/h, the fuller) and the turning circle at 20 km/h (the tighter,
    the fuller)."""
    speed = round(record.top_speed / 220, 2)
    acceleration = round(record.accel / 9, 2)
    grip = round((record.grip - 0.7) / 0.9, 2)
    handling = round(min(1.0, max(0.0, (14 - gs.turning_circle(record)) / 7)), 2)
    return speed, handling, grip, acceleration


def car_record(slot):
    record = gs.VEHICLE_LOOKS[slot]
    top_speed = record.top_speed
    speed, handling, grip, acceleration = garage_bars(record)
    locked = slot in SLOT_PRICES
    return comp("CarInfoScript", carID=slot, isLocked=locked, watchad=locked,
                totalwatchadCount=ADVERTS_TO_UNLOCK.get(slot, 0), watchadCount=0,
                carPrice=SLOT_PRICES.get(slot, 0), carName=CAR_NAMES[slot], speed=speed, handling=handling,
                roadgrip=grip, acceleration=acceleration, speedX=top_speed, handlingX=round(handling * 100),
                roadgripX=round(grip * 100), accelerationX=round(acceleration * 100), classcat=CAR_CLASSES[slot],
                carRank=rank_of(slot))


def model_wheels(model):
    """A vehicle model's four wheels where the driving prefab has them (their y axis the axle)."""
    return [obj(f"Wheel {n}", [comp("ModelRenderer", model=model, part="wheel")], position=[x, -0.25, z],
                rotation=[0, 0, 90]) for n, x, z in (("FL", -0.8, 1.35), ("FR", 0.8, 1.35), ("RL", -0.8, -1.3),
                                                      ("RR", 0.8, -1.3))]


def garage_vehicle(slot):
    colour = gs.VEHICLE_LOOKS[slot].colour
    model = gs.VEHICLE_MODELS[slot]
    return obj(gs.car_name(slot), [comp("ModelRenderer", model=model, paint=colour), car_record(slot)],
               model_wheels(model), active=slot == 0, position=[0, 0.62, 0])


# The menu camera orbits the stage's menu place, so the car stands in the middle of the menu, right
# of its buttons; in the garage the stage moves the car a metre right, clear of the stats, and
# wholly on screen at 4:3 (the narrowest view) as it rests.
MENU_PLACE = [1.3, 0, 0]
GARAGE_PLACE = [2.3, 0, 0]


# The cars face the camera three-quarters on, so the stage shows a nose, a flank and the wheels.
SHOW_YAW = 215


def garage_stage():
    # The stage slides between its menu place and its garage place; the turntable turns the car.
    return obj("GarageStage", [], [
        obj("Floor", [comp("MeshPrimitive", shape="Cylinder", size=[9, 0.2, 9], overrideColor=True, color="#3a4456"),
                      comp("TextureOffset", scrollSpeed=0.05)], position=[0, -0.1, 0]),
        obj("Turntable", [comp("TouchRotation", rotationSpeed=0.5)],
            [obj("Vehicles", children=[garage_vehicle(s) for s in range(SLOTS)], rotation=[0, SHOW_YAW, 0])]),
        obj("Windmill", [comp("MeshPrimitive", shape="Box", size=[0.4, 6, 0.4], overrideColor=True, color="#c9b48a")],
            [obj("Rotor", [comp("MeshPrimitive", shape="Box", size=[0.2, 5, 0.5], overrideColor=True, color="#efe6d2"),
                           comp("Desertwindmil", rotationSpeed=40.0)], position=[0, 3, 0.4], rotation=[0, 90, 0])],
            position=[9, 3, 10]),
    ], position=MENU_PLACE)


def vehicle_show():
    # A new player's show: the fourteen vehicles, then the tutorial's car as the fifteenth entry
    # (entry 14 stays on show while the select button appears).
    entries = [obj(f"Show{i:02d}", [comp("ModelRenderer", model=gs.VEHICLE_MODELS[i if i < SLOTS else 11],
                                         paint=gs.VEHICLE_LOOKS[i if i < SLOTS else 11].colour)],
                   model_wheels(gs.VEHICLE_MODELS[i if i < SLOTS else 11]), active=False, position=[0, 0.62, 0],
                   rotation=[0, SHOW_YAW, 0])
               for i in range(SLOTS + 1)]
    return obj("VehicleShowFTUE", [comp("ShowCarsFTUE", cars=[f"/VehicleShowFTUE/Show{i:02d}" for i in range(SLOTS + 1)],
                                        displayTime=1.0, currentCarIndex=0,
                                        SelectCar="/Canvas/CarShowFTUE/Select")],
               entries, active=False, position=MENU_PLACE)


# ----------------------------------------------------------------------------------------------
# Interface pieces
# ----------------------------------------------------------------------------------------------

def mc(op, arg=None):
    return (MENU, MC + op) if arg is None else (MENU, MC + op, str(arg))


def coin_box(name, label_name):
    return image(name, (220, 60), (-125, -45), (1, 1), color="#00000080", children=[
        image("Icon", (44, 44), (-78, 0), sprite="coins"),
        label(label_name, "0", (140, 50), (25, 0), align="MiddleRight")])


def row(specs, anchor, start_x, y, gap=12, direction=1):
    """Buttons side by side from a screen edge: `specs` are (name, text, width, extra keys); the
    first one's near edge is `start_x` from the anchor, the rest follow `gap` apart (leftwards
    when `direction` is -1)."""
    out, x = [], start_x
    for name, text, width, keys in specs:
        centre = x + direction * width / 2
        out.append(button(name, text, (width, keys.pop("height", 60)), (centre, y), anchor, **keys))
        x += direction * (width + gap)
    return out


def animated_popup(name, title, size, children):
    """A popup that plays its opening animation once and then stays in its last pose."""
    p = popup(name, title, size, children)
    p["components"] += [comp("Animator", controller="popup_open"), "stoppopup"]
    return p


def ok_popup(name, title, text, extra=()):
    path = f"{POPUPS}/{name}"
    return animated_popup(name, title, (640, 360), [
        label("Message", text, (560, 120), (0, 30), font=30),
        button("Ok", "OK", (200, 80), (0, -110), color="#43a047",
               on_click=[mc("RewardClaimSound"), hide(path)] + list(extra))])


def home_panel():
    # The stage's car stands in the middle: the main buttons keep to the left, the coin offers to
    # the top right and the links to the bottom corners.
    p = "/Canvas/HomePanel"
    bottom_left = row([
        ("Settings", "SETTINGS", 160, dict(font=24, on_click=[mc("ClickSound"), mc("BanneradsswtichingSetting"),
                                                           show("/Canvas/SettingsPanel")])),
        ("Share", "SHARE", 120, dict(font=24, on_click=[mc("onclickshare"), mc("OnShareButtonPressed")])),
        ("Rate", "RATE", 110, dict(font=24, on_click=[mc("OpenRateUs")])),
        ("Privacy", "PRIVACY", 150, dict(font=24, on_click=[mc("onclickprivacy"), mc("OpenPrivayPolicyLinkMenu")])),
    ], (0, 0), 20, 50)
    bottom_right = row([
        ("MoreApps", "MORE GAMES", 200, dict(font=24, on_click=[mc("MoreApps")])),
        ("OffroadPromo", "OFFROAD", 150, dict(font=24, color="#6d4c41", on_click=[mc("onclickGunButtonLink")])),
        ("TrailPromo", "TRAILS", 130, dict(font=24, color="#6d4c41", on_click=[mc("onclickHantingLink")])),
    ], (1, 0), -20, 50, direction=-1)
    return ui("HomePanel", [full_rect()], [
        label("Title", "TORVANE", (560, 110), (0, -75), (0.5, 1), font=76),
        coin_box("Coins", "Amount"),
        button("Play", "PLAY", (300, 110), (190, 90), (0, 0.5), color="#43a047", font=44,
               on_click=[mc("ClickSound"), mc("OnclickPlayButton")]),
        button("Garage", "GARAGE", (300, 80), (190, -20), (0, 0.5),
               on_click=[mc("ongaragebuttonsounds"), mc("onclickGarageButton"), mc("InGarage"), mc("carOpen"),
                         show(GARAGE_PANEL), hide(p)]),
        button("DailyReward", "DAILY REWARD", (300, 80), (190, -115), (0, 0.5), color="#f5a623",
               on_click=[mc("ClickSound"), mc("onclickdailyreward"), show("/Canvas/DailyRewardPanel")]),
        button("FreeCoins", "+1000", (130, 60), (-80, -120), (1, 1), color="#f5a623", font=26,
               on_click=[mc("SetRewardedId", 1)]),
        button("SmallCoins", "+200", (110, 60), (-205, -120), (1, 1), color="#f5a623", font=26,
               on_click=[mc("SetRewardedId", 2)]),
        ] + bottom_left + bottom_right + [
        button("Exit", "EXIT", (120, 60), (80, -45), (0, 1), color="#c62828", font=26,
               on_click=[mc("ClickSound"), mc("BanneradsswtichingExit"), show("/Canvas/ExitPanel")]),
        ui("SpinningCoin", [gs.rect((44, 44), (-300, -45), (1, 1)), comp("Image", sprite="coins", preserveAspect=True),
                            comp("rotate", rotationSpeed=90.0)]),
    ])


def home_panel_ftue():
    return ui("HomePanelFTUE", [full_rect()], [
        label("Title", "TORVANE", (560, 110), (0, -75), (0.5, 1), font=76),
        label("Welcome", "Welcome, driver! Tap PLAY to pick your first car.", (900, 50), (0, -160), (0.5, 1), font=30),
        button("Play", "PLAY", (300, 110), (190, 0), (0, 0.5), color="#43a047", font=44,
               on_click=[mc("ClickSound"), mc("OnclickPlayButton"), mc("onClickPlayFTUE"), hide("/Canvas/HomePanelFTUE"),
                         show("/VehicleShowFTUE"), show("/Canvas/CarShowFTUE")]),
    ], active=False)


def car_show_ftue():
    return ui("CarShowFTUE", [full_rect()], [
        label("Caption", "Here are the cars you can drive...", (900, 60), (0, -80), (0.5, 1), font=34),
        button("Select", "SELECT", (280, 100), (0, 90), (0.5, 0), color="#43a047", font=40,
               on_click=[mc("ClickSound"), mc("OnclickSelectBtn"), mc("onClickSelectFTUE"), hide("/VehicleShowFTUE"),
                         hide("/Canvas/CarShowFTUE")], active=False),
    ], active=False)


def stat_row(name, caption, y, bar_name, number_name):
    return [label(name + "Caption", caption, (180, 34), (-130, y), align="MiddleLeft", font=20),
            image(bar_name + "Frame", (150, 20), (45, y), color="#00000080"),
            image(bar_name, (150, 20), (45, y), color="#4fc3f7", fill="Horizontal"),
            label(number_name, "0", (64, 34), (168, y), font=20)]


def car_selection_panel():
    # The car stands right of centre (the garage place); the stats keep to the left, the choice
    # of car and what to do with it to the bottom.
    p = GARAGE_PANEL
    stats = []
    for i, (name, caption, bar, number) in enumerate([("Speed", "SPEED", "SpeedBar", "SpeedNumber"),
                                                       ("Handling", "HANDLING", "HandlingBar", "HandlingNumber"),
                                                       ("Grip", "ROAD GRIP", "GripBar", "GripNumber"),
                                                       ("Acceleration", "ACCELERATION", "AccelerationBar",
                                                        "AccelerationNumber")]):
        stats += stat_row(name, caption, 25 - 48 * i, bar, number)
    watch = button("WatchAd", "WATCH AD", (230, 90), (130, 60), (0.5, 0), color="#8e24aa",
                   on_click=[mc("SetRewardedId", 9)],
                   children=[label("Counter", "0/0", (200, 30), (0, -26), font=22)], active=False)
    watch_label = watch["children"][0]
    watch_label["components"][0]["fields"].update(sizeDelta=[220, 50], anchoredPosition=[0, 14])
    watch_label["components"][1]["fields"]["fontSize"] = 28
    return ui("CarSelection", [full_rect()], [
        coin_box("Coins", "Amount"),
        button("Back", "BACK", (140, 64), (90, -45), (0, 1), font=28,
               on_click=[mc("ClickSound"), mc("OutGarage"), hide(p), show("/Canvas/HomePanel")]),
        ui("Stats", [gs.rect((470, 320), (20, 30), (0, 0.5), pivot=(0, 0.5)), comp("Image", color="#0000004d")], [
            label("Name", "", (440, 52), (0, 125), font=36),
            label("Class", "", (200, 34), (-110, 80), font=24),
            label("Rank", "", (120, 34), (110, 80), font=24)] + stats),
        gs.glyph(button("Previous", "<", (90, 90), (-360, 60), (0.5, 0),
                        on_click=[mc("ongaragebuttonsounds"), mc("SelectPreviousCar")]), "arrow_left", 56),
        gs.glyph(button("Next", ">", (90, 90), (360, 60), (0.5, 0),
                        on_click=[mc("ongaragebuttonsounds"), mc("SelectNextCar")]), "arrow_right", 56),
        image("Lock", (48, 48), (-150, 145), (0.5, 0), color="#ffffff", sprite="lock", active=False),
        label("Price", "", (240, 50), (20, 145), (0.5, 0), font=34),
        button("Buy", "BUY", (230, 90), (-130, 60), (0.5, 0), color="#f5a623",
               on_click=[mc("ClickSound"), show(f"{POPUPS}/BuyConfirm")], active=False),
        watch,
        button("Select", "SELECT", (240, 90), (0, 60), (0.5, 0), color="#43a047",
               on_click=[mc("ClickSound"), mc("OnclickSelectBtn")]),
        button("Paint", "PAINT", (140, 64), (-90, 50), (1, 0), color="#00acc1", font=28,
               on_click=[mc("PaintApplysound")]),
        ui("DragHint", [gs.rect((480, 40), (0, -84), (0.5, 1)), comp("Text", text="Drag to look around the car",
                                                                     fontSize=24, alignment="MiddleCenter",
                                                                     raycastTarget=False),
                        comp("ToolTip", m_disableOnStart=False)]),
    ], active=False)


def mode_card(element, sprite):
    """A mode button drawn as a card: its picture on top, its caption on a band along the foot,
    so the caption never lies across the picture."""
    width, height = element["components"][0]["fields"]["sizeDelta"]
    element["components"][1]["fields"]["color"] = "#22324f"
    caption = element["children"][0]["components"][0]["fields"]
    caption["sizeDelta"] = [width - 20, 60]
    caption["anchoredPosition"] = [0, -height / 2 + 34]
    element["children"].append(image("Picture", (width - 16, height - 76), (0, 30), sprite=sprite))
    element["children"][-1]["components"][1]["fields"]["raycastTarget"] = False
    return element


def mode_selection_panel():
    p = "/Canvas/ModeSelection"
    return ui("ModeSelection", [full_rect(), comp("Image", color=[0, 0, 0, 0.5])], [
        label("Title", "CHOOSE A MODE", (700, 90), (0, -90), (0.5, 1), font=54),
        mode_card(button("Career", "CAREER", (320, 260), (-200, 0), color="#ffffff", font=44,
                         on_click=[mc("ClickSound"), mc("onclickModeSelection", 0), show(LEVELS)]), "mode_career"),
        mode_card(button("FreeMode", "FREE ROAM", (320, 260), (200, 0), color="#ffffff", font=44,
                         on_click=[mc("ClickSound"), mc("onclickModeSelection", 1)]), "mode_free"),
        button("Back", "BACK", (160, 70), (100, -50), (0, 1),
               on_click=[mc("ClickSound"), hide(p), show(GARAGE_PANEL), show("/GarageStage/Turntable")]),
    ], active=False)


def mode_selection_panel_ftue():
    p = "/Canvas/ModeSelectionFTUE"
    return ui("ModeSelectionFTUE", [full_rect(), comp("Image", color=[0, 0, 0, 0.5])], [
        label("Title", "START YOUR CAREER", (800, 90), (0, -90), (0.5, 1), font=54),
        mode_card(button("Career", "CAREER", (360, 280), (0, 0), color="#ffffff", font=48,
               on_click=[mc("ClickSound"), mc("onclickModeSelection", 0), mc("onClickCareerFTUE"), hide(p), show(LEVELS)]),
                  "mode_career"),
    ], active=False)


def level_button(level):
    col, row = level % 8, level // 8
    name = f"Level{level + 1:02d}"
    b = button(name, str(level + 1), (120, 120), (-490 + 140 * col, 90 - 170 * row),
               color=["#4fc3f7", "#66bb6a", "#ffb74d"][0 if level < FIRST_FOREST else 1 if level < FIRST_DESERT else 2],
               on_click=[(LEVELS, LSM + "onClickLevel", str(level)), hide(LEVELS)])
    b["components"][2]["fields"]["interactable"] = False
    b["components"] += [{"type": "Animator", "enabled": False, "fields": {"controller": "level_highlight"}}, "ButtonScaler"]
    return b


def lock_panel(name, text, reward, pos, size):
    # Each lock covers its environment's levels whole, so none of them can be pressed through it.
    return ui(name, [gs.rect(size, pos), comp("Image", color=[0, 0, 0, 0.8])], [
        label("Caption", text, (size[0] - 120, 50), (30, 42), font=28),
        button("Unlock", "WATCH AD TO UNLOCK", (340, 70), (0, -35), color="#8e24aa", font=24,
               on_click=[mc("SetRewardedId", reward)]),
        image("Icon", (40, 40), (-size[0] / 2 + 40, 42), sprite="lock"),
    ])


def level_selection_panel():
    return ui("LevelSelection", [full_rect(), comp("Image", color=[0, 0, 0, 0.6]),
                                 comp("LevelSelectionManager",
                                      _levelButtons=[f"{LEVELS}/Level{i + 1:02d}" for i in range(LEVEL_COUNT)])], [
        label("Title", "SELECT A LEVEL", (700, 90), (0, -80), (0.5, 1), font=54),
        button("Back", "BACK", (160, 70), (100, -50), (0, 1),
               on_click=[mc("ClickSound"), hide(LEVELS), show("/Canvas/ModeSelection")]),
    ] + [level_button(i) for i in range(LEVEL_COUNT)] + [
        # Levels 9 to 13 and 14 to 16 sit in the second row, under their environment's lock.
        lock_panel("ForestLock", "FOREST LOCKED", 6, (-210, -80), (690, 170)),
        lock_panel("DesertLock", "DESERT LOCKED", 7, (350, -80), (410, 170)),
    ], active=False)


def objective_panel():
    previews = [image(f"Preview{i + 1:02d}", (420, 240), (-230, 20), color="#ffffff", sprite=[
        "env_snow", "env_forest", "env_desert"][0 if i < FIRST_FOREST else 1 if i < FIRST_DESERT else 2], active=False,
        # The caption sits on a dark band along the picture's foot, readable over snow and sand alike.
        children=[image("Band", (400, 56), (0, -92), color=[0, 0, 0, 0.55]),
                  label("Caption", f"LEVEL {i + 1}", (380, 56), (0, -92), font=40)]) for i in range(LEVEL_COUNT)]
    p = "/Canvas/ObjectivePanel"
    return ui("ObjectivePanel", [full_rect(), comp("Image", color=[0, 0, 0, 0.7]),
                                 comp("ObjectivePanelActivation",
                                      missionRender=[f"{p}/Window/Previews/Preview{i + 1:02d}" for i in range(LEVEL_COUNT)],
                                      missionText=gs.briefings(), missionTxt=f"{p}/Window/Briefing")], [
        window("MISSION", (1000, 520), [
            ui("Previews", [gs.rect((1000, 520))], previews),
            label("Briefing", "", (420, 240), (250, 20), font=28),
            button("Next", "START", (240, 80), (180, -190), color="#43a047",
                   on_click=[mc("onClickNextButtonSound"), (p, "ObjectivePanelActivation.onclickNextButton")]),
            button("Back", "BACK", (200, 80), (-180, -190),
                   on_click=[mc("ClickSound"), hide(p), show(LEVELS)]),
        ])], active=False)


def audio_toggle(name, y, turn_off, turn_on):
    return gs.audio_toggle(name, y, (turn_off, turn_on), settings=SETTINGS, target=(MENU, MC))


def settings_panel():
    # The same window as the levels' (scripts/generate_scenes.py); the desktop rows are added after
    # the rate, share and privacy buttons (main), so those keep their places among the children.
    schemes = gs.scheme_buttons(("steering", "UIButtons", "Tilt"), (False, False, False), y=190,
                                xs=(gs.LEFT_X + 80, gs.LEFT_X + 230, gs.LEFT_X + 380), size=(140, 66),
                                target=(MENU, MC))
    panel = popup("SettingsPanel", "SETTINGS", gs.SETTINGS_WINDOW, schemes + audio_toggle("Music", 110, "oncllickMusicOn",
                                                                                          "onclickMusicOff") +
                  audio_toggle("Sound", 40, "oncllickSoundOn", "onclickSoundOff") + [
                      button("Close", "CLOSE", (200, 70), (130, -255), color="#c62828",
                             on_click=[mc("ClickSound"), mc("RectangleBanneradsswtiching"),
                                       hide("/Canvas/SettingsPanel")])])
    gs.settings_window(panel["children"][0], SETTINGS)
    return panel


def add_desktop_settings(document):
    window = reward_find(document, SETTINGS)
    window["children"] += gs.desktop_settings(SETTINGS)


def exit_panel():
    p = "/Canvas/ExitPanel"
    no = button("No", "NO", (200, 80), (-130, -90), color="#43a047",
                on_click=[mc("ClickSound"), mc("RectangleBanneradsswtiching"), hide(p)])
    yes = button("Yes", "YES", (200, 80), (130, -90), color="#c62828", on_click=[mc("QuitApp")])
    for b in (no, yes):
        b["components"][2]["fields"]["interactable"] = False
    panel = popup("ExitPanel", "LEAVE THE GAME?", (640, 360), [label("Message", "See you on the road!", (560, 80),
                                                                     (0, 30), font=30), no, yes])
    panel["components"].append(comp("InterectableButton", decline=f"{p}/Window/No", Accept=f"{p}/Window/Yes"))
    return panel


def rating_panel():
    p = "/Canvas/RatingPanel"
    return popup("RatingPanel", "ENJOYING TORVANE?", (640, 360), [
        label("Message", "Rate us on the store!", (560, 80), (0, 30), font=30),
        button("Rate", "RATE", (200, 80), (130, -90), color="#43a047", on_click=[mc("InGameRating")]),
        button("Later", "LATER", (200, 80), (-130, -90), on_click=[hide(p)])])


def daily_reward_panel():
    p = "/Canvas/DailyRewardPanel"
    return popup("DailyRewardPanel", "DAILY REWARD", (1000, 560), [
        ui("Days", [gs.rect((950, 220), (0, 60))]),
        label("Countdown", "", (600, 50), (0, -90), font=28),
        button("ClaimButton", "CLAIM", (220, 80), (-130, -190), color="#43a047", on_click=[mc("RewardClaimSound")]),
        button("DoubleButton", "2X AD", (220, 80), (130, -190), color="#8e24aa", on_click=[mc("SetRewardedId", 8)]),
        button("CloseButton", "X", (70, 70), (455, 235), color="#c62828",
               on_click=[mc("ClickSound"), mc("onClickContinueBtn"), hide(p)]),
        ui("RewardPanel", [gs.rect((600, 200), (0, 40)), comp("Image", color="#1d2b4a")], [
            label("RewardLabel", "", (560, 80), (0, 30), font=34),
            button("Ok", "OK", (160, 70), (0, -60), color="#43a047", on_click=[hide(p + "/Window/RewardPanel")])],
           active=False),
    ])


def achievement_panel():
    p = "/Canvas/AchievementPanel"
    panel = popup("AchievementPanel", "WELL DONE!", (700, 400), [
        label("Message", "You finished your first mission.\nThe garage and every mode are open!", (620, 140),
              (0, 30), font=30),
        button("Continue", "CONTINUE", (240, 80), (0, -120), color="#43a047",
               on_click=[mc("RewardClaimSound"), mc("onclickcontinue"), hide(p)]),
        image("Trophy", (64, 64), (-290, 150), sprite="trophy")])
    panel["components"].append("AchecivementEnabler")
    return panel


def popups():
    b = POPUPS
    not_available = popup("AdNotAvailable", "NO ADVERT", (640, 300), [
        label("Message", "No advert is available right now.\nPlease try again later.", (560, 120), (0, 0), font=28)])
    not_available["components"].append(comp("DisablePanel", disablePanelAlert=f"{b}/AdNotAvailable"))
    return ui("Popups", [full_rect()], [
        animated_popup("BuyConfirm", "BUY THIS CAR?", (640, 340), [
            button("Yes", "BUY", (200, 80), (130, -90), color="#43a047", on_click=[mc("BuyCar")]),
            button("No", "NO", (200, 80), (-130, -90), on_click=[mc("ClickSound"), hide(f"{b}/BuyConfirm")])]),
        ok_popup("Purchased", "CONGRATULATIONS", "The car is yours!"),
        animated_popup("NotEnoughCoins", "NOT ENOUGH COINS", (700, 380), [
            label("Message", "Watch an advert for 500 coins?", (600, 80), (0, 40), font=30),
            button("Watch", "WATCH AD", (240, 80), (130, -100), color="#8e24aa", on_click=[mc("SetRewardedId", 3)]),
            button("Close", "CLOSE", (200, 80), (-130, -100), on_click=[hide(f"{b}/NotEnoughCoins")])]),
        not_available,
        ok_popup("Reward1000", "REWARD", "You got 1000 coins!"),
        ok_popup("Reward200", "REWARD", "You got 200 coins!"),
        ok_popup("Reward500", "REWARD", "You got 500 coins!"),
        ok_popup("DoubleDailyReward", "REWARD", "Your daily reward was paid again!"),
        ok_popup("NewModeUnlocked", "NEW ENVIRONMENT", "A new environment is open!"),
    ])


def canvas():
    return ui("Canvas", [full_rect()], [
        home_panel(), home_panel_ftue(), car_show_ftue(), car_selection_panel(), mode_selection_panel(),
        mode_selection_panel_ftue(), level_selection_panel(), objective_panel(), settings_panel(), exit_panel(),
        rating_panel(), daily_reward_panel(), achievement_panel(), popups(), gs.loading_panel(),
    ])


def controller():
    c = "/Canvas"
    cs = GARAGE_PANEL
    st = cs + "/Stats"
    return obj("MenuController", [
        comp("AudioSource", playOnAwake=False),
        comp("MainMenuController",
             initialCoinAmount=200,
             loadingPanel=c + "/LoadingPanel", homePanel=c + "/HomePanel", homePanelFTUE=c + "/HomePanelFTUE",
             carSelectoionPanel=cs, modeSelectionPanel=c + "/ModeSelection",
             modeSelectionPanelFTUE=c + "/ModeSelectionFTUE", levelselectionpanel=LEVELS,
             objectivePanel=c + "/ObjectivePanel", exitPanel=c + "/ExitPanel", setting_panel=c + "/SettingsPanel",
             inGameRating=c + "/RatingPanel", dailyrewardPanel=c + "/DailyRewardPanel",
             acheivementPanel=c + "/AchievementPanel", lockedPanelForest=LEVELS + "/ForestLock",
             lockedPanelDesert=LEVELS + "/DesertLock",
             purchasedPanel=POPUPS + "/Purchased", insufficiantPanel=POPUPS + "/NotEnoughCoins",
             adnotavaialbelpopup=POPUPS + "/AdNotAvailable", Rewardpanelpopup=POPUPS + "/Reward1000",
             Rewardpanelpopup200=POPUPS + "/Reward200", Rewardpanelpopup500=POPUPS + "/Reward500",
             DoubleYourDailyrewardpopup=POPUPS + "/DoubleDailyReward", newModeUnlocked=POPUPS + "/NewModeUnlocked",
             popupBuyConfrim=POPUPS + "/BuyConfirm",
             coinTextGarage=cs + "/Coins/Amount", coinTextHome=c + "/HomePanel/Coins/Amount",
             Vehicals=[f"/GarageStage/Turntable/Vehicles/{gs.car_name(s)}" for s in range(SLOTS)],
             buyBtn=cs + "/Buy", slectcarBtn=cs + "/Select", lockIcon=cs + "/Lock", WatchadButton=cs + "/WatchAd",
             watchadText=cs + "/WatchAd/Counter", carPriceText=cs + "/Price", carNameText=st + "/Name",
             speedx=st + "/SpeedNumber", handlex=st + "/HandlingNumber", gripx=st + "/GripNumber",
             accelerationx=st + "/AccelerationNumber", classCat=st + "/Class", rank=st + "/Rank",
             speedval=st + "/SpeedBar", handlingval=st + "/HandlingBar", roardgripval=st + "/GripBar",
             accelerationval=st + "/AccelerationBar", carRotater="/GarageStage/Turntable", Garage="/GarageStage",
             garagePos="/GaragePlaces/InGarage", garageDefaultPosition="/GaragePlaces/Menu",
             mianMenuCamera="/Main Camera",
             adMusic="/Music", adSound="/MenuController",
             # Clips of assets/audio (scripts/generate_audio.py).
             Click="sfx_click", coininsufficent="sfx_level_failed", claimrewardsound="sfx_coin",
             onpaintapplysound="sfx_level_pickup", ongaragebuttonsound="sfx_drift_button",
             nextbuttonsound="sfx_checkpoint", menubg="music_menu", garagebg="music_cruising",
             musiconbtn=SETTINGS + "/MusicOn", musicoffbtn=SETTINGS + "/MusicOff", soundonbtn=SETTINGS + "/SoundOn",
             soundoffbtn=SETTINGS + "/SoundOff",
             steeringSelected=SETTINGS + "/Steering/Mark", UIButtonSelected=SETTINGS + "/Buttons/Mark",
             TiltSelected=SETTINGS + "/Tilt/Mark"),
    ])


def menu_scene():
    return {"scene": "MainMenu", "objects": [
        controller(),
        obj("Main Camera", [comp("Camera", fieldOfView=28.0), "AudioListener",
                            comp("CameraMovement", target="/GarageStage/Turntable", distance=11.0)],
            tag="MainCamera", position=[0, 3.5, -11], rotation=[15, 0, 0]),
        obj("Directional Light", [comp("Light", type="Directional", color="#fff4e0", intensity=1.1, shadows="Soft")],
            rotation=[50, -30, 0]),
        obj("EventSystem", ["EventSystem"]),
        instance("services", "Services"),
        obj("Music", [comp("AudioSource", clip="music_menu", loop=True, playOnAwake=True, volume=0.4)]),
        garage_stage(),
        obj("GaragePlaces", children=[obj("Menu", position=MENU_PLACE), obj("InGarage", position=GARAGE_PLACE)]),
        vehicle_show(),
        obj("NotificationPermission", ["NotificationPermission"]),
        canvas(),
    ]}


# ----------------------------------------------------------------------------------------------
# The launch scene
# ----------------------------------------------------------------------------------------------

LAUNCH_WAIT_SECONDS = 5.0  # a full bar from 0.2 in 4 s, after the 4 s splash

LAUNCH_TIPS = ["Tap PLAY to start your first mission.", "Buy new cars with the coins you win.",
               "Forest and desert missions wait after the snow.", "Watch your health in a police chase."]


def launch_loading_screen():
    s = "/Canvas/LoadingScreen"
    p = s + "/LoadingPanel"
    n = s + "/PrivacyPolicyPanel"
    return ui("LoadingScreen", [full_rect(),
                                comp("Loading", cooldown=p + "/Bar", coolingDown=True, waitTime=LAUNCH_WAIT_SECONDS,
                                     carslider=p + "/CarSlider", textComponent=p + "/Tip",
                                     textpercentage=p + "/Percent", textOptions=LAUNCH_TIPS,
                                     backgrounds=[p + f"/Background{i}" for i in range(3)], PrivacyPolicyPanel=n,
                                     loadingpanel=p)], [
        ui("LoadingPanel", [full_rect(), comp("Image", color="#101820")], [
            gs.backdrop("Background0", "#24344d"),
            gs.backdrop("Background1", "#2d4a3e", active=False),
            gs.backdrop("Background2", "#4d3b24", active=False),
            label("Title", "TORVANE", (700, 120), (0, -160), (0.5, 1), font=80),
            image("BarFrame", (800, 40), (0, 120), (0.5, 0), color="#00000080"),
            image("Bar", (800, 40), (0, 120), (0.5, 0), color="#f5c542", fill="Horizontal"),
            gs.car_slider((0, 176)),
            label("Tip", "", (1000, 60), (0, 240), (0.5, 0), font=28),
            # The loading screen writes the bare number; the sign stands beside it.
            label("Percent", "20", (100, 50), (-12, 70), (0.5, 0), font=26, align="MiddleRight"),
            label("PercentSign", "%", (40, 50), (58, 70), (0.5, 0), font=26, align="MiddleLeft"),
        ]),
        ui("PrivacyPolicyPanel", [full_rect(), comp("Image", color="#101820")], [
            window("PRIVACY", (900, 520), [
                label("Message", "We keep your progress on this device. Adverts and analytics help us keep the game "
                                 "free. Read our privacy policy to learn more.", (800, 200), (0, 40), font=28),
                button("Link", "PRIVACY POLICY", (320, 70), (0, -100), color="#00acc1",
                       on_click=[(s, "Loading.OpenPrivayPolicyLink")]),
                button("Continue", "CONTINUE", (280, 80), (0, -200), color="#43a047",
                       on_click=[(s, "Loading.OnClickContinueBtn")]),
            ])], active=False),
    ], active=False)


def launch_scene():
    return {"scene": "Launch", "objects": [
        obj("Main Camera", [comp("Camera", fieldOfView=60.0)], tag="MainCamera", position=[0, 1, -10]),
        obj("EventSystem", ["EventSystem"]),
        instance("services", "Services"),
        obj("FrameRate", ["FixedFrameRate"]),
        obj("Splash", [comp("HideLogo", logoTexture="/Canvas/Logo", loading="/Canvas/LoadingScreen")]),
        ui("Canvas", [full_rect()], [
            ui("Logo", [full_rect(), comp("Image", color="#0b0f17")], [
                label("Name", "TORVANE", (900, 200), (0, 30), font=120),
                label("Studio", "a game by the Torvane team", (700, 60), (0, -90), font=30)]),
            launch_loading_screen(),
        ]),
    ]}


# ----------------------------------------------------------------------------------------------
# Timelines
# ----------------------------------------------------------------------------------------------

def level_highlight_timeline():
    # The next level to play pulses through its button's press effect.
    return {"length": 1.0, "loop": True, "events": [{"time": 0.0, "function": "ButtonScaler.OnButtonDown"},
                                                     {"time": 0.5, "function": "ButtonScaler.OnButtonUp"}]}


def popup_open_timeline():
    return {"length": 0.3, "events": [{"time": 0.3, "function": "stoppopup.stopPopup"}]}


# ----------------------------------------------------------------------------------------------
# Checks: every listener and animation event names a registered operation; the garage records
# agree with the buying table
# ----------------------------------------------------------------------------------------------

def reward_find(document, path):
    import reward_scene_content
    return reward_scene_content.find({"children": document["objects"]}, path)


def registered_operations():
    return gs.registered_operations()


def check_events(timeline, where, ops, problems):
    for event in timeline.get("events", []):
        type_name, _, op = event["function"].partition(".")
        if op not in ops.get(type_name, set()):
            problems.append(f"{where}: event {event['function']} names no registered operation")


def check_garage(problems):
    for slot in range(SLOTS):
        fields = car_record(slot)["fields"]
        if fields["carID"] != slot:
            problems.append(f"garage slot {slot}: carID must be {slot}")
        if slot in SLOT_PRICES and fields["carPrice"] != SLOT_PRICES[slot]:
            problems.append(f"garage slot {slot}: carPrice must be the table's {SLOT_PRICES[slot]}")
        if fields["isLocked"] != (slot in SLOT_PRICES):
            problems.append(f"garage slot {slot}: only slots 2 to 10 start locked")


def main():
    files = {
        ASSETS / "scenes" / "Launch.scene.json": launch_scene(),
        ASSETS / "scenes" / "MainMenu.scene.json": menu_scene(),
    }
    timelines = {
        ASSETS / "animations" / "level_highlight.anim.json": level_highlight_timeline(),
        ASSETS / "animations" / "popup_open.anim.json": popup_open_timeline(),
    }
    import reward_scene_content
    reward_scene_content.apply_menu(files, ASSETS)
    add_desktop_settings(files[ASSETS / "scenes" / "MainMenu.scene.json"])
    ops = registered_operations()
    problems = []
    check_garage(problems)
    for path, document in files.items():
        gs.check_listeners(document, path.relative_to(ROOT), ops, problems)
    for path, timeline in timelines.items():
        check_events(timeline, path.relative_to(ROOT), ops, problems)
    if problems:
        print("\n".join(problems), file=sys.stderr)
        return 1
    for path, document in {**files, **timelines}.items():
        gs.write(path, document)
        print(path.relative_to(ROOT))
    return 0


if __name__ == "__main__":
    sys.exit(main())
