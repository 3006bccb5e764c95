#pragma once
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::game {

/// Warns in the log when the vehicle drives away from a point ahead along the course, at most
/// once per cooldown.
class WrongDirectionDetector : public engine::Component {
 public:
  engine::Ref<engine::GameObject> trackDirectionPoint;
  /// Fires when the alignment falls below this.
  float detectionThreshold = 0;
  /// Seconds between warnings.
  float warningCooldown = 2;

  void Update() override;

  static void Register(engine::TypeBuilder<WrongDirectionDetector>& t);

 private:
  float lastWarningTime = -10;
};

}  // namespace torvane::game
