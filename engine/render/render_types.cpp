// The component classes of this subsystem, registered once by the host at start-up.
#include "engine/engine_types.h"

#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_primitive.h"
#include "engine/render/model_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_settings.h"
#include "engine/render/video_player.h"

namespace torvane::engine {

// Pairs each class with the name it is registered under. A class without a registered type reports
// the plain name "Component", and Instantiate leaves it out of the copy, so a new component class
// of this subsystem needs an entry here before it can be cloned.
void RegisterRenderTypes() {
  engine::RegisterComponent<Camera>("Camera");
  engine::RegisterComponent<Light>("Light");
  engine::RegisterComponent<LineRenderer>("LineRenderer");
  engine::RegisterComponent<MeshPrimitive>("MeshPrimitive");
  engine::RegisterComponent<ModelRenderer>("ModelRenderer");
  engine::RegisterComponent<ParticleSystem>("ParticleSystem");
  engine::RegisterComponent<RenderSettings>("RenderSettings");
  engine::RegisterComponent<VideoPlayer>("VideoPlayer");
}

}  // namespace torvane::engine
