#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/run_value.h"
#include "engine/audio/audio_source.h"
#include "engine/reflect/type_builder_fwd.h"
#include "engine/render/camera.h"
#include "engine/scene/component.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/foundation/run_wide.h"
#include "game/rewards/reward_screen.h"

namespace torvane::game {

class CarInfoScript;

/// The menu scene's controller: start-up, navigation between the menu panels, the menu's music
/// and interface sounds, audio and control settings, advert hooks and links, the garage with
/// the coin balance, mode and environment choice, and the menu's rewarded-advert grants. Other
/// menu components reach it only through `Instance`, set at creation.
///
/// Its code is split by concern: creation, start-up, navigation and settings
/// (main_menu_controller.cpp), garage and coins (_garage), advert hooks, links and rewards
/// (_ads).
///
/// The coin balance, the slot on show and the mode are the run-wide values (RunWide), so a
/// level scene keeps adding to the balance after the menu is gone.
class MainMenuController : public engine::Component, public RewardScreen {
 public:
  using ObjectRef = engine::Ref<engine::GameObject>;
  using TextRef = engine::Ref<engine::Text>;

  /// The live menu controller.
  static inline engine::ClassInstance<MainMenuController> Instance;

  // --- values --------------------------------------------------------------------------------
  /// Coins given on the very first start.
  int initialCoinAmount = 200;
  /// How the vehicle-selection panel was reached: 0 garage button, 1 play button.
  int flowCounter = 0;
  /// The camera and the garage stage are in garage position.
  bool isInGarage = false;

  /// The in-memory balance (the run-wide one).
  int coinBalance() const { return RunWide::CoinBalance(); }
  void SetCoinBalance(int coins) { RunWide::SetCoinBalance(coins); }
  /// The key the balance is stored under.
  std::string coinBalanceKey() const { return RunWide::CoinBalanceKey(); }
  void SetCoinBalanceKey(std::string key) { RunWide::SetCoinBalanceKey(std::move(key)); }

  // --- panels and popups ---------------------------------------------------------------------
  ObjectRef loadingPanel, homePanel, homePanelFTUE, carSelectoionPanel, modeSelectionPanel, modeSelectionPanelFTUE,
      levelselectionpanel, objectivePanel, exitPanel, setting_panel, inGameRating, dailyrewardPanel, acheivementPanel,
      lockedPanelForest, lockedPanelDesert;
  ObjectRef purchasedPanel, insufficiantPanel, adnotavaialbelpopup, Rewardpanelpopup, Rewardpanelpopup200,
      Rewardpanelpopup500, DoubleYourDailyrewardpopup, newModeUnlocked, popupBuyConfrim;
  TextRef coinTextGarage, coinTextHome;

  // --- garage --------------------------------------------------------------------------------
  /// The fourteen vehicles in slot order; each carries its CarInfoScript record.
  std::vector<ObjectRef> Vehicals;
  ObjectRef buyBtn, slectcarBtn, lockIcon, WatchadButton;
  TextRef watchadText, carPriceText, carNameText, speedx, handlex, gripx, accelerationx, classCat, rank;
  /// The four stat bars.
  engine::Ref<engine::Image> speedval, handlingval, roardgripval, accelerationval;
  /// The turntable under the vehicle on show.
  ObjectRef carRotater;
  /// The stage that carries the vehicles, and its two places.
  ObjectRef Garage, garagePos, garageDefaultPosition;
  engine::Ref<engine::Camera> mianMenuCamera;

  // --- audio ---------------------------------------------------------------------------------
  /// Music source; effects source (taken from this object at start-up).
  engine::Ref<engine::AudioSource> adMusic, adSound;
  /// Clip names.
  std::string Click, coininsufficent, claimrewardsound, onpaintapplysound, ongaragebuttonsound, nextbuttonsound,
      menubg, garagebg;
  ObjectRef musiconbtn, musicoffbtn, soundonbtn, soundoffbtn;

  // --- control-scheme marks ------------------------------------------------------------------
  ObjectRef steeringSelected, UIButtonSelected, TiltSelected;

