#include "game/services/check_internet.h"

#include "engine/reflect/type_builder.h"

#include <memory>

#include "engine/app/application.h"
#include "platform/http/http_client.h"

namespace torvane::game {

using platform::HttpClient;
using platform::HttpResult;

void CheckInternet::Start() { StartCoroutine(CheckInternetConnection()); }

std::string CheckInternet::ProbeAddress() const {
  if (!probeUrl.empty()) return probeUrl;
  return std::string(engine::Application::isMobilePlatform() ? kPhoneProbePage : kDesktopProbeAddress);
}

engine::Routine CheckInternet::CheckInternetConnection() {
  for (;;) {
    engine::Routine probe = CheckConnection();
    co_await probe;
    co_await engine::WaitForSeconds{kPauseSeconds};
  }
}

engine::Routine CheckInternet::CheckConnection() {
  // The completion may arrive after this component and its routine are gone; it only
  // touches this shared record, never the component.
  struct Probe {
    bool done = false;
    HttpResult::Outcome outcome = HttpResult::Outcome::ConnectionError;
  };
  auto probe = std::make_shared<Probe>();
  HttpClient::Current().Get(ProbeAddress(), [probe](const HttpResult& result) {
    probe->outcome = result.outcome;
    probe->done = true;
  });
  // A named awaitable: g++ 12 destroys a braced temporary inside co_await twice.
  engine::WaitUntil finished{[probe] { return probe->done; }};
  co_await std::move(finished);
  isavailable = probe->outcome != HttpResult::Outcome::ConnectionError &&
                probe->outcome != HttpResult::Outcome::ProtocolError;
}

void CheckInternet::Register(engine::TypeBuilder<CheckInternet>& t) {
  t.Field("isavailable", &CheckInternet::isavailable).Field("probeUrl", &CheckInternet::probeUrl);
}

namespace {
}

}  // namespace torvane::game
