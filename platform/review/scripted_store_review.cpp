/*
 * Plays the store's answers from switches. Each call settles its outcome at once from the switches
 * as they stand, records it, and only then posts it through CompleteLater, so changing a switch
 * afterwards does not alter an operation already pending.
 */
#include "platform/review/scripted_store_review.h"

namespace torvane::platform::review {

std::shared_ptr<ReviewOperation<std::shared_ptr<PlayReviewInfo>>> ScriptedStoreReview::RequestReviewFlow() {
  auto op = std::make_shared<ReviewOperation<std::shared_ptr<PlayReviewInfo>>>();
  ReviewErrorCode error = ReviewErrorCode::NoError;
  std::shared_ptr<PlayReviewInfo> info;
  // Availability outranks the other switch. An id is used up only on success, so the first
  // prepared request gets 1 and 0 can stand for none in the record.
  if (!available_) error = ReviewErrorCode::ServiceNotAvailable;
  else if (!requestSucceeds_) error = ReviewErrorCode::ErrorRequestingFlow;
  else info = std::make_shared<PlayReviewInfo>(PlayReviewInfo{nextId_++});
  // Must come before the move below, which empties info.
  calls_.push_back({Call::Kind::Request, info ? info->id : 0, error});
  CompleteLater(op, error, std::move(info));
  return op;
}

std::shared_ptr<ReviewOperation<ReviewLaunched>> ScriptedStoreReview::LaunchReviewFlow(std::shared_ptr<PlayReviewInfo> info) {
  auto op = std::make_shared<ReviewOperation<ReviewLaunched>>();
  ReviewErrorCode error = ReviewErrorCode::NoError;
  if (!available_) error = ReviewErrorCode::ServiceNotAvailable;
  else if (!info) error = ReviewErrorCode::InvalidRequest;
  else if (!launchSucceeds_) error = ReviewErrorCode::ErrorLaunchingFlow;
  else ++sheetsShown_;
  calls_.push_back({Call::Kind::Launch, info ? info->id : 0, error});
  CompleteLater(op, error, ReviewLaunched{});
  return op;
}

}  // namespace torvane::platform::review
