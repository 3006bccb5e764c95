/*
 * Exposes a wheel's size, suspension length and role flags to reflection under their member names;
 * mount pose and ground contact are left out as runtime state.
 */
#include "platform/vehicles/vehicle_wheel.h"

#include "engine/reflect/type_builder.h"

namespace torvane::platform {

void VehicleWheel::Register(engine::TypeBuilder<VehicleWheel>& t) {
  t.Field("radius", &VehicleWheel::radius)
      .Field("suspensionRestLength", &VehicleWheel::suspensionRestLength)
      .Field("steered", &VehicleWheel::steered)
      .Field("powered", &VehicleWheel::powered)
      .Field("handbrake", &VehicleWheel::handbrake);
}

namespace {
}

}  // namespace torvane::platform
