#pragma once
#include <cstdint>
#include <string>

#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::engine {

/// Draws one part of a model file at its object: a vehicle's "body" on the body object and its
/// "wheel" on each wheel object, which the vehicle turns and spins. The part's "paint" takes
/// `paint`; its "taillight" brightens while the object slows hard (braking), and a light bar's
/// "lightbar_red"/"lightbar_blue" flash in turn.
class ModelRenderer : public Component {
 public:
  /// The model's file name in assets/models, without ".gltf".
  std::string model;
  /// The node of the file to draw.
  std::string part = "body";
  Color paint{0.8f, 0.8f, 0.8f, 1};
  bool castShadows = true;

  /// Slowing down hard enough to count as braking, as of the last frame.
  bool braking() const { return braking_; }

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

  static void Register(TypeBuilder<ModelRenderer>& t);

 private:
  Vec3 lastPosition_{0, 0, 0};
  float lastSpeed_ = 0;
  float brakeHold_ = 0;
  bool havePosition_ = false;
  std::uint64_t restingCount_ = 0;  // the transform's change count while it stands still
  bool braking_ = false;
};

}  // namespace torvane::engine
