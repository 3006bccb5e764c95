#pragma once
#include <array>
#include <string>
#include <string_view>

// The names of every analytics event the game sends. Names are lower-case words joined by
// underscores; a name that carries a level is a fixed prefix followed directly by the
// mission's level number (1..16) in decimal, with no separator: "user_complete_level12".
// Events carry no parameters.
namespace torvane::game::events {

/// The service's dependency check succeeded at facade start-up.
inline constexpr std::string_view kAppOpen = "app_open";
inline constexpr std::string_view kUserSplashScreen = "user_splash_screen";
inline constexpr std::string_view kUserHomeScreen = "user_home_screen";
inline constexpr std::string_view kUserClickGargeButton = "user_click_garge_button";
inline constexpr std::string_view kUserClickFreemode = "user_click_freemode";
inline constexpr std::string_view kUserClickCareermode = "user_click_careermode";
inline constexpr std::string_view kUserPlayButtonFtue = "user_play_button_ftue";
inline constexpr std::string_view kUserSelectButtonFtue = "user_select_button_ftue";
inline constexpr std::string_view kUserCareerButtonFtue = "user_career_button_ftue";
inline constexpr std::string_view kUserPlayFreemode = "user_play_freemode";
inline constexpr std::string_view kUserPlayCareermode = "user_play_careermode";
inline constexpr std::string_view kUserHomeButtonFtue = "user_home_button_ftue";
inline constexpr std::string_view kUserClickCareerPauseHome = "user_click_career_pause_home";
inline constexpr std::string_view kUserClickCompleteHome = "user_click_complete_home";
inline constexpr std::string_view kUserClickFailHome = "user_click_fail_home";
inline constexpr std::string_view kBannerAdClickRecorded = "banner_ad_click_recorded";

/// Prefixes of the level-carrying names: a mission starts, is completed, is failed.
inline constexpr std::string_view kUserStartLevel = "user_start_level";
inline constexpr std::string_view kUserCompleteLevel = "user_complete_level";
inline constexpr std::string_view kUserFailLevel = "user_fail_level";

/// Every name without a level.
inline constexpr std::array kFixedNames = {
    kAppOpen,           kUserSplashScreen,         kUserHomeScreen,         kUserClickGargeButton,
    kUserClickFreemode, kUserClickCareermode,      kUserPlayButtonFtue,     kUserSelectButtonFtue,
    kUserCareerButtonFtue, kUserPlayFreemode,      kUserPlayCareermode,     kUserHomeButtonFtue,
    kUserClickCareerPauseHome, kUserClickCompleteHome, kUserClickFailHome, kBannerAdClickRecorded};
/// Every level-carrying prefix.
inline constexpr std::array kLevelPrefixes = {kUserStartLevel, kUserCompleteLevel, kUserFailLevel};

/// The prefix followed directly by the level number. A number outside 1..16 is still sent
/// as given (the event is not lost), with a warning in the log.
std::string LevelEventName(std::string_view prefix, int levelNumber);

}  // namespace torvane::game::events
