/*
 * Registers the fog and ambient settings as reflected fields, which is what lets Instantiate carry
 * their values over to a clone.
 */
#include "engine/render/render_settings.h"

namespace torvane::engine {

void RenderSettings::Register(TypeBuilder<RenderSettings>& t) {
  t.Field("fog", &RenderSettings::fog)
      .Field("fogColor", &RenderSettings::fogColor)
      .Field("fogDensity", &RenderSettings::fogDensity)
      .Field("ambientSkyColor", &RenderSettings::ambientSkyColor)
      .Field("ambientGroundColor", &RenderSettings::ambientGroundColor);
}

}  // namespace torvane::engine
