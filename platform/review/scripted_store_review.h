#pragma once
#include <vector>

#include "platform/review/store_review.h"

namespace torvane::platform::review {

/// The store-review service of tests and scenarios: whether the service exists, whether a
/// request can be prepared and whether a launch succeeds follow switches; every call is
/// recorded. A launch without a prepared request fails, as the real service's does.
class ScriptedStoreReview final : public StoreReview {
 public:
  /// One recorded call.
  struct Call {
    enum class Kind { Request, Launch };
    Kind kind;
    /// Launches: the request it was given (0 for none).
    std::uint64_t infoId = 0;
    ReviewErrorCode result = ReviewErrorCode::NoError;
  };

  /// False: every call reports ServiceNotAvailable (as on a device without the store).
  void SetAvailable(bool available) { available_ = available; }
  void SetRequestSucceeds(bool ok) { requestSucceeds_ = ok; }
  void SetLaunchSucceeds(bool ok) { launchSucceeds_ = ok; }

  std::shared_ptr<ReviewOperation<std::shared_ptr<PlayReviewInfo>>> RequestReviewFlow() override;
  std::shared_ptr<ReviewOperation<ReviewLaunched>> LaunchReviewFlow(std::shared_ptr<PlayReviewInfo> info) override;

  const std::vector<Call>& Calls() const { return calls_; }
  /// Rating sheets shown so far.
  int SheetsShown() const { return sheetsShown_; }

 private:
  bool available_ = true;
  bool requestSucceeds_ = true;
  bool launchSucceeds_ = true;
  std::uint64_t nextId_ = 1;
  int sheetsShown_ = 0;
  std::vector<Call> calls_;
};

}  // namespace torvane::platform::review
