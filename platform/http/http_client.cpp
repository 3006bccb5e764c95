/*
 * Gives outcomes their log names and finds the process-wide client through the run context, so the
 * choice of client belongs to the context instead of a global here.
 */
#include "platform/http/http_client.h"

#include "engine/core/run_context.h"

namespace torvane::platform {
std::string_view ToString(HttpResult::Outcome outcome) {
  switch (outcome) {
    case HttpResult::Outcome::Success: return "Success";
    case HttpResult::Outcome::ConnectionError: return "ConnectionError";
    case HttpResult::Outcome::ProtocolError: return "ProtocolError";
    case HttpResult::Outcome::DataProcessingError: return "DataProcessingError";
  }
  // Reached only by a value outside the enumeration.
  return "Unknown";
}

HttpClient& HttpClient::Current() { return engine::RunContext::Current().Get<HttpClient>(); }

void HttpClient::SetCurrent(HttpClient* client) {
  // Clearing does nothing when there is no run context.
  if (client) engine::RunContext::Current().Provide<HttpClient>(*client);
  else if (auto* context = engine::RunContext::CurrentOrNull()) context->Withdraw<HttpClient>();
}

}  // namespace torvane::platform
