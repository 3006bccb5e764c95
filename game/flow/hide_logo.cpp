#include "game/flow/hide_logo.h"

#include "engine/reflect/type_builder.h"

#include <string>

#include "engine/prefs/player_prefs.h"
#include "game/foundation/prefs_keys.h"
#include "game/services/analytics_events.h"
#include "game/services/analytics_manager.h"

namespace torvane::game {

using engine::PlayerPrefs;

namespace {
constexpr double kSplashSeconds = 4;
}  // namespace

void HideLogo::LaunchBookkeeping() {
  // A store restored from a backup onto a new installation has no marker: start it clean. A store
  // the game itself repaired in this run may have lost only the marker: its progress stays.
  if (!PlayerPrefs::HasKey(keys::kFreshInstall)) {
    if (!PlayerPrefs::Repaired()) PlayerPrefs::DeleteAll();
    PlayerPrefs::SetInt(keys::kFreshInstall, 1);
  }
  // Tested in this order so that one launch moves the stage one step at most.
  if (PlayerPrefs::GetInt(keys::kGameSession) == 2) PlayerPrefs::SetInt(keys::kGameSession, 3);
  if (PlayerPrefs::GetInt(keys::kGameSession) == 1) PlayerPrefs::SetInt(keys::kGameSession, 2);
  if (!PlayerPrefs::HasKey(keys::kGameSession)) PlayerPrefs::SetInt(keys::kGameSession, 1);
}

void HideLogo::Start() {
  AnalyticsManager::Instance()->LogEvent(std::string(events::kUserSplashScreen));
  LaunchBookkeeping();
  Invoke("Hide", kSplashSeconds);
}

void HideLogo::Hide() {
  if (engine::GameObject* logo = logoTexture.get()) logo->SetActive(false);
  if (engine::GameObject* screen = loading.get()) screen->SetActive(true);
}

void HideLogo::Register(engine::TypeBuilder<HideLogo>& t) {
  t.Field("logoTexture", &HideLogo::logoTexture).Field("loading", &HideLogo::loading).Op("Hide", &HideLogo::Hide);
}

}  // namespace torvane::game
