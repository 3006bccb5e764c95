#pragma once
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::engine {

/// The ears of the scene, usually on the main camera. Its volume and pause are global: they
/// apply over every source, and while paused no source's playback advances.
class AudioListener : public Component {
 public:
  /// Global volume, 0..1.
  static float volume();
  static void SetVolume(float v);
  /// Pauses every source (their playback position holds).
  static bool pause();
  static void SetPause(bool paused);
  /// Volume 1, not paused.
  static void Reset();

  static void Register(TypeBuilder<AudioListener>& t);
};

}  // namespace torvane::engine
