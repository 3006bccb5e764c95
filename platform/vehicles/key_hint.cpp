/*
 * Awake saves the label's text as the scene wrote it, and Refresh rebuilds the label from that
 * copy, so key lists never pile up after repeated rebinding. Update polls a generation number and
 * refreshes only when it differs.
 */
#include "platform/vehicles/key_hint.h"

#include "engine/reflect/type_builder.h"

#include "engine/app/application.h"
#include "engine/input/input.h"
#include "engine/ui/text.h"

namespace torvane::platform {

using namespace torvane::engine;

void KeyHint::Awake() {
  if (const Text* label = GetComponent<Text>()) {
    base_ = label->text;
    haveBase_ = true;
  }
  Refresh();
}

void KeyHint::Update() {
  if (shownGeneration_ != Input::bindingsGeneration()) Refresh();
}

void KeyHint::Refresh() {
  // Recorded before the early return, so a hint with nothing to show does not retry every frame.
  shownGeneration_ = Input::bindingsGeneration();
  Text* label = GetComponent<Text>();
  if (!label || !haveBase_ || Application::isMobilePlatform()) return;
  std::string keys;
  for (Key k : Input::bindings().KeysOf(binding)) keys += (keys.empty() ? "" : ", ") + std::string(KeyLabel(k));
  label->text = keys.empty() ? base_ : base_ + "\n(" + keys + ")";
}

void KeyHint::Register(TypeBuilder<KeyHint>& t) { t.Field("binding", &KeyHint::binding); }

}  // namespace torvane::platform
