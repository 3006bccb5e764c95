#pragma once

namespace torvane::engine {

/// Registers every component class of the engine layer; idempotent, called by the host
/// before any scene is built.
void RegisterEngineTypes();

void RegisterAnimTypes();
void RegisterAppTypes();
void RegisterAudioTypes();
void RegisterPhysicsTypes();
void RegisterRenderTypes();
void RegisterUiTypes();

}  // namespace torvane::engine
