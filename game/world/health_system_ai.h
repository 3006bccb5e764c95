#pragma once
#include <vector>

#include "engine/core/run_value.h"
#include "engine/core/math.h"
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"
#include "engine/ui/slider.h"

namespace torvane::game {

/// The target vehicle of a destruction mission: every ram by the player costs it `damage`
/// health, with smoke and fire as it weakens; at 0 it is wrecked and the mission is won.
/// Disabling it (the mission switched off) puts it back where it started.
class HealthSystemAI : public engine::Component {
 public:
  /// Set when the scene starts.
  static inline engine::ClassInstance<HealthSystemAI> Instance;

  /// The target's health bar (0 to 100), shown while the component is enabled.
  engine::Ref<engine::Slider> HealthUI;
  float Health = 100;
  /// Health lost per contact from the player.
  float damage = 5;
  /// Set when the target is destroyed.
  bool levelcompleteeight = false;
  /// Own position when enabled; restored when disabled.
  engine::Vec3 previousPos{0, 0, 0};
  /// The target vehicle with its AI driver and physics body.
  engine::Ref<engine::GameObject> CrashCar;
  /// Damage effects: [0] below 80, [1] below 60, [2] below 40, [3] destroyed.
  std::vector<engine::Ref<engine::GameObject>> fireSmoke;

  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnDisable() override;

  static void Register(engine::TypeBuilder<HealthSystemAI>& t);

 private:
  void ShowSmoke(std::size_t index, bool shown);
  void SetCrashDrag(float drag);
  void SetAiDriving(bool on);
};

}  // namespace torvane::game
