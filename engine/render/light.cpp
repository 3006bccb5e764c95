/*
 * Enters a light in RenderLists when it is enabled and takes it out when disabled. The labels
 * registered for its two enums stand in the same order as the enumerators they name.
 */
#include "engine/render/light.h"

#include "engine/render/render_lists.h"

#include "engine/reflect/type_builder.h"

namespace torvane::engine {

void Light::OnEnable() { RenderLists::Enable(*this); }

void Light::OnDisable() { RenderLists::Disable(*this); }

void Light::Register(TypeBuilder<Light>& t) {
  t.Enum("type", &Light::lightType, {"Directional", "Point", "Spot"})
      .Field("color", &Light::color)
      .Field("intensity", &Light::intensity)
      .Field("range", &Light::range)
      .Field("spotAngle", &Light::spotAngle)
      .Enum("shadows", &Light::shadows, {"None", "Hard", "Soft"});
}


}  // namespace torvane::engine
