"""The rewards' part of the generated scenes: the lucky boxes of the gameplay scenes with their
opening timeline and the rewarded-video panel's buttons, and the menu's daily-reward calendar,
its doubled-reward popup and the rate, share and privacy controls.

The scene generators call apply_gameplay (scripts/generate_scenes.py) and apply_menu
(scripts/generate_menu_scenes.py) on the documents they are about to check and write; this
module only adds to those documents.
"""

import level_layout
from generate_scenes import button, comp, hide, image, label, obj, rect, ui

OPENING_TIMELINE = "lucky_box_open"  # CollectReward::kOpeningTimeline
OPENING_SECONDS = 1.2
OPENING_EVENT_AT = 1.0  # the lid is off: the box makes way for the rewarded-video panel

# Lucky-box reward numbers (HideThisPanel.GiveReward): 3, 4, 5 coins; 10 to 22 a vehicle.
COIN_INFO = {3: "Watch an advert and get 500 coins!", 4: "Watch an advert and get 700 coins!",
             5: "Watch an advert and get 1000 coins!"}
VEHICLE_INFO = "Watch an advert and drive a new car for this level!"

# Pooled boxes cycle through these rewards; the variants take over minute by minute.
POOLED_REWARD = 4
VARIANT_REWARDS = [3, 5, 12, 4, 17, 5, 22]
BOX_HEIGHT = 1.0
BOX_AHEAD = 60.0  # metres in front of a start line
BOX_SIDE = -7.0   # beside the course, left of its centre line: a box is a choice, never in the way


def reward_info(reward_id):
    return COIN_INFO.get(reward_id, VEHICLE_INFO)


def lucky_box(name, path, reward_id, active=True, position=None):
    """A lucky box: a trigger the player drives into, its look, the opening animator and the
    reward. `path` is the box's own path: it hides itself when opened (copies remap it)."""
    return obj(name, [
        comp("BoxCollider", isTrigger=True, size=[3.0, 3.0, 3.0]),
        comp("MeshPrimitive", shape="Box", size=[1.6, 1.6, 1.6], overrideColor=True, color="#f5c542"),
        {"type": "Animator", "enabled": False, "fields": {"controller": OPENING_TIMELINE}},
        comp("CollectReward", RewardBox=path, rewardInfo=reward_info(reward_id), rewardID=reward_id),
    ], active=active, position=position)


def box_spot(scene, m, ahead, side):
    """A box `ahead` metres along a mission's course, `side` metres right of its centre line."""
    mc = level_layout.mission_course(m, scene)
    (x, z), _ = mc.place(ahead, side=side)
    return [round(x, 2), round(level_layout.terrain_height(scene, x, z) + BOX_HEIGHT, 2), round(z, 2)]


def box_missions(scene):
    return level_layout.career(scene) or level_layout.free_missions()


def spawn_positions(scene):
    """One box ahead of each start line of the scene (the free world's: its pick-ups' missions)."""
    return [box_spot(scene, m, BOX_AHEAD, BOX_SIDE) for m in box_missions(scene)]


def gameplay_objects(scene):
    first = box_missions(scene)[0]
    variants = []
    for k, reward_id in enumerate(VARIANT_REWARDS):
        name = f"Variant{k}"
        box_path = f"/LuckyBoxVariants/{name}/Box"
        box = lucky_box("Box", box_path, reward_id, position=box_spot(scene, first, BOX_AHEAD + 30.0, BOX_SIDE - 2.0 * (k % 2)))
        variants.append(obj(name, children=[box], active=k == 0))
    return [
        lucky_box("LuckyBox", "/LuckyBox", POOLED_REWARD, active=False),
        obj("LuckyBoxes", [comp("LuckyBoxPooler", templateToInstantiate="/LuckyBox", numberOfInstances=10,
                                spawnPositions=spawn_positions(scene))]),
        obj("LuckyBoxVariants", [comp("ContinuousCountScript", interval=1.0,
                                      luckyBox=[f"/LuckyBoxVariants/Variant{k}" for k in range(len(VARIANT_REWARDS))])],
            variants),
    ]


def opening_timeline():
    return {"length": OPENING_SECONDS,
            "events": [{"time": OPENING_EVENT_AT, "function": "CollectReward.enableRewardedPopup"}]}


def find(tree, path):
    """The object at a slash path below `tree` (names of children), or None."""
    node = tree
    for name in [p for p in path.split("/") if p]:
        node = next((c for c in node.get("children", []) if c.get("name") == name), None)
        if node is None:
            return None
    return node


def rewarded_video_panel(prefab_root):
    """The lucky boxes' panel: watch the advert or skip it (skipping gives the drag back)."""
    panel = find(prefab_root, "Canvas/RewardedVideoPanel")
    window = find(panel, "Window")
    panel.setdefault("components", []).append("HideThisPanel")
    p = "/Canvas/RewardedVideoPanel"
    window["children"] = [c for c in window["children"] if c.get("name") != "Close"] + [
        button("Watch", "WATCH AD", (240, 80), (130, -130), color="#8e24aa", on_click=[(p, "HideThisPanel.ShowRewardAd")]),
        button("Skip", "NO THANKS", (240, 80), (-130, -130), on_click=[(p, "HideThisPanel.SkipAd")]),
    ]


