#pragma once
#include <string>

#include "engine/core/run_value.h"
#include "engine/reflect/type_builder_fwd.h"

namespace torvane::game {

/// The game's fixed values shared by the menu, the loading screens and the gameplay
/// controller. Reflected as class-wide values so scenarios can read and set them.
class GlobalValue {
 public:
  GlobalValue() = delete;

  /// Interstitial pacing mode of mission outcomes; 1 requests one at every qualifying outcome.
  static inline engine::RunValue<int> AdCounter{1};
  /// Opened by the privacy buttons of the menu and its loading screen; empty opens nothing.
  static inline engine::RunValue<std::string> PrivacyPolicyLink{std::string()};
  /// Opened by the menu's rate button; empty opens nothing.
  static inline engine::RunValue<std::string> RateUsLink{std::string()};

  static void Register(engine::TypeBuilder<GlobalValue>& t);
};

}  // namespace torvane::game
