/*
 * Runs the driving lessons in list order: Start hides every hint, and Update then works on the
 * hint at lesson_ until its control has been used for long enough. The place is held in lesson_
 * and the practice time in used_. OnDisable hides the hints but leaves both values alone.
 */
#include "game/presentation/tutorial_lessons.h"

#include "engine/log/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "platform/vehicles/player_controls.h"

namespace torvane::game {

// Each axis must pass 0.2, so a slight touch does not count; steer is negative to the left. A name
// outside these five never counts, and its lesson does not advance.
bool TutorialLessons::Uses(const platform::VehicleInput& in, const std::string& control) {
  if (control == "gas") return in.throttle > 0.2f;
  if (control == "brake") return in.brake > 0.2f;
  if (control == "left") return in.steer < -0.2f;
  if (control == "right") return in.steer > 0.2f;
  if (control == "nitrous") return in.boost > 0.2f;
  return false;
}

void TutorialLessons::Start() {
  if (controls.size() != hints.size())
    engine::Log::Errorf("TutorialLessons on {}: {} hints but {} controls; the extra lessons are skipped",
                        gameObject()->Path(), hints.size(), controls.size());
  lesson_ = 0;
  used_ = 0;
  ShowOnly(-1);
}

// An index that matches no hint, such as -1, hides them all.
void TutorialLessons::ShowOnly(int index) {
  for (std::size_t i = 0; i < hints.size(); ++i)
    if (engine::GameObject* h = hints[i].get()) h->SetActive(static_cast<int>(i) == index);
}

void TutorialLessons::Update() {
  const int count = static_cast<int>(std::min(hints.size(), controls.size()));
  if (lesson_ >= count) return;
  engine::GameObject* hint = hints[static_cast<std::size_t>(lesson_)].get();
  // The callout sits in the control's hint holder: the control is two levels up.
  const engine::Transform* holder = hint ? hint->transform().parent() : nullptr;
  // A missing hint, holder or control leaves this null, so the lesson waits; past the check below,
  // hint is known to be set.
  const engine::Transform* control = holder ? holder->parent() : nullptr;
  // Waits while the control is off screen (the countdown, a popup that hides the controls).
  if (!control || !control->gameObject().activeInHierarchy()) {
    if (hint && hint->activeSelf()) hint->SetActive(false);
    return;
  }
  if (!hint->activeSelf()) ShowOnly(lesson_);
  // The time adds up over separate presses: with lessonSeconds 1, two presses of 0.5 s finish the
  // lesson.
  if (Uses(platform::PlayerControls::Sample(), controls[static_cast<std::size_t>(lesson_)]))
    used_ += static_cast<float>(engine::Time::deltaTime());
  if (used_ < lessonSeconds) return;
  used_ = 0;
  ++lesson_;
  ShowOnly(lesson_ < count ? lesson_ : -1);
}

void TutorialLessons::OnDisable() { ShowOnly(-1); }

void TutorialLessons::Register(engine::TypeBuilder<TutorialLessons>& t) {
  t.Field("hints", &TutorialLessons::hints)
      .Field("controls", &TutorialLessons::controls)
      .Field("lessonSeconds", &TutorialLessons::lessonSeconds);
}

}  // namespace torvane::game
