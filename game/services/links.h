#pragma once
#include <string>
#include <string_view>

namespace torvane::game::links {

// Deployment values: the pages the launch, loading and menu screens open. The game's own
// Android store page follows the installed package (AndroidStorePage, game/services).

/// The game's privacy-policy web page.
inline constexpr std::string_view kPrivacyPolicyPage = "https://torvane.example/privacy-policy";
/// The game's page on the iOS store.
inline constexpr std::string_view kIosStorePage = "https://apps.apple.com/app/id6400000000";
/// The maker's listing of its apps on each store.
inline constexpr std::string_view kAndroidMakerListing = "https://play.google.com/store/apps/dev?id=torvane";
inline constexpr std::string_view kIosMakerListing = "https://apps.apple.com/developer/id6400000001";
/// The store page of the maker's other app, offered from two menu buttons.
inline constexpr std::string_view kOtherAppPage = "https://play.google.com/store/apps/details?id=org.torvane.offroad";

/// The game's store page for the running platform (Android outside iOS).
std::string StorePage();

/// Opens a link through the platform; an empty link opens nothing and is noted in the log.
void Open(std::string_view url, std::string_view what);

}  // namespace torvane::game::links
