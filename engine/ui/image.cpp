/*
 * Clamps the fill amount and registers an image's settings for reflection, with fillAmount going
 * through its setter.
 */
#include "engine/ui/image.h"

#include "engine/reflect/type_builder.h"

#include <cmath>

namespace torvane::engine {

void Image::SetFillAmount(float f) {
  // NaN fails both comparisons below and would pass through the clamp unchanged, so it is replaced
  // first.
  if (std::isnan(f)) f = 0;
  fillAmount_ = f < 0 ? 0 : (f > 1 ? 1 : f);
}

void Image::Register(TypeBuilder<Image>& t) {
  t.Field("sprite", &Image::sprite)
      .Enum("type", &Image::imageType, {"Simple", "Sliced", "Tiled", "Filled"})
      .Enum("fillMethod", &Image::fillMethod, {"Horizontal", "Vertical", "Radial90", "Radial180", "Radial360"})
      .Field("fillOrigin", &Image::fillOrigin)
      .Field("fillClockwise", &Image::fillClockwise)
      .Field("preserveAspect", &Image::preserveAspect)
      .Property("fillAmount", &Image::fillAmount, &Image::SetFillAmount)
      .Base<Graphic>();
}


}  // namespace torvane::engine