def apply_gameplay(files, assets):
    """Adds the lucky boxes to every gameplay scene, the panel buttons to the gameplay prefab and
    the opening timeline to the files to write."""
    for path, document in files.items():
        if document.get("prefab") == "gameplay":
            rewarded_video_panel(document["root"])
        elif "scene" in document:
            document["objects"].extend(gameplay_objects(document["scene"]))
    files[assets / "animations" / f"{OPENING_TIMELINE}.anim.json"] = opening_timeline()


# ----------------------------------------------------------------------------------------------
# The menu
# ----------------------------------------------------------------------------------------------

DAILY = "/Canvas/DailyRewardPanel/Window"
DAYS = DAILY + "/Days"
CARD = DAYS + "/Content/DayCard"
REWARDS = [(100, "Coins"), (200, "Coins"), (300, "Coins"), (400, "Coins"), (500, "Coins"), (750, "Coins"),
           (1000, "Coins")]
CARD_SIZE = (124, 200)
CARD_GAP = 10


def day_card():
    """The template every day's card is copied from."""
    w, h = CARD_SIZE
    return ui("DayCard", [rect(CARD_SIZE, (CARD_GAP, 0), (0, 0.5), pivot=(0, 0.5)), comp("Image", color="#2b3f66"),
                          comp("DailyRewardCard", dayText=CARD + "/Day", rewardText=CARD + "/Amount",
                               icon=CARD + "/Icon", availableMark=CARD + "/Due", claimedMark=CARD + "/Claimed")], [
        label("Day", "Day 1", (w, 40), (0, h / 2 - 25), font=24),
        image("Icon", (64, 64), (0, 10), sprite="coins"),
        label("Amount", "", (w - 8, 40), (0, -h / 2 + 30), font=20),
        image("Due", (w, 8), (0, -h / 2 + 4), color="#43a047", active=False),
        # The claimed tick sits on the coin's corner, clear of the day's name.
        image("Claimed", (36, 36), (w / 2 - 24, 30), sprite="check", active=False),
    ], active=False)


def calendar():
    count = len(REWARDS)
    return obj("DailyRewardCalendar", [comp(
        "DailyRewardCalendar",
        rewardAmounts=[a for a, _ in REWARDS], rewardUnits=[u for _, u in REWARDS], rewardIcons=["coins"] * count,
        resetOnMissedDay=True,
        # No time source is configured: the device clock is the calendar's clock.
        networkTime=False, timeSourceNames=[], timeSourceAddresses=[], timeSourceFormats=[], attempts=3,
        instanceNumber=0,
        dayCardTemplate=CARD, cardContainer=DAYS + "/Content", cardSpacing=[CARD_SIZE[0] + CARD_GAP, 0],
        cardScroll=DAYS, claimButton=DAILY + "/ClaimButton", closeButton=DAILY + "/CloseButton",
        countdownText=DAILY + "/Countdown", rewardPanel=DAILY + "/RewardPanel",
        rewardText=DAILY + "/RewardPanel/RewardLabel", closeRewardButton=DAILY + "/RewardPanel/Ok")])


def daily_reward_window(menu):
    days = find(menu, DAYS)
    count = len(REWARDS)
    days.setdefault("components", []).append(
        comp("ScrollRect", content=DAYS + "/Content", horizontal=True, vertical=False))
    width = count * (CARD_SIZE[0] + CARD_GAP) + CARD_GAP
    days["children"] = days.get("children", []) + [
        ui("Content", [rect((width, CARD_SIZE[1] + 10), (0, 0), (0, 0.5), pivot=(0, 0.5))], [day_card()])]
    popup = find(menu, "/Canvas/Popups/DoubleDailyReward")
    popup.setdefault("components", []).append(comp("HIde2xDailyReward", panelReward=DAILY + "/RewardPanel"))


SETTINGS = "/Canvas/SettingsPanel/Window"


def platform_controls(menu):
    """Rate, share and privacy on the settings panel, with the review manager of the menu."""
    window = find(menu, SETTINGS)
    share = button("ShareGame", "SHARE", (160, 70), (330, -255), color="#00897b", font=26)
    share["components"].append(comp("ShareButton", shareButton=SETTINGS + "/ShareGame"))
    window["children"] += [
        button("RateGame", "RATE", (160, 70), (-330, -255), color="#43a047", font=26,
               on_click=[("/ReviewManager", "InGameReviewManager.RateAndReview")]),
        share,
        button("Privacy", "PRIVACY", (160, 70), (-130, -255), font=24,
               on_click=[("/ReviewManager", "PrivacyPolicyPanel.OpenPrivayPolicyLink")]),
    ]
    return obj("ReviewManager", ["InGameReviewManager", "PrivacyPolicyPanel", "GameData"])


def apply_menu(files, assets):
    """Adds the daily-reward calendar and the platform controls to the menu scene."""
    for document in files.values():
        if document.get("scene") != "MainMenu":
            continue
        menu = {"children": document["objects"]}
        daily_reward_window(menu)
        # The calendar starts first: on the first stage-2 visit the achievement panel, shown by the
        # menu controller's start-up, then closes the daily-reward panel the due day opened.
        document["objects"].insert(0, calendar())
        document["objects"].append(platform_controls(menu))
