#pragma once

#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::game {

/// Asks for the permission to post notifications when its first frame begins, once per
/// creation, and only logs the answer; nothing in the game depends on it.
class NotificationPermission : public engine::Component {
 public:
  /// Logs "permission granted!!" when already granted; otherwise requests the permission.
  void askRequst();

  void Start() override;

  static void Register(engine::TypeBuilder<NotificationPermission>& t);
};

}  // namespace torvane::game
