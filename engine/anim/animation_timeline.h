#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "engine/registry/value.h"

namespace torvane::engine {

/// A call an animation makes at a moment of its timeline.
struct AnimationEvent {
  double time = 0;
  /// An operation name ("ShowTwo"), called on every component of the animator's object that
  /// has it, or "Type.Operation" to call it on that component class only.
  std::string function;
  /// Null, or an int, number, bool or string for an operation that takes one.
  Value argument;
};

/// A switch from one timeline to another, on a trigger, a bool parameter or the timeline's end.
struct AnimationTransition {
  std::string to;
  /// Fires when this trigger is set (and consumes it).
  std::string trigger;
  /// Fires while this bool parameter equals boolValue.
  std::string boolName;
  bool boolValue = true;
  /// Fires when a non-looping timeline has played to its end.
  bool atEnd = false;
};

/// An animation asset: a length, whether it loops, events at their times and transitions.
struct AnimationTimeline {
  /// What a timeline file may hold: an hour, a hundredth of a second per loop at least, and so
  /// many events that a frame can never spend long firing them.
  static constexpr double kMaxLength = 3600;
  static constexpr double kMinLoop = 0.01;
  static constexpr std::size_t kMaxEvents = 4096;
  static constexpr std::size_t kMaxTransitions = 256;

  std::string name;
  double length = 0;
  bool loop = false;
  /// Sorted by time.
  std::vector<AnimationEvent> events;
  std::vector<AnimationTransition> transitions;
};

}  // namespace torvane::engine
