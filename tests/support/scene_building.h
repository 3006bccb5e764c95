/*
 * Label and Bar both build their object through Make, then attach one component and return that
 * component, not the object.
 */
#pragma once
// Building test scenes by hand: the objects and interface pieces the fixtures put together.
#include <string>

#include "engine/scene/game_object.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace torvane::test_support {

struct SceneBuilding {
  static engine::GameObject* Make(const std::string& name, engine::GameObject* parent = nullptr, bool active = true) {
    engine::GameObject* o = engine::GameObject::Create(name);
    // Linked before SetActive, so the flag is applied with the object already under its parent; a
    // null parent skips this.
    if (parent) o->transform().SetParent(&parent->transform());
    o->SetActive(active);
    return o;
  }
  static engine::Text* Label(const std::string& name, engine::GameObject* parent) {
    return Make(name, parent)->AddComponent<engine::Text>();
  }
  static engine::Image* Bar(const std::string& name, engine::GameObject* parent, bool active = true) {
    // With active false, the image is added after its object was switched off.
    return Make(name, parent, active)->AddComponent<engine::Image>();
  }
};

}  // namespace torvane::test_support
