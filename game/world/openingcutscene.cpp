/*
 * Plays the 3-2-1-go countdown and then hands over to the game. Enabling the component starts a
 * short delay, after which DelayMethod switches on the Animator. The Show and Hide steps are
 * registered as operations and each toggles one object; HideGo comes last and brings up the main
 * camera and canvas.
 */
#include "game/world/openingcutscene.h"

#include "engine/reflect/type_builder.h"

#include "engine/anim/animator.h"
#include "engine/log/log.h"
#include "game/gameplay/game_play_controller.h"
#include "game/world/world_support.h"

namespace torvane::game {

namespace {
constexpr double kStartDelay = 0.5;
}  // namespace

// The string matches the operation name in Register; keep the two the same when renaming.
void openingcutscene::OnEnable() { Invoke("DelayMethod", kStartDelay); }

void openingcutscene::DelayMethod() {
  if (auto* animator = GetComponent<engine::Animator>())
    animator->SetEnabled(true);
  else
    engine::Log::Errorf("openingcutscene on {}: no Animator on the object to run the countdown", gameObject()->Path());
}

// There is no matching step to show "three", so it has to be visible when the countdown begins.
void openingcutscene::HideThree() { world::SetShown(three, false); }
void openingcutscene::ShowTwo() { world::SetShown(two, true); }
void openingcutscene::HideTwo() { world::SetShown(two, false); }
void openingcutscene::ShowOne() { world::SetShown(one, true); }
void openingcutscene::HideOne() { world::SetShown(one, false); }
void openingcutscene::ShowGo() { world::SetShown(go, true); }

void openingcutscene::HideGo() {
  world::SetShown(go, false);
  GamePlayController* gpc = GamePlayController::instance.get();
  // Without a gameplay controller only the "go" object is hidden and no handover takes place.
  if (!gpc) return;
  world::SetShown(gpc->MainCamera, true);
  world::SetShown(gpc->maincanvas, true);
  if (engine::GameObject* pane = gpc->indicatorpane.get()) {
    // Only children 3 and 0 of the indicator pane are switched on, each if it exists: a pane with
    // two children gets just child 0.
    for (std::size_t child : {std::size_t{3}, std::size_t{0}})
      if (child < pane->transform().childCount()) pane->transform().GetChild(child)->gameObject().SetActive(true);
  }
  // Done last, after the main camera and canvas have been shown.
  world::SetShown(gpc->openingcutscene, false);
}

void openingcutscene::Register(engine::TypeBuilder<openingcutscene>& t) {
  using O = openingcutscene;
  t.Field("three", &O::three)
      .Field("two", &O::two)
      .Field("one", &O::one)
      .Field("go", &O::go)
      .Op("DelayMethod", &O::DelayMethod)
      .Op("HideThree", &O::HideThree)
      .Op("ShowTwo", &O::ShowTwo)
      .Op("HideTwo", &O::HideTwo)
      .Op("ShowOne", &O::ShowOne)
      .Op("HideOne", &O::HideOne)
      .Op("ShowGo", &O::ShowGo)
      .Op("HideGo", &O::HideGo);
}

}  // namespace torvane::game
