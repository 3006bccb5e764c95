#pragma once
#include <memory>

#include "engine/core/run_value.h"
#include "engine/scene/routine.h"
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"
#include "platform/review/store_review.h"

namespace torvane::game {

/// Asks the store-review service for its rating sheet, preparing the request as soon as its
/// scene starts, and opens the game's store page whenever the service reports an error on a
/// forced preparation or on a launch. First instance of a scene wins; not kept across scenes.
class InGameReviewManager : public engine::Component {
 public:
  /// The live review manager.
  static inline engine::ClassInstance<InGameReviewManager> Instance;

  void Awake() override;
  void Start() override;

  /// Starts the review flow (the rate control).
  void RateAndReview();
  /// Opens the game's page on the Android store.
  void DirectlyOpen();

  /// Prepares a review request; on an error opens the store page when `force` is set.
  engine::Routine InitReview(bool force);
  /// Prepares with force when nothing is prepared, launches, and uses the request up.
  engine::Routine LaunchReview();

  /// Whether a prepared request is waiting to be used.
  bool HasPreparedReview() const { return static_cast<bool>(_playReviewInfo); }

  static void Register(engine::TypeBuilder<InGameReviewManager>& t);

 private:
  platform::review::StoreReview* _reviewManager = nullptr;
  std::shared_ptr<platform::review::PlayReviewInfo> _playReviewInfo;
  engine::RoutineHandle _preparation;
};

}  // namespace torvane::game
