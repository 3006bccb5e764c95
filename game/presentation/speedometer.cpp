#include "game/presentation/speedometer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "engine/reflect/type_builder.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/foundation/tags.h"
#include "platform/vehicles/vehicle_controller.h"

namespace torvane::game {

namespace {
// The dial spans three quarters of a turn, its zero at the lower left.
constexpr float kSweepDegrees = 270;

float Fraction(float kmh, float maxKmh) {
  if (!(maxKmh > 0) || !std::isfinite(kmh)) return 0;
  return std::clamp(kmh / maxKmh, 0.0f, 1.0f);
}

platform::VehicleController* FindPlayerVehicle() {
  for (engine::GameObject* o : engine::GameObject::FindGameObjectsWithTag(tags::Player)) {
    if (!o->activeInHierarchy()) continue;
    if (auto* v = o->GetComponentInParent<platform::VehicleController>()) return v;
    if (auto* v = o->GetComponentInChildren<platform::VehicleController>()) return v;
  }
  return nullptr;
}
}  // namespace

std::string Speedometer::Readout(float kmh) {
  const float shown = std::isfinite(kmh) ? std::max(0.0f, kmh) : 0.0f;
  return fmt::format("{} km/h", static_cast<int>(std::lround(shown)));
}

float Speedometer::NeedleDegrees(float kmh, float maxKmh) {
  return -kSweepDegrees / 2 + kSweepDegrees * Fraction(kmh, maxKmh);
}

platform::VehicleController* Speedometer::Vehicle() {
  // Finding the player's car walks the scene: it is done four times a second, so a car that
  // takes over (a reward's, the police car) is read within a quarter of a second.
  const double now = engine::Time::unscaledTime();
  if (now >= nextLook_) {
    vehicle_ = FindPlayerVehicle();
    nextLook_ = now + 0.25;
  }
  platform::VehicleController* v = vehicle_.get();
  return v && v->gameObject()->activeInHierarchy() ? v : nullptr;
}

void Speedometer::Update() {
  const platform::VehicleController* vehicle = Vehicle();
  // The dial reads forward and reverse alike.
  const float kmh = vehicle ? std::abs(vehicle->speedKmh()) : 0.0f;
  const int whole = static_cast<int>(std::lround(std::isfinite(kmh) ? kmh : 0.0f));
  if (engine::Text* label = speedText.get(); label && whole != shown_) label->text = Readout(kmh);
  shown_ = whole;
  // The arc fills clockwise from the bottom; its first eighth (bottom to lower left) is the
  // sprite's gap, so the band starts at the dial's zero.
  if (engine::Image* arc = speedArc.get())
    arc->SetFillAmount((360 - kSweepDegrees) / 2 / 360 + Fraction(kmh, maxSpeedKmh) * kSweepDegrees / 360);
  if (engine::GameObject* n = needle.get()) {
    // Clockwise on screen is a negative turn about the view axis.
    const float degrees = NeedleDegrees(kmh, maxSpeedKmh);
    n->transform().SetLocalRotation(glm::angleAxis(glm::radians(-degrees), engine::Vec3(0, 0, 1)));
  }
}

void Speedometer::Register(engine::TypeBuilder<Speedometer>& t) {
  t.Field("speedText", &Speedometer::speedText)
      .Field("speedArc", &Speedometer::speedArc)
      .Field("needle", &Speedometer::needle)
      .Field("maxSpeedKmh", &Speedometer::maxSpeedKmh);
}

}  // namespace torvane::game
