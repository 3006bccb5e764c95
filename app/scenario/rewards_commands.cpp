// The scenario commands on the store-review and share stand-ins, the platform the game believes
// it runs on, and the links and texts the game handed to the outside world.
#include <algorithm>
#include <string>
#include <vector>

#include "app/scenario/scenario_context.h"
#include "engine/app/application.h"
#include "platform/review/scripted_store_review.h"
#include "platform/share/scripted_share_sheet.h"

namespace torvane::app {
namespace {

// Null when another implementation is installed. The cast is done on a pointer so that this case
// gives null instead of an exception, and the handlers turn it into an error line.
platform::review::ScriptedStoreReview* ScriptedReview() {
  return dynamic_cast<platform::review::ScriptedStoreReview*>(&platform::review::StoreReview::Current());
}

// Null, as above, when the current sheet is not the scripted one.
platform::ScriptedShareSheet* ScriptedShare() {
  return dynamic_cast<platform::ScriptedShareSheet*>(&platform::ShareSheet::Current());
}

// The bare-word test keeps keywords apart from quoted text that happens to read the same.
bool IsWord(const Word& w, const char* text) { return !w.quoted && w.text == text; }

// Items a and b give "a", "b", each in quotes. The unquoted word for an empty list therefore
// cannot be confused with an item of that text.
std::string Listed(const std::vector<std::string>& items) {
  if (items.empty()) return "nothing";
  std::string out;
  for (const auto& i : items) out += (out.empty() ? "\"" : ", \"") + i + "\"";
  return out;
}

// The cast there and back catches fractions: 2.5 becomes 2, which differs, so it is refused. `out`
// is left alone on failure.
bool ParseCount(const Word& w, long& out) {
  double n = 0;
  if (w.quoted || !ParseNumber(w.text, n) || n < 0 || n != static_cast<double>(static_cast<long>(n))) return false;
  out = static_cast<long>(n);
  return true;
}

const bool kRegistered = [] {
  ScenarioCommands::Add("review", [](ScenarioContext&, std::span<const Word> a) {
    constexpr const char* usage =
        "usage: review available | review unavailable | review prepare ok|fail | review launch ok|fail";
    auto* review = ScriptedReview();
    if (!review) return LineResult::Error("review needs the scripted store review of a scenario run");
    // This also puts both outcomes back to success, so `review prepare fail` or `review launch
    // fail` has to come after it. `review unavailable` leaves the two outcomes as they were.
    if (a.size() == 1 && IsWord(a[0], "available")) {
      review->SetAvailable(true);
      review->SetRequestSucceeds(true);
      review->SetLaunchSucceeds(true);
      return LineResult::Ok();
    }
    if (a.size() == 1 && IsWord(a[0], "unavailable")) {
      review->SetAvailable(false);
      return LineResult::Ok();
    }
    // A valid outcome after an unknown first word falls out of this block to the usage error.
    if (a.size() == 2 && (IsWord(a[1], "ok") || IsWord(a[1], "fail"))) {
      const bool ok = IsWord(a[1], "ok");
      if (IsWord(a[0], "prepare")) {
        review->SetRequestSucceeds(ok);
        return LineResult::Ok();
      }
      if (IsWord(a[0], "launch")) {
        review->SetLaunchSucceeds(ok);
        return LineResult::Ok();
      }
    }
    return LineResult::Error(usage);
  });

  ScenarioCommands::Add("share", [](ScenarioContext&, std::span<const Word> a) {
    constexpr const char* usage = "usage: share finish | share cancel | share hold | share close";
    auto* share = ScriptedShare();
    if (!share) return LineResult::Error("share needs the scripted share sheet of a scenario run");
    if (a.size() != 1) return LineResult::Error(usage);
    if (IsWord(a[0], "finish")) share->SetOutcome(platform::ScriptedShareSheet::Outcome::Shared);
    else if (IsWord(a[0], "cancel")) share->SetOutcome(platform::ScriptedShareSheet::Outcome::Cancelled);
    else if (IsWord(a[0], "hold")) share->SetHold(true);
    else if (IsWord(a[0], "close")) {
      // The hold is lifted before the close is tried, so it is off afterwards even when the line
      // fails because no sheet is open.
      share->SetHold(false);
      if (!share->Close()) return LineResult::Error("share close: no share sheet is open");
    } else return LineResult::Error(usage);
    return LineResult::Ok();
  });

  ScenarioCommands::Add("platform", [](ScenarioContext&, std::span<const Word> a) {
    // The engine's own names are asked first; `ios` is handled as an extra spelling when that
    // lookup does not know it.
    const auto p = a.size() == 1 ? engine::Application::PlatformFromName(a[0].text) : std::nullopt;
    if (!p && a.size() == 1 && a[0].text == "ios") {
      engine::Application::SetPlatform(engine::RuntimePlatform::IPhonePlayer);
      return LineResult::Ok();
    }
    if (!p) return LineResult::Error("usage: platform editor | android | ios");
    engine::Application::SetPlatform(*p);
    return LineResult::Ok();
  });

  ScenarioCommands::AddExpect("opened", [](ScenarioContext&, std::span<const Word> a) {
    const auto& opened = engine::Application::openedUrls();
    // Quoted, the same word is looked up like any URL.
    if (a.size() == 1 && IsWord(a[0], "nothing")) {
      if (opened.empty()) return LineResult::Pass();
      return LineResult::Fail("nothing opened", Listed(opened));
    }
    // -1 stands for "no count given". ParseCount refuses negative numbers, so a script cannot
    // produce it.
    long times = -1;
    if (a.empty() || a.size() > 2 || (a.size() == 2 && !ParseCount(a[1], times)))
      return LineResult::Error("usage: expect opened URL [TIMES] | expect opened nothing");
    // Counts whole, exact matches over everything opened so far. Without TIMES one match is
    // enough; with 0 the check passes only if the URL was not opened at all; with 2 a third
    // opening makes it fail.
    const long got = std::count(opened.begin(), opened.end(), a[0].text);
    if (times < 0 ? got > 0 : got == times) return LineResult::Pass();
    const std::string want = "\"" + a[0].text + "\" opened" + (times < 0 ? "" : " " + std::to_string(times) + " time(s)");
    return LineResult::Fail(want, Listed(opened));
  });

  ScenarioCommands::AddExpect("shared", [](ScenarioContext&, std::span<const Word> a) {
    auto* share = ScriptedShare();
    if (!share) return LineResult::Error("expect shared needs the scripted share sheet of a scenario run");
    if (a.size() != 1) return LineResult::Error("usage: expect shared \"TEXT\" | expect shared nothing");
    const auto& shared = share->SharedTexts();
    if (IsWord(a[0], "nothing")) {
      if (shared.empty()) return LineResult::Pass();
      return LineResult::Fail("nothing shared", Listed(shared));
    }
    // Any of the shared texts may match, not just the latest, but it must be equal as a whole; a
    // part of the text is not enough.
    if (std::find(shared.begin(), shared.end(), a[0].text) != shared.end()) return LineResult::Pass();
    return LineResult::Fail("\"" + a[0].text + "\" shared", Listed(shared));
  });
  return true;
}();

}  // namespace
}  // namespace torvane::app
