#pragma once
#include <cstdint>
#include <string>

namespace torvane::platform::ads {

/// What an impression earned, in millionths of the currency unit.
struct AdValue {
  std::int64_t Value = 0;
  std::string CurrencyCode;
};

}  // namespace torvane::platform::ads
