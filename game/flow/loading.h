#pragma once
#include "game/flow/loading_screen.h"

namespace torvane::game {

/// The launch loading screen: when full it opens the privacy notice until the notice has been
/// accepted once, otherwise the menu.
class Loading : public LoadingScreen {
 public:
  /// The screen's own panel, hidden when the privacy notice opens.
  ObjectRef loadingpanel;

  /// Opens the privacy-policy web page.
  void OpenPrivayPolicyLink();

  static void Register(engine::TypeBuilder<Loading>& t);

  /// The launch screen's tips by band of the fill (see TipBand).
  static constexpr std::string_view kTips[4] = {
      "Tighten your seatbelt, the race is about to begin!", "Fueling up... get ready to burn rubber!",
      "Adjusting mirrors for the perfect drift!", "Checking tire pressure... smooth ride ahead!"};
  static std::optional<std::string_view> Tip(double f);

 protected:
  std::optional<std::string_view> TipFor(double f) const override { return Tip(f); }
  std::string PercentText(int percent) const override;
  void Complete() override;
};

}  // namespace torvane::game
