#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace torvane::game {

/// What the two timed loading screens share: a bar that fills over `waitTime` seconds of scaled
/// time from 0.2, a mirroring slider, a percentage, a tip that follows the fill, a random
/// background, and the privacy notice's Continue. The bar is a timer, not real progress; each
/// screen decides what happens when it is full.
class LoadingScreen : public engine::Component {
 public:
  using ObjectRef = engine::Ref<engine::GameObject>;

  /// The progress bar; its fill amount is the screen's fill.
  engine::Ref<engine::Image> cooldown;
  /// The bar is filling; set in the scene, cleared when the bar is full.
  bool coolingDown = false;
  /// Seconds for a full bar (0 to 1).
  float waitTime = 30;
  /// Mirrors the fill.
  engine::Ref<engine::Slider> carslider;
  engine::Ref<engine::Text> textComponent;
  engine::Ref<engine::Text> textpercentage;
  /// One is shown at random at start, until the first frame's fill tip replaces it.
  std::vector<std::string> textOptions;
  /// One is shown at random each time the screen is enabled.
  std::vector<ObjectRef> backgrounds;
  /// The privacy notice with its Continue button and link.
  ObjectRef PrivacyPolicyPanel;

  static constexpr float kStartFill = 0.2f;

  void OnEnable() override;
  void Start() override;
  void Update() override;

  /// Stores "Privacy" = 1 and loads "MainMenu".
  void OnClickContinueBtn();

  /// The fill, from the bar (a screen without one keeps its own).
  float Fill() const;
  /// Percentage shown for a fill: fill × 100 rounded to the nearest integer, halves to even.
  static int Percent(float fill);

 protected:
  /// The tip for fill f, or nothing where the tip stays as it was (at or below 0.1 and exactly
  /// at 0.3, 0.6 or 0.9).
  virtual std::optional<std::string_view> TipFor(double f) const = 0;
  /// The percentage label's text.
  virtual std::string PercentText(int percent) const = 0;
  /// Runs once, when the bar is full.
  virtual void Complete() = 0;

  /// The band of the tip table for fill f: 0 to 3, or -1 where the tip stays.
  static int TipBand(double f);

  template <class T>
  static void RegisterLoadingFields(engine::TypeBuilder<T>& t);

 private:
  void SetFill(float fill);
  float ownFill_ = 0;
};

}  // namespace torvane::game
