/*
 * Gives a test its own world, preference store, analytics and scripted HTTP client, and builds the
 * level scene in code whenever a level scene is loaded. A test first stores preference keys, then
 * calls Enter or Play; the load reaches the scene source installed in SetUp, which runs Build and
 * puts the resulting pointers in `level`. Build reads missionTimes, tweak and vehicleCount at that
 * moment, so they must be set before the scene is entered. Frames run by hand with a fixed step,
 * so timing is repeatable.
 */
#pragma once
// A level scene built in code for the gameplay controller's component tests: the controller with
// every scene reference it uses, fourteen vehicles, sixteen mission roots with start points, the
// HUD, panels and popups, the sound manager and vehicle-audio switch, and (optionally) the
// surviving advert services. Scene names are real, so the scene-specific rules apply.
#include <gtest/gtest.h>

#include "tests/support/scene_building.h"
#include "tests/support/test_run.h"

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/foundation/tags.h"
#include "engine/app/application.h"
#include "engine/audio/audio_clips.h"
#include "engine/audio/audio_source.h"
#include "engine/log/log.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/memory_preferences.h"
#include "engine/prefs/player_prefs.h"
#include "engine/render/camera.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/ads/ad_config.h"
#include "game/ads/ad_manager.h"
#include "game/audio/car_sounds_disabale.h"
#include "game/audio/sound_manager.h"
#include "game/gameplay/game_play_controller.h"
#include "game/gameplay/mission_open.h"
#include "game/gameplay/objective_panel_home.h"
#include "game/services/check_internet.h"
#include "game/world/player_vehicle_hooks.h"
#include "platform/ads/ad_format.h"
#include "platform/ads/ad_network.h"
#include "platform/analytics/analytics_service.h"
#include "platform/http/scripted_http_client.h"
#include "platform/vehicles/chase_camera.h"
#include "platform/vehicles/vehicle_ai_driver.h"
#include "platform/vehicles/vehicle_controller.h"