  /// Prices deducted for slots 2..10 (the garage's buying table); 0 for slots without keys.
  static int SlotPrice(int slot);
  static constexpr int kSlotPrices[9] = {1000, 1500, 2000, 3000, 4000, 5000, 6500, 8000, 9500};

  /// Starts the run-wide balance over and registers as Instance.
  MainMenuController();
  void Awake() override;
  /// The menu start-up.
  void Start() override;

  // --- navigation (main_menu_controller.cpp) -------------------------------------------------
  void OnclickPlayButton();
  void onclickGarageButton();
  void OnclickSelectBtn();
  void onclickModeSelection(int m);
  void OnclickPlayBtn();
  /// Analytics of the first-time panels' buttons.
  void onClickPlayFTUE();
  void onClickSelectFTUE();
  void onClickCareerFTUE();
  /// Environment locks.
  void UnlockForest();
  void UnlockDesert();
  void SetDefaultMapLocked();

  // --- settings ------------------------------------------------------------------------------
  void steering();
  void UIButtons();
  void Tilt();
  /// Applies the stored "Controls" scheme without the click and without storing.
  void ControlsActivation();
  /// Named after the icon pressed: the "Off" icon turns music / effects on, the "On" icon off.
  void onclickMusicOff();
  void oncllickMusicOn();
  void onclickSoundOff();
  void oncllickSoundOn();
  /// Music volume back to 0.4.
  void restsound();
  void ClickSound();
  void onClickNextButtonSound();
  void ongaragebuttonsounds();
  void RewardClaimSound();
  void PaintApplysound();
  void onNotEnoughCoin();
  void QuitApp();

  // --- garage and coins (_garage) ------------------------------------------------------------
  void InGarage();
  void OutGarage();
  void SelectNextCar();
  void SelectPreviousCar();
  void UpdateCar();
  void UnlockCar();
  void Updatecarstats();
  void UpdateAdCounterUI();
  void carOpen();
  void BuyCar();
  void AddCoins(int amount) override;
  /// Opens the daily-reward panel (the calendar asks when a reward is due).
  void ShowDailyRewardPanel() override;
  void SubCoins(int amount);
  void UpdateCoin();
  void LoadCoinBalance();

  // --- advert hooks, links and rewards (_ads) ------------------------------------------------
  void BanneradsswtichingSetting();
  void BanneradsswtichingExit();
  void RectangleBanneradsswtiching();
  void showInterSetting();
  void showInterExit();
  void onclickprivacy();
  void onclickshare();
  void onclickcontinue();
  void onClickContinueBtn();
  void onclickdailyreward();
  void OnShareButtonPressed();
  void InGameRating();
  void OpenRateUs();
  void OpenPrivayPolicyLink();
  void OpenPrivayPolicyLinkMenu();
  void MoreApps();
  void onclickGunButtonLink();
  void onclickHantingLink();
  /// Stores "RewardID" and asks for a rewarded advert whose reward runs GiveReward here.
  void SetRewardedId(int rewID);
  /// The menu grant of the stored "RewardID".
  void GiveReward();
  /// Shows the advert-not-available popup.
  void PopEnabler();
  /// One advert view toward unlocking the slot on show (reward 9).
  void CountAdvertView();

  static void Register(engine::TypeBuilder<MainMenuController>& t);

  /// The record of a slot, or null (with an error) when the garage has no such vehicle.
  CarInfoScript* RecordAt(int slot) const;
  /// The stored "SelectedCar" when it names a vehicle of the garage, else slot 0 (logged).
  int StoredSlot() const;

 private:
  enum class Scheme { SteeringWheel = 1, TouchButtons = 2, Tilt = 3 };

  static void SetShown(const ObjectRef& object, bool shown);
  static void SetLabel(const TextRef& label, std::string text);
  static int Stage();
  static void LogEvent(std::string_view name);
  void PlayEffect(const std::string& clip);
  void SetMusicClip(const std::string& clip);
  void ShowScheme(Scheme scheme);
  void ChooseScheme(Scheme scheme);
  void ApplyStoredAudio();
  void RequestInterstitial();
  /// Shows the vehicle of `slot` alone.
  void ShowOnlyVehicle(int slot);

  std::string firstTimeKey = "IsFirstTime";
  std::string url;
  std::string shareTitle;
};

}  // namespace torvane::game
