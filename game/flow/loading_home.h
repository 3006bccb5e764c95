#pragma once
#include <string>

#include "game/flow/loading_screen.h"

namespace torvane::game {

/// The loading screen of the menu and of every level scene: from the menu it loads the chosen
/// career scene or the free-roam scene; from a level it loads the menu, and in the second
/// stage asks for the banners that a new player's first launch skipped.
class LoadingHome : public LoadingScreen {
 public:
  /// The scene that was active when the screen started.
  std::string currentScene;

  void Start() override;
  /// Opens the shared privacy link of the game values.
  void OpenPrivayPolicyLink();

  static void Register(engine::TypeBuilder<LoadingHome>& t);

  /// The menu and level screens' tips by band of the fill (see TipBand).
  static constexpr std::string_view kTips[4] = {
      "Calibrating engines... prepare for high speed!", "Fine-tuning your car... victory is just around the corner",
      "Mapping the track... corners and curves await!", "Your rivals are warming up... are you ready to overtake?"};
  static std::optional<std::string_view> Tip(double f);

 protected:
  std::optional<std::string_view> TipFor(double f) const override { return Tip(f); }
  std::string PercentText(int percent) const override;
  void Complete() override;

 private:
  void LoadChosenScene();
};

}  // namespace torvane::game
