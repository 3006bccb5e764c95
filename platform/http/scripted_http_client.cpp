#include "platform/http/scripted_http_client.h"

#include <utility>

namespace torvane::platform {

uint64_t ScriptedHttpClient::Get(std::string url, std::function<void(const HttpResult&)> done) {
  requests_.push_back(std::move(url));
  const uint64_t id = nextId_++;
  queued_.push_back({id, std::move(done)});
  return id;
}

void ScriptedHttpClient::Poll() {
  // The state at completion time decides, like a real request that is in flight when the link drops.
  HttpResult result;
  if (online_) {
    result.outcome = HttpResult::Outcome::Success;
    result.status = 200;
  } else {
    result.outcome = HttpResult::Outcome::ConnectionError;
    result.error = "Cannot connect to destination host";
  }
  // Requests made by these callbacks wait for the next Poll, as they would on a real client.
  const uint64_t limit = nextId_;
  while (!queued_.empty() && queued_.front().id < limit) {
    Queued q = std::move(queued_.front());
    queued_.pop_front();
    if (q.done) q.done(result);
  }
}

}  // namespace torvane::platform
