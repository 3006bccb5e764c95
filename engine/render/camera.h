#pragma once
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::engine {

/// A viewpoint the front end renders from; cameras with a higher depth draw over lower ones.
class Camera : public Component {
 public:
  enum class ClearFlags { Skybox, SolidColor, Depth, Nothing };

  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  Color clearColor{0.19f, 0.30f, 0.47f, 1};
  ClearFlags clearFlags = ClearFlags::Skybox;
  float depth = 0;
  bool orthographic = false;
  float orthographicSize = 5;

  /// Vertical field of view in degrees, 1..179.
  float fieldOfView() const { return fieldOfView_; }
  void SetFieldOfView(float degrees);
  /// Width over height of the screen.
  static float aspect();

  /// The first enabled camera on an active object tagged MainCamera, or null.
  static Camera* main();

  void OnEnable() override;
  void OnDisable() override;

  static void Register(TypeBuilder<Camera>& t);

 private:
  float fieldOfView_ = 60;
};

}  // namespace torvane::engine
