#pragma once
#include <string>
#include <vector>

#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace torvane::platform {
struct VehicleInput;
}

namespace torvane::game {

/// The tutorial's lessons, one at a time: lesson k shows its hint (`hints[k]`, the callout beside
/// the control it teaches, inside that control's hint holder) once that control is on screen, and hides it when the player has used
/// the control (`controls[k]`: "gas", "brake", "left", "right" or "nitrous", from any input) for
/// `lessonSeconds`; then the next lesson begins. The component lives on the tutorial's own
/// objects, so the lessons run only in the tutorial level and stop with it.
class TutorialLessons : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> hints;
  std::vector<std::string> controls;
  float lessonSeconds = 1.0f;

  /// The lesson being taught, or hints.size() when all are done.
  int lesson() const { return lesson_; }
  /// Whether a player's input uses the named control.
  static bool Uses(const platform::VehicleInput& in, const std::string& control);

  void Start() override;
  void Update() override;
  void OnDisable() override;

  static void Register(engine::TypeBuilder<TutorialLessons>& t);

 private:
  void ShowOnly(int index);
  int lesson_ = 0;
  float used_ = 0;
};

}  // namespace torvane::game
