#pragma once
#include <string>

#include "engine/ui/graphic.h"

namespace torvane::engine {

/// A sprite drawn in its rectangle, optionally only partly (a progress bar or radial timer).
class Image : public Graphic {
 public:
  enum class Type { Simple, Sliced, Tiled, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

  /// Sprite name as the asset loader knows it; empty draws a plain rectangle.
  std::string sprite;
  /// Registered as "type"; named apart from Component::type().
  Type imageType = Type::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  /// Which edge or corner the fill starts from (0 left/bottom; the front end's convention per method).
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool preserveAspect = false;

  /// The drawn fraction of a Filled image, 0..1.
  float fillAmount() const { return fillAmount_; }
  /// Keeps the value within 0..1 (NaN reads 0).
  void SetFillAmount(float f);

  static void Register(TypeBuilder<Image>& t);

 private:
  float fillAmount_ = 1;
};

}  // namespace torvane::engine
