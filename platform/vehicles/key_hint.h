#pragma once
#include <string>

#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::platform {

/// Names the keys of one input binding after the hint text on its object's label, on the
/// desktop only ("Hold to accelerate" gains a line "(Up, W)"); phones keep the text
/// as the scene wrote it. `binding` is a name as InputBindings::KeysOf takes it ("Vertical+",
/// "Horizontal-", "Nitrous", a control). Follows the bindings when the player rebinds a key.
class KeyHint : public engine::Component {
 public:
  std::string binding;

  void Awake() override;
  void Update() override;

  static void Register(engine::TypeBuilder<KeyHint>& t);

 private:
  void Refresh();
  std::string base_;
  bool haveBase_ = false;
  unsigned shownGeneration_ = 0;
};

}  // namespace torvane::platform