namespace torvane::game::gameplay_test {

namespace ads = platform::ads;
using engine::GameObject;
using engine::PlayerPrefs;
using engine::World;

// The fixed step of one simulated frame: 15 frames make a quarter of a second.
inline constexpr double kFrame = 1.0 / 60.0;
// Slots run from 0 to 13. The level start tests expect vehicles in slots 11 and 13, so a smaller
// number would index past the array.
inline constexpr int kVehicles = 14;
// Level indices run from 0 to 15, while a mission's levelNumber is its index plus one, 1 to 16.
inline constexpr int kLevels = 16;

/// The career scene of a level index.
inline std::string SceneFor(int levelIndex) {
  // Takes the zero-based index, not the level number: 7 is still snow, 8 is the first forest level
  // and 13 the first desert one. There is no upper check, so 16 would also give the desert.
  if (levelIndex <= 7) return "SnowEnvironment";
  if (levelIndex <= 12) return "ForestEnvironment";
  return "DesertEnvironment";
}

/// Delivers the outside services' answers at the start of every frame, as the game host does.
class ServicePump final : public engine::FrameSystem {
 public:
  // Unscaled time keeps the service clock moving while the time scale is 0, as it is under the
  // objective panel; with scaled time no answer would come due there.
  void OnFrameStart() override { ads::AdNetwork::Current().Tick(World::Current().unscaledDeltaTime()); }
};

/// The objects of one built level scene (valid while that scene lives).
struct Level {
  // The pointers here own nothing. Loading another level scene overwrites the whole struct, so a
  // test must read `level.gpc` again after each Enter and not keep a reference across loads.
  GamePlayController* gpc = nullptr;
  // Holds all fourteen vehicles, even those that a smaller vehicleCount keeps out of the
  // controller's AllCars.
  std::array<GameObject*, kVehicles> cars{};
  std::array<GameObject*, kLevels> missions{};
  // Entry i belongs to mission i, whichever scene that level plays in.
  std::array<GameObject*, kLevels> starts{};
  GameObject* police = nullptr;
  // Handed to the controller as policecarposition and placed at x = -50, apart from the car
  // itself; raceHome does the same for the race car at x = -70.
  GameObject* policeHome = nullptr;
  GameObject* race = nullptr;
  GameObject* raceHome = nullptr;
  ObjectivePanelHome* briefing = nullptr;
  engine::Text* briefingLabel = nullptr;
};

// GoogleTest makes a new fixture object for each test, so tweak, missionTimes and the store begin
// at their defaults. Within one test they keep their values over several scene loads.
class GameplayTest : public ::testing::Test, protected test_support::SceneBuilding {
 protected:
  // Resets process-wide state first, then makes this fixture's store, analytics and HTTP client
  // the current ones. No scene is loaded here, which leaves the test free to write its keys first.
  void SetUp() override {
    ads::AdNetwork::Reset();
    torvane::test_support::TestRun::Current().Relaunch();
    engine::Application::Reset();
    // The store is empty at this point, so a key that a test doesn't write reads as its default,
    // for example 0 for FromMenu.
    PlayerPrefs::Bind(&store);
    engine::Log::Clear();
    platform::AnalyticsService::SetCurrent(&analytics);
    platform::HttpClient::SetCurrent(&http);
    // Covers the clip names that Build gives to sources, missions and the sound manager; keep the
    // two in step when adding a clip.
    for (const char* clip : {"crusing", "parking", "police", "race", "scene-music", "horn", "click", "win", "lose"})
      engine::AudioClips::Register(clip, 30);
    world.AddSystem(&pump);
    world.SetBuildList(
        {"Launch", "MainMenu", "SnowEnvironment", "ForestEnvironment", "DesertEnvironment", "FreeWorld"});
    // Maps a scene name to the function that builds it. The four level scenes share one Build, so
    // the controller must tell them apart by scene name. MainMenu gets a single bare object, and
    // other names, Launch included, get an empty creator.
    world.SetSceneSource([this](const std::string& name) -> engine::SceneCreator {
      if (name == "MainMenu") return [] { GameObject::Create("MenuRoot"); };
      if (name != "SnowEnvironment" && name != "ForestEnvironment" && name != "DesertEnvironment" &&
          name != "FreeWorld")
        return {};
      // Every load of a level scene refreshes `level`, also a reload that the controller asks for
      // itself, as when the objective panel is closed.
      return [this] { level = Build(); };
    });
  }

  void TearDown() override {
    // The scene goes first, while the store, analytics and HTTP client it uses are still in place.
    world.DestroyEverything();
    torvane::test_support::TestRun::Current().Reinstall();
    torvane::test_support::TestRun::Current().Reinstall();
    torvane::test_support::TestRun::Current().Reinstall();
  }

  /// Starts over inside one test, as a fresh launch with an empty store would.
  void Relaunch() {
    // The scene's objects are destroyed before the services they use are reset.
    world.DestroyEverything();
    ads::AdNetwork::Reset();
    torvane::test_support::TestRun::Current().Relaunch();
    // Assigning to the member empties it in place, so its address, the one given to Bind in SetUp,
    // doesn't change.
    store = engine::MemoryPreferences();
    engine::Log::Clear();
    analytics.ClearEvents();
    // A scene entered with Next leaves the time scale at 0, which would otherwise carry over into
    // the new launch.
    engine::Time::SetTimeScale(1);
    // These objects went with the world's contents above, so null is the honest value until
    // MakeServices and Enter run again. missionTimes, tweak and vehicleCount are kept on purpose
    // of the caller.
    manager = nullptr;
    probe = nullptr;
    level = {};
  }

  /// The surviving advert services, created before any level as the launch scene does; with a
  /// connection the SDK has started (and, past stage 1, made its banners) once this returns.
  void MakeServices(bool connected = true) {
    // The references between the advert objects are filled in before construction ends, and no
    // frame runs until that is done.
    world.BeginConstruction();
    GameObject* root = GameObject::Create("Services");
    auto* config = root->AddComponent<AdConfig>();
    probe = root->AddComponent<CheckInternet>();
    probe->SetEnabled(false);  // the test decides what the probe reports
    probe->isavailable = connected;
    manager = root->AddComponent<AdManager>();
    manager->adConfig = config;
    manager->CheckInternet = probe;
    world.EndConstruction();
    // Three frames, 0.05 s, let the pump tick the ad network so that its start-up answers arrive.
    // A test that depends on the stage should store GameSession before calling this.
    Frames(3);
  }

