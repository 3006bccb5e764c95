#pragma once
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::engine {

/// A light source the front end shades with: directional (the object's forward), point or spot.
class Light : public Component {
 public:
  enum class Type { Directional, Point, Spot };
  enum class Shadows { None, Hard, Soft };

  /// Registered as "type"; named apart from Component::type().
  Type lightType = Type::Point;
  Color color{};
  float intensity = 1;
  /// Reach of point and spot lights, in metres.
  float range = 10;
  /// Full cone angle of a spot light, in degrees.
  float spotAngle = 30;
  Shadows shadows = Shadows::None;

  void OnEnable() override;
  void OnDisable() override;

  static void Register(TypeBuilder<Light>& t);
};

}  // namespace torvane::engine
