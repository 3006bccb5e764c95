/*
 * Holds finished HTTP results in the order they were queued until a client's Poll hands them to
 * their callbacks. Push and FailEarly append at the back; Deliver takes from the front and passes
 * each result through Report, which thins out repeated failure lines.
 */
#include "platform/http/http_delivery_queue.h"

#include <cmath>
#include <utility>

#include "engine/log/log.h"

namespace torvane::platform {

namespace {
constexpr double kMaxSeconds = 24.0 * 60.0 * 60.0;
}

void HttpDeliveryQueue::Push(uint64_t id, std::string url, Callback done, HttpResult result, int code) {
  ready_.push_back({id, std::move(url), std::move(done), std::move(result), code});
}

uint64_t HttpDeliveryQueue::FailEarly(uint64_t id, std::string url, Callback done, std::string why) {
  HttpResult r;
  r.outcome = HttpResult::Outcome::ConnectionError;
  r.error = std::move(why);
  Push(id, std::move(url), std::move(done), std::move(r));
  return id;
}

// With nextId 4, ids 1 to 3 go out; a request made by a callback gets id 4 or more and, if it
// fails at once, stops the loop instead of prolonging it.
void HttpDeliveryQueue::Deliver(uint64_t nextId) {
  while (!ready_.empty() && ready_.front().id < nextId) {
    Finished f = std::move(ready_.front());
    // Popped before the callback runs, so the callback may Clear the queue while `f` stays intact.
    ready_.pop_front();
    Report(f);
    if (f.done) f.done(f.result);
  }
}

void HttpDeliveryQueue::Report(const Finished& f) {
  const HttpResult& r = f.result;
  if (r.outcome == HttpResult::Outcome::Success) {
    // Forgetting the key here lets the same failure be logged again after a recovery.
    lastFailure_.clear();
    return;
  }
  // A connectivity check repeats every few seconds; one line per change of failure is enough.
  // The key leaves out the back end's text, which may carry elapsed times.
  std::string key = fmt::format("{} {} {} {}", f.url, ToString(r.outcome), r.status, f.code);
  // Only the latest key is kept, so two URLs failing in turn log every time.
  if (key == lastFailure_) return;
  engine::Log::Warningf("HTTP GET {} failed ({}): {}", f.url, ToString(r.outcome), r.error);
  lastFailure_ = std::move(key);
}

bool UsableHttpTimeout(std::string_view what, double seconds, double keeping) {
  if (std::isfinite(seconds) && seconds > 0.0 && seconds <= kMaxSeconds) return true;
  engine::Log::Warningf("HTTP: {} of {} s refused (must be above 0 and at most {} s); keeping {} s", what, seconds,
                        kMaxSeconds, keeping);
  return false;
}

}  // namespace torvane::platform
