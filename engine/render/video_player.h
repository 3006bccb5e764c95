#pragma once
#include <string>

#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::engine {

/// Plays a named video clip; the engine keeps the playback state, the front end shows the
/// pictures. Playback follows real time; a clip's end is not known here, so only Stop ends it.
class VideoPlayer : public Component {
 public:
  std::string clip;
  bool isLooping = false;
  bool playOnAwake = true;

  /// Starts the clip from the beginning, resumes it when paused, and leaves it running when
  /// playing; with no clip, a warning.
  void Play();
  void Pause();
  void Stop();
  bool isPlaying() const { return playing_ && !paused_; }
  bool isPaused() const { return playing_ && paused_; }
  /// Seconds played since Play.
  double time() const { return time_; }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  static void Register(TypeBuilder<VideoPlayer>& t);

 private:
  bool playing_ = false, paused_ = false;
  double time_ = 0;
};

}  // namespace torvane::engine
