#pragma once
#include <map>
#include <string>
#include <vector>

namespace torvane::platform::ads {

/// Targeting sent with a load; the game sends it empty. The test network records it.
struct AdRequest {
  std::vector<std::string> Keywords;
  std::map<std::string, std::string> Extras;
};

}  // namespace torvane::platform::ads