  /// Loads a level scene and runs its first frame (scene start).
  void Enter(const std::string& scene) {
    world.LoadScene(scene);
    Frames(1);
    // A failed ASSERT leaves this function but not the calling test, which then goes on with
    // whatever `level` holds.
    ASSERT_EQ(world.activeSceneName(), scene);
  }

  /// Stores the hand-over keys that make the level list start `levelIndex`.
  static void FromLevelList(int levelIndex, int levelCount, int stage = 3) {
    PlayerPrefs::SetInt("GameSession", stage);
    PlayerPrefs::SetInt("LevelCount", levelCount);
    // Stores the smaller of the two, so the replay pointer doesn't pass the frontier: index 3 with
    // count 6 stores 3, index 7 with count 5 stores 5.
    PlayerPrefs::SetInt("PlayingPlayedLevel", levelIndex < levelCount ? levelIndex : levelCount);
    PlayerPrefs::SetInt("CurrentSelectedLevel", levelIndex);
    // Marks a start from the list, outside free mode. SkipLevel isn't written here, so a value
    // stored earlier in the test stays in force.
    PlayerPrefs::SetInt("FromMenu", 1);
    PlayerPrefs::SetInt("FreeMode", 0);
  }

  /// Enters `levelIndex` of its career scene from the level list.
  void Play(int levelIndex, int levelCount, int stage = 3) {
    // levelCount is on the same zero-based scale as levelIndex: Play(11, 11) starts index 11 at
    // the frontier, and Play(3, 6) replays index 3.
    FromLevelList(levelIndex, levelCount, stage);
    Enter(SceneFor(levelIndex));
  }

  // Real time advances by kFrame a frame even at time scale 0; scaled game time then stands still.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.RunFrame(kFrame);
  }
  /// Runs frames until this much real time has passed.
  void RunFor(double seconds) {
    // The small slack absorbs rounding in the summed steps: 0.2 s should take 12 frames, and
    // without it an end time missed by a hair would cost a thirteenth. Measuring unscaled time
    // lets the loop finish in a frozen scene.
    const double end = world.unscaledTime() + seconds - 1e-9;
    while (world.unscaledTime() < end) world.RunFrame(kFrame);
  }

  /// The game's events, without the facade's own start-up event.
  std::vector<std::string> Events() const {
    // Keeps the order of sending, so a test can compare the full list and also catch an extra
    // event.
    std::vector<std::string> names;
    for (const auto& e : analytics.Events())
      if (e.name != "app_open") names.push_back(e.name);
    return names;
  }
  // Compares whole names, so "user_start_level1" isn't found when just "user_start_level12" was
  // sent.
  bool Sent(const std::string& name) const {
    for (const auto& e : analytics.Events())
      if (e.name == name) return true;
    return false;
  }
  static std::size_t InterstitialLoads() { return ads::AdNetwork::Current().LoadCount(ads::AdFormat::Interstitial); }

  // Asks for the object's own flag, not its parents': a button can count as shown inside an
  // inactive panel. An empty reference counts as not shown.
  static bool Shown(const engine::Ref<GameObject>& o) { return o && o->activeSelf(); }
  // The placeholder turns a missing label into a readable mismatch instead of a null access.
  static std::string TextOf(const engine::Ref<engine::Text>& t) { return t ? t->text : std::string("<no label>"); }
  // The object must have a Rigidbody, as Build gives to the vehicles, the police car and the race
  // car; there is no null check.
  static float DragOf(GameObject* o) { return o->GetComponent<engine::Rigidbody>()->drag; }

