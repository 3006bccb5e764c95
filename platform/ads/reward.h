#pragma once
#include <string>

namespace torvane::platform::ads {

/// What the player earned by watching a rewarded advert to the end.
struct Reward {
  double Amount = 0;
  std::string Type;
};

}  // namespace torvane::platform::ads
