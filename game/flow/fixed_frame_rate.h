#pragma once
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::game {

/// Caps the frame rate at 60 on devices with less graphics memory than the threshold.
class FixedFrameRate : public engine::Component {
 public:
  /// Graphics-memory threshold in megabytes; 9500 from creation on, whatever the scene holds.
  int deviceMemNeeded = 9500;
  /// The device's graphics memory in megabytes, taken at creation.
  int deviceMem = 0;

  void Awake() override;
  /// Below the threshold the target frame rate becomes 60; otherwise the platform's default stays.
  void callMethod();

  static constexpr int kThresholdMegabytes = 9500;
  static constexpr int kCappedFrameRate = 60;

  static void Register(engine::TypeBuilder<FixedFrameRate>& t);
};

}  // namespace torvane::game
