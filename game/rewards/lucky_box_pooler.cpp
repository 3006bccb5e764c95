/*
 * Clones the template over the listed positions at level start and keeps the copies in placed_.
 * Nothing clears that list, so another SpawnTemplates call adds a second set at the same
 * positions.
 */
#include "game/rewards/lucky_box_pooler.h"

#include "engine/reflect/type_builder.h"

#include <algorithm>

#include "engine/log/log.h"

namespace torvane::game {

using engine::Log;

void LuckyBoxPooler::Start() { SpawnTemplates(); }

void LuckyBoxPooler::SpawnTemplates() {
  engine::GameObject* original = templateToInstantiate.get();
  if (!original) {
    Log::Error("LuckyBoxPooler: the template to instantiate is not assigned!");
    return;
  }
  if (spawnPositions.empty()) {
    Log::Error("No spawn positions specified!");
    return;
  }
  // A negative count is raised to 0 before the cast, which would otherwise turn it into a huge
  // number and fill every position. Ten instances with 4 positions give 4 boxes.
  const std::size_t count = std::min(static_cast<std::size_t>(std::max(numberOfInstances, 0)), spawnPositions.size());
  for (std::size_t k = 0; k < count; ++k) {
    engine::GameObject* box = engine::Instantiate(*original, spawnPositions[k], engine::Quat(1, 0, 0, 0));
    box->SetName(original->name() + std::to_string(k + 1));
    // The template waits hidden in the scene; its copies are live boxes.
    box->SetActive(true);
    placed_.push_back(box);
  }
}

void LuckyBoxPooler::Register(engine::TypeBuilder<LuckyBoxPooler>& t) {
  t.Field("templateToInstantiate", &LuckyBoxPooler::templateToInstantiate)
      .Field("numberOfInstances", &LuckyBoxPooler::numberOfInstances)
      .Field("spawnPositions", &LuckyBoxPooler::spawnPositions)
      .Op("SpawnTemplates", &LuckyBoxPooler::SpawnTemplates);
}

}  // namespace torvane::game
