// Advert hooks, links, sharing and the menu's rewarded-advert grants.
#include "game/menu/main_menu_controller.h"

#include <string>

#include "engine/app/application.h"
#include "engine/core/run_context.h"
#include "engine/log/log.h"
#include "engine/prefs/player_prefs.h"
#include "engine/scene/world.h"
#include "game/ads/ad_manager.h"
#include "game/services/links.h"
#include "game/foundation/prefs_keys.h"
#include "game/rewards/daily_reward_calendar.h"
#include "game/services/global_value.h"
#include "platform/share/share_sheet.h"

namespace torvane::game {

using engine::Log;
using engine::PlayerPrefs;

namespace {

// Null while no advert manager is live; the four helpers below then do nothing, so their callers
// need no test of their own.
AdManager* Ads() { return AdManager::Instance.get(); }

void ShowBanner() {
  if (AdManager* ads = Ads()) ads->ShowBannerAd();
}
void HideBanner() {
  if (AdManager* ads = Ads()) ads->HideBannerAd();
}
void ShowRectBanner() {
  if (AdManager* ads = Ads()) ads->ShowRectBannerAd();
}
void HideRectBanner() {
  if (AdManager* ads = Ads()) ads->HideRectBannerAd();
}

bool OnIos() { return engine::Application::platform() == engine::RuntimePlatform::IPhonePlayer; }

void PayDailyRewardAgain() {
  // Without a live calendar the failure is logged and nothing is paid.
  DailyRewardCalendar* calendar = DailyRewardCalendar::instance.get();
  if (!calendar) {
    Log::Error("MainMenuController: no daily-reward calendar to pay the daily reward again");
    return;
  }
  calendar->PayAgain();
}

}  // namespace

// ---------------------------------------------------------------- advert hooks

void MainMenuController::RequestInterstitial() {
  // Without a manager the request is dropped with a warning. Otherwise the coroutine gets two
  // callbacks: the first does nothing, the second puts up the rectangular banner.
  AdManager* ads = Ads();
  if (!ads) {
    Log::Warning("MainMenuController: no advert manager; no interstitial requested");
    return;
  }
  // Run on this controller, so leaving the menu ends the wait.
  StartCoroutine(ads->RequestInterstitialAd([] {}, [] { ShowRectBanner(); }));
}

void MainMenuController::BanneradsswtichingSetting() {
  // The plain banner goes first, so its hiding is requested before the interstitial is.
  // RectangleBanneradsswtiching is the way back: it shows the plain banner and hides the
  // rectangular one.
  HideBanner();
  showInterSetting();
}

void MainMenuController::BanneradsswtichingExit() {
  HideBanner();
  showInterExit();
}

void MainMenuController::showInterSetting() { RequestInterstitial(); }
void MainMenuController::showInterExit() { RequestInterstitial(); }

void MainMenuController::RectangleBanneradsswtiching() {
  ShowBanner();
  HideRectBanner();
}

void MainMenuController::onclickprivacy() {
  HideBanner();
  HideRectBanner();
}

void MainMenuController::onclickshare() {
  HideBanner();
  HideRectBanner();
}

void MainMenuController::onclickcontinue() { ShowRectBanner(); }
void MainMenuController::onClickContinueBtn() { ShowBanner(); }
void MainMenuController::onclickdailyreward() { HideBanner(); }

// ---------------------------------------------------------------- links and sharing

void MainMenuController::OnShareButtonPressed() {
  // Text and title come from Start, which fills url and shareTitle. Only a missing share service
  // is caught and logged here; other exceptions pass through to the caller.
  platform::ShareIntent intent;
  intent.type = "text/plain";
  intent.text = url;
  intent.chooserTitle = shareTitle;
  try {
    platform::ShareSheet::Current().StartActivity(intent);
  } catch (const engine::MissingService& missing) {
    Log::Errorf("MainMenuController: nothing shared: {}", missing.what());
  }
}

void MainMenuController::InGameRating() {
  links::Open(links::StorePage(), "store page");
  SetShown(inGameRating, false);
}

// Rating happens on the store: a shared link when one is set, else this platform's store page.
void MainMenuController::OpenRateUs() {
  const std::string& shared = GlobalValue::RateUsLink.value();
  if (!shared.empty()) {
    links::Open(shared, "shared rate-us");
    return;
  }
  links::Open(links::StorePage(), "store page");
}
// Opens the link held in GlobalValue, while the menu variant below opens a fixed page.
void MainMenuController::OpenPrivayPolicyLink() { links::Open(GlobalValue::PrivacyPolicyLink.value(), "shared privacy-policy"); }
void MainMenuController::OpenPrivayPolicyLinkMenu() { links::Open(links::kPrivacyPolicyPage, "privacy-policy"); }

void MainMenuController::MoreApps() {
  // A platform other than iPhonePlayer gets the Android listing.
  links::Open(OnIos() ? links::kIosMakerListing : links::kAndroidMakerListing, "maker's apps");
}

// Both buttons lead to the same page, so changing kOtherAppPage moves them together.
void MainMenuController::onclickGunButtonLink() { links::Open(links::kOtherAppPage, "other app"); }
void MainMenuController::onclickHantingLink() { links::Open(links::kOtherAppPage, "other app"); }

// ---------------------------------------------------------------- rewarded adverts

void MainMenuController::SetRewardedId(int rewID) {
  // The number is stored first because GiveReward takes no argument and reads it back when the
  // advert's callback runs. With rewID 3, for example, the callback reaches case 3 and adds 500
  // coins.
  PlayerPrefs::SetInt(keys::kRewardID, rewID);
  AdManager* ads = Ads();
  if (!ads) {
    Log::Warning("MainMenuController: no advert manager; no rewarded advert requested");
    return;
  }
  // The advert may answer after the menu is gone; then nothing is granted here.
  ads->RequestRewardedAd([self = engine::Ref<MainMenuController>(this)] {
    if (MainMenuController* live = self.get()) live->GiveReward();
  });
}

void MainMenuController::GiveReward() {
  // Numbers without a case, such as 4 and 5, grant nothing. The coin rewards pay before their
  // popup opens: 1 gives 1000, 2 gives 200 and 3 gives 500.
  switch (PlayerPrefs::GetInt(keys::kRewardID)) {
    case 1:
      AddCoins(1000);
      SetShown(Rewardpanelpopup, true);
      break;
    case 2:
      AddCoins(200);
      SetShown(Rewardpanelpopup200, true);
      break;
    case 3:
      AddCoins(500);
      SetShown(Rewardpanelpopup500, true);
      SetShown(insufficiantPanel, false);
      break;
    // Like reward 3, the two map rewards also close insufficiantPanel, so it does not stay open
    // next to the reward popup.
    case 6:
      UnlockForest();
      SetShown(newModeUnlocked, true);
      SetShown(insufficiantPanel, false);
      break;
    case 7:
      UnlockDesert();
      SetShown(newModeUnlocked, true);
      SetShown(insufficiantPanel, false);
      break;
    case 8:
      PayDailyRewardAgain();
      SetShown(DoubleYourDailyrewardpopup, true);
      break;
    // This case opens no popup itself; it only passes one advert view on to be counted for the
    // slot on show.
    case 9:
      CountAdvertView();
      break;
    default:
      break;
  }
}

void MainMenuController::PopEnabler() { SetShown(adnotavaialbelpopup, true); }

}  // namespace torvane::game
