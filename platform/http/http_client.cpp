#include "platform/http/http_client.h"

#include <atomic>

#include "platform/http/curl_http_client.h"

namespace torvane::platform {
namespace {
std::atomic<HttpClient*> g_current{nullptr};
}  // namespace

std::string_view ToString(HttpResult::Outcome outcome) {
  switch (outcome) {
    case HttpResult::Outcome::Success: return "Success";
    case HttpResult::Outcome::ConnectionError: return "ConnectionError";
    case HttpResult::Outcome::ProtocolError: return "ProtocolError";
    case HttpResult::Outcome::DataProcessingError: return "DataProcessingError";
  }
  return "Unknown";
}

HttpClient& HttpClient::Current() {
  if (HttpClient* set = g_current.load()) return *set;
  // Created on first use so that runs which never touch the network never start libcurl.
  static CurlHttpClient fallback;
  return fallback;
}

void HttpClient::SetCurrent(HttpClient* client) { g_current.store(client); }

}  // namespace torvane::platform
