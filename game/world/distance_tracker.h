#pragma once
#include "engine/core/math.h"
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"
#include "engine/ui/text.h"

namespace torvane::game {

/// The odometer: kilometres driven by its object, shown with one decimal.
class DistanceTracker : public engine::Component {
 public:
  engine::Ref<engine::Text> DistanceText;

  void Update() override;
  float kilometres() const { return totalDistanceKm; }

  static void Register(engine::TypeBuilder<DistanceTracker>& t);

 private:
  engine::Vec3 lastPosition{0, 0, 0};
  float totalDistanceKm = 0;
  bool started_ = false;
};

}  // namespace torvane::game
