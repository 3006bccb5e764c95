#pragma once
// The menu scene built in code for the menu's component tests: the controller with the scene
// references it uses, fourteen garage vehicles with their records (prices and advert counts of
// the buying table), the level list with sixteen buttons and their highlight animators, the
// objective panel, the loading panel with its loading screen, the achievement panel, popups and
// the audio sources. Scene names are real, so the loading screen's scene choice applies.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/app/application.h"
#include "engine/audio/audio_source.h"
#include "tests/support/scene_building.h"
#include "tests/support/test_run.h"
#include "engine/log/log.h"
#include "engine/prefs/memory_preferences.h"
#include "engine/prefs/player_prefs.h"
#include "engine/render/camera.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/flow/loading_home.h"
#include "game/foundation/prefs_keys.h"
#include "game/menu/achecivement_enabler.h"
#include "game/menu/car_info_script.h"
#include "game/menu/level_selection_manager.h"
#include "game/menu/main_menu_controller.h"
#include "game/menu/objective_panel_activation.h"
#include "platform/analytics/analytics_service.h"
#include "platform/http/scripted_http_client.h"
#include "platform/tween/tween_runner.h"

namespace torvane::game::menu_test {

using engine::GameObject;
using engine::PlayerPrefs;
using engine::World;

// Sixty frames per second, the default step for Frames and RunFor.
inline constexpr double kFrame = 1.0 / 60.0;
// Slots run from 0 to 13; the vehicles, their records and the advert table are all indexed by
// slot.
inline constexpr int kSlots = 14;
inline constexpr int kLevels = 16;

/// Adverts that unlock slots 2..10 in the fixture (slot 4 needs 3, as the edge case has it).
inline constexpr std::array<int, kSlots> kAdverts = {0, 0, 2, 3, 3, 4, 4, 5, 5, 6, 6, 0, 0, 0};

/// The objects of one built menu scene (valid while that scene lives).
struct Menu {
  // The pointers are borrowed from the world and are replaced on each menu load, so a pointer
  // copied before a second Enter must not be used after it.
  MainMenuController* mc = nullptr;
  std::array<GameObject*, kSlots> vehicles{};
  std::array<CarInfoScript*, kSlots> records{};
  LevelSelectionManager* levels = nullptr;
  std::array<engine::Button*, kLevels> levelButtons{};
  ObjectivePanelActivation* objective = nullptr;
  LoadingHome* loading = nullptr;
  engine::AudioSource* music = nullptr;
  engine::AudioSource* effects = nullptr;
};

class MenuTest : public ::testing::Test, protected test_support::SceneBuilding {
 protected:
  // Process-wide state is reset before the test's own store and services are bound, so nothing
  // left by an earlier test reaches this one. The scene source is registered last; no scene exists
  // until Enter.
  void SetUp() override {
    torvane::test_support::TestRun::Current().Relaunch();
    engine::Application::Reset();
    PlayerPrefs::Bind(&store);
    engine::Log::Clear();
    platform::AnalyticsService::SetCurrent(&analytics);
    platform::HttpClient::SetCurrent(&http);
    platform::TweenRunner::Install(world);
    world.SetBuildList(
        {"Launch", "MainMenu", "SnowEnvironment", "ForestEnvironment", "DesertEnvironment", "FreeWorld"});
    // The callback captures this and assigns menu whenever the world builds the menu scene. The
    // level scenes get a single root object, which is enough for a test to see by name which one
    // was loaded.
    world.SetSceneSource([this](const std::string& name) -> engine::SceneCreator {
      if (name == "MainMenu") return [this] { menu = Build(); };
      if (name == "SnowEnvironment" || name == "ForestEnvironment" || name == "DesertEnvironment" ||
          name == "FreeWorld")
        return [] { GameObject::Create("LevelRoot"); };
      // Any other name, such as Launch from the build list, gets an empty creator and so has no
      // contents to build.
      return {};
    });
  }

