#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/animation_timeline.h"
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::engine {

/// Plays animation timelines on its object. Enabling it plays its `controller` timeline from
/// the start (disabling freezes it where it is). As the timeline passes an event's time, the
/// event's operation is called through reflection on every component of this object that has
/// it; a name no component has is an error in the log. Time is scaled time × speed (unscaled
/// with updateMode UnscaledTime), so at time scale 0 nothing advances and no event fires.
/// An event at 0 fires on the first step after the timeline starts; an event at the length
/// fires before a looping timeline wraps.
///
/// Triggers and bool parameters drive the current timeline's transitions; a trigger stays set
/// until a transition consumes it or ResetTrigger clears it.
class Animator : public Component {
 public:
  enum class UpdateMode { Normal, UnscaledTime };

  /// The timeline played when the animator is enabled.
  std::string controller;
  UpdateMode updateMode = UpdateMode::Normal;

  float speed() const { return speed_; }
  /// Playback rate; below 0 reads 0.
  void SetSpeed(float s);

  /// Plays a timeline from its start; an unknown name is an error in the log and changes nothing.
  void Play(const std::string& timeline);
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  void SetBool(const std::string& name, bool value);
  bool GetBool(const std::string& name) const;

  bool isPlaying() const { return playing_; }
  /// The timeline playing or last played ("" before any).
  std::string currentTimeline() const;
  /// Seconds into the current timeline.
  double time() const { return time_; }
  /// Advances by `seconds` of animation time now, firing the events passed.
  void Advance(double seconds);
  /// Problems for scene checks: a missing controller timeline, events without a receiver.
  std::vector<std::string> Validate() const;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  static void Register(TypeBuilder<Animator>& t);

 private:
  std::string Where() const;
  void Fire(const AnimationTimeline& timeline, const AnimationEvent& e);
  /// Takes a transition of the current timeline whose condition holds; true when one was taken.
  bool TakeTransition(bool atEnd);

  float speed_ = 1;
  std::shared_ptr<const AnimationTimeline> timeline_;
  bool playing_ = false;
  bool justStarted_ = false;
  double time_ = 0;
  std::uint64_t playCount_ = 0;
  std::set<std::string> triggers_;
  std::map<std::string, bool> bools_;
};

}  // namespace torvane::engine
