#pragma once
#include <cstdint>
#include <memory>
#include <string_view>

namespace torvane::platform::review {

/// How a store-review operation ended.
enum class ReviewErrorCode {
  NoError,
  /// The device has no store app, or the service is not offered on this platform.
  ServiceNotAvailable,
  /// The service refused to prepare a review request.
  ErrorRequestingFlow,
  /// The launch was asked for without a prepared request.
  InvalidRequest,
  /// The service could not show its rating sheet.
  ErrorLaunchingFlow,
};

/// The error's name for log lines ("ErrorLaunchingFlow").
std::string_view ToString(ReviewErrorCode code);

/// A prepared review request: the service's permission to show its sheet once.
struct PlayReviewInfo {
  std::uint64_t id = 0;
};

/// An operation that completes on the main thread at the start of a later frame; callers poll
/// `isDone` once per frame. The result is shared by the service and the caller, so either
/// may go away first.
template <class T>
class ReviewOperation {
 public:
  bool isDone() const { return done_; }
  ReviewErrorCode Error() const { return error_; }
  /// The operation's result; null or empty until done, and after an error.
  const T& GetResult() const { return result_; }

  void Complete(ReviewErrorCode error, T result) {
    error_ = error;
    result_ = std::move(result);
    done_ = true;
  }

 private:
  bool done_ = false;
  ReviewErrorCode error_ = ReviewErrorCode::NoError;
  T result_{};
};

/// Nothing but success or an error: the launch's outcome.
struct ReviewLaunched {};

/// The store-review service: prepares a review request, then launches the rating sheet with
/// it. Both operations are asynchronous and never fail by throwing; the outcome is in the
/// operation's error code. Main thread only.
class StoreReview {
 public:
  virtual ~StoreReview() = default;

  /// Asks for a review request.
  virtual std::shared_ptr<ReviewOperation<std::shared_ptr<PlayReviewInfo>>> RequestReviewFlow() = 0;
  /// Shows the rating sheet for a prepared request; a null request is an error.
  virtual std::shared_ptr<ReviewOperation<ReviewLaunched>> LaunchReviewFlow(std::shared_ptr<PlayReviewInfo> info) = 0;

  /// The run's service; throws engine::MissingService when none is installed.
  static StoreReview& Current();
  /// Installs the run's service (not owned); null removes it.
  static void SetCurrent(StoreReview* service);

 protected:
  /// Completes `op` at the start of the next frame, as the service's answer arrives.
  template <class T>
  static void CompleteLater(const std::shared_ptr<ReviewOperation<T>>& op, ReviewErrorCode error, T result);
};

}  // namespace torvane::platform::review
