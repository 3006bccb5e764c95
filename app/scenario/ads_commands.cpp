// The scenario commands that script the test ad network and check what it shows.
#include <cmath>
#include <string>

#include "app/scenario/scenario_context.h"
#include "platform/ads/ad_network.h"

namespace torvane::app {
namespace {

using platform::ads::AdNetwork;

// Reads one unquoted word that must be `yes` or `no` (or the pair given).
bool Choice(const Word& w, const char* on, const char* off, bool& out) {
  // Quoted words are refused even when their text matches. `out` keeps its old value on every
  // false return.
  if (w.quoted) return false;
  if (w.text == on) out = true;
  else if (w.text == off) out = false;
  else return false;
  return true;
}

LineResult Usage() {
  return LineResult::Error(
      "usage: ads load ok|fail | ads latency SECONDS | ads show ok|fail | ads reward yes|no | ads hold | "
      "ads release | ads close");
}

// The lambda runs while this file's statics are initialized, so both handlers register without a
// call from elsewhere.
const bool kRegistered = [] {
  ScenarioCommands::Add("ads", [](ScenarioContext&, std::span<const Word> a) {
    if (a.empty() || a[0].quoted) return Usage();
    AdNetwork& network = AdNetwork::Current();
    const std::string& verb = a[0].text;
    bool flag = false;
    // The three verbs share one parse and differ in the accepted words; `flag` ends up true for
    // `ok` or `yes`.
    if (verb == "load" || verb == "show" || verb == "reward") {
      const bool isReward = verb == "reward";
      if (a.size() != 2 || !Choice(a[1], isReward ? "yes" : "ok", isReward ? "no" : "fail", flag))
        return LineResult::Error(isReward ? "usage: ads reward yes|no" : "usage: ads " + verb + " ok|fail");
      if (verb == "load") network.SetLoadSucceeds(flag);
      else if (verb == "show") network.SetShowSucceeds(flag);
      else network.SetRewardEarned(flag);
      return LineResult::Ok();
    }
    if (verb == "latency") {
      if (a.size() != 2) return LineResult::Error("usage: ads latency SECONDS");
      std::string error;
      const auto seconds = ReadNumber(a[1], "ads latency", {0, 3600}, error);
      if (!seconds) return LineResult::Error(error);
      network.SetLoadLatency(*seconds);
      return LineResult::Ok();
    }
    // The verbs below take no argument, so one length check serves them all: `ads close now` gets
    // the usage line.
    if (a.size() != 1) return Usage();
    if (verb == "hold" || verb == "release") {
      // Both verbs drive one switch: `hold` passes true, `release` false.
      network.SetHoldFullScreen(verb == "hold");
      return LineResult::Ok();
    }
    if (verb == "close") {
      // Closing with nothing open is an error of the script line, so a scenario that expected an
      // advert stops being silently wrong here.
      if (!network.CloseFullScreen()) return LineResult::Error("ads close: no full-screen advert is open");
      return LineResult::Ok();
    }
    return Usage();
  });

  ScenarioCommands::AddExpect("ad", [](ScenarioContext&, std::span<const Word> a) {
    bool want = false;
    // The size is tested first because the operands after it read a[0] and a[1].
    if (a.size() != 2 || a[0].quoted || !Choice(a[1], "true", "false", want))
      return LineResult::Error("usage: expect ad banner|rect|interstitial|rewarded BOOL");
    const AdNetwork& network = AdNetwork::Current();
    const std::string& kind = a[0].text;
    bool got = false;
    if (kind == "banner") got = network.BannerShown();
    else if (kind == "rect") got = network.RectShown();
    else if (kind == "interstitial") got = network.InterstitialOpen();
    else if (kind == "rewarded") got = network.RewardedOpen();
    else return LineResult::Error("usage: expect ad banner|rect|interstitial|rewarded BOOL");
    if (got == want) return LineResult::Pass();
    // The wording follows the kind. `expect ad banner true` with no banner reports "ad banner
    // shown true" against "false"; an interstitial would read "ad interstitial open true".
    const char* what = kind == "banner" || kind == "rect" ? " shown " : " open ";
    return LineResult::Fail("ad " + kind + what + (want ? "true" : "false"), got ? "true" : "false");
  });
  return true;
}();

}  // namespace
}  // namespace torvane::app
