/*
 * Event methods each pick a clip name and pass it to PlayEffect, which sets it on the one effect
 * source and plays it. The win and loss methods first call TurnDownMusic, which gets the music
 * source from a hook held class-wide, so the hook outlives any single manager. Neither helper
 * fails hard: a missing source is logged and the call returns.
 */
#include "game/audio/sound_manager.h"

#include "engine/core/run_value.h"

#include "engine/reflect/type_builder.h"

#include "engine/log/log.h"

namespace torvane::game {

using engine::AudioSource;
using engine::Log;

namespace {
engine::RunValue<SoundManager::MusicSourceHook> g_musicHook;
SoundManager::MusicSourceHook& MusicHook() { return g_musicHook.value(); }
}  // namespace

// Replaces the previous hook; after an empty one TurnDownMusic only logs its warning and leaves
// the music as it is.
void SoundManager::SetGameplayMusicSource(MusicSourceHook hook) { MusicHook() = std::move(hook); }

// Set before Start has run, so a caller may arrive while ad is still null; PlayEffect covers that
// gap.
void SoundManager::Awake() { Instance = this; }

// Overwrites whatever the reflected field held, even with null when this object has no
// AudioSource.
void SoundManager::Start() { ad = GetComponent<AudioSource>(); }

void SoundManager::PlayEffect(const std::string& clipName) {
  // An effect asked for before the scene started still finds the source on this object.
  if (!ad) ad = GetComponent<AudioSource>();
  if (!ad) {
    Log::Errorf("SoundManager on {}: no AudioSource to play '{}' on", gameObject()->Path(), clipName);
    return;
  }
  ad->clip = clipName;
  // Effects switched off means a disabled source: the clip is set, nothing sounds.
  if (ad->isActiveAndEnabled()) ad->Play();
}

void SoundManager::TurnDownMusic() {
  // The first call tests that a hook is installed, since invoking an empty std::function throws;
  // the second fetches the source. It is asked for anew each time, so no pointer to a past
  // controller's source is kept.
  AudioSource* music = MusicHook() ? MusicHook()() : nullptr;
  if (!music) {
    Log::Warning("SoundManager: no gameplay music source to turn down");
    return;
  }
  // An absolute level, not a factor: a second outcome leaves the volume at 0.01.
  music->SetVolume(kOutcomeMusicVolume);
}

void SoundManager::OnClickSound() { PlayEffect(clickSound); }
void SoundManager::OnLevelPickSound() { PlayEffect(levelpickupSound); }
// Shares its clip with OnLevelPickSound; the clip in coin is played by oncoincollection.
void SoundManager::CoinPickupSound() { PlayEffect(levelpickupSound); }
void SoundManager::oncoincollection() { PlayEffect(coin); }
void SoundManager::OnCheckpointSound() { PlayEffect(checkpointTouchSound); }
void SoundManager::OnPassFromlapSound() { PlayEffect(lapcollection); }
void SoundManager::OnCollectNosSound() { PlayEffect(nOSCollect); }
void SoundManager::OnClickDriftButtonSound() { PlayEffect(driftbuttonclick); }
void SoundManager::OnPressHorn() { PlayEffect(horn); }
void SoundManager::OnLevelPauseSound() { PlayEffect(LevelPauseSound); }
// Leaves the music volume alone, unlike OnLevelWin, which plays the same clip.
void SoundManager::OnLevelCompleteSound() { PlayEffect(LevelCompleteSound); }
void SoundManager::OnLevelFailSound() { PlayEffect(LevelFailedSound); }

// A missing music source does not stop the effect, because TurnDownMusic merely returns.
void SoundManager::OnLevelWin() {
  TurnDownMusic();
  PlayEffect(LevelCompleteSound);
}

void SoundManager::OnLevelLoss() {
  TurnDownMusic();
  PlayEffect(LevelFailedSound);
}

void SoundManager::Register(engine::TypeBuilder<SoundManager>& t) {
  t.Field("ad", &SoundManager::ad)
      .Field("clickSound", &SoundManager::clickSound)
      .Field("levelpickupSound", &SoundManager::levelpickupSound)
      .Field("checkpointTouchSound", &SoundManager::checkpointTouchSound)
      .Field("LevelCompleteSound", &SoundManager::LevelCompleteSound)
      .Field("LevelFailedSound", &SoundManager::LevelFailedSound)
      .Field("LevelPauseSound", &SoundManager::LevelPauseSound)
      .Field("horn", &SoundManager::horn)
      .Field("coin", &SoundManager::coin)
      .Field("driftbuttonclick", &SoundManager::driftbuttonclick)
      .Field("lapcollection", &SoundManager::lapcollection)
      .Field("nOSCollect", &SoundManager::nOSCollect)
      .Op("OnClickSound", &SoundManager::OnClickSound)
      .Op("OnLevelPickSound", &SoundManager::OnLevelPickSound)
      .Op("CoinPickupSound", &SoundManager::CoinPickupSound)
      .Op("oncoincollection", &SoundManager::oncoincollection)
      .Op("OnCheckpointSound", &SoundManager::OnCheckpointSound)
      .Op("OnPassFromlapSound", &SoundManager::OnPassFromlapSound)
      .Op("OnCollectNosSound", &SoundManager::OnCollectNosSound)
      .Op("OnClickDriftButtonSound", &SoundManager::OnClickDriftButtonSound)
      .Op("OnPressHorn", &SoundManager::OnPressHorn)
      .Op("OnLevelPauseSound", &SoundManager::OnLevelPauseSound)
      .Op("OnLevelCompleteSound", &SoundManager::OnLevelCompleteSound)
      .Op("OnLevelFailSound", &SoundManager::OnLevelFailSound)
      .Op("OnLevelWin", &SoundManager::OnLevelWin)
      .Op("OnLevelLoss", &SoundManager::OnLevelLoss)
      .ClassWideInstance("Instance", &SoundManager::Instance);
}

namespace {
}

}  // namespace torvane::game
