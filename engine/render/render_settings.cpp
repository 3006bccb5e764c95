/*
 * Keeps a scene's ambient light and fog settings entered in the shared RenderLists while the
 * component is enabled, and makes its look fields available to reflection by name.
 */
#include "engine/render/render_settings.h"

#include "engine/render/render_lists.h"

namespace torvane::engine {

void RenderSettings::OnEnable() { RenderLists::Enable(*this); }

void RenderSettings::OnDisable() { RenderLists::Disable(*this); }

void RenderSettings::Register(TypeBuilder<RenderSettings>& t) {
  t.Field("fog", &RenderSettings::fog)
      .Field("fogColor", &RenderSettings::fogColor)
      .Field("fogDensity", &RenderSettings::fogDensity)
      .Field("ambientSkyColor", &RenderSettings::ambientSkyColor)
      .Field("ambientGroundColor", &RenderSettings::ambientGroundColor);
}

}  // namespace torvane::engine
