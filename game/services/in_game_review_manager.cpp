/*
 * Keeps one prepared review request ready and spends it when a rating is asked for. Start runs
 * InitReview without force, which stores its result in _playReviewInfo; LaunchReview uses that
 * result, or first prepares again with force, and then clears it. The next rating therefore needs
 * a fresh preparation.
 */
#include "game/services/in_game_review_manager.h"

#include "engine/reflect/type_builder.h"

#include "engine/app/application.h"
#include "engine/log/log.h"
#include "game/services/store_links.h"

namespace torvane::game {

using engine::Log;
using platform::review::ReviewErrorCode;

void InGameReviewManager::Awake() {
  // A second instance destroys its whole game object, not just this component, and leaves Instance
  // pointing at the first.
  if (InGameReviewManager* live = Instance.get(); live && live != this) {
    engine::Destroy(gameObject());
    return;
  }
  Instance = this;
}

void InGameReviewManager::Start() { _preparation = StartCoroutine(InitReview(false)); }

engine::Routine InGameReviewManager::InitReview(bool force) {
  if (!_reviewManager) _reviewManager = &platform::review::StoreReview::Current();
  const auto request = _reviewManager->RequestReviewFlow();
  engine::WaitUntil answered{[request] { return request->isDone(); }};
  co_await std::move(answered);
  if (request->Error() == ReviewErrorCode::NoError) {
    _playReviewInfo = request->GetResult();
    co_return;
  }
  Log::Errorf("The review request could not be prepared: {}", platform::review::ToString(request->Error()));
  // The unforced preparation at start only logs its error, so no store page opens before the
  // player has asked to rate.
  if (force) DirectlyOpen();
}

void InGameReviewManager::RateAndReview() { StartCoroutine(LaunchReview()); }

engine::Routine InGameReviewManager::LaunchReview() {
  if (!_playReviewInfo) {
    // The preparation from Start may still be waiting; stopping it keeps its late answer from
    // storing a second request beside the forced one.
    if (_preparation) {
      StopCoroutine(_preparation);
      _preparation = {};
    }
    co_await InitReview(true);
  }
  if (!_reviewManager) _reviewManager = &platform::review::StoreReview::Current();
  const auto launch = _reviewManager->LaunchReviewFlow(_playReviewInfo);
  engine::WaitUntil answered{[launch] { return launch->isDone(); }};
  co_await std::move(answered);
  // A prepared request shows the sheet once at most.
  _playReviewInfo = nullptr;
  if (launch->Error() != ReviewErrorCode::NoError) {
    Log::Errorf("The review could not be launched: {}", platform::review::ToString(launch->Error()));
    DirectlyOpen();
  }
}

void InGameReviewManager::DirectlyOpen() {
  const std::string page = AndroidStorePage();
  Log::Info("Opening the store page " + page);
  engine::Application::OpenURL(page);
}

void InGameReviewManager::Register(engine::TypeBuilder<InGameReviewManager>& t) {
  using R = InGameReviewManager;
  t.Op("RateAndReview", &R::RateAndReview)
      .Op("DirectlyOpen", &R::DirectlyOpen)
      .ClassWideInstance("Instance", &R::Instance);
}

}  // namespace torvane::game
