#pragma once
#include <string>

#include "engine/core/run_value.h"
#include "engine/audio/audio_source.h"
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::game {

/// The start of one mission, on the mission's root object: when the root starts it sets the
/// gameplay controller's countdown or target count, reports the level start and picks the
/// level's music.
class MissionOpen : public engine::Component {
 public:
  /// The mission that started last; others read its levelNumber.
  static inline engine::ClassInstance<MissionOpen> instance;

  /// The mission's level number, 1 to 16 (its level index + 1).
  int levelNumber = 0;
  /// The mission runs against a countdown of missionTime seconds.
  bool isTimeBase = false;
  float missionTime = 0;
  /// The mission counts totalTarget targets.
  bool isTargetBase = false;
  int totalTarget = 0;
  /// The level's music source.
  engine::Ref<engine::AudioSource> bgMusic;
  /// Music clip names by kind of mission.
  std::string crusingClip, parkingCllip, policeChaseClip, raceClip;

  void Start() override;

  /// The music clip for a level number; null for a number that keeps the scene's clip.
  const std::string* MusicFor(int level) const;

  static void Register(engine::TypeBuilder<MissionOpen>& t);
};

}  // namespace torvane::game
