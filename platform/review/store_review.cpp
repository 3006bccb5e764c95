/*
 * Finds the run's review service in the run context and delivers its answers. Implementations
 * create an operation, pass it to CompleteLater and return it while it is still pending; the
 * posted task fills it in on the main thread.
 */
#include "platform/review/store_review.h"

#include "engine/core/main_thread.h"
#include "engine/core/run_context.h"

namespace torvane::platform::review {

std::string_view ToString(ReviewErrorCode code) {
  switch (code) {
    case ReviewErrorCode::NoError: return "NoError";
    case ReviewErrorCode::ServiceNotAvailable: return "ServiceNotAvailable";
    case ReviewErrorCode::ErrorRequestingFlow: return "ErrorRequestingFlow";
    case ReviewErrorCode::InvalidRequest: return "InvalidRequest";
    case ReviewErrorCode::ErrorLaunchingFlow: return "ErrorLaunchingFlow";
  }
  return "Unknown";
}

StoreReview& StoreReview::Current() { return engine::RunContext::Current().Get<StoreReview>(); }

void StoreReview::SetCurrent(StoreReview* service) {
  // Installing needs a current run context, while removing does nothing when there is none, so
  // teardown code may pass null late.
  if (service) engine::RunContext::Current().Provide<StoreReview>(*service);
  else if (auto* context = engine::RunContext::CurrentOrNull()) context->Withdraw<StoreReview>();
}

template <class T>
void StoreReview::CompleteLater(const std::shared_ptr<ReviewOperation<T>>& op, ReviewErrorCode error, T result) {
  // The task holds its own reference to the operation, so the caller may drop its copy first. The
  // lambda is mutable so that the stored result can be moved out.
  engine::MainThread::Post([op, error, result = std::move(result)]() mutable { op->Complete(error, std::move(result)); });
}

// The template's body is visible only here, so a service with another result type needs its own
// instantiation or it will not link.
template void StoreReview::CompleteLater(const std::shared_ptr<ReviewOperation<std::shared_ptr<PlayReviewInfo>>>&,
                                         ReviewErrorCode, std::shared_ptr<PlayReviewInfo>);
template void StoreReview::CompleteLater(const std::shared_ptr<ReviewOperation<ReviewLaunched>>&, ReviewErrorCode,
                                         ReviewLaunched);

}  // namespace torvane::platform::review
