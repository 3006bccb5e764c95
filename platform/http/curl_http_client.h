#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/http/http_client.h"

namespace torvane::platform {

/// HttpClient over a libcurl multi handle: certificates verified, http/https only, redirects followed.
class CurlHttpClient final : public HttpClient {
 public:
  static constexpr double kDefaultTimeoutSeconds = 30.0;
  static constexpr double kDefaultConnectTimeoutSeconds = 10.0;
  static constexpr int kMaxRedirects = 5;
  static constexpr size_t kDefaultMaxBodyBytes = 8u << 20;

  CurlHttpClient();
  /// Unfinished requests are dropped without running their callbacks.
  ~CurlHttpClient() override;
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  uint64_t Get(std::string url, std::function<void(const HttpResult&)> done) override;
  void Poll() override;
  void CancelAll() override;
  size_t Pending() const override;

  /// Whole-request limit for requests started afterwards; non-positive or non-finite values are refused.
  void SetTimeoutSeconds(double seconds);
  /// Connection-setup limit for requests started afterwards (never longer than the whole-request limit).
  void SetConnectTimeoutSeconds(double seconds);
  /// A larger body fails the request with DataProcessingError.
  void SetMaxBodyBytes(size_t bytes);
  /// PEM file of trusted certificate authorities; empty uses the system store.
  void SetCaCertificateFile(std::string path);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace torvane::platform
