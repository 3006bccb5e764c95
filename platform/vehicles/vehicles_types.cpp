// The component classes of this subsystem, registered once by the host at start-up.
#include "platform/platform_types.h"

#include "engine/reflect/type_builder.h"
#include "platform/vehicles/chase_camera.h"
#include "platform/vehicles/dashboard.h"
#include "platform/vehicles/dashboard_button.h"
#include "platform/vehicles/key_hint.h"
#include "platform/vehicles/steering_wheel.h"
#include "platform/vehicles/vehicle_ai_driver.h"
#include "platform/vehicles/vehicle_controller.h"
#include "platform/vehicles/vehicle_wheel.h"
#include "platform/vehicles/waypoint_path.h"

namespace torvane::platform {

// Each string is the name its class gets in the type registry, and scene files find components by
// these names. Renaming one here removes the old name, which the registered names test reports
// once it is recorded in registered_names.txt. A new component needs its own line and its header
// above; the order follows the alphabet.
void RegisterVehiclesTypes() {
  engine::RegisterComponent<ChaseCamera>("ChaseCamera");
  engine::RegisterComponent<Dashboard>("Dashboard");
  engine::RegisterComponent<DashboardButton>("DashboardButton");
  engine::RegisterComponent<KeyHint>("KeyHint");
  engine::RegisterComponent<SteeringWheel>("SteeringWheel");
  engine::RegisterComponent<VehicleAiDriver>("VehicleAiDriver");
  engine::RegisterComponent<VehicleController>("VehicleController");
  engine::RegisterComponent<VehicleWheel>("VehicleWheel");
  engine::RegisterComponent<WaypointPath>("WaypointPath");
}

}  // namespace torvane::platform
