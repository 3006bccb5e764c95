#pragma once
#include "platform/review/store_review.h"

namespace torvane::platform::review {

/// The desktop has no store-review service: every request and launch reports
/// ServiceNotAvailable, so callers fall back to opening the store page.
class DesktopStoreReview final : public StoreReview {
 public:
  std::shared_ptr<ReviewOperation<std::shared_ptr<PlayReviewInfo>>> RequestReviewFlow() override;
  std::shared_ptr<ReviewOperation<ReviewLaunched>> LaunchReviewFlow(std::shared_ptr<PlayReviewInfo> info) override;
};

}  // namespace torvane::platform::review
