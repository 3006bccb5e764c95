#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace torvane::platform {

/// How one HTTP request ended, as the game's network checks read it.
struct HttpResult {
  /// Transport failures, HTTP error statuses and body failures are told apart.
  enum class Outcome { Success, ConnectionError, ProtocolError, DataProcessingError };
  Outcome outcome = Outcome::ConnectionError;
  /// The final HTTP status; 0 when no response arrived.
  long status = 0;
  std::string body;
  /// Human-readable reason when the outcome is not Success.
  std::string error;
};

/// The outcome's name for log lines ("ConnectionError").
std::string_view ToString(HttpResult::Outcome outcome);

/// Non-blocking HTTP GET: requests run in the background, completions are handed out by Poll.
/// Used from the main thread only.
class HttpClient {
 public:
  virtual ~HttpClient() = default;

  /// Starts a GET; `done` runs once, inside a later Poll. Returns the request id (never 0).
  virtual uint64_t Get(std::string url, std::function<void(const HttpResult&)> done) = 0;
  /// Advances the transfers and runs the callbacks of finished ones; call once per frame on the main thread.
  virtual void Poll() = 0;
  /// Drops every unfinished request; their callbacks never run.
  virtual void CancelAll() = 0;
  /// Requests whose callback has not run yet.
  virtual size_t Pending() const = 0;

  /// The process-wide client: the one set by SetCurrent, otherwise a lazily created CurlHttpClient.
  static HttpClient& Current();
  /// Replaces the process-wide client (not owned); nullptr returns to the default one.
  static void SetCurrent(HttpClient* client);
};

}  // namespace torvane::platform
