#pragma once
#include <vector>

#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::game {

/// A pedestrian that the player's vehicle knocks out: one of its figures is chosen at creation;
/// a hit stops its walk and pose, may let it fall, and it is gone 2 s later.
class CharacterEnabler : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> characterList;

  void Awake() override;
  void OnTriggerEnter(engine::Collider& other) override;
  /// Its own delayed call: the pedestrian leaves the scene.
  void HideChar();

  int chosen() const { return c; }

  static void Register(engine::TypeBuilder<CharacterEnabler>& t);

 private:
  int c = 0;
};

}  // namespace torvane::game
