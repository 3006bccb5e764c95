/*
 * Shows the desktop settings and changes them in steps. The preferences hold the values: each step
 * reads the stored one, changes it within its limits, writes it back and calls Refresh, which
 * rebuilds every label from the store. The key list comes from the input bindings instead, and
 * Update watches their generation number so that a key changed elsewhere appears here too.
 */
#include "game/presentation/settings_screen.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/app/desktop_settings.h"
#include "engine/input/input.h"
#include "engine/input/key.h"
#include "engine/prefs/player_prefs.h"
#include "engine/reflect/type_builder.h"
#include "game/presentation/key_rebinding.h"

namespace torvane::game {

namespace ds = engine::desktop_settings;
using engine::PlayerPrefs;

namespace {
constexpr int kSizes = static_cast<int>(ds::kWindowSizes.size());

// Stored values out of range (an older or edited store) read as the nearest allowed one.
int WindowSize() { return std::clamp(PlayerPrefs::GetInt(ds::kWindowSizeKey, ds::kDefaultWindowSize), 0, kSizes - 1); }
// The result indexes ds::kQualityNames, so the limits 0 to 2 have to match that list.
int Quality() { return std::clamp(PlayerPrefs::GetInt(ds::kGraphicsQualityKey, 1), 0, 2); }
int Volume(bool music) {
  return std::clamp(PlayerPrefs::GetInt(music ? ds::kMusicVolumeKey : ds::kEffectsVolumeKey, 100), 0, 100);
}
void Show(const engine::Ref<engine::Text>& label, std::string text) {
  if (engine::Text* t = label.get()) t->text = std::move(text);
}
}  // namespace

// Lists the driving actions only. Each line brings its own leading line break, so the text ends
// without an empty line.
std::string SettingsScreen::BindingsList() {
  std::string out = "KEYS";
  for (const KeyAction& action : KeyActions())
    if (!action.menu) out += "\n" + KeyActionLine(action);
  return out;
}

// The message depends on whether the reset succeeded, but the labels are rebuilt either way.
void SettingsScreen::ResetKeys() {
  const bool reset = engine::Input::ResetBindings();
  if (engine::Text* t = keysMessageText.get())
    t->text = reset ? "The keys are back to the defaults" : "The keys cannot be reset (see the log)";
  Refresh();
}

void SettingsScreen::Update() {
  if (shownBindings_ != engine::Input::bindingsGeneration()) Refresh();
}

void SettingsScreen::Refresh() {
  // Without this the test in Update would stay true and rebuild the labels on every frame.
  shownBindings_ = engine::Input::bindingsGeneration();
  Show(bindingsText, BindingsList());
  const auto [w, h] = ds::kWindowSizes[static_cast<std::size_t>(WindowSize())];
  Show(windowSizeText, fmt::format("{} x {}", w, h));
  Show(fullscreenText, PlayerPrefs::GetInt(ds::kFullscreenKey, 0) == 1 ? "ON" : "OFF");
  Show(qualityText, ds::kQualityNames[Quality()]);
  Show(musicVolumeText, fmt::format("{} %", Volume(true)));
  Show(effectsVolumeText, fmt::format("{} %", Volume(false)));
}

// Steps stop at the first and last size and do not wrap round.
void SettingsScreen::StepWindowSize(int by) {
  PlayerPrefs::SetInt(ds::kWindowSizeKey, std::clamp(WindowSize() + by, 0, kSizes - 1));
  Refresh();
}

void SettingsScreen::ToggleFullscreen() {
  // Only a stored 1 counts as on, here and in Refresh; any other value shows OFF and toggles to 1.
  PlayerPrefs::SetInt(ds::kFullscreenKey, PlayerPrefs::GetInt(ds::kFullscreenKey, 0) == 1 ? 0 : 1);
  Refresh();
}

void SettingsScreen::StepQuality(int by) {
  PlayerPrefs::SetInt(ds::kGraphicsQualityKey, std::clamp(Quality() + by, 0, 2));
  Refresh();
}

void SettingsScreen::StepVolume(bool music, int by) {
  // Clamped both when read and after the step: a stored 130 reads as 100, so a step of -10 gives
  // 90, and 95 with a step of 10 stops at 100.
  PlayerPrefs::SetInt(music ? ds::kMusicVolumeKey : ds::kEffectsVolumeKey, std::clamp(Volume(music) + by, 0, 100));
  Refresh();
}

// Operations are registered without arguments, so each direction has its own named method in place
// of the Step methods.
void SettingsScreen::Register(engine::TypeBuilder<SettingsScreen>& t) {
  using S = SettingsScreen;
  t.Field("windowSizeText", &S::windowSizeText)
      .Field("fullscreenText", &S::fullscreenText)
      .Field("qualityText", &S::qualityText)
      .Field("musicVolumeText", &S::musicVolumeText)
      .Field("effectsVolumeText", &S::effectsVolumeText)
      .Field("bindingsText", &S::bindingsText)
      .Field("keysMessageText", &S::keysMessageText)
      .Op("ResetKeys", &S::ResetKeys)
      .Op("WindowSizeDown", &S::WindowSizeDown)
      .Op("WindowSizeUp", &S::WindowSizeUp)
      .Op("ToggleFullscreen", &S::ToggleFullscreen)
      .Op("QualityDown", &S::QualityDown)
      .Op("QualityUp", &S::QualityUp)
      .Op("MusicVolumeDown", &S::MusicVolumeDown)
      .Op("MusicVolumeUp", &S::MusicVolumeUp)
      .Op("EffectsVolumeDown", &S::EffectsVolumeDown)
      .Op("EffectsVolumeUp", &S::EffectsVolumeUp);
}

}  // namespace torvane::game
