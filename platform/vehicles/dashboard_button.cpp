/*
 * Merges two sources of holding, screen pointers and code, into one pressed state and runs
 * listeners only when that merged state changes. Update refreshes the pointer half each frame,
 * Press and Release set the code half, and all of them go through Apply.
 */
#include "platform/vehicles/dashboard_button.h"

#include "engine/reflect/type_builder.h"

#include "engine/ui/persistent_calls.h"
#include "platform/vehicles/screen_pointers.h"

namespace torvane::platform {

using namespace torvane::engine;

// Only the code half changes. If a finger already holds the button, no listener runs, and lifting
// the finger later does not release it until Release is called.
void DashboardButton::Press() { Apply(byPointer_, true); }

void DashboardButton::Release() { Apply(byPointer_, false); }

void DashboardButton::Update() {
  bool held = false;
  for (const ScreenPointers::Pointer& p : ScreenPointers::Held())
    if (ScreenPointers::IsOver(p, *gameObject())) held = true;
  Apply(held, byCode_);
}

// A hidden or disabled control cannot stay held: the car would keep its gas on.
void DashboardButton::OnDisable() { Apply(false, false); }

void DashboardButton::Apply(bool byPointer, bool byCode) {
  // The flags are stored before any listener runs, so a listener that reads pressed() sees the new
  // state.
  const bool was = pressed();
  byPointer_ = byPointer;
  byCode_ = byCode;
  if (pressed() == was) return;
  if (pressed()) {
    PersistentCalls(onPressTargets, onPressMethods, onPressArguments).Invoke(*this, "onPress");
    pressListeners_.Invoke();
  } else {
    PersistentCalls(onReleaseTargets, onReleaseMethods, onReleaseArguments).Invoke(*this, "onRelease");
    releaseListeners_.Invoke();
  }
}

void DashboardButton::Register(TypeBuilder<DashboardButton>& t) {
  t.Field("onPressTargets", &DashboardButton::onPressTargets)
      .Field("onPressMethods", &DashboardButton::onPressMethods)
      .Field("onPressArguments", &DashboardButton::onPressArguments)
      .Field("onReleaseTargets", &DashboardButton::onReleaseTargets)
      .Field("onReleaseMethods", &DashboardButton::onReleaseMethods)
      .Field("onReleaseArguments", &DashboardButton::onReleaseArguments)
      .Op("Press", &DashboardButton::Press)
      .Op("Release", &DashboardButton::Release);
}

namespace {
}

}  // namespace torvane::platform
