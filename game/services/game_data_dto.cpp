/*
 * Converts the game-data record to JSON text and back through one field list per record. ToJson
 * and FromJson hand the tree to Write and Read, which call the matching Fields overload and
 * recurse into nested records until they reach plain values. A field missing from its Fields
 * overload is neither written nor read. FromJson works on a copy, so the caller's record changes
 * only after the whole text has been accepted.
 */
#include "game/services/game_data_dto.h"

#include <nlohmann/json.hpp>

namespace torvane::game {
namespace {

using Json = nlohmann::ordered_json;

// One visitor per record lists its fields once, for writing and reading alike.
template <class V>
void Fields(GameStringsDTO& d, V&& v) {
  v("privacyPolicyUrl", d.privacyPolicyUrl);
  v("moreGamesUrl_Android", d.moreGamesUrl_Android);
  v("moreGamesUrl_IOS", d.moreGamesUrl_IOS);
  v("rateUsUrl_Android", d.rateUsUrl_Android);
  v("rateUsUrl_IOS", d.rateUsUrl_IOS);
}

template <class V>
void Fields(AdIdsDTO& d, V&& v) {
  v("testAds", d.testAds);
  v("AdCounter", d.AdCounter);
  v("showAppOpen", d.showAppOpen);
  v("showBanner", d.showBanner);
  v("showRectangle", d.showRectangle);
  v("showInter", d.showInter);
  v("showRewardedInter", d.showRewardedInter);
  v("showRewarded", d.showRewarded);
  v("showSettingInter", d.showSettingInter);
  v("showGamePlaySettingInter", d.showGamePlaySettingInter);
  v("showExitInter", d.showExitInter);
  v("showPauseInter", d.showPauseInter);
  v("showLevelcompleteInter", d.showLevelcompleteInter);
  v("showLevelfailInter", d.showLevelfailInter);
  v("AndroidIds", d.AndroidIds);
  v("appId", d.appId);
  v("appOpenAdUnitId", d.appOpenAdUnitId);
  v("bannerAdId", d.bannerAdId);
  v("bannerRectangleId", d.bannerRectangleId);
  v("interstitialAdId", d.interstitialAdId);
  v("rewardedInterstitialAdUnitId", d.rewardedInterstitialAdUnitId);
  v("rewardVideoAdId", d.rewardVideoAdId);
  v("interstitialAdIds", d.interstitialAdIds);
  v("IOSIds", d.IOSIds);
  v("appIdIOS", d.appIdIOS);
  v("appOpenAdUnitIdIOS", d.appOpenAdUnitIdIOS);
  v("bannerAdIdIOS", d.bannerAdIdIOS);
  v("bannerRectangleIdIOS", d.bannerRectangleIdIOS);
  v("interstitialAdIdIOS", d.interstitialAdIdIOS);
  v("rewardedInterstitialAdUnitIdIOS", d.rewardedInterstitialAdUnitIdIOS);
  v("rewardVideoAdIdIOS", d.rewardVideoAdIdIOS);
  v("interstitialAdIdsIOS", d.interstitialAdIdsIOS);
}

template <class V>
void Fields(GameDataDTO& d, V&& v) {
  v("useAnalytics", d.useAnalytics);
  v("useAds", d.useAds);
  v("gameStrings", d.gameStrings);
  v("adIds", d.adIds);
}

// A type counts as a record when a Fields overload accepts it, so a new nested struct needs only
// its own overload, declared above, to be handled by Write and Read.
template <class T>
concept Record = requires(T& t) { Fields(t, [](const char*, auto&) {}); };

template <class T>
Json Write(const T& value) {
  if constexpr (Record<T>) {
    Json out = Json::object();
    // Fields takes a non-const reference because Read shares it; the cast lets Write use the same
    // list, and this visitor only reads. The ordered JSON type keeps keys in the order visited.
    Fields(const_cast<T&>(value), [&](const char* name, auto& field) { out[name] = Write(field); });
    return out;
  } else {
    return Json(value);
  }
}

/// Reads `in` into `value`; false with the field's path on a type mismatch.
template <class T>
bool Read(const Json& in, T& value, const std::string& path, std::string& error) {
  if constexpr (Record<T>) {
    if (!in.is_object()) {
      error = path + ": expected an object";
      return false;
    }
    bool ok = true;
    Fields(value, [&](const char* name, auto& field) {
      // Skips the remaining fields after the first mismatch, so that error is the one reported.
      if (!ok) return;
      const auto it = in.find(name);
      // An absent key leaves the field as it was, while a present null is a type mismatch. Paths
      // grow with depth: "adIds" at the top, then "adIds.testAds" inside it.
      if (it != in.end()) ok = Read(*it, field, path.empty() ? name : path + "." + name, error);
    });
    return ok;
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!in.is_boolean()) return error = path + ": expected true or false", false;
    value = in.get<bool>();
    return true;
  } else if constexpr (std::is_same_v<T, int>) {
    // The range is checked in the wider type before narrowing: 3000000000 exceeds 2147483647 and
    // is refused. A number written as 2.0 is refused too, since it is not stored as an integer.
    if (!in.is_number_integer() || in.get<long long>() < INT32_MIN || in.get<long long>() > INT32_MAX)
      return error = path + ": expected a 32-bit integer", false;
    value = in.get<int>();
    return true;
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!in.is_string()) return error = path + ": expected a string", false;
    value = in.get<std::string>();
    return true;
  } else {
    if (!in.is_array()) return error = path + ": expected a list of strings", false;
    // Gathers into a separate list, so a bad element leaves the field untouched and a good list
    // replaces the old entries instead of adding to them.
    std::vector<std::string> out;
    for (const auto& e : in) {
      if (!e.is_string()) return error = path + ": expected a list of strings", false;
      out.push_back(e.get<std::string>());
    }
    value = std::move(out);
    return true;
  }
}

}  // namespace

std::string ToJson(const GameDataDTO& dto, int indent) { return Write(dto).dump(indent); }

bool FromJson(const std::string& text, GameDataDTO& dto, std::string& error) {
  // With exceptions switched off, a syntax error comes back as a discarded value.
  const Json parsed = Json::parse(text, nullptr, false);
  if (parsed.is_discarded()) {
    error = "not valid JSON";
    return false;
  }
  // Read assigns fields as it goes, so a late mismatch would otherwise leave dto half updated.
  GameDataDTO read = dto;
  if (!Read(parsed, read, "", error)) return false;
  dto = std::move(read);
  return true;
}

}  // namespace torvane::game
