/*
 * Maps two keys to the guidance line's Stop and Draw, and does nothing while navmeshDraw is unset.
 */
#include "game/world/draw_and_stop_inputs.h"

#include "engine/reflect/type_builder.h"

#include "engine/input/input.h"
#include "game/world/navmesh_path_draw.h"

namespace torvane::game {

void DrawAndStopInputs::Update() {
  NavmeshPathDraw* draw = navmeshDraw.get();
  if (!draw) return;
  // Stop is handled before Draw, so pressing both keys in one frame leaves the line drawn.
  if (engine::Input::GetKeyDown(engine::Key::S)) draw->Stop();
  if (engine::Input::GetKeyDown(engine::Key::A)) draw->Draw();
}

void DrawAndStopInputs::Register(engine::TypeBuilder<DrawAndStopInputs>& t) {
  t.Field("navmeshDraw", &DrawAndStopInputs::navmeshDraw);
}

}  // namespace torvane::game
