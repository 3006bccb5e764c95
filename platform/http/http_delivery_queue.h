#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "platform/http/http_client.h"

namespace torvane::platform {

/// The finished requests of an HTTP back end, waiting for its Poll: both the desktop's and the
/// browser's clients queue here (early failures included) and hand results out the same way.
class HttpDeliveryQueue {
 public:
  using Callback = std::function<void(const HttpResult&)>;

  /// Queues request `id`'s result; `code` is the back end's own failure code for the log's
  /// change detection (-1 when it has none).
  void Push(uint64_t id, std::string url, Callback done, HttpResult result, int code = -1);
  /// Queues a failure found before any transfer started, as a ConnectionError; returns `id`.
  uint64_t FailEarly(uint64_t id, std::string url, Callback done, std::string why);
  /// Runs the callbacks of requests with ids below `nextId`, oldest first, logging failures
  /// (one line per change of failure). Requests started by these callbacks have larger ids and
  /// wait for a later call; a callback may Clear the queue, which ends the delivery.
  void Deliver(uint64_t nextId);
  /// Drops every queued result; its callback never runs.
  void Clear() { ready_.clear(); }
  std::size_t size() const { return ready_.size(); }

 private:
  struct Finished {
    uint64_t id;
    std::string url;
    Callback done;
    HttpResult result;
    int code;
  };
  void Report(const Finished& f);

  std::deque<Finished> ready_;
  std::string lastFailure_;
};

/// Whether `seconds` may be a request's `what` ("time-out", "connect time-out"): finite, above 0
/// and at most a day. A refusal is logged, saying the `keeping` seconds stay.
bool UsableHttpTimeout(std::string_view what, double seconds, double keeping);

}  // namespace torvane::platform
