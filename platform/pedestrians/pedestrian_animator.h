#pragma once
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::platform {

class PedestrianWalker;

/// The walking motion of a pedestrian figure: swings its legs and arms (counter to each other)
/// about their local x axis, one stride per strideLength metres the walker on this object or
/// an ancestor covers, and settles them straight while the walker stands. Disabling the animator
/// freezes the figure in its pose.
class PedestrianAnimator : public engine::Component {
 public:
  engine::Ref<engine::GameObject> leftLeg;
  engine::Ref<engine::GameObject> rightLeg;
  engine::Ref<engine::GameObject> leftArm;
  engine::Ref<engine::GameObject> rightArm;
  /// Degrees at the top of the swing.
  float swingAngle = 25;
  /// Metres per full stride (left and right step).
  float strideLength = 1.4f;

  /// Position in the stride, 0..1.
  float phase() const { return phase_; }

  void Update() override;

  static void Register(engine::TypeBuilder<PedestrianAnimator>& t);

 private:
  float phase_ = 0;
  float lastWalked_ = -1;
  float amplitude_ = 0;  // 0 standing .. 1 walking
};

}  // namespace torvane::platform
