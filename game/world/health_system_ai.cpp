/*
 * Runs the target of a destruction mission from one enable to the next disable. Enabling refills
 * the health, clears the win flag, notes the position and sets the AI driver going. Contacts
 * tagged Player then take health away, and Update copies what is left to the bar. The contact that
 * brings it to 0 sets levelcompleteeight, which blocks later contacts, and opens the victory panel
 * through the gameplay controller. Disabling hides the effects and undoes the wreck's heavy drag.
 */
#include "game/foundation/tags.h"
#include "game/world/health_system_ai.h"

#include "engine/reflect/type_builder.h"

#include "engine/log/log.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "game/gameplay/game_play_controller.h"
#include "game/world/world_support.h"
#include "platform/vehicles/vehicle_ai_driver.h"

namespace torvane::game {

namespace {
constexpr float kFullHealth = 100;
constexpr float kDrivingDrag = 0.01f;
constexpr float kWreckDrag = 30;
// Entry i goes with fireSmoke[i], so the order matters. The test is strictly below: at 5 damage a
// hit, the fourth leaves 80 and shows nothing, the fifth leaves 75 and shows the first smoke.
constexpr float kSmokeBelow[] = {80, 60, 40};
constexpr std::size_t kWreckSmoke = 3;
}  // namespace

// A slot missing from fireSmoke is logged only when it should be shown; the hit or win that asked
// for it carries on.
void HealthSystemAI::ShowSmoke(std::size_t index, bool shown) {
  if (index < fireSmoke.size()) {
    world::SetShown(fireSmoke[index], shown);
  } else if (shown) {
    engine::Log::Errorf("HealthSystemAI on {}: no fireSmoke[{}] to show ({} set)", gameObject()->Path(), index,
                        fireSmoke.size());
  }
}

void HealthSystemAI::SetCrashDrag(float drag) {
  if (engine::GameObject* car = CrashCar.get())
    if (auto* body = car->GetComponent<engine::Rigidbody>()) body->drag = drag;
}

// The waypoint is reset on switching off as well as on.
void HealthSystemAI::SetAiDriving(bool on) {
  engine::GameObject* car = CrashCar.get();
  if (!car) return;
  if (auto* ai = car->GetComponent<platform::VehicleAiDriver>()) {
    ai->SetEnabled(on);
    ai->ResetWaypoint();
  }
}

void HealthSystemAI::OnEnable() {
  if (engine::Slider* bar = HealthUI.get()) bar->gameObject()->SetActive(true);
  world::SetShown(CrashCar, true);
  Health = kFullHealth;
  levelcompleteeight = false;
  previousPos = transform().position();
  SetCrashDrag(kDrivingDrag);
  SetAiDriving(true);
}

void HealthSystemAI::Start() { Instance = this; }

void HealthSystemAI::Update() {
  if (engine::Slider* bar = HealthUI.get()) bar->SetValue(Health);
}

void HealthSystemAI::OnCollisionEnter(const engine::Collision& collision) {
  if (!collision.CompareTag(game::tags::Player)) return;
  // A wreck has been paid for: further rams neither damage it nor win again.
  if (levelcompleteeight) return;
  Health -= damage;
  // Every threshold is tested on each hit, so one large loss, say from 100 to 35, shows all three
  // smokes at once.
  for (std::size_t i = 0; i < std::size(kSmokeBelow); ++i)
    if (Health < kSmokeBelow[i]) ShowSmoke(i, true);
  if (Health > 0) return;
  levelcompleteeight = true;
  ShowSmoke(kWreckSmoke, true);
  SetCrashDrag(kWreckDrag);
  if (GamePlayController* gpc = GamePlayController::instance.get()) {
    world::SetShown(gpc->explosion, true);
    gpc->ShowVictoryPanel();
  }
}

void HealthSystemAI::OnDisable() {
  SetAiDriving(false);
  SetCrashDrag(kDrivingDrag);
  transform().SetPosition(previousPos);
  for (std::size_t i = 0; i < fireSmoke.size(); ++i) ShowSmoke(i, false);
  if (engine::Slider* bar = HealthUI.get()) bar->gameObject()->SetActive(false);
}

void HealthSystemAI::Register(engine::TypeBuilder<HealthSystemAI>& t) {
  using H = HealthSystemAI;
  t.Field("HealthUI", &H::HealthUI)
      .Field("Health", &H::Health)
      .Field("damage", &H::damage)
      .Field("levelcompleteeight", &H::levelcompleteeight)
      .Field("previousPos", &H::previousPos)
      .Field("CrashCar", &H::CrashCar)
      .Field("fireSmoke", &H::fireSmoke)
      .ClassWideInstance("Instance", &H::Instance);
}

}  // namespace torvane::game
