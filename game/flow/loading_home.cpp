/*
 * Finishes the loading screen shown on the menu and in the levels. When the base class's timer
 * reports a full bar, Complete compares the scene name remembered by Start with the menu's. From
 * the menu it hands over to LoadChosenScene, which goes by the run-wide mode and the selected
 * level; from any other scene it returns to the menu. Start must therefore have run before the bar
 * is full.
 */
#include "game/flow/loading_home.h"

#include "game/flow/loading_screen_fields.h"

#include "engine/log/log.h"
#include "engine/prefs/player_prefs.h"
#include "engine/scene/world.h"
#include "game/ads/ad_manager.h"
#include "game/services/links.h"
#include "game/foundation/career_levels.h"
#include "game/foundation/prefs_keys.h"
#include "game/foundation/run_wide.h"
#include "game/menu/level_selection_manager.h"
#include "game/services/global_value.h"

namespace torvane::game {

using engine::Log;

std::optional<std::string_view> LoadingHome::Tip(double f) {
  // At a fill of 0.45 the band is 1, the second tip; band -1 has to be caught before it is used as
  // an index.
  const int band = TipBand(f);
  if (band < 0) return std::nullopt;
  return kTips[band];
}

void LoadingHome::Start() {
  LoadingScreen::Start();
  currentScene = engine::World::Current().activeSceneName();
}

std::string LoadingHome::PercentText(int percent) const { return std::to_string(percent) + " %"; }

void LoadingHome::Complete() {
  engine::Resources::UnloadUnusedAssets();
  if (currentScene == scenes::kMainMenu) {
    LoadChosenScene();
    return;
  }
  engine::SceneManager::LoadScene(std::string(scenes::kMainMenu));
  // The menu load has already been asked for at this point, so a missing advert manager costs only
  // the banners.
  if (engine::PlayerPrefs::GetInt(keys::kGameSession) == 2) {
    if (AdManager* ads = AdManager::Instance.get()) {
      ads->RequestBannerAd();
      ads->RequestRectBannerAd();
    } else {
      Log::Warning("LoadingHome: no advert manager; no banners requested");
    }
  }
}

void LoadingHome::LoadChosenScene() {
  const int mode = RunWide::currentmode;
  // Free mode needs no level; only mode 0 goes on to read the level selection.
  if (mode == 1) {
    engine::SceneManager::LoadScene(std::string(scenes::kFreeWorld));
    return;
  }
  if (mode != 0) {
    Log::Errorf("LoadingHome: mode {} is neither career nor free mode; nothing loaded", mode);
    return;
  }
  const LevelSelectionManager* levels = LevelSelectionManager::Instance.get();
  if (!levels) {
    Log::Error("LoadingHome: no level has been selected; nothing loaded");
    return;
  }
  const int level = levels->_currentSelectedLevel;
  // Level 7 gives snow, 8 forest and 13 desert; 16 or a negative level gives an empty name and
  // loads nothing.
  const std::string_view scene = SceneOfLevel(level);
  if (scene.empty()) {
    Log::Errorf("LoadingHome: level {} has no scene; nothing loaded", level);
    return;
  }
  if (scene == scenes::kSnowEnvironment)
    Log::Infof("SNOW {}", level);
  else if (scene == scenes::kForestEnvironment)
    Log::Infof("FOREST {}", level);
  else
    Log::Infof("DESERT {}", level);
  engine::SceneManager::LoadScene(std::string(scene));
}

void LoadingHome::OpenPrivayPolicyLink() { links::Open(GlobalValue::PrivacyPolicyLink.value(), "shared privacy-policy"); }

void LoadingHome::Register(engine::TypeBuilder<LoadingHome>& t) {
  RegisterLoadingFields(t);
  t.Field("currentScene", &LoadingHome::currentScene).Op("OpenPrivayPolicyLink", &LoadingHome::OpenPrivayPolicyLink);
}

}  // namespace torvane::game
