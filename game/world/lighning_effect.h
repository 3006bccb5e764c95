#pragma once
#include <string>

#include "engine/scene/routine.h"
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::engine {
class AudioSource;
class Light;
}  // namespace torvane::engine

namespace torvane::game {

/// The lightning of a stormy scene: every 10 to 19 seconds one to three flashes of the light on
/// its object, each with a thunder clap.
class LighningEffect : public engine::Component {
 public:
  /// Clip name of the thunder.
  std::string lightningSound;

  void Start() override;
  /// Starts one more lightning routine beside the running ones.
  void Lightning();

  static void Register(engine::TypeBuilder<LighningEffect>& t);

 private:
  engine::Routine Storm();

  engine::Ref<engine::Light> light_;
  engine::Ref<engine::AudioSource> source_;
};

}  // namespace torvane::game