  /// Mission times by level index for the next scene built; missions absent here are timed 60 s.
  std::map<int, float> missionTimes;
  /// Runs on the built scene before it starts: change what a test needs.
  std::function<void(Level&)> tweak;
  /// How many vehicles the next scene's AllCars holds.
  int vehicleCount = kVehicles;

  Level level;
  // Null, like probe, until the test calls MakeServices, and null again after Relaunch.
  AdManager* manager = nullptr;
  CheckInternet* probe = nullptr;

 private:
  /// A button object with its tutorial hint as child 1.
  static GameObject* DrivingButton(const std::string& name, GameObject* parent) {
    // The icon is made before the hint because children are numbered in order of creation, and
    // tests reach the hint with GetChild(1).
    GameObject* b = Make(name, parent);
    Make(name + "Icon", b);
    Make(name + "Hint", b);
    return b;
  }
  static engine::Rigidbody* Body(GameObject* o) {
    auto* body = o->AddComponent<engine::Rigidbody>();
    // The scene has no ground, so under gravity a vehicle would drop away and the exact position
    // checks would fail.
    body->SetUseGravity(false);
    return body;
  }

  // Makes the objects parents first, wires them into the controller and returns the pointers by
  // value. The controller component is added before the objects it refers to exist, so it can rely
  // on them from scene start on, not earlier.
  Level Build() {
    Level l;
    GameObject* root = Make("Controller");
    GamePlayController* g = root->AddComponent<GamePlayController>();
    l.gpc = g;

    GameObject* cars = Make("Cars");
    for (int i = 0; i < kVehicles; ++i) {
      // Vehicles begin inactive, so an active one in a test is one that the controller chose.
      GameObject* car = Make("Car" + std::to_string(i), cars, false);
      car->SetTag(game::tags::PlayerParent);
      Body(car);
      car->AddComponent<platform::VehicleController>();
      auto* hooks = car->AddComponent<PlayerVehicleHooks>();
      hooks->tarDrag = 30;
      hooks->dragIncreaseSpeed = 6;
      // Made first to be child 0, the child that the free mode test hides and DeclineMission shows
      // again.
      Make("Model", car);
      Make(CarSoundsDisabale::kSoundGroupName, car);
      l.cars[static_cast<std::size_t>(i)] = car;
      // With vehicleCount 12, slots 12 and 13 would still exist in the scene but be absent from
      // AllCars.
      if (i < vehicleCount) g->AllCars.emplace_back(car);
    }

    GameObject* missions = Make("Missions");
    GameObject* starts = Make("Starts");
    GameObject* music = Make("Music");
    auto* musicSource = music->AddComponent<engine::AudioSource>();
    musicSource->clip = "scene-music";
    musicSource->loop = true;
    // The controller and the missions share this one source, so a clip picked by a mission can be
    // read back through musicAd.
    g->musicAd = musicSource;
    for (int i = 0; i < kLevels; ++i) {
      GameObject* m = Make("Mission" + std::to_string(i), missions, false);
      // Five parts, so that children 3 and 4 exist: level index 8 hides part 4 and leaves part 3
      // on.
      for (int c = 0; c < 5; ++c) Make("Part" + std::to_string(c), m);
      auto* open = m->AddComponent<MissionOpen>();
      open->levelNumber = i + 1;
      open->isTimeBase = true;
      auto t = missionTimes.find(i);
      // The map is keyed by the zero-based index, so missionTimes[3] sets the time of the mission
      // whose levelNumber is 4.
      open->missionTime = t == missionTimes.end() ? 60.0f : t->second;
      open->bgMusic = musicSource;
      open->crusingClip = "crusing";
      open->parkingCllip = "parking";
      open->policeChaseClip = "police";
      open->raceClip = "race";
      l.missions[static_cast<std::size_t>(i)] = m;
      g->AllMissions.emplace_back(m);

      GameObject* s = Make("Start" + std::to_string(i), starts);
      // Gives each start point its own place and heading: index 3 is at (30, 1, 5), turned 27
      // degrees. The fixed 1 and 5 keep even point 0 off the origin, so a placed vehicle differs
      // from one left alone.
      s->transform().SetPosition({10.0f * static_cast<float>(i), 1, 5});
      s->transform().SetEulerAngles({0, 9.0f * static_cast<float>(i), 0});
      l.starts[static_cast<std::size_t>(i)] = s;
      // Despite the name, the list holds the start points for all sixteen levels, forest and
      // desert included.
      g->snowPositions.emplace_back(s);
    }

    l.police = Make("PoliceCar");
    l.police->AddComponent<engine::AudioSource>()->clip = "police";
    Body(l.police);
    l.policeHome = Make("PoliceHome");
    l.policeHome->transform().SetPosition({-50, 0, 0});
    l.race = Make("RaceCar");
    Body(l.race);
    // The race car has the same controller component as the player's vehicles, so player input is
    // turned off on it and an AI driver is added.
    l.race->AddComponent<platform::VehicleController>()->playerInput = false;
    l.race->AddComponent<platform::VehicleAiDriver>();
    l.raceHome = Make("RaceHome");
    l.raceHome->transform().SetPosition({-70, 0, 0});
    g->policecar = l.police;
    g->policecarposition = l.policeHome;
    g->racecar = l.race;
    g->racecarposition = l.raceHome;

    // Both cutscenes begin active, so finding them hidden shows that the controller did it.
    g->cutscens = {Make("Cutscene0"), Make("Cutscene1")};
    g->tutorialTriggers = Make("TutorialTriggers", nullptr, false);
    g->openingcutscene = Make("OpeningCountdown", nullptr, false);
    g->counterdown = Make("CountdownHolder", nullptr, false);

    GameObject* canvas = Make("Canvas");
    g->maincanvas = Make("DrivingScreen", canvas);
    g->MainCamera = Make("DrivingCamera");
    g->MainCamera->AddComponent<engine::Camera>();
    g->MainCamera->AddComponent<platform::ChaseCamera>();
    GameObject* pane = Make("IndicatorPane", canvas);
    // Four children are needed because the tests look up readouts 0, 1 and 3.
    for (int c = 0; c < 4; ++c) Make("Readout" + std::to_string(c), pane);
    g->indicatorpane = pane;
    GameObject* objective = Make("ObjectivePanel", canvas, false);
    l.briefingLabel = Label("Briefing", objective);
    l.briefing = objective->AddComponent<ObjectivePanelHome>();
    // One text per level index, so "Brief 3" on the label names the index the panel picked.
    for (int i = 0; i < kLevels; ++i) l.briefing->missionText.push_back("Brief " + std::to_string(i));
    l.briefing->missionTxt = l.briefingLabel;
    g->objectivePanel = objective;
    g->loadingPanel = Make("LoadingPanel", canvas, false);
    g->popupMissionComplete = Make("PopupComplete", canvas, false);
    g->popupMissionFailed = Make("PopupFailed", canvas, false);
    g->popupPause = Make("PopupPause", canvas, false);
    g->popupreward2x = Make("PopupReward2x", canvas, false);
    g->rewardedVideoPanel = Make("RewardedVideo", canvas, false);
    g->homeTop = Make("HomeTop", canvas);
    g->homeFTUE = Make("HomeFTUE", canvas, false);

    GameObject* controls = Make("Controls", canvas, false);
    g->controllesbuttons = controls;
    g->gasBtn = DrivingButton("Gas", controls);
    g->brakeBtn = DrivingButton("Brake", controls);
    g->leftBtn = DrivingButton("Left", controls);
    g->rightBtn = DrivingButton("Right", controls);
    g->nosBtn = DrivingButton("NosButton", controls);
    g->handbrake = Make("Handbrake", controls);
    g->drift = Make("Drift", controls);
    g->pause = Make("Pause", controls);
    g->cameraGP = Make("CameraButton", controls);
    g->Nos = Make("Nos", controls, false);
    auto* spawn = Make("Respawn", controls)->AddComponent<engine::Button>();
    spawn->interactable = false;
    g->SpwanButton = spawn;

    GameObject* hud = Make("Hud", canvas);
    g->timerText = Label("Timer", hud);
    g->UIText = Label("TimerCopy", hud);
    g->coinText = Label("Coins", hud);
    g->timeHolder = Make("TimeHolder", hud);
    g->TimerArrow = Make("TimerArrow", hud);
    g->HealthBar = Bar("HealthBar", hud, false);
    g->TargetLevelHolder = Make("TargetHolder", hud);
    // The holder is assigned just above because the labels hang under it; the lap and popup labels
    // below depend on the same order.
    g->TotalTarget = Label("TotalTarget", g->TargetLevelHolder.get());
    g->RemaingTarget = Label("RemainingTarget", g->TargetLevelHolder.get());
    g->lapHolder = Make("LapHolder", hud, false);
    g->lapText = Label("Laps", g->lapHolder.get());
    g->positionHolderHolder = Make("PositionHolder", hud, false);
    auto* nos = Bar("NosFill", hud);
    // A partly filled bar makes the tutorial's check for a full one meaningful.
    nos->SetFillAmount(0.2f);
    g->nosFillBar = nos;
    g->nosFillBarSteering = Bar("NosFillSteering", hud);
    g->airFlow = Make("AirFlow", nullptr, false);
    g->MissionCompetedCoin = Label("MissionCoins", g->popupMissionComplete.get());
    g->rewardsxtext = Label("Reward2xText", g->popupreward2x.get());
    g->ReawrdInfoText = Label("RewardInfo", g->rewardedVideoPanel.get());
    g->Reward2xButton = Make("Reward2xButton", g->popupMissionComplete.get(), false);
    g->skipLevelButton = Make("SkipButton", g->popupMissionFailed.get());
    g->CheckpointM2Desert = Make("CheckpointM2", nullptr, false);
    g->explosion = Make("Explosion", nullptr, false);
    g->particaleslevelcomplete = Make("ParticlesComplete", nullptr, false);
    g->particaleVictory = Make("ParticlesVictory", nullptr, false);
    g->particaleLoss = Make("ParticlesLoss", nullptr, false);

    GameObject* settings = Make("Settings", canvas, false);
    g->steeringSelected = Make("SteeringMark", settings, false);
    g->UIButtonSelected = Make("ButtonsMark", settings, false);
    g->TiltSelected = Make("TiltMark", settings, false);
    g->steeringSelecteda = Make("SteeringMark2", settings, false);
    g->UIButtonSelecteda = Make("ButtonsMark2", settings, false);
    g->TiltSelecteda = Make("TiltMark2", settings, false);
    g->musiconbtn = Make("MusicOn", settings);
    g->musicoffbtn = Make("MusicOff", settings);
    g->soundonbtn = Make("SoundOn", settings);
    g->soundoffbtn = Make("SoundOff", settings);

    GameObject* effects = Make("Effects");
    auto* effectSource = effects->AddComponent<engine::AudioSource>();
    // Without this the source would start by itself with the scene; the horn below is kept silent
    // for the same reason.
    effectSource->playOnAwake = false;
    auto* sounds = effects->AddComponent<SoundManager>();
    sounds->clickSound = "click";
    sounds->LevelCompleteSound = "win";
    sounds->LevelFailedSound = "lose";
    g->soundAd = effectSource;
    auto* horn = Make("Horn")->AddComponent<engine::AudioSource>();
    horn->clip = "horn";
    horn->playOnAwake = false;
    g->hornSource = horn;
    Make("VehicleAudio")->AddComponent<CarSoundsDisabale>();

    // Runs last so that it can override anything set above. It stays installed and runs again on
    // each later load within the test.
    if (tweak) tweak(l);
    return l;
  }

  // Destroyed after the world, which still reaches them while it shuts down.
  engine::MemoryPreferences store;
  platform::AnalyticsService analytics;
  platform::ScriptedHttpClient http;
  ServicePump pump;

 protected:
  World world;
};

}  // namespace torvane::game::gameplay_test
