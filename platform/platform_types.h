#pragma once

namespace torvane::platform {

/// Registers every component class of the platform layer; idempotent, called by the host
/// before any scene is built.
void RegisterPlatformTypes();

void RegisterPedestriansTypes();
void RegisterVehiclesTypes();

}  // namespace torvane::platform
