// The scenario commands on connectivity and analytics events.
#include <string>
#include <vector>

#include "app/scenario/scenario_context.h"
#include "platform/analytics/analytics_service.h"
#include "platform/http/http_client.h"
#include "platform/http/scripted_http_client.h"

namespace torvane::app {
namespace {

// Copies the names in the order the service lists its events, so the result holds even if the
// events are cleared later.
std::vector<std::string> EventNames() {
  std::vector<std::string> names;
  for (const auto& e : platform::AnalyticsService::Current().Events()) names.push_back(e.name);
  return names;
}

// The fallback text keeps a failure message readable when nothing was logged: "expected event
// start, got no events".
std::string Joined(const std::vector<std::string>& names) {
  if (names.empty()) return "no events";
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : " ") + n;
  return out;
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  for (const auto& n : names)
    if (n == name) return true;
  return false;
}

// The commands are registered as a side effect of initialising this constant; the value true is
// there only to give the lambda something to return.
const bool kRegistered = [] {
  ScenarioCommands::Add("net", [](ScenarioContext&, std::span<const Word> a) {
    if (a.size() != 1 || a[0].quoted || (a[0].text != "on" && a[0].text != "off"))
      return LineResult::Error("usage: net on | net off");
    // The current client may be of another kind. The cast then gives null and the line cannot run,
    // instead of switching a network that is not scripted.
    auto* scripted = dynamic_cast<platform::ScriptedHttpClient*>(&platform::HttpClient::Current());
    if (!scripted) return LineResult::Error("net needs the scripted network of a scenario run");
    scripted->SetOnline(a[0].text == "on");
    return LineResult::Ok();
  });

  ScenarioCommands::Add("events", [](ScenarioContext&, std::span<const Word> a) {
    if (a.size() != 1 || a[0].quoted || a[0].text != "clear") return LineResult::Error("usage: events clear");
    platform::AnalyticsService::Current().ClearEvents();
    return LineResult::Ok();
  });

  // One body serves both checks, with want telling them apart. The lambda outlives the loop, so it
  // captures by value; kind points to a string literal, which lasts as long as the program.
  for (const char* kind : {"event", "no-event"}) {
    const bool want = std::string(kind) == "event";
    ScenarioCommands::AddExpect(kind, [want, kind](ScenarioContext&, std::span<const Word> a) {
      if (a.size() != 1) return LineResult::Error(std::string("usage: expect ") + kind + " NAME");
      const auto names = EventNames();
      const bool got = Contains(names, a[0].text);
      // Passes when presence matches the wish: with "start" logged, "event start" passes and
      // "no-event start" fails with "expected no event start, got start".
      if (got == want) return LineResult::Pass();
      return LineResult::Fail(std::string(want ? "event " : "no event ") + a[0].text, Joined(names));
    });
  }

  ScenarioCommands::AddExpect("events", [](ScenarioContext&, std::span<const Word> a) {
    std::vector<std::string> want;
    for (const auto& w : a) want.push_back(w.text);
    const auto got = EventNames();
    // Compares whole lists, so order, repeats and extra events all matter: logged "a b" fails
    // against "b a" and against "a". With no names given, the check passes only when no event is
    // logged.
    if (got == want) return LineResult::Pass();
    return LineResult::Fail("events " + Joined(want), Joined(got));
  });
  return true;
}();

}  // namespace
}  // namespace torvane::app
