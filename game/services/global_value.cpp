/*
 * Publishes the three class-wide values to reflection under their member names; no instance is
 * involved, as construction is deleted.
 */
#include "game/services/global_value.h"

#include "engine/reflect/type_builder.h"

namespace torvane::game {

void GlobalValue::Register(engine::TypeBuilder<GlobalValue>& t) {
  t.Static("AdCounter", &GlobalValue::AdCounter)
      .Static("PrivacyPolicyLink", &GlobalValue::PrivacyPolicyLink)
      .Static("RateUsLink", &GlobalValue::RateUsLink);
}

}  // namespace torvane::game
