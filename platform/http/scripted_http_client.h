#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/http/http_client.h"

namespace torvane::platform {

/// HttpClient for scenario runs and tests: no network, the answer follows a switch.
class ScriptedHttpClient final : public HttpClient {
 public:
  /// Offline makes later completions fail as an unreachable host would.
  void SetOnline(bool online) { online_ = online; }

  /// Completes at the next Poll: Success with status 200 when online, ConnectionError when offline.
  uint64_t Get(std::string url, std::function<void(const HttpResult&)> done) override;
  void Poll() override;
  void CancelAll() override { queued_.clear(); }
  size_t Pending() const override { return queued_.size(); }

  /// Every URL asked for, oldest first.
  const std::vector<std::string>& Requests() const { return requests_; }

 private:
  struct Queued {
    uint64_t id;
    std::function<void(const HttpResult&)> done;
  };

  bool online_ = true;
  uint64_t nextId_ = 1;
  std::deque<Queued> queued_;
  std::vector<std::string> requests_;
};

}  // namespace torvane::platform
