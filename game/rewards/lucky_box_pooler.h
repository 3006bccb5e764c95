#pragma once
#include <vector>

#include "engine/core/math.h"
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::game {

/// Places the lucky boxes of a level scene when it starts: copy k of the template at
/// spawnPositions[k], unrotated, for as many copies as there are both instances and positions.
class LuckyBoxPooler : public engine::Component {
 public:
  engine::Ref<engine::GameObject> templateToInstantiate;
  int numberOfInstances = 10;
  std::vector<engine::Vec3> spawnPositions;

  void Start() override;
  void SpawnTemplates();

  /// The boxes placed so far.
  const std::vector<engine::Ref<engine::GameObject>>& Placed() const { return placed_; }

  static void Register(engine::TypeBuilder<LuckyBoxPooler>& t);

 private:
  std::vector<engine::Ref<engine::GameObject>> placed_;
};

}  // namespace torvane::game
