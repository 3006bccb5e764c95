/*
 * Moves transforms and changes camera fields of view a little each frame until they reach an end
 * value. MoveTo and FieldOfViewTo capture the target's present value and hand a Tween to Start,
 * which stores it; OnUpdate then advances the stored ones and writes eased values through Apply. A
 * tween that finishes, is killed or replaced, or loses its target is first only marked done, and
 * erased when no update loop is walking the list. Targets are held by id and resolved at each
 * write, so a destroyed one is noticed.
 */
#include "platform/tween/tween_runner.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/run_context.h"
#include "engine/scene/per_world.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"

namespace torvane::platform {

using namespace torvane::engine;

TweenRunner::TweenRunner(World& world) : world_(world) { world.AddSystem(this); }

TweenRunner::~TweenRunner() = default;

TweenRunner& TweenRunner::Install(World& world) { return PerWorld<TweenRunner>::Get(world); }

TweenRunner& TweenRunner::Current() {
  if (TweenRunner* t = engine::PerWorld<TweenRunner>::Find(World::Current())) return *t;
  throw engine::MissingService("TweenRunner: this world has no tweening (TweenRunner::Install)");
}

float TweenRunner::Evaluate(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::OutCubic: return 1 - (1 - t) * (1 - t) * (1 - t);
    case Ease::InOutSine: return 0.5f - 0.5f * std::cos(std::numbers::pi_v<float> * t);
  }
  return t;
}

TweenId TweenRunner::MoveTo(Transform& target, const Vec3& to, double seconds, TweenOptions options) {
  Tween t{0, Kind::Move, target.gameObject().id(), target.position(), to, seconds, 0, std::move(options)};
  return Current().Start(std::move(t));
}

TweenId TweenRunner::FieldOfViewTo(Camera& camera, float degrees, double seconds, TweenOptions options) {
  Tween t{0, Kind::FieldOfView, camera.id(), Vec3(camera.fieldOfView(), 0, 0), Vec3(degrees, 0, 0), seconds, 0,
          std::move(options)};
  return Current().Start(std::move(t));
}

TweenId TweenRunner::Start(Tween t) {
  // the latest tween of a kind on a target wins
  for (auto& other : tweens_)
    if (!other->done && other->kind == t.kind && other->target == t.target) other->done = true;
  t.id = nextId_++;
  const TweenId id = t.id;
  // Finished inside this call, so onComplete runs before the caller has the id. Such a tween is
  // never stored, which keeps OnUpdate's division by duration away from zero.
  if (t.duration <= 0) {
    Finish(t, true);
  } else {
    tweens_.push_back(std::make_unique<Tween>(std::move(t)));
  }
  // Erasing during OnUpdate would shift entries its index loop has yet to visit; that loop's own
  // clean-up removes them instead.
  if (!updating_) std::erase_if(tweens_, [](const auto& x) { return x->done; });
  return id;
}

bool TweenRunner::Apply(const Tween& t, float progress) {
  const float k = Evaluate(t.options.ease, progress);
  switch (t.kind) {
    case Kind::Move: {
      auto* o = dynamic_cast<GameObject*>(Object::Resolve(t.target));
      if (!o) return false;
      // At full progress the end value is written as given, so no rounding from the mix remains.
      o->transform().SetPosition(progress >= 1 ? t.to : glm::mix(t.from, t.to, k));
      return true;
    }
    case Kind::FieldOfView: {
      auto* cam = dynamic_cast<Camera*>(Object::Resolve(t.target));
      if (!cam) return false;
      cam->SetFieldOfView(progress >= 1 ? t.to.x : t.from.x + (t.to.x - t.from.x) * k);
      return true;
    }
  }
  return false;
}

void TweenRunner::Finish(Tween& t, bool complete) {
  // Marked before the callback runs, so a callback that asks IsRunning gets false, and one that
  // calls Kill cannot finish this tween twice.
  t.done = true;
  if (complete && Apply(t, 1) && t.options.onComplete) t.options.onComplete();
}

void TweenRunner::Kill(TweenId id, bool complete) {
  TweenRunner& r = Current();
  for (auto& t : r.tweens_)
    if (t->id == id && !t->done) r.Finish(*t, complete);
  if (!r.updating_) std::erase_if(r.tweens_, [](const auto& x) { return x->done; });
}

bool TweenRunner::IsRunning(TweenId id) {
  for (const auto& t : Current().tweens_)
    if (t->id == id && !t->done) return true;
  return false;
}

std::size_t TweenRunner::runningCount() const {
  return static_cast<std::size_t>(std::count_if(tweens_.begin(), tweens_.end(), [](const auto& t) { return !t->done; }));
}

void TweenRunner::OnUpdate(double dt) {
  updating_ = true;
  // by index: completion callbacks may start tweens, which join at the end and wait a frame
  const std::size_t n = tweens_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Tween& t = *tweens_[i];
    if (t.done) continue;
    t.elapsed += t.options.unscaled ? world_.unscaledDeltaTime() : dt;
    // With a duration of 0.5 and steps of 0.2, progress runs 0.4, 0.8, then 1 instead of 1.2.
    const float progress = static_cast<float>(std::min(1.0, t.elapsed / t.duration));
    if (progress >= 1) {
      Finish(t, true);
    } else if (!Apply(t, progress)) {
      t.done = true;
    }
  }
  updating_ = false;
  std::erase_if(tweens_, [](const auto& x) { return x->done; });
}

}  // namespace torvane::platform