  void TearDown() override {
    // Objects go first, while the preferences and services are still bound, so that anything they
    // do on destruction still finds them. The static bindings are then cleared because they point
    // at members of this fixture, which is about to be destroyed.
    world.DestroyEverything();
    PlayerPrefs::Bind(nullptr);
    platform::AnalyticsService::SetCurrent(nullptr);
    platform::HttpClient::SetCurrent(nullptr);
  }

  /// Loads the menu scene and runs its first frame (the start-up).
  void Enter() {
    world.LoadScene("MainMenu");
    // One frame is needed before the checks, since the start-up runs in it. A failed assertion
    // below leaves only this function, not the calling test.
    Frames(1);
    ASSERT_EQ(world.activeSceneName(), "MainMenu");
  }

  /// A player who has launched before: stage, balance and the first-start marker stored.
  static void Established(int stage, int coins) {
    // Call this before Enter, because the start-up reads these keys. The marker also holds back
    // the first-start gift, so a balance of 0 stays 0 instead of becoming 200.
    PlayerPrefs::SetInt("GameSession", stage);
    PlayerPrefs::SetInt("CoinBalance", coins);
    PlayerPrefs::SetInt("IsFirstTime", 1);
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.RunFrame(kFrame);
  }
  /// Runs frames of `frame` seconds until this much game time has passed.
  void RunFor(double seconds, double frame = kFrame) {
    // The small tolerance absorbs rounding in the summed frame times. 0.2 seconds is 12 frames of
    // 1/60; if their sum fell a hair short, a thirteenth would run without it. Otherwise the run
    // may pass the end by less than one frame. The frame length must be positive, or the clock
    // never gets there.
    const double end = world.time() + seconds - 1e-9;
    while (world.time() < end) world.RunFrame(frame);
  }

  bool Sent(const std::string& name) const {
    // Looks through everything recorded since the test began, so it tells that an event was sent,
    // but not when or how often.
    for (const auto& e : analytics.Events())
      if (e.name == name) return true;
    return false;
  }
  // Looks only at the object's own flag, not at its parents: the scheme marks count as shown
  // although the settings panel around them is closed. An unset reference counts as hidden.
  static bool Shown(const engine::Ref<GameObject>& o) { return o && o->activeSelf(); }
  // The placeholder keeps a missing label from passing as an empty one.
  static std::string TextOf(const engine::Ref<engine::Text>& t) { return t ? t->text : std::string("<no label>"); }

  /// Runs on the built scene before it starts.
  std::function<void(Menu&)> tweak;

  Menu menu;
  engine::MemoryPreferences store;
  platform::AnalyticsService analytics;
  platform::ScriptedHttpClient http;

 protected:
  // Declared after the store and the services, so it is destroyed before them.
  World world;

