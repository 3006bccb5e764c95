#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/object.h"
#include "engine/scene/world.h"

namespace torvane::engine {
class Camera;
class Transform;
}  // namespace torvane::engine

namespace torvane::platform {

/// How a tween's progress runs from 0 to 1 over its duration.
enum class Ease { Linear, InQuad, OutQuad, InOutQuad, OutCubic, InOutSine };

/// A running tween; 0 names none.
using TweenId = std::uint64_t;

/// How a tween runs.
struct TweenOptions {
  Ease ease = Ease::OutQuad;
  /// Count real time: runs on while the game is frozen.
  bool unscaled = false;
  /// Runs once the target has reached the end value.
  std::function<void()> onComplete;
};

/// Short value changes spread over frames: a transform moving to a position, a camera's field of
/// view changing. Tweens advance once per frame on the engine's frame (after the routines,
/// before LateUpdate), on scaled time unless asked for real time, so a frozen game freezes them.
/// A new tween of the same kind on the same target replaces the one running. A tween whose target
/// is destroyed ends without its completion callback. One runner serves each World; install it
/// with the world (Install), so that no tween started inside a frame system's callback has to
/// create it.
class TweenRunner final : public engine::FrameSystem {
 public:
  explicit TweenRunner(engine::World& world);
  ~TweenRunner() override;
  TweenRunner(const TweenRunner&) = delete;
  TweenRunner& operator=(const TweenRunner&) = delete;

  /// The runner of `world`, created and added to its systems on first use.
  static TweenRunner& Install(engine::World& world);
  static TweenRunner& Current();

  /// Moves `target` to the world position `to` over `seconds` (at once when seconds <= 0).
  static TweenId MoveTo(engine::Transform& target, const engine::Vec3& to, double seconds, TweenOptions options = {});
  /// Changes `camera`'s field of view to `degrees` over `seconds`.
  static TweenId FieldOfViewTo(engine::Camera& camera, float degrees, double seconds, TweenOptions options = {});
  /// Stops a tween where it is (or, with `complete`, puts its target at the end value and runs
  /// its completion callback).
  static void Kill(TweenId id, bool complete = false);
  static bool IsRunning(TweenId id);
  std::size_t runningCount() const;

  void OnUpdate(double dt) override;

  /// The eased progress for linear progress `t` in 0..1.
  static float Evaluate(Ease ease, float t);

 private:
  enum class Kind { Move, FieldOfView };
  struct Tween {
    TweenId id;
    Kind kind;
    engine::ObjectId target;  // the transform's object, or the camera component
    engine::Vec3 from, to;    // field of view in x
    double duration;
    double elapsed = 0;
    TweenOptions options;
    bool done = false;
  };
  TweenId Start(Tween t);
  /// Applies progress; false when the target is gone.
  static bool Apply(const Tween& t, float progress);
  void Finish(Tween& t, bool complete);

  engine::World& world_;
  std::vector<std::unique_ptr<Tween>> tweens_;
  TweenId nextId_ = 1;
  bool updating_ = false;
};

}  // namespace torvane::platform
