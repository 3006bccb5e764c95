/*
 * Plays one timeline at a time on a game object and calls operations on that object's components
 * as events fall due. Update first tries the trigger and bool transitions; if none starts a
 * timeline, Advance moves time_ on, fires the events it passes and tries the atEnd transitions
 * when the timeline ends. An event may call back into this class, so playCount_ goes up with each
 * successful Play, and a changed count tells the running code that another play has begun.
 * Validate walks the same transitions ahead of time and reports names that lead nowhere.
 */
#include "engine/anim/animator.h"

#include "engine/reflect/type_builder.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animation_timelines.h"
#include "engine/log/log.h"
#include "engine/registry/type_info.h"
#include "engine/scene/world.h"

namespace torvane::engine {
namespace {

// Bounds on one step's work, whatever the timeline: a frame never spends long in events.
constexpr int kMaxWrapsPerStep = 1000;
// Checked between passes of a loop, so a pass that has begun is finished: a timeline from a file,
// with at most 4096 events, fires fewer than 8192 in one step.
constexpr std::size_t kMaxEventsPerStep = 4096;
// Keeps the step finite when the speed is infinite; fmod of infinity in Advance would give NaN.
constexpr double kLongestStep = 1e9;

/// Splits "Type.Operation" into its parts; a plain name has no type.
void SplitFunction(const std::string& function, std::string_view& type, std::string_view& op) {
  // The views point into function, which must outlive them. The first dot splits, so "A.B.C" gives
  // the type "A" and the operation "B.C".
  const auto dot = function.find('.');
  if (dot == std::string::npos) {
    type = {};
    op = function;
  } else {
    type = std::string_view(function).substr(0, dot);
    op = std::string_view(function).substr(dot + 1);
  }
}

/// The event's argument in the operation's kind; a missing argument reads as the kind's default.
bool ArgumentFor(ArgKind kind, const Value& given, Value& out) {
  // An operation without a parameter ignores the given argument. An integer operation refuses 3.0,
  // while a missing argument becomes 0, false or an empty string.
  switch (kind) {
    case ArgKind::None: out = Value{}; return true;
    case ArgKind::Int:
      if (given.isNull()) out = Value(0);
      else if (given.is<std::int64_t>()) out = given;
      else return false;
      return true;
    case ArgKind::Float: {
      double d = 0;
      if (!given.isNull() && !given.ToNumber(d)) return false;
      out = Value(d);
      return true;
    }
    case ArgKind::Bool:
      if (given.isNull()) out = Value(false);
      else if (given.is<bool>()) out = given;
      else return false;
      return true;
    case ArgKind::String:
      if (given.isNull()) out = Value(std::string());
      else if (given.is<std::string>()) out = given;
      else return false;
      return true;
  }
  return false;
}

const char* KindName(ArgKind k) {
  switch (k) {
    case ArgKind::None: return "nothing";
    case ArgKind::Int: return "an integer";
    case ArgKind::Float: return "a number";
    case ArgKind::Bool: return "true or false";
    case ArgKind::String: return "a string";
  }
  return "a value";
}

}  // namespace

std::string Animator::Where() const { return gameObject() ? gameObject()->Path() : std::string("?"); }

std::string Animator::currentTimeline() const { return timeline_ ? timeline_->name : std::string(); }

// NaN and negative speeds become 0. Advance then does nothing, but Update still takes trigger and
// bool transitions.
void Animator::SetSpeed(float s) { speed_ = std::isnan(s) || s < 0 ? 0 : s; }

void Animator::Play(const std::string& name) {
  // Exists is asked first because Find logs an error of its own for an unknown name. On failure
  // the current timeline carries on.
  std::shared_ptr<const AnimationTimeline> t = AnimationTimelines::Exists(name) ? AnimationTimelines::Find(name) : nullptr;
  if (!t) {
    Log::Errorf("Animator on {}: there is no animation timeline named '{}'", Where(), name);
    return;
  }
  timeline_ = std::move(t);
  time_ = 0;
  playing_ = true;
  justStarted_ = true;
  ++playCount_;
}

// A trigger stays set until a transition takes it or ResetTrigger removes it. Play does not clear
// it, so it can still fire in a later timeline.
void Animator::SetTrigger(const std::string& name) { triggers_.insert(name); }
void Animator::ResetTrigger(const std::string& name) { triggers_.erase(name); }
void Animator::SetBool(const std::string& name, bool value) { bools_[name] = value; }

// A parameter that was never set reads as false, so a transition waiting for false can fire
// without any SetBool.
bool Animator::GetBool(const std::string& name) const {
  auto it = bools_.find(name);
  return it != bools_.end() && it->second;
}

void Animator::OnEnable() {
  if (!controller.empty()) Play(controller);
}

void Animator::OnDisable() { playing_ = false; }

void Animator::Update() {
  const double dt = updateMode == UpdateMode::UnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
  // Tried even when playing_ is false, so a timeline that has ended can still be left by a trigger
  // or bool.
  if (TakeTransition(false)) return;  // the new timeline starts stepping next frame
  Advance(dt * speed_);
}

bool Animator::TakeTransition(bool atEnd) {
  if (!timeline_) return false;
  // Play replaces timeline_; this copy keeps the list and tr.to alive while it runs.
  const std::shared_ptr<const AnimationTimeline> current = timeline_;
  // The first match in list order wins. With "Open" and "Close" both set and listed in that order,
  // only "Open" is consumed and "Close" stays set.
  for (const AnimationTransition& tr : current->transitions) {
    bool fire = false;
    if (atEnd) {
      fire = tr.atEnd;
    } else if (!tr.trigger.empty()) {
      fire = triggers_.erase(tr.trigger) > 0;
    } else if (!tr.boolName.empty()) {
      // A bool that keeps holding must not restart its own target every frame.
      fire = GetBool(tr.boolName) == tr.boolValue && tr.to != current->name;
    }
    if (!fire) continue;
    const std::uint64_t before = playCount_;
    Play(tr.to);
    return playCount_ != before;
  }
  return false;
}

// Example with a loop of length 2, time_ at 1.5 and a step of 1: to is 2.5, the first pass fires
// the events in (1.5, 2], then to becomes 0.5 and the second pass fires those in [0, 0.5]. A step
// that lands exactly on 2 wraps as well: it fires the events at 0 and leaves time_ at 0.
void Animator::Advance(double seconds) {
  if (!playing_ || !timeline_ || !(seconds > 0)) return;
  const Ref<Animator> self(this);
  const std::uint64_t play = playCount_;
  const std::shared_ptr<const AnimationTimeline> tl = timeline_;
  // self is tested first: once the animator is gone, its members must not be read.
  auto interrupted = [&] { return !self || playCount_ != play || !playing_; };

  double from = time_, to = time_ + std::min(seconds, kLongestStep);
  bool inclusive = justStarted_;
  // Cleared before any event fires, since an event that calls Play sets it again for the new
  // timeline.
  justStarted_ = false;
  // Events are sorted: each pass starts at the first one due, and a step fires a bounded number, so
  // that a long timeline or a tiny loop costs no more per frame than a short one.
  std::size_t fired = 0;
  for (int wraps = 0;; ++wraps) {
    const double end = std::min(to, tl->length);
    const auto byTime = [](const AnimationEvent& e, double t) { return e.time < t; };
    const auto afterTime = [](double t, const AnimationEvent& e) { return t < e.time; };
    // The starting moment counts only on a fresh play or after a wrap; otherwise the step before
    // has already fired the events there.
    auto e = inclusive ? std::lower_bound(tl->events.begin(), tl->events.end(), from, byTime)
                       : std::upper_bound(tl->events.begin(), tl->events.end(), from, afterTime);
    for (; e != tl->events.end() && e->time <= end; ++e, ++fired) {
      time_ = e->time;
      Fire(*tl, *e);
      if (interrupted()) return;
    }
    if (to < tl->length) {
      time_ = to;
      return;
    }
    if (!tl->loop || tl->length <= 0 || wraps >= kMaxWrapsPerStep || fired >= kMaxEventsPerStep) {
      if (tl->loop && tl->length > 0) {  // a huge step over a tiny loop: skip the rest of it
        // Events in the skipped part do not fire. Example without events: length 0.5 and a step of
        // 1000.25 from 0 leave to at 500.25 after 1000 wraps, and time_ becomes 0.25.
        time_ = std::fmod(to, tl->length);
        return;
      }
      time_ = tl->length;
      // Must come before TakeTransition, whose Play sets playing_ to true again. What is left of
      // the step is dropped, and the next timeline starts at 0.
      playing_ = false;
      TakeTransition(true);
      return;
    }
    to -= tl->length;
    from = 0;
    inclusive = true;
  }
}

// Both references point into the timeline that Advance holds, so they stay valid when a call
// starts another one.
void Animator::Fire(const AnimationTimeline& timeline, const AnimationEvent& e) {
  std::string_view typeName, opName;
  SplitFunction(e.function, typeName, opName);
  const TypeInfo* filter = typeName.empty() ? nullptr : TypeRegistry::Get().Find(typeName);
  if (!typeName.empty() && !filter) {
    Log::Errorf("Animator on {}: animation event '{}' at {} s of '{}': there is no component class named {}", Where(),
                e.function, e.time, timeline.name, typeName);
    return;
  }
  // Receivers may add or remove components: call through handles taken first.
  std::vector<Ref<Component>> targets;
  for (const auto& c : gameObject()->components()) targets.emplace_back(c.get());
  int receivers = 0;
  for (const Ref<Component>& ref : targets) {
    Component* c = ref.get();
    if (!c || !c->type() || (filter && !c->type()->IsA(*filter))) continue;
    const OpInfo* op = c->type()->FindOp(opName);
    if (!op) continue;
    // Counted before the argument check, so a wrong argument gives its own error without the one
    // about a missing receiver.
    ++receivers;
    Value arg;
    if (!ArgumentFor(op->arg, e.argument, arg)) {
      Log::Errorf("Animator on {}: animation event '{}' at {} s of '{}': {}.{} takes {}, the event gives {}", Where(),
                  e.function, e.time, timeline.name, c->TypeName(), opName, KindName(op->arg), e.argument.ToString());
      continue;
    }
    op->call(*c, arg);
    if (!gameObject()) return;  // this animator was removed by the call
  }
  if (receivers == 0)
    Log::Errorf("Animator on {}: animation event '{}' at {} s of '{}' has no receiver: no component there has that "
                "operation",
                Where(), e.function, e.time, timeline.name);
}

std::vector<std::string> Animator::Validate() const {
  std::vector<std::string> problems;
  if (controller.empty()) return problems;
  if (!AnimationTimelines::Exists(controller)) {
    problems.push_back("Animator on " + Where() + ": there is no animation timeline named '" + controller + "'");
    return problems;
  }
  // The controller and every timeline its transitions reach.
  std::vector<std::string> pending{controller};
  std::set<std::string> seen;
  while (!pending.empty()) {
    const std::string name = pending.back();
    pending.pop_back();
    // Transitions may form a ring, such as Open to Idle and back to Open; taking each name once
    // makes the walk end.
    if (!seen.insert(name).second) continue;
    auto t = AnimationTimelines::Exists(name) ? AnimationTimelines::Find(name) : nullptr;
    if (!t) {
      problems.push_back("Animator on " + Where() + ": a transition leads to the unknown timeline '" + name + "'");
      continue;
    }
    for (const auto& tr : t->transitions) pending.push_back(tr.to);
    for (const auto& e : t->events) {
      std::string_view typeName, opName;
      SplitFunction(e.function, typeName, opName);
      const TypeInfo* filter = typeName.empty() ? nullptr : TypeRegistry::Get().Find(typeName);
      bool found = false;
      for (const auto& c : gameObject()->components())
        if (c->type() && (!filter || c->type()->IsA(*filter)) && c->type()->FindOp(opName)) found = true;
      if (!found)
        problems.push_back("Animator on " + Where() + ": event '" + e.function + "' of '" + name +
                           "' has no receiver on the object");
    }
  }
  return problems;
}

// Fire finds operations by these names, on the animator itself too: an event "SetTrigger" with the
// argument "Open" sets that trigger for the next Update.
void Animator::Register(TypeBuilder<Animator>& t) {
  t.Field("controller", &Animator::controller)
      .Property("speed", &Animator::speed, &Animator::SetSpeed)
      .Enum("updateMode", &Animator::updateMode, {"Normal", "UnscaledTime"})
      .Op("Play", &Animator::Play)
      .Op("SetTrigger", &Animator::SetTrigger)
      .Op("ResetTrigger", &Animator::ResetTrigger);
}


}  // namespace torvane::engine