 private:
  // Fills a local value that reaches the menu member only on return. A tweak must therefore work
  // on its argument, as the member still holds the previous scene's pointers.
  Menu Build() {
    Menu m;
    GameObject* root = Make("MenuController");
    // This source sits on the controller's own object, where the start-up looks for adSound. It is
    // kept apart from the music source so that each can be switched and checked alone.
    m.effects = root->AddComponent<engine::AudioSource>();
    m.effects->playOnAwake = false;
    MainMenuController* c = root->AddComponent<MainMenuController>();
    m.mc = c;

    GameObject* canvas = Make("Canvas");
    // Panels are closed unless asked otherwise, so a panel found open was opened by the code under
    // test. Home and the daily reward start open, which makes their closing visible in the same
    // way.
    auto panel = [&](const std::string& name, bool active = false) { return Make(name, canvas, active); };
    c->homePanel = panel("Home", true);
    c->homePanelFTUE = panel("HomeFTUE");
    c->carSelectoionPanel = panel("CarSelection");
    c->modeSelectionPanel = panel("ModeSelection");
    c->modeSelectionPanelFTUE = panel("ModeSelectionFTUE");
    c->exitPanel = panel("Exit");
    c->setting_panel = panel("Settings");
    c->inGameRating = panel("Rating");
    c->dailyrewardPanel = panel("DailyReward", true);
    GameObject* achievement = panel("Achievement");
    achievement->AddComponent<AchecivementEnabler>();
    c->acheivementPanel = achievement;
    // Pairs each popup field with an object name, so a new popup needs just one more line here;
    // all of them start closed.
    for (auto [field, name] : {std::pair{&MainMenuController::purchasedPanel, "Purchased"},
                               std::pair{&MainMenuController::insufficiantPanel, "NotEnoughCoins"},
                               std::pair{&MainMenuController::adnotavaialbelpopup, "AdNotAvailable"},
                               std::pair{&MainMenuController::Rewardpanelpopup, "Reward1000"},
                               std::pair{&MainMenuController::Rewardpanelpopup200, "Reward200"},
                               std::pair{&MainMenuController::Rewardpanelpopup500, "Reward500"},
                               std::pair{&MainMenuController::DoubleYourDailyrewardpopup, "DoubleDaily"},
                               std::pair{&MainMenuController::newModeUnlocked, "NewMode"},
                               std::pair{&MainMenuController::popupBuyConfrim, "BuyConfirm"}})
      c->*field = panel(name);
    c->coinTextHome = Label("CoinsHome", c->homePanel.get());
    c->coinTextGarage = Label("CoinsGarage", c->carSelectoionPanel.get());

    // Garage labels, bars and buttons.
    GameObject* cs = c->carSelectoionPanel.get();
    c->buyBtn = Make("Buy", cs, false);
    c->slectcarBtn = Make("Select", cs);
    c->lockIcon = Make("Lock", cs, false);
    c->WatchadButton = Make("WatchAd", cs, false);
    c->watchadText = Label("Counter", c->WatchadButton.get());
    c->carPriceText = Label("Price", cs);
    c->carNameText = Label("Name", cs);
    c->classCat = Label("Class", cs);
    c->rank = Label("Rank", cs);
    c->speedx = Label("SpeedX", cs);
    c->handlex = Label("HandlingX", cs);
    c->gripx = Label("GripX", cs);
    c->accelerationx = Label("AccelerationX", cs);
    c->speedval = Bar("SpeedBar", cs);
    c->handlingval = Bar("HandlingBar", cs);
    c->roardgripval = Bar("GripBar", cs);
    c->accelerationval = Bar("AccelerationBar", cs);

    GameObject* stage = Make("GarageStage");
    c->Garage = stage;
    GameObject* turntable = Make("Turntable", stage);
    c->carRotater = turntable;
    for (int slot = 0; slot < kSlots; ++slot) {
      // Only slot 0 starts visible on the turntable.
      GameObject* v = Make("Car" + std::to_string(slot), turntable, slot == 0);
      auto* r = v->AddComponent<CarInfoScript>();
      r->carID = slot;
      // Lock state and price come from the game's own functions rather than from copies, so the
      // records follow any change to those rules.
      r->isLocked = keys::HasUnlockKeys(slot);
      r->carPrice = MainMenuController::SlotPrice(slot);
      r->totalwatchadCount = kAdverts[static_cast<std::size_t>(slot)];
      r->carName = "Car " + std::to_string(slot);
      r->classcat = "Class " + std::to_string(slot);
      r->carRank = "R" + std::to_string(slot);
      // Each slot gets its own numbers, so a test can tell whose record is displayed: slot 13 has
      // a speed of 0.65 and a speedX of 113.
      r->speed = 0.05f * static_cast<float>(slot);
      r->speedX = 100 + slot;
      m.vehicles[static_cast<std::size_t>(slot)] = v;
      m.records[static_cast<std::size_t>(slot)] = r;
      c->Vehicals.emplace_back(v);
    }
    GameObject* places = Make("Places");
    GameObject* inGarage = Make("InGarage", places);
    inGarage->transform().SetPosition({0, 0, 0});
    GameObject* outside = Make("Menu", places);
    outside->transform().SetPosition({3, 0, 0});
    // The stage starts at the outside place, x = 3, so a move to the garage place at x = 0 can be
    // detected.
    stage->transform().SetPosition({3, 0, 0});
    c->garagePos = inGarage;
    c->garageDefaultPosition = outside;
    GameObject* camera = Make("Camera");
    c->mianMenuCamera = camera->AddComponent<engine::Camera>();
    c->mianMenuCamera->SetFieldOfView(28);

    // Audio and settings.
    GameObject* music = Make("Music");
    m.music = music->AddComponent<engine::AudioSource>();
    m.music->clip = "menu-music";
    m.music->loop = true;
    c->adMusic = m.music;
    // Clips are plain names here, which lets a test find out what was played by comparing strings.
    c->Click = "click";
    c->coininsufficent = "no-coins";
    c->claimrewardsound = "claim";
    c->garagebg = "garage-music";
    c->menubg = "menu-music";
    GameObject* settings = c->setting_panel.get();
    // Both buttons of each pair start visible, so the start-up has to hide the one that does not
    // fit the stored setting. The scheme marks below start hidden.
    c->musiconbtn = Make("MusicOn", settings);
    c->musicoffbtn = Make("MusicOff", settings);
    c->soundonbtn = Make("SoundOn", settings);
    c->soundoffbtn = Make("SoundOff", settings);
    c->steeringSelected = Make("SteeringMark", settings, false);
    c->UIButtonSelected = Make("ButtonsMark", settings, false);
    c->TiltSelected = Make("TiltMark", settings, false);

    // Level list with its environment locks, objective panel and loading panel.
    GameObject* list = panel("LevelSelection");
    c->levelselectionpanel = list;
    auto* levels = list->AddComponent<LevelSelectionManager>();
    m.levels = levels;
    for (int i = 0; i < kLevels; ++i) {
      GameObject* b = Make("Level" + std::to_string(i), list);
      auto* button = b->AddComponent<engine::Button>();
      // Buttons start locked and their highlight animators disabled, so whatever is enabled later
      // was enabled by the level list's own logic.
      button->interactable = false;
      b->AddComponent<engine::Animator>()->SetEnabled(false);
      m.levelButtons[static_cast<std::size_t>(i)] = button;
      levels->_levelButtons.emplace_back(b);
    }
    // Both locks start closed, so one found open proves that a stored flag was read.
    c->lockedPanelForest = Make("ForestLock", list);
    c->lockedPanelDesert = Make("DesertLock", list);

    GameObject* objective = panel("Objective");
    c->objectivePanel = objective;
    m.objective = objective->AddComponent<ObjectivePanelActivation>();
    // Previews and briefings are parallel lists: entry i of each belongs to level i, so they must
    // stay the same length.
    for (int i = 0; i < kLevels; ++i) {
      m.objective->missionRender.emplace_back(Make("Preview" + std::to_string(i), objective, false));
      m.objective->missionText.push_back("Briefing " + std::to_string(i));
    }
    m.objective->missionTxt = Label("Briefing", objective);

    GameObject* loading = panel("Loading");
    c->loadingPanel = loading;
    m.loading = loading->AddComponent<LoadingHome>();
    m.loading->coolingDown = true;
    m.loading->waitTime = 5;
    m.loading->cooldown = Bar("Bar", loading);
    m.loading->textComponent = Label("Tip", loading);
    m.loading->textpercentage = Label("Percent", loading);
    m.loading->textOptions = {"tip"};
    m.loading->backgrounds.emplace_back(Make("Background", loading));

    // Runs last, when every reference is set, so a test can change or remove any of them before
    // the first frame. The check is needed because calling an empty std::function throws.
    if (tweak) tweak(m);
    return m;
  }
};

}  // namespace torvane::game::menu_test
