/*
 * Keeps a clip's clock in two flags and a time. playing_ stays set during a pause, so paused_
 * means something only beside it; Update advances the time while the clip runs, and disabling
 * resets everything through Stop.
 */
#include "engine/render/video_player.h"

#include "engine/reflect/type_builder.h"

#include "engine/log/log.h"
#include "engine/scene/world.h"

namespace torvane::engine {

void VideoPlayer::Play() {
  // Tested before the clip name, so a paused player resumes even if clip was emptied meanwhile.
  if (playing_ && paused_) {
    paused_ = false;
    return;
  }
  if (clip.empty()) {
    Log::Warningf("VideoPlayer on {}: Play with no clip set", gameObject() ? gameObject()->Path() : "?");
    return;
  }
  if (playing_) return;
  playing_ = true;
  paused_ = false;
  time_ = 0;
}

void VideoPlayer::Pause() {
  if (playing_) paused_ = true;
}

void VideoPlayer::Stop() {
  playing_ = paused_ = false;
  time_ = 0;
}

void VideoPlayer::OnEnable() {
  if (playOnAwake && !clip.empty()) Play();
}

void VideoPlayer::OnDisable() { Stop(); }

void VideoPlayer::Update() {
  if (isPlaying()) time_ += Time::unscaledDeltaTime();
}

void VideoPlayer::Register(TypeBuilder<VideoPlayer>& t) {
  t.Field("clip", &VideoPlayer::clip)
      .Field("isLooping", &VideoPlayer::isLooping)
      .Field("playOnAwake", &VideoPlayer::playOnAwake)
      .Op("Play", &VideoPlayer::Play)
      .Op("Pause", &VideoPlayer::Pause)
      .Op("Stop", &VideoPlayer::Stop);
}


}  // namespace torvane::engine
