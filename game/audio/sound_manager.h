#pragma once
#include <functional>
#include <string>

#include "engine/core/run_value.h"
#include "engine/audio/audio_source.h"
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::game {

/// The scene's player of short interface and event sounds, all through one effect source,
/// so a new effect cuts off the one still playing. Reads no stored setting: the scene
/// controllers mute it by disabling the source.
///
/// The music seam: OnLevelWin / OnLevelLoss turn the gameplay controller's music source
/// down. The gameplay controller installs, once, from its own source file:
///   const bool kMusicHook = (SoundManager::SetGameplayMusicSource([]() -> engine::AudioSource* {
///     return GamePlayController::instance ? GamePlayController::instance->musicAd.get() : nullptr;
///   }), true);
/// so the sound manager always reaches the live controller's `musicAd` without a scene reference.
class SoundManager : public engine::Component {
 public:
  /// The scene's sound manager; every new one replaces the previous (set at creation).
  static inline engine::ClassInstance<SoundManager> Instance;

  /// The effect source, taken from this object when the scene starts.
  engine::Ref<engine::AudioSource> ad;
  /// Clip names of the effects.
  std::string clickSound, levelpickupSound, checkpointTouchSound, LevelCompleteSound, LevelFailedSound,
      LevelPauseSound, horn, coin, driftbuttonclick, lapcollection, nOSCollect;

  /// The gameplay music volume after a win or a loss; nothing here turns it up again.
  static constexpr float kOutcomeMusicVolume = 0.01f;

  /// Where OnLevelWin / OnLevelLoss find the gameplay music; null result: none running.
  using MusicSourceHook = std::function<engine::AudioSource*()>;
  static void SetGameplayMusicSource(MusicSourceHook hook);

  void OnClickSound();
  void OnLevelPickSound();
  void CoinPickupSound();
  void oncoincollection();
  void OnCheckpointSound();
  void OnPassFromlapSound();
  void OnCollectNosSound();
  void OnClickDriftButtonSound();
  void OnPressHorn();
  void OnLevelPauseSound();
  void OnLevelCompleteSound();
  void OnLevelFailSound();
  /// Turns the gameplay music down to kOutcomeMusicVolume, then plays LevelCompleteSound.
  void OnLevelWin();
  /// Turns the gameplay music down to kOutcomeMusicVolume, then plays LevelFailedSound.
  void OnLevelLoss();

  void Awake() override;
  void Start() override;

  static void Register(engine::TypeBuilder<SoundManager>& t);

 private:
  void PlayEffect(const std::string& clipName);
  void TurnDownMusic();
};

}  // namespace torvane::game
