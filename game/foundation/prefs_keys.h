#pragma once
#include <string>
#include <string_view>

// Everything the game remembers between runs lives in the preferences store under
// these keys; scenes hand state to each other only through them. Integer keys read
// 0 when absent unless a default is noted; string keys read "". Flags are 1 (set)
// or 0/absent (not set).
//
// Relations every writer keeps:
//  1. PlayingPlayedLevel <= LevelCount: the level list writes it only with a level
//     below LevelCount, and a win writes the won level + 1, which is at most the new
//     LevelCount because the level played is never above LevelCount.
//  2. CurrentSelectedLevel <= LevelCount: the level list offers levels 0..LevelCount.
//  3. LevelCount grows by at most one per win or skip and never shrinks (0..15 by
//     wins, 16 only after a skip at 15; readers indexing the level list clamp it).
//  4. GameSession only grows, one step per launch and per return home, and stops at 3.
//  5. SkipLevel is 1 only from a skip until the next menu start or level-list choice.
//  6. FromMenu == 0 and FreeMode == 0 at level start: the level was entered with
//     Next or Skip.
//  7. CoinBalance: every writer stores the whole new balance, never a difference, and
//     flushes the store right after.
//
// A stored value outside the ranges below matches none of the cases that test it and
// so changes nothing ("Controls" = 7 selects no scheme).
namespace torvane::game::keys {

// --- install, player stage and notices ------------------------------------------
/// Present once the first launch of the installation has cleared the store.
inline constexpr std::string_view kFreshInstall = "freshinstall";
/// Player stage: 1 new player, 2 second stage, 3 established.
inline constexpr std::string_view kGameSession = "GameSession";
/// 1 once the privacy notice has been accepted.
inline constexpr std::string_view kPrivacy = "Privacy";
/// Created with 1 at the first level start; 0 once the rating panel has been shown.
inline constexpr std::string_view kInGameRating = "inGamerating";

// --- career progress and the hand-over from menu to level -------------------------
/// Career levels completed, which is also the index of the next level to play.
inline constexpr std::string_view kLevelCount = "LevelCount";
/// The level to continue with.
inline constexpr std::string_view kPlayingPlayedLevel = "PlayingPlayedLevel";
/// The level last chosen in the level list.
inline constexpr std::string_view kCurrentSelectedLevel = "CurrentSelectedLevel";
/// 1: entered from the level list or restarted; 0: entered with Next or Skip.
inline constexpr std::string_view kFromMenu = "FromMenu";
/// 1: the level being entered was reached by skipping the one before.
inline constexpr std::string_view kSkipLevel = "SkipLevel";
/// 0 career mode, 1 free mode.
inline constexpr std::string_view kFreeMode = "FreeMode";
/// 1 once the forest environment is unlocked; never locked again.
inline constexpr std::string_view kUnlockedForest = "UnlockedForest";
/// 1 once the desert environment is unlocked; never locked again.
inline constexpr std::string_view kUnlockedDesert = "UnlockedDesert";

// --- coins and vehicles -------------------------------------------------------------
/// The coin balance (200 granted at the very first menu start).
inline constexpr std::string_view kCoinBalance = "CoinBalance";
/// Present once the very first menu start has happened.
inline constexpr std::string_view kIsFirstTime = "IsFirstTime";
/// Garage slot 0..13 of the vehicle to drive.
inline constexpr std::string_view kSelectedCar = "SelectedCar";

// --- settings -----------------------------------------------------------------------
/// 0 music on, 1 off.
inline constexpr std::string_view kMusic = "Music";
/// 0 effects and vehicle sounds on, 1 off.
inline constexpr std::string_view kSound = "Sound";
/// 1 steering wheel, 2 touch buttons, 3 tilt; 0 nothing chosen.
inline constexpr std::string_view kControls = "Controls";

// --- rewards, pacing and tutorial marks ----------------------------------------------
/// The reward whose rewarded advert is being watched. Each grant reads its own meaning:
/// menu 1/2/3 = 1000/200/500 coins; lucky box 3/4/5 = 500/700/1000 coins; level outcome
/// 4 = the mission's coins again; menu 6/7 = unlock forest/desert; menu 8 = daily reward
/// again; menu 9 = one advert toward the garage vehicle on show; lucky box 10..22 = drive
/// slot RewardID - 9 for the rest of the level; the skip button ignores the value.
inline constexpr std::string_view kRewardID = "RewardID";
/// Pauses of the running level counted toward the next paced interstitial.
inline constexpr std::string_view kADCounter = "ADCounter";
/// 1 once the player's vehicle has driven through a "Nos" trigger.
inline constexpr std::string_view kTT = "TT";
/// Day 1..5 of the simple daily claim; read with default kCurrentDayDefault.
inline constexpr std::string_view kCurrentDay = "CurrentDay";
inline constexpr int kCurrentDayDefault = 1;
/// Date and time of the last simple daily claim, in the device culture's format.
inline constexpr std::string_view kLastClaimTime = "LastClaimTime";
/// Date and time of the last daily-calendar claim, round-trip ("O") format.
inline constexpr std::string_view kLastRewardTime = "LastRewardTime";
/// Day number of the last daily-calendar claim.
inline constexpr std::string_view kLastReward = "LastReward";

// --- garage slots ---------------------------------------------------------------------
// Slots are 0-based in values and 1-based in key names: "Car3Unlock" belongs to slot 2.
// Only slots 2..10 have keys; 0, 1, 11, 12 and 13 are unlocked from the start.
inline constexpr int kGarageSlots = 14;
inline constexpr int kFirstLockedSlot = 2;
inline constexpr int kLastLockedSlot = 10;

/// True for the slots that start locked and so have unlock and advert-count keys.
bool HasUnlockKeys(int slot);
/// "Car{slot+1}Unlock": holds the slot's own index once unlocked (any other value leaves
/// it locked). Empty for a slot without keys.
std::string CarUnlockKey(int slot);
/// "Car{slot+1}": rewarded adverts watched so far toward unlocking the slot. Empty for a
/// slot without keys.
std::string CarAdvertsKey(int slot);
/// Whether the stored keys unlock the slot; false for a slot outside 0..13.
bool IsSlotUnlocked(int slot);

/// A daily-calendar key for calendar `instance`: the key itself for instance 0, else
/// "{key}_{instance}".
std::string CalendarKey(std::string_view key, int instance);

}  // namespace torvane::game::keys
