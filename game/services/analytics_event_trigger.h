#pragma once
#include <string>

#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::game {

/// Sends one analytics event, chosen in the scene, when its first frame begins.
class AnalyticsEventTrigger : public engine::Component {
 public:
  /// The event name to send.
  std::string logEventString;

  void Start() override;

  static void Register(engine::TypeBuilder<AnalyticsEventTrigger>& t);
};

}  // namespace torvane::game
