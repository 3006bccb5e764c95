#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/http/http_client.h"

namespace torvane::platform {

/// HttpClient over the browser's fetch (Emscripten's fetch API): the browser verifies
/// certificates and follows redirects; http/https only. Completions arrive between frames and are
/// handed out by Poll, as the desktop's libcurl client does.
class FetchHttpClient final : public HttpClient {
 public:
  static constexpr double kDefaultTimeoutSeconds = 30.0;
  static constexpr size_t kDefaultMaxBodyBytes = 8u << 20;

  FetchHttpClient();
  /// Unfinished requests are aborted without running their callbacks.
  ~FetchHttpClient() override;
  FetchHttpClient(const FetchHttpClient&) = delete;
  FetchHttpClient& operator=(const FetchHttpClient&) = delete;

  uint64_t Get(std::string url, std::function<void(const HttpResult&)> done) override;
  void Poll() override;
  void CancelAll() override;
  size_t Pending() const override;

  /// Whole-request limit for requests started afterwards; non-positive or non-finite values are refused.
  void SetTimeoutSeconds(double seconds);
  /// A larger body fails the request with DataProcessingError.
  void SetMaxBodyBytes(size_t bytes);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace torvane::platform
