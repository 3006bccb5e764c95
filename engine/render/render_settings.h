#pragma once
#include "engine/reflect/type_builder.h"
#include "engine/scene/component.h"

namespace torvane::engine {

/// A scene's look beyond its lights: ambient light from the sky and the ground, and fog. The
/// front end uses the first one on an active object; without one, the fog takes the main
/// camera's background colour and the ambient a share of it.
class RenderSettings : public Component {
 public:
  bool fog = true;
  Color fogColor{0.72f, 0.78f, 0.85f, 1};
  /// Exponential-squared fog: visibility falls to 1/e at 1/fogDensity metres.
  float fogDensity = 0.0035f;
  /// The ambient light from above and from below; normals in between blend the two.
  Color ambientSkyColor{0.55f, 0.62f, 0.72f, 1};
  Color ambientGroundColor{0.32f, 0.30f, 0.28f, 1};

  void OnEnable() override;
  void OnDisable() override;

  static void Register(TypeBuilder<RenderSettings>& t);
};

}  // namespace torvane::engine
