#pragma once
#include <string>
#include <vector>

namespace torvane::game {

/// The links the game carries.
struct GameStringsDTO {
  std::string privacyPolicyUrl = "https://torvane.example/privacy-policy";
  std::string moreGamesUrl_Android = "https://play.google.com/store/apps/developer?id=Torvane";
  std::string moreGamesUrl_IOS = "https://play.google.com/store/apps/developer?id=Torvane";
  /// The package name is appended.
  std::string rateUsUrl_Android = "https://play.google.com/store/apps/details?id=";
  /// APP_ID stands where the application's id goes.
  std::string rateUsUrl_IOS = "https://apps.apple.com/app/idAPP_ID?action=write-review";
};

/// Advert switches and unit ids. Nothing reads them: advert behaviour comes from the advert managers.
struct AdIdsDTO {
  bool testAds = true;
  int AdCounter = 2;
  bool showAppOpen = false;
  bool showBanner = false;
  bool showRectangle = false;
  bool showInter = false;
  bool showRewardedInter = false;
  bool showRewarded = false;
  bool showSettingInter = false;
  bool showGamePlaySettingInter = false;
  bool showExitInter = false;
  bool showPauseInter = false;
  bool showLevelcompleteInter = false;
  bool showLevelfailInter = false;
  std::string AndroidIds = "---------------------ANDROID---------------------";
  std::string appId = "torvane-test-app";
  std::string appOpenAdUnitId = "test/app-open";
  std::string bannerAdId = "test/banner";
  std::string bannerRectangleId = "test/banner";
  std::string interstitialAdId = "test/interstitial";
  std::string rewardedInterstitialAdUnitId = "test/rewarded-interstitial";
  std::string rewardVideoAdId = "test/rewarded";
  std::vector<std::string> interstitialAdIds;
  std::string IOSIds = "---------------------IOS---------------------";
  std::string appIdIOS = "torvane-test-app";
  std::string appOpenAdUnitIdIOS = "test/ios/app-open";
  std::string bannerAdIdIOS = "test/ios/banner";
  std::string bannerRectangleIdIOS = "test/ios/banner";
  std::string interstitialAdIdIOS = "test/ios/interstitial";
  std::string rewardedInterstitialAdUnitIdIOS = "test/ios/rewarded-interstitial";
  std::string rewardVideoAdIdIOS = "test/ios/rewarded";
  std::vector<std::string> interstitialAdIdsIOS;
};

/// The switches, links and advert ids in one tree.
struct GameDataDTO {
  bool useAnalytics = false;
  bool useAds = false;
  GameStringsDTO gameStrings;
  AdIdsDTO adIds;
};

/// The record as JSON text: field names as keys in declaration order, nested records as objects.
std::string ToJson(const GameDataDTO& dto, int indent = 4);
/// Reads a record written by ToJson; absent keys keep their new values. On malformed text or a
/// value of the wrong type, returns false with the reason and leaves `dto` unchanged.
bool FromJson(const std::string& text, GameDataDTO& dto, std::string& error);

}  // namespace torvane::game
