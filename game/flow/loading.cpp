/*
 * Supplies the tip, the percent text and the completion step of a loading screen. Complete reads
 * the stored privacy value and either loads the main menu or swaps the loading panel for the
 * privacy notice.
 */
#include "game/flow/loading.h"

#include "game/flow/loading_screen_fields.h"

#include "engine/prefs/player_prefs.h"
#include "engine/scene/world.h"
#include "game/services/links.h"
#include "game/foundation/career_levels.h"
#include "game/foundation/prefs_keys.h"

namespace torvane::game {

// TipBand maps f to an index into kTips; a negative band means no tip at all, not an empty one.
std::optional<std::string_view> Loading::Tip(double f) {
  const int band = TipBand(f);
  if (band < 0) return std::nullopt;
  return kTips[band];
}

std::string Loading::PercentText(int percent) const { return std::to_string(percent); }

void Loading::Complete() {
  // Accepted is 1 and nothing else: a damaged store shows the notice again rather than skip it.
  if (engine::PlayerPrefs::GetInt(keys::kPrivacy) == 1) {
    if (engine::GameObject* notice = PrivacyPolicyPanel.get()) notice->SetActive(false);
    engine::SceneManager::LoadScene(std::string(scenes::kMainMenu));
    return;
  }
  // Nothing is stored on this path, so a later completion shows the notice again unless other code
  // has set the value to 1.
  if (engine::GameObject* panel = loadingpanel.get()) panel->SetActive(false);
  if (engine::GameObject* notice = PrivacyPolicyPanel.get()) notice->SetActive(true);
}

void Loading::OpenPrivayPolicyLink() { links::Open(links::kPrivacyPolicyPage, "privacy-policy"); }

void Loading::Register(engine::TypeBuilder<Loading>& t) {
  RegisterLoadingFields(t);
  t.Field("loadingpanel", &Loading::loadingpanel).Op("OpenPrivayPolicyLink", &Loading::OpenPrivayPolicyLink);
}

}  // namespace torvane::game
