#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/http/http_client.h"

namespace torvane::platform {

/// The address at which the desktop's advert stand-in answers: it runs inside the game, so asking
/// it needs no network and it is there whenever the game is.
inline constexpr std::string_view kAdvertStandInStatus = "torvane-adverts://status";

/// The desktop's HTTP client: requests for the advert stand-in are answered here, everything else
/// goes to the real client it wraps.
class StandInHttpClient final : public HttpClient {
 public:
  explicit StandInHttpClient(std::unique_ptr<HttpClient> network) : network_(std::move(network)) {}

  /// A stand-in address completes at the next Poll with status 200; others go to the network.
  uint64_t Get(std::string url, std::function<void(const HttpResult&)> done) override;
  void Poll() override;
  void CancelAll() override;
  size_t Pending() const override { return local_.size() + network_->Pending(); }

  /// Whether the address names the stand-in (rather than a host on the network).
  static bool IsStandIn(std::string_view url);

 private:
  struct Local {
    uint64_t id;
    std::function<void(const HttpResult&)> done;
  };
  std::unique_ptr<HttpClient> network_;
  std::deque<Local> local_;
  // Far from the wrapped client's ids, so the two never name the same request.
  uint64_t nextLocal_ = uint64_t{1} << 62;
};

}  // namespace torvane::platform
