/*
 * Drives a timed progress bar and what depends on it. OnEnable picks a background, Start sets the
 * starting fill and a random tip, and each Update advances the fill, copies it to the slider and
 * label, and calls the subclass's Complete when it reaches 1. The bar image holds the fill when
 * there is one; otherwise ownFill_ does.
 */
#include "game/flow/loading_screen.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>

#include "engine/core/device_clock.h"
#include "engine/core/run_value.h"
#include "engine/log/log.h"
#include "engine/prefs/player_prefs.h"
#include "engine/scene/world.h"
#include "game/foundation/career_levels.h"
#include "game/foundation/prefs_keys.h"

namespace torvane::game {

using engine::Log;

namespace {

// Seeded from the device clock on first use: a pinned clock (scenarios) gives the same draws
// every run, a live one varies them between launches.
engine::RunValue<std::optional<std::mt19937>> g_random;

std::size_t RandomIndex(std::size_t count) {
  std::optional<std::mt19937>& generator = g_random;
  if (!generator) {
    const auto ticks = engine::DeviceClock::Now().time_since_epoch().count();
    // Folds the high bits of the tick count into the low ones, so they still affect the seed if
    // the cast narrows it.
    generator.emplace(static_cast<std::mt19937::result_type>(ticks ^ (ticks >> 32)));
  }
  // count must be at least 1, since 0 - 1 wraps to the largest size_t; both callers test for an
  // empty list first.
  std::uniform_int_distribution<std::size_t> pick(0, count - 1);
  return pick(*generator);
}

}  // namespace

void LoadingScreen::OnEnable() {
  if (backgrounds.empty()) {
    Log::Errorf("{} on {}: no backgrounds are assigned", TypeName(), gameObject()->Path());
    return;
  }
  // All are hidden first, so a background chosen at an earlier enabling does not stay visible
  // beside the new one.
  for (const ObjectRef& background : backgrounds)
    if (engine::GameObject* b = background.get()) b->SetActive(false);
  if (engine::GameObject* chosen = backgrounds[RandomIndex(backgrounds.size())].get()) chosen->SetActive(true);
}

void LoadingScreen::Start() {
  SetFill(kStartFill);
  engine::Text* tip = textComponent.get();
  if (tip && !textOptions.empty()) {
    tip->text = textOptions[RandomIndex(textOptions.size())];
  } else {
    Log::Error("Text component or text options list is not set!");
  }
}

void LoadingScreen::Update() {
  if (coolingDown) {
    // A zero or negative time would divide by zero: such a bar fills at once.
    const float step = waitTime > 0 ? static_cast<float>(engine::Time::deltaTime()) / waitTime : 1.0f;
    // With the default waitTime of 30, the 0.8 left after the starting fill takes 24 seconds.
    SetFill(Fill() + step);
    if (engine::Slider* slider = carslider.get()) slider->SetValue(Fill());
    if (engine::Text* percent = textpercentage.get()) percent->text = PercentText(Percent(Fill()));
  }
  if (Fill() >= 1 && coolingDown) {
    // Cleared before Complete is called, so later frames neither advance the bar nor complete it
    // again.
    coolingDown = false;
    Complete();
  }
  if (const auto tip = TipFor(static_cast<double>(Fill()))) {
    if (engine::Text* label = textComponent.get()) label->text = std::string(*tip);
  }
}

void LoadingScreen::OnClickContinueBtn() {
  engine::PlayerPrefs::SetInt(keys::kPrivacy, 1);
  engine::SceneManager::LoadScene(std::string(scenes::kMainMenu));
}

float LoadingScreen::Fill() const {
  if (const engine::Image* bar = cooldown.get()) return bar->fillAmount();
  return ownFill_;
}

void LoadingScreen::SetFill(float fill) {
  ownFill_ = std::clamp(fill, 0.0f, 1.0f);
  if (engine::Image* bar = cooldown.get()) bar->SetFillAmount(fill);
}

int LoadingScreen::Percent(float fill) {
  // nearbyint follows the current rounding mode, which is to-nearest-even by default.
  return static_cast<int>(std::nearbyint(fill * 100.0f));
}

int LoadingScreen::TipBand(double f) {
  // A float fill is widened before these tests: 0.3f becomes about 0.30000001 and so falls in band
  // 1.
  if (f > 0.1 && f < 0.3) return 0;
  if (f > 0.3 && f < 0.6) return 1;
  if (f > 0.6 && f < 0.9) return 2;
  if (f > 0.9) return 3;
  return -1;
}

}  // namespace torvane::game
