#pragma once
#include <string>

#include "engine/core/run_value.h"
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::game {

/// The mission a free-roam pick-up ("ChallengePicker") hands to the gameplay controller when the
/// player drives into it.
class MissioPickerData : public engine::Component {
 public:
  /// The picker created last; nothing reads it.
  static inline engine::ClassInstance<MissioPickerData> instance;

  int missionID = 0;
  std::string missionInfo;
  int totalTarget = 0;
  int CoinMissionCompleted = 0;
  /// Seconds.
  float timerformisson = 0;

  void Awake() override;

  static void Register(engine::TypeBuilder<MissioPickerData>& t);
};

}  // namespace torvane::game
