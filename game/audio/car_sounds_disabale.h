#pragma once
#include <vector>

#include "engine/core/run_value.h"
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::game {

/// Silences or restores the sounds of every vehicle of the scene at once by switching off or
/// on each vehicle's sound group, the child object named "All Audio Sources".
class CarSoundsDisabale : public engine::Component {
 public:
  /// The scene's switch; set when the scene starts, every new one replaces the previous.
  static inline engine::ClassInstance<CarSoundsDisabale> Instance;

  static constexpr const char* kSoundGroupName = "All Audio Sources";

  /// Every sound group found so far, in the order found. Never cleared and may hold a group
  /// more than once: a group switched off is inactive and only reachable through this list.
  /// Entries whose object is gone read as null and are skipped.
  std::vector<engine::Ref<engine::GameObject>> matchingObjects;

  /// Adds the active sound groups to matchingObjects, then activates every listed group.
  void OnCarSounds();
  /// Adds the active sound groups to matchingObjects, then deactivates every listed group.
  void OffCarSounds();

  void Start() override;

  static void Register(engine::TypeBuilder<CarSoundsDisabale>& t);

 private:
  void Switch(bool on);
};

}  // namespace torvane::game
