#pragma once
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"
#include "engine/ui/text.h"

namespace torvane::game {

/// Offers the mission of a free-roam pick-up once the player's vehicle has picked it: the
/// vehicle's pick-up rule hides the pick-up, and this shows the offer panel (with its accept and
/// decline buttons) and the mission's description.
class ChallengeOffer : public engine::Component {
 public:
  engine::Ref<engine::GameObject> offerPanel;
  engine::Ref<engine::Text> offerText;

  void OnDisable() override;

  static void Register(engine::TypeBuilder<ChallengeOffer>& t);
};

}  // namespace torvane::game
