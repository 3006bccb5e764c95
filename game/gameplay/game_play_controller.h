#pragma once
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/run_value.h"
#include "engine/audio/audio_source.h"
#include "engine/scene/routine.h"
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace torvane::game {

/// The hub of a level scene: chooses the level from the stored progress, activates the vehicle
/// and the mission, runs the countdown and the HUD, decides and pays the outcome, and owns the
/// ways out of the level, pause, settings, control schemes and audio toggles. Every other
/// component of the scene reaches it through `instance`.
///
/// Its code is split by concern: creation and registration (game_play_controller.cpp), level
/// start (_level_start), countdown and HUD (_countdown), outcome (_outcome), pause and
/// settings (_pause).
///
/// Stored values outside their ranges never index a list: an unknown "SelectedCar" drives
/// slot 0, and a level index without an entry in AllMissions or snowPositions starts no
/// mission and moves no vehicle; both are reported in the log.
class GamePlayController : public engine::Component {
 public:
  template <class T>
  using Ref = engine::Ref<T>;
  using ObjectRef = Ref<engine::GameObject>;

  /// The live controller; set at creation, the last one created wins.
  static inline engine::ClassInstance<GamePlayController> instance;

  // --- state ---------------------------------------------------------------------------------
  /// Name of the active scene, taken at creation; every scene-specific rule compares it.
  std::string sceneName;
  /// Level index of the running mission; -1 once a mission is decided, 0 after a paid win.
  int mId = 0;
  /// Level index the outcome uses for progress and advert pacing.
  int LevelNumber = 0;
  /// "LevelCount" as read at scene start; a frontier win increments and stores it.
  int levelcount = 0;
  /// Coins the mission pays.
  int MissionCoin = 0;
  /// Description of a mission picked up in free mode.
  std::string mInfo;
  /// Seconds left on the mission countdown.
  float currentTime = 0;
  /// The countdown runs while set.
  bool stoptime = false;
  /// Set by a win; never cleared while the scene lives, it guards every loss.
  bool missionComplete = false;
  /// 1 once the double-reward button was pressed in this mission.
  int rewardchecker = 0;
  /// Speed-bomb state of forest level index 10.
  bool BombActive = false;
  bool BombBlast = false;
  /// Obstacle contacts.
  int counterhit = 0;
  /// Laps counted by the vehicle.
  int lapcount = 0;
  /// Pauses counted toward the paced interstitial; starts at 0 with each scene.
  int adCounterForSession1 = 0;

  // --- vehicles ------------------------------------------------------------------------------
  /// The fourteen player vehicles in garage-slot order.
  std::vector<ObjectRef> AllCars;
  /// The player's current vehicle.
  ObjectRef opencar;
  /// One start point per level index (used in every scene).
  std::vector<ObjectRef> snowPositions;
  /// The police car and the AI race car, and their home points. Their sound source and
  /// physics body are on their own objects.
  ObjectRef policecar, policecarposition, racecar, racecarposition;

  // --- mission objects -----------------------------------------------------------------------
  /// Mission roots by level index.
  std::vector<ObjectRef> AllMissions;
  /// Intro cutscene objects.
  std::vector<ObjectRef> cutscens;
  ObjectRef tutorialTriggers, openingcutscene, counterdown;

  // --- panels --------------------------------------------------------------------------------
  /// The guidance pane; its children 0 and 3 are hidden while the opening countdown runs.
  ObjectRef indicatorpane;
  ObjectRef maincanvas, MainCamera, objectivePanel, loadingPanel, popupMissionComplete, popupMissionFailed, popupPause,
      popupreward2x, rewardedVideoPanel, homeTop, homeFTUE;

  // --- driving controls ----------------------------------------------------------------------
  /// The whole control layer.
  ObjectRef controllesbuttons;
  /// Driving buttons; each has its tutorial hint as child 1.
  ObjectRef gasBtn, brakeBtn, leftBtn, rightBtn, nosBtn;
  ObjectRef handbrake, drift, pause, cameraGP, Nos;
  /// The respawn button.
  Ref<engine::Button> SpwanButton;

  // --- HUD -----------------------------------------------------------------------------------
  Ref<engine::Text> timerText, UIText, coinText;
  ObjectRef timeHolder, TimerArrow;
  /// Health of the police chase.
  Ref<engine::Image> HealthBar;
  Ref<engine::Text> TotalTarget, RemaingTarget;
  ObjectRef TargetLevelHolder, lapHolder;
  Ref<engine::Text> lapText;
  ObjectRef positionHolderHolder;
  Ref<engine::Image> nosFillBar, nosFillBarSteering;
  ObjectRef airFlow;
  Ref<engine::Text> MissionCompetedCoin, rewardsxtext, ReawrdInfoText;
  /// The failed popup's line saying why the mission was lost (written by ShowlosePanel).
  Ref<engine::Text> lossReasonText;
  ObjectRef Reward2xButton, skipLevelButton, CheckpointM2Desert, AIcar1M2D, AIcar2M2D, explosion,
      particaleslevelcomplete, particaleVictory, particaleLoss;

  // --- settings marks and toggles ------------------------------------------------------------
  /// Control-scheme marks of the first settings panel.
  ObjectRef steeringSelected, UIButtonSelected, TiltSelected;
  /// The same marks on the second settings panel.
  ObjectRef steeringSelecteda, UIButtonSelecteda, TiltSelecteda;
  ObjectRef musiconbtn, musicoffbtn, soundonbtn, soundoffbtn;

  // --- audio ---------------------------------------------------------------------------------
  /// Effects source, music source and horn.
  Ref<engine::AudioSource> soundAd, musicAd, hornSource;

  /// Mission coins by level index.
  static constexpr std::array<int, 16> kMissionCoins = {200, 300, 400,  500,  600,  650,  660,  680,
                                                        700, 800, 1000, 1200, 1500, 1600, 1700, 2000};

  // --- creation and scene start (level start) ------------------------------------------------
  void Awake() override;
  void Start() override;
  /// The level index the stored keys choose (absent keys read 0).
  static int ChooseLevel(int playingPlayedLevel, int levelCount, int currentSelectedLevel, int skipLevel, int fromMenu,
                         int freeMode);
  /// Starts mission `mId`: screen, vehicle freeze for placement, mission-specific set-up.
  void AcceptMission();
  /// MissionCoin from the table; an index outside it leaves MissionCoin unchanged.
  void SetMissionCoins();
  /// Moves opencar to the start point of `mId`.
  void SetPositions();
  /// Hands the vehicle back to the player without a mission.
  void DeclineMission();
  /// Deactivates every intro cutscene object.
  void HideCutscene();
  /// Closes the objective panel and restarts the level as if chosen from the level list.
  void onclickCloseObjective();
  /// Shows the police car when the running mission's level number is 5.
  void delayPolicecar();
  /// Shows the driving camera (end of an intro cutscene).
  void delayCamera();

  // --- countdown and HUD ---------------------------------------------------------------------
  /// The countdown and its timed outcomes.
  void Update() override;
  /// coinText = the stored coin balance.
  void coinDisplay();
  /// Adds to the run-wide balance, stores and flushes it, refreshes the label.
  void AddCoinsGamePlay(int amount);
  /// Pressed (true) starts the horn, released (false) stops it.
  void Horn(bool state);
  /// Defuses the speed bomb and brakes the player's vehicle one step.
  void DragOn();
  /// Shows the guidance pane again.
  void enabaleMinimap();
  void HideTimerArrow();
  /// Makes the respawn button clickable again.
  void resetspwanButton();
  void showRectanglebanner();
  /// All vehicle sounds on / off through the scene's vehicle-audio switch.
  void oncarsound();
  void offcarsound();

  // --- outcome -------------------------------------------------------------------------------
  /// Wins the mission: progress keys, HUD down, vehicle braking; LevelComplete 4 s later.
  void ShowVictoryPanel();
  /// Loses the mission: HUD down, vehicle braking, missions off; Levelfailed 4 s later.
  void ShowlosePanel();
  /// Why the mission just lost was lost, from the state ShowlosePanel finds: obstacles hit, the
  /// bomb's speed, the police car's hits, damage, the countdown, or else a rival first at the finish.
  std::string LossReason() const;
  /// 4 s after a win: pay, show the complete popup, pace an interstitial.
  void LevelComplete();
  /// 4 s after a loss: show the failed popup, pace an interstitial.
  void Levelfailed();
  void DisableALLMissionsAfterCompleteFailed();
  /// Interstitial after a win; the rectangle banner follows for level numbers 1, 5, 6 and 8..16.
  void showInterLevelComplete();
  /// After a loss: the rectangle banner alone for level index 2, else an interstitial and the banner.
  void showInterLevelFailed();
  /// Loads the next level's scene (the menu after the last mission).
  void OnclickNext();
  /// Reloads the scene as if the level had been chosen from the level list.
  void Restart();
  /// Closes the failed popup and gives the controls back without a reload.
  void Onclickrestart();
  /// Stores "RewardID" and asks for a rewarded advert whose reward runs SkipLevel.
  void SetRewardedIdSkip(int rewID);
  /// Moves "LevelCount" on by one and loads its scene (none past the last level).
  void SkipLevel();
  /// Stores "RewardID" and asks for a rewarded advert whose reward runs GiveReward.
  void SetRewardedId(int rewID);
  /// Pays the mission coins once more when "RewardID" is 4.
  void GiveReward();
  /// Marks the double reward as taken in this mission.
  void onclickreward2x();
  /// Click sound and 100 coins.
  void DoubleYouReward();
  /// Advances the player stage one step and hands over to the loading screen of the menu.
  void Home();
  /// The tutorial's home button: Home behind an interstitial.
  void onClickHomeFTUE();
  /// Analytics events of the home buttons of the complete and failed popups.
  void LevelCompleteHomeForEvent();
  void LevelFailHomeForEvent();

  // --- pause, settings, control schemes and audio --------------------------------------------
  /// Hides and brakes the vehicle, stops the countdown, paces an interstitial, shows the pause popup.
  void OnclickPause();
  /// Interstitial with the rectangle banner after it, then the scene frozen.
  void showInterPause();
  /// Unfreezes and gives the level back.
  void OnclickResume();
  /// Stops the vehicle and hides the controls behind an interstitial, without freezing.
  void Setting();
  void showInterSetting();
  /// Close buttons of the settings panel and of popups over the level: drive on.
  void Apply();
  void OnclickOk();
  /// Applies the stored "Controls" scheme.
  void ControlsActivation();
  /// Scheme buttons: steering wheel, touch buttons, tilt; the "a" forms mark the second panel.
  void steering();
  void UIButtons();
  void Tilt();
  void steeringa();
  void UIButtonsa();
  void Tilta();
  /// Applies the stored "Music" and "Sound" settings.
  void UpdateAudios();
  /// Named after the icon pressed: the "Off" icon turns music / sound on, the "On" icon off.
  void onclickMusicOff();
  void oncllickMusicOn();
  void onclickSoundOff();
  void oncllickSoundOn();
  /// Analytics event of the pause popup's home button.
  void PauseHomeForEvent();

  static void Register(engine::TypeBuilder<GamePlayController>& t);

  /// The stored "SelectedCar" when it names a garage slot (0..13), else slot 0, reported once
  /// per scene.
  int SelectedSlot();
  /// AllCars[slot], or null with a log error when the list has no such entry.
  engine::GameObject* CarAt(int slot) const;
  /// The vehicle of slot "SelectedCar" (see SelectedSlot).
  engine::GameObject* SelectedCar() { return CarAt(SelectedSlot()); }

 private:
  engine::Routine HomeBehindInterstitial();
  /// A mission was accepted in this scene (its countdown is one the player drove against).
  bool missionAccepted_ = false;
  /// The mission's AI vehicles, held at their start points while its intro has the screen.
  std::vector<engine::Ref<engine::GameObject>> heldOpponents_;
  void HoldOpponents(engine::GameObject& mission);
  void ReleaseOpponents();
  /// Control schemes as "Controls" stores them.
  enum class Scheme { SteeringWheel = 1, TouchButtons = 2, Tilt = 3 };

  static void SetShown(const ObjectRef& object, bool shown);
  static void SetLabel(const Ref<engine::Text>& label, std::string text);
  /// Drag of the physics body on the object itself; nothing when it has none.
  static void SetBodyDrag(engine::GameObject* vehicle, float drag);
  /// Enables or disables the sound source on the object itself.
  static void SetSoundEnabled(engine::GameObject* object, bool on);
  static void SetChildShown(const ObjectRef& parent, std::size_t child, bool shown);
  bool InScene(std::string_view scene) const { return sceneName == scene; }

  /// The player stage, read afresh.
  static int Stage();
  /// The running mission's level number; 0 when no mission has started.
  static int MissionLevelNumber();
  /// AllMissions[index], or null with a log error.
  engine::GameObject* MissionAt(int index) const;

  void ClickSound();
  void ShowRectBanner();
  void HideRectBanner();
  /// Runs the advert manager's interstitial routine on this controller; nothing without a manager.
  void RequestInterstitial(std::function<void()> onAdLoaded, std::function<void()> onAdFailed);
  /// Stores "RewardID" and asks for a rewarded advert whose reward runs `reward` on this controller.
  void RequestRewarded(int rewID, void (GamePlayController::*reward)());
  /// A callback that runs `op` on this controller while it lives.
  std::function<void()> Bound(void (GamePlayController::*op)());
  void LogLevelEvent(std::string_view prefix);
  static void LogEvent(std::string_view name);
  /// Loads the scene of a career level index; logs and loads nothing outside 0..15.
  static void LoadLevelScene(int levelIndex);
  /// Police car and race car back to their home points, race car's AI to waypoint 0.
  void ResetChasers();
  /// The scheme's package mode, stored key and mark; the second set of marks when `second`.
  void ChooseScheme(Scheme scheme, bool second);
  void ShowSchemeMark(Scheme scheme, bool second);
  /// Handbrake, drift, pause and camera buttons (hidden in the tutorial).
  void SetFullControlSetShown(bool shown);
  void SetTutorialHintsShown(bool shown);
  /// The vehicle package's control-enabled flag of a vehicle.
  static void SetVehicleControl(engine::GameObject* vehicle, bool enabled);
  /// The vehicle package's global mobile-control mode for a scheme.
  static void SetMobileControlMode(Scheme scheme);
  /// Sends a racer's AI driver back to its first waypoint.
  static void ResetAiDriver(engine::GameObject* racer);
  /// Every race tracker of the scene, then the ranking.
  static void StartRaceTracking();
  /// Releases the vehicle held still for placement after 0.25 s of real time.
  engine::Routine ReleaseAfterPlacement();

  bool reportedBadSlot_ = false;
};

}  // namespace torvane::game
