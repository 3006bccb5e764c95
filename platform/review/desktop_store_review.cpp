/*
 * Hands back operations that are still pending and later complete with ServiceNotAvailable, so
 * callers poll them as they would with a working service.
 */
#include "platform/review/desktop_store_review.h"

namespace torvane::platform::review {

std::shared_ptr<ReviewOperation<std::shared_ptr<PlayReviewInfo>>> DesktopStoreReview::RequestReviewFlow() {
  auto op = std::make_shared<ReviewOperation<std::shared_ptr<PlayReviewInfo>>>();
  CompleteLater(op, ReviewErrorCode::ServiceNotAvailable, std::shared_ptr<PlayReviewInfo>());
  return op;
}

// The request is ignored, so even a null one ends in ServiceNotAvailable, not InvalidRequest.
std::shared_ptr<ReviewOperation<ReviewLaunched>> DesktopStoreReview::LaunchReviewFlow(std::shared_ptr<PlayReviewInfo>) {
  auto op = std::make_shared<ReviewOperation<ReviewLaunched>>();
  CompleteLater(op, ReviewErrorCode::ServiceNotAvailable, ReviewLaunched{});
  return op;
}

}  // namespace torvane::platform::review
