// The component classes of this subsystem, registered once by the host at start-up.
#include "game/game_types.h"

#include "engine/reflect/type_builder.h"
#include "game/presentation/camera_movement.h"
#include "game/presentation/change_alpha.h"
#include "game/presentation/desertwindmil.h"
#include "game/presentation/destroy_object.h"
#include "game/presentation/rotate.h"
#include "game/presentation/key_rebinding.h"
#include "game/presentation/settings_screen.h"
#include "game/presentation/speedometer.h"
#include "game/presentation/stoppopup.h"
#include "game/presentation/test.h"
#include "game/presentation/texture_offset.h"
#include "game/presentation/tool_tip.h"
#include "game/presentation/touch_rotation.h"
#include "game/presentation/tutorial_lessons.h"

namespace torvane::game {

// Each call pairs a class with a name, so a new component of this subsystem needs both its header
// above and a line here. The calls don't use one another's results.
void RegisterPresentationTypes() {
  engine::RegisterComponent<CameraMovement>("CameraMovement");
  engine::RegisterComponent<TouchRotation>("TouchRotation");
  // The names repeat the class names letter for letter, including the lowercase ones here and in
  // stoppopup; a renamed class needs its string considered separately, since the compiler does not
  // compare the two.
  engine::RegisterComponent<rotate>("rotate");
  engine::RegisterComponent<Desertwindmil>("Desertwindmil");
  engine::RegisterComponent<TextureOffset>("TextureOffset");
  engine::RegisterComponent<ChangeAlpha>("ChangeAlpha");
  engine::RegisterComponent<DestroyObject>("DestroyObject");
  engine::RegisterComponent<stoppopup>("stoppopup");
  engine::RegisterComponent<ToolTip>("ToolTip");
  engine::RegisterComponent<Test>("Test");
  engine::RegisterComponent<Speedometer>("Speedometer");
  engine::RegisterComponent<SettingsScreen>("SettingsScreen");
  // This class is declared in key_rebinding.h, beside the rebinding functions it calls.
  engine::RegisterComponent<KeyBindingButton>("KeyBindingButton");
  engine::RegisterComponent<TutorialLessons>("TutorialLessons");
}

}  // namespace torvane::game
