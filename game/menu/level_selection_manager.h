#pragma once
#include <vector>

#include "engine/core/run_value.h"
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::game {

/// The level list of the menu: levels 0 up to the next unplayed one are clickable and that one
/// is highlighted; choosing one writes the hand-over keys the level scene reads.
///
/// "LevelCount" can read 16 (a skip from the last level) or hold a value no writer produces;
/// the highlight and the clickable range stay within the buttons whatever it holds: 16 or more
/// makes every button clickable and highlights none, below 0 counts as 0.
class LevelSelectionManager : public engine::Component {
 public:
  /// The live level list.
  static inline engine::ClassInstance<LevelSelectionManager> Instance;

  /// One button per level, index = level number; each carries its highlight animator.
  std::vector<engine::Ref<engine::GameObject>> _levelButtons;
  /// "LevelCount" as read when the panel first started.
  int _totalCompletedLevel = 0;
  /// The level chosen last.
  int _currentSelectedLevel = 0;

  void Awake() override;
  /// The panel's first start: the stored progress, the highlight and the clickable range.
  void Start() override;
  /// Makes the buttons of levels 0 to _totalCompletedLevel clickable.
  void CheckLevelUnlocking();
  /// Chooses a level (each button passes its own number).
  void onClickLevel(int lvl_no);

  /// The button index the highlight goes to, or -1 for none.
  int HighlightedButton() const;
  /// One past the last clickable button.
  int ClickableEnd() const;

  static void Register(engine::TypeBuilder<LevelSelectionManager>& t);
};

}  // namespace torvane::game
