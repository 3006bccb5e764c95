/*
 * Runs the menu from start-up to the loading panel, keeping lasting choices in PlayerPrefs and the
 * running ones in RunWide. Awake makes the controller reachable; Start then grants the first
 * coins, loads the balance, re-applies the stored audio and control settings and opens panels by
 * the stored stage. From there the button handlers hide one panel and show the next, and
 * flowCounter, set by the garage or play button, decides where the select button leads. Register
 * exposes the members and handlers by name.
 */
#include "game/menu/main_menu_controller.h"

#include "engine/reflect/type_builder.h"

#include <string>

#include "engine/app/application.h"
#include "engine/app/screen.h"
#include "engine/log/log.h"
#include "engine/prefs/player_prefs.h"
#include "engine/scene/world.h"
#include "game/ads/ad_manager.h"
#include "game/services/links.h"
#include "game/foundation/prefs_keys.h"
#include "game/menu/car_info_script.h"
#include "game/services/analytics_events.h"
#include "game/services/analytics_manager.h"
#include "platform/vehicles/mobile_control.h"

namespace torvane::game {

using engine::GameObject;
using engine::Log;
using engine::PlayerPrefs;

namespace {
constexpr float kMusicVolume = 0.4f;
constexpr float kMusicVolumeDucked = 0.2f;
constexpr double kMusicDuckSeconds = 3;
constexpr char kShareTitle[] = "Try Our New Game";
}  // namespace

MainMenuController::MainMenuController() {
  // A fresh controller's in-memory balance is 0 until its start-up loads the store.
  RunWide::SetCoinBalance(0);
}

// Registers the same object twice: Instance gives menu code the whole controller, while
// RewardScreen gives reward code only that interface's calls, such as AddCoins.
void MainMenuController::Awake() {
  Instance = this;
  RewardScreen::Set(this);
}

// ---------------------------------------------------------------- small helpers

void MainMenuController::SetShown(const ObjectRef& object, bool shown) {
  // An empty reference is skipped, so callers need not test whether the scene filled in a panel.
  if (GameObject* o = object.get()) o->SetActive(shown);
}

void MainMenuController::SetLabel(const TextRef& label, std::string text) {
  if (engine::Text* l = label.get()) l->text = std::move(text);
}

// The stored number steers the new-player flow: 1 selects the first-time panels, 2 adds the
// achievement panel at start-up and 3 is needed for the rating popup.
int MainMenuController::Stage() { return PlayerPrefs::GetInt(keys::kGameSession); }

void MainMenuController::LogEvent(std::string_view name) { AnalyticsManager::Instance()->LogEvent(std::string(name)); }

void MainMenuController::PlayEffect(const std::string& clip) {
  // The interface sounds share this one source, so a new effect replaces the clip of the one
  // before it.
  engine::AudioSource* source = adSound.get();
  if (!source) return;
  source->clip = clip;
  source->Play();
}

void MainMenuController::SetMusicClip(const std::string& clip) {
  engine::AudioSource* music = adMusic.get();
  if (!music) return;
  music->clip = clip;
  // The clip is changed even while music is off, but playback starts only on an active, enabled
  // source, so muted music stays silent when the clip changes.
  if (music->isActiveAndEnabled()) music->Play();
}

// ---------------------------------------------------------------- start-up

void MainMenuController::Start() {
  LogEvent(events::kUserHomeScreen);
  if (AdManager* ads = AdManager::Instance.get()) ads->ShowBannerAd();
  PlayerPrefs::SetInt(keys::kSkipLevel, 0);
  // Both conditions must hold. With the flag at 1 and the stage at 2 the popup waits and the flag
  // stays 1; at stage 3 the popup opens and the flag drops to 0, so the next start does not repeat
  // it.
  if (PlayerPrefs::GetInt(keys::kInGameRating) == 1 && Stage() == 3) {
    SetShown(inGameRating, true);
    PlayerPrefs::SetInt(keys::kInGameRating, 0);
  }
  SetShown(levelselectionpanel, false);
  SetShown(homePanel, true);

  // OnShareButtonPressed sends these two as the message text and the chooser title.
  url = links::StorePage();
  shareTitle = kShareTitle;

  SetDefaultMapLocked();

  // The key's presence, not its value, marks a first start, so even a stored 0 would skip the
  // grant. The block runs before LoadCoinBalance so that the starting coins are written by the
  // time the balance is loaded.
  if (!PlayerPrefs::HasKey(firstTimeKey)) {
    PlayerPrefs::SetInt(coinBalanceKey(), initialCoinAmount);
    AddCoins(initialCoinAmount);
    PlayerPrefs::SetInt(firstTimeKey, 1);
    PlayerPrefs::Save();
  }

  engine::Screen::SetSleepTimeout(engine::Screen::kNeverSleep);
  if (AdManager* ads = AdManager::Instance.get()) ads->HideRectBannerAd();
  carOpen();
  LoadCoinBalance();
  // ApplyStoredAudio enables or disables adSound, so the reference has to be filled before that
  // call.
  adSound = GetComponent<engine::AudioSource>();
  SetShown(homePanel, true);
  ApplyStoredAudio();
  ControlsActivation();

  // homePanel is already open here, so stage 1 has to close it before the first-time panel takes
  // its place, while stage 2 leaves it open and adds the achievement panel. A stage outside 1 to 3
  // keeps the plain home panel.
  switch (Stage()) {
    case 1:
      SetShown(homePanel, false);
      SetShown(homePanelFTUE, true);
      break;
    case 2:
      SetShown(acheivementPanel, true);
      break;
    case 3:
      SetShown(homePanel, true);
      break;
    default:
      break;
  }
}

void MainMenuController::ApplyStoredAudio() {
  // The stored value counts upside down: 0 is on and 1 is off. A stored 1 disables the source,
  // hides musiconbtn and shows musicoffbtn; a value other than 0 or 1 leaves the scene's own
  // setup. Effects follow the same rule under their own key.
  const int music = PlayerPrefs::GetInt(keys::kMusic);
  if (music == 0 || music == 1) {
    if (engine::AudioSource* source = adMusic.get()) source->SetEnabled(music == 0);
    SetShown(music == 0 ? musicoffbtn : musiconbtn, false);
    SetShown(music == 0 ? musiconbtn : musicoffbtn, true);
  }
  const int sound = PlayerPrefs::GetInt(keys::kSound);
  if (sound == 0 || sound == 1) {
    if (engine::AudioSource* source = adSound.get()) source->SetEnabled(sound == 0);
    SetShown(sound == 0 ? soundoffbtn : soundonbtn, false);
    SetShown(sound == 0 ? soundonbtn : soundoffbtn, true);
  }
}

// ---------------------------------------------------------------- navigation

void MainMenuController::OnclickPlayButton() {
  // OnclickSelectBtn reads this later: 1 sends the player on to mode selection instead of back
  // home.
  flowCounter = 1;
  SetShown(homePanel, false);
  // A new player is led on by the first-time panels instead of the garage.
  if (Stage() != 1) {
    InGarage();
    carOpen();
    SetShown(carSelectoionPanel, true);
  }
  // Drops the volume to 0.2 at once; restsound raises it to 0.4 three seconds later. That call is
  // scheduled by name, so the string must keep matching the method's name.
  if (engine::AudioSource* music = adMusic.get()) music->SetVolume(kMusicVolumeDucked);
  Invoke("restsound", kMusicDuckSeconds);
}

void MainMenuController::onclickGarageButton() {
  LogEvent(events::kUserClickGargeButton);
  // Marks the visit as browsing, so the select button returns to the home panel.
  flowCounter = 0;
  SetMusicClip(garagebg);
}

void MainMenuController::OnclickSelectBtn() {
  // The choice is stored whichever way the panel was reached; only the next step depends on
  // flowCounter. Until this line runs, the slot on show is merely being viewed and the stored
  // vehicle stays as it was.
  PlayerPrefs::SetInt(keys::kSelectedCar, RunWide::currentCarIndex);
  if (flowCounter == 0) {
    SetShown(carSelectoionPanel, false);
    SetShown(homePanel, true);
  } else if (flowCounter == 1) {
    SetShown(carSelectoionPanel, false);
    SetShown(Stage() == 1 ? modeSelectionPanelFTUE : modeSelectionPanel, true);
    SetShown(carRotater, false);
  }
}

void MainMenuController::onclickModeSelection(int m) {
  // The mode is kept in RunWide for the current run and in PlayerPrefs as well. It is 1 for free
  // mode and 0 for career; another value is still stored and closes the panel, but logs nothing.
  RunWide::currentmode = m;
  PlayerPrefs::SetInt(keys::kFreeMode, m);
  SetShown(modeSelectionPanel, false);
  if (m == 1) {
    LogEvent(events::kUserClickFreemode);
    SetShown(loadingPanel, true);
  } else if (m == 0) {
    LogEvent(events::kUserClickCareermode);
  }
}

void MainMenuController::OnclickPlayBtn() {
  // Unlike OnclickPlayButton, this handler goes straight to the loading panel and leaves
  // flowCounter alone.
  SetMusicClip(garagebg);
  SetShown(loadingPanel, true);
  SetShown(homePanel, false);
}

void MainMenuController::onClickPlayFTUE() { LogEvent(events::kUserPlayButtonFtue); }
void MainMenuController::onClickSelectFTUE() { LogEvent(events::kUserSelectButtonFtue); }
void MainMenuController::onClickCareerFTUE() { LogEvent(events::kUserCareerButtonFtue); }

void MainMenuController::UnlockForest() {
  // The stored 1 makes the unlock last: SetDefaultMapLocked reads it at each menu start and hides
  // the lock panel again. GiveReward calls this for reward 6 and UnlockDesert for reward 7.
  PlayerPrefs::SetInt(keys::kUnlockedForest, 1);
  SetShown(lockedPanelForest, false);
}

void MainMenuController::UnlockDesert() {
  PlayerPrefs::SetInt(keys::kUnlockedDesert, 1);
  SetShown(lockedPanelDesert, false);
}

void MainMenuController::SetDefaultMapLocked() {
  // Lock panels are only hidden here, never shown. Without a stored 1 a panel keeps the state the
  // scene gave it, so it has to start out visible for the lock to be seen.
  if (PlayerPrefs::GetInt(keys::kUnlockedForest) == 1) SetShown(lockedPanelForest, false);
  if (PlayerPrefs::GetInt(keys::kUnlockedDesert) == 1) SetShown(lockedPanelDesert, false);
}

// ---------------------------------------------------------------- settings

void MainMenuController::ShowScheme(Scheme scheme) {
  // Sets the driving input and the three marks together to keep them in step. For TouchButtons the
  // mode becomes TouchScreen, UIButtonSelected is shown and the other two marks are hidden.
  switch (scheme) {
    case Scheme::SteeringWheel:
      platform::MobileControl::SetMode(platform::MobileControlMode::SteeringWheel);
      break;
    case Scheme::TouchButtons:
      platform::MobileControl::SetMode(platform::MobileControlMode::TouchScreen);
      break;
    case Scheme::Tilt:
      platform::MobileControl::SetMode(platform::MobileControlMode::Gyroscope);
      break;
  }
  SetShown(steeringSelected, scheme == Scheme::SteeringWheel);
  SetShown(UIButtonSelected, scheme == Scheme::TouchButtons);
  SetShown(TiltSelected, scheme == Scheme::Tilt);
}

void MainMenuController::ChooseScheme(Scheme scheme) {
  ClickSound();
  ShowScheme(scheme);
  // The enumerator's number is what gets saved, so 1, 2 and 3 must keep their meaning or stored
  // choices would select another scheme.
  PlayerPrefs::SetInt(keys::kControls, static_cast<int>(scheme));
}

void MainMenuController::steering() { ChooseScheme(Scheme::SteeringWheel); }
void MainMenuController::UIButtons() { ChooseScheme(Scheme::TouchButtons); }
void MainMenuController::Tilt() { ChooseScheme(Scheme::Tilt); }

void MainMenuController::ControlsActivation() {
  const int stored = PlayerPrefs::GetInt(keys::kControls);
  // The range test comes before the cast because a number outside 1 to 3 would match no case in
  // ShowScheme yet still hide all three marks. A stored 3 becomes Tilt; a 0 leaves mode and marks
  // as they are.
  if (stored >= 1 && stored <= 3) ShowScheme(static_cast<Scheme>(stored));
}

void MainMenuController::onclickMusicOff() {
  // Enables the source and saves 0, the value ApplyStoredAudio takes for on at the next menu
  // start.
  if (engine::AudioSource* music = adMusic.get()) music->SetEnabled(true);
  PlayerPrefs::SetInt(keys::kMusic, 0);
}

void MainMenuController::oncllickMusicOn() {
  if (engine::AudioSource* music = adMusic.get()) music->SetEnabled(false);
  PlayerPrefs::SetInt(keys::kMusic, 1);
}

void MainMenuController::onclickSoundOff() {
  if (engine::AudioSource* sound = adSound.get()) sound->SetEnabled(true);
  PlayerPrefs::SetInt(keys::kSound, 0);
}

void MainMenuController::oncllickSoundOn() {
  if (engine::AudioSource* sound = adSound.get()) sound->SetEnabled(false);
  PlayerPrefs::SetInt(keys::kSound, 1);
}

void MainMenuController::restsound() {
  // Sets a fixed level rather than a remembered one, so running it twice, or with no duck before
  // it, ends at the same volume.
  if (engine::AudioSource* music = adMusic.get()) music->SetVolume(kMusicVolume);
}

// Each of these passes a clip name held in a registered field, so a sound can be swapped through
// its field without a code change.
void MainMenuController::ClickSound() { PlayEffect(Click); }
void MainMenuController::onClickNextButtonSound() { PlayEffect(nextbuttonsound); }
void MainMenuController::ongaragebuttonsounds() { PlayEffect(ongaragebuttonsound); }
void MainMenuController::RewardClaimSound() { PlayEffect(claimrewardsound); }
void MainMenuController::PaintApplysound() { PlayEffect(onpaintapplysound); }
void MainMenuController::onNotEnoughCoin() { PlayEffect(coininsufficent); }

void MainMenuController::QuitApp() { engine::Application::Quit(); }

// ---------------------------------------------------------------- registration

void MainMenuController::Register(engine::TypeBuilder<MainMenuController>& t) {
  using M = MainMenuController;
  // Fields point straight at members, while coinBalanceKey and coinBalance go through getters and
  // setters because their values live in RunWide, not in this object.
  t.Field("firstTimeKey", &M::firstTimeKey)
      .Property("coinBalanceKey", &M::coinBalanceKey, &M::SetCoinBalanceKey)
      .Field("initialCoinAmount", &M::initialCoinAmount)
      .Property("coinBalance", &M::coinBalance, &M::SetCoinBalance)
      .Field("flowCounter", &M::flowCounter)
      .Field("isInGarage", &M::isInGarage)
      .Field("url", &M::url);

  // The registered names repeat the members' spelling, odd ones such as slectcarBtn and
  // roardgripval included. Changing the string alone would break whatever looks the member up by
  // its present name.
  t.Field("loadingPanel", &M::loadingPanel)
      .Field("homePanel", &M::homePanel)
      .Field("homePanelFTUE", &M::homePanelFTUE)
      .Field("carSelectoionPanel", &M::carSelectoionPanel)
      .Field("modeSelectionPanel", &M::modeSelectionPanel)
      .Field("modeSelectionPanelFTUE", &M::modeSelectionPanelFTUE)
      .Field("levelselectionpanel", &M::levelselectionpanel)
      .Field("objectivePanel", &M::objectivePanel)
      .Field("exitPanel", &M::exitPanel)
      .Field("setting_panel", &M::setting_panel)
      .Field("inGameRating", &M::inGameRating)
      .Field("dailyrewardPanel", &M::dailyrewardPanel)
      .Field("acheivementPanel", &M::acheivementPanel)
      .Field("lockedPanelForest", &M::lockedPanelForest)
      .Field("lockedPanelDesert", &M::lockedPanelDesert);

  t.Field("purchasedPanel", &M::purchasedPanel)
      .Field("insufficiantPanel", &M::insufficiantPanel)
      .Field("adnotavaialbelpopup", &M::adnotavaialbelpopup)
      .Field("Rewardpanelpopup", &M::Rewardpanelpopup)
      .Field("Rewardpanelpopup200", &M::Rewardpanelpopup200)
      .Field("Rewardpanelpopup500", &M::Rewardpanelpopup500)
      .Field("DoubleYourDailyrewardpopup", &M::DoubleYourDailyrewardpopup)
      .Field("newModeUnlocked", &M::newModeUnlocked)
      .Field("popupBuyConfrim", &M::popupBuyConfrim)
      .Field("coinTextGarage", &M::coinTextGarage)
      .Field("coinTextHome", &M::coinTextHome);

  t.Field("Vehicals", &M::Vehicals)
      .Field("buyBtn", &M::buyBtn)
      .Field("slectcarBtn", &M::slectcarBtn)
      .Field("lockIcon", &M::lockIcon)
      .Field("WatchadButton", &M::WatchadButton)
      .Field("watchadText", &M::watchadText)
      .Field("carPriceText", &M::carPriceText)
      .Field("carNameText", &M::carNameText)
      .Field("speedx", &M::speedx)
      .Field("handlex", &M::handlex)
      .Field("gripx", &M::gripx)
      .Field("accelerationx", &M::accelerationx)
      .Field("classCat", &M::classCat)
      .Field("rank", &M::rank)
      .Field("speedval", &M::speedval)
      .Field("handlingval", &M::handlingval)
      .Field("roardgripval", &M::roardgripval)
      .Field("accelerationval", &M::accelerationval)
      .Field("carRotater", &M::carRotater)
      .Field("Garage", &M::Garage)
      .Field("garagePos", &M::garagePos)
      .Field("garageDefaultPosition", &M::garageDefaultPosition)
      .Field("mianMenuCamera", &M::mianMenuCamera);

  t.Field("adMusic", &M::adMusic)
      .Field("adSound", &M::adSound)
      .Field("Click", &M::Click)
      .Field("coininsufficent", &M::coininsufficent)
      .Field("claimrewardsound", &M::claimrewardsound)
      .Field("onpaintapplysound", &M::onpaintapplysound)
      .Field("ongaragebuttonsound", &M::ongaragebuttonsound)
      .Field("nextbuttonsound", &M::nextbuttonsound)
      .Field("menubg", &M::menubg)
      .Field("garagebg", &M::garagebg)
      .Field("musiconbtn", &M::musiconbtn)
      .Field("musicoffbtn", &M::musicoffbtn)
      .Field("soundonbtn", &M::soundonbtn)
      .Field("soundoffbtn", &M::soundoffbtn)
      .Field("steeringSelected", &M::steeringSelected)
      .Field("UIButtonSelected", &M::UIButtonSelected)
      .Field("TiltSelected", &M::TiltSelected);

  // Navigation, first-time analytics and environments.
  t.Op("OnclickPlayButton", &M::OnclickPlayButton)
      .Op("onclickGarageButton", &M::onclickGarageButton)
      .Op("OnclickSelectBtn", &M::OnclickSelectBtn)
      .Op("onclickModeSelection", &M::onclickModeSelection)
      .Op("OnclickPlayBtn", &M::OnclickPlayBtn)
      .Op("onClickPlayFTUE", &M::onClickPlayFTUE)
      .Op("onClickSelectFTUE", &M::onClickSelectFTUE)
      .Op("onClickCareerFTUE", &M::onClickCareerFTUE)
      .Op("UnlockForest", &M::UnlockForest)
      .Op("UnlockDesert", &M::UnlockDesert)
      .Op("SetDefaultMapLocked", &M::SetDefaultMapLocked);
  // Settings and sounds.
  t.Op("steering", &M::steering)
      .Op("UIButtons", &M::UIButtons)
      .Op("Tilt", &M::Tilt)
      .Op("ControlsActivation", &M::ControlsActivation)
      .Op("onclickMusicOff", &M::onclickMusicOff)
      .Op("oncllickMusicOn", &M::oncllickMusicOn)
      .Op("onclickSoundOff", &M::onclickSoundOff)
      .Op("oncllickSoundOn", &M::oncllickSoundOn)
      .Op("restsound", &M::restsound)
      .Op("ClickSound", &M::ClickSound)
      .Op("onClickNextButtonSound", &M::onClickNextButtonSound)
      .Op("ongaragebuttonsounds", &M::ongaragebuttonsounds)
      .Op("RewardClaimSound", &M::RewardClaimSound)
      .Op("PaintApplysound", &M::PaintApplysound)
      .Op("onNotEnoughCoin", &M::onNotEnoughCoin)
      .Op("QuitApp", &M::QuitApp);
  // Garage and coins.
  t.Op("InGarage", &M::InGarage)
      .Op("OutGarage", &M::OutGarage)
      .Op("SelectNextCar", &M::SelectNextCar)
      .Op("SelectPreviousCar", &M::SelectPreviousCar)
      .Op("UpdateCar", &M::UpdateCar)
      .Op("UnlockCar", &M::UnlockCar)
      .Op("Updatecarstats", &M::Updatecarstats)
      .Op("UpdateAdCounterUI", &M::UpdateAdCounterUI)
      .Op("carOpen", &M::carOpen)
      .Op("BuyCar", &M::BuyCar)
      .Op("AddCoins", &M::AddCoins)
      .Op("SubCoins", &M::SubCoins)
      .Op("UpdateCoin", &M::UpdateCoin)
      .Op("LoadCoinBalance", &M::LoadCoinBalance);
  // Advert hooks, links and rewards.
  t.Op("BanneradsswtichingSetting", &M::BanneradsswtichingSetting)
      .Op("BanneradsswtichingExit", &M::BanneradsswtichingExit)
      .Op("RectangleBanneradsswtiching", &M::RectangleBanneradsswtiching)
      .Op("showInterSetting", &M::showInterSetting)
      .Op("showInterExit", &M::showInterExit)
      .Op("onclickprivacy", &M::onclickprivacy)
      .Op("onclickshare", &M::onclickshare)
      .Op("onclickcontinue", &M::onclickcontinue)
      .Op("onClickContinueBtn", &M::onClickContinueBtn)
      .Op("onclickdailyreward", &M::onclickdailyreward)
      .Op("OnShareButtonPressed", &M::OnShareButtonPressed)
      .Op("InGameRating", &M::InGameRating)
      .Op("OpenRateUs", &M::OpenRateUs)
      .Op("OpenPrivayPolicyLink", &M::OpenPrivayPolicyLink)
      .Op("OpenPrivayPolicyLinkMenu", &M::OpenPrivayPolicyLinkMenu)
      .Op("MoreApps", &M::MoreApps)
      .Op("onclickGunButtonLink", &M::onclickGunButtonLink)
      .Op("onclickHantingLink", &M::onclickHantingLink)
      .Op("SetRewardedId", &M::SetRewardedId)
      .Op("GiveReward", &M::GiveReward)
      .Op("PopEnabler", &M::PopEnabler);

  // The two statics belong to RunWide but are listed under this type, so access by name reaches
  // the same values as code that uses RunWide directly.
  t.ClassWideInstance("Instance", &M::Instance)
      .Static("currentCarIndex", &RunWide::currentCarIndex)
      .Static("currentmode", &RunWide::currentmode);
}

}  // namespace torvane::game
