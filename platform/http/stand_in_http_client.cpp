#include "platform/http/stand_in_http_client.h"

#include <utility>

namespace torvane::platform {

bool StandInHttpClient::IsStandIn(std::string_view url) { return url.starts_with("torvane-adverts://"); }

uint64_t StandInHttpClient::Get(std::string url, std::function<void(const HttpResult&)> done) {
  if (!IsStandIn(url)) return network_->Get(std::move(url), std::move(done));
  const uint64_t id = nextLocal_++;
  local_.push_back({id, std::move(done)});
  return id;
}

void StandInHttpClient::Poll() {
  // Only what was queued before this poll: a callback that asks again is answered next time.
  std::deque<Local> due;
  due.swap(local_);
  for (Local& l : due) {
    HttpResult ok;
    ok.outcome = HttpResult::Outcome::Success;
    ok.status = 200;
    ok.body = "ok";
    if (l.done) l.done(ok);
  }
  network_->Poll();
}

void StandInHttpClient::CancelAll() {
  local_.clear();
  network_->CancelAll();
}

}  // namespace torvane::platform
