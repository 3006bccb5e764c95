#pragma once
#include <string>

#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/ui/text.h"

namespace torvane::game {

/// The desktop part of a settings panel: window size, fullscreen, graphics quality, the music
/// and effects volumes and the keys (KeyBindingButton lines change them), each stored in the preferences store as it is changed (the desktop front
/// end applies them) and shown on its label whenever the panel opens.
class SettingsScreen : public engine::Component {
 public:
  engine::Ref<engine::Text> windowSizeText;
  engine::Ref<engine::Text> fullscreenText;
  engine::Ref<engine::Text> qualityText;
  engine::Ref<engine::Text> musicVolumeText;
  engine::Ref<engine::Text> effectsVolumeText;
  /// The key list: one line per driving action with its keyboard keys, from the bindings in use.
  engine::Ref<engine::Text> bindingsText;
  /// Where the key list's page says what a change did.
  engine::Ref<engine::Text> keysMessageText;

  /// The key list's text for the bindings in use.
  static std::string BindingsList();

  void WindowSizeDown() { StepWindowSize(-1); }
  void WindowSizeUp() { StepWindowSize(1); }
  void ToggleFullscreen();
  void QualityDown() { StepQuality(-1); }
  void QualityUp() { StepQuality(1); }
  void MusicVolumeDown() { StepVolume(true, -10); }
  void MusicVolumeUp() { StepVolume(true, 10); }
  void EffectsVolumeDown() { StepVolume(false, -10); }
  void EffectsVolumeUp() { StepVolume(false, 10); }

  /// Every key back to the shipped bindings (the player's copy is removed).
  void ResetKeys();

  /// The stored values on the labels.
  void Refresh();

  void OnEnable() override { Refresh(); }
  /// Follows the bindings when they change while the panel is open.
  void Update() override;

  static void Register(engine::TypeBuilder<SettingsScreen>& t);

 private:
  void StepWindowSize(int by);
  void StepQuality(int by);
  void StepVolume(bool music, int by);
  unsigned shownBindings_ = 0;
};

}  // namespace torvane::game
