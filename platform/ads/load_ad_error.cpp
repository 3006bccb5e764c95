/*
 * Adds the network's response to an advert error and prints both on one line.
 */
#include "platform/ads/load_ad_error.h"

#include <fmt/format.h>

namespace torvane::platform::ads {

LoadAdError::LoadAdError(int code, std::string message, ResponseInfo response)
    : AdError(code, std::move(message)), response_(std::move(response)) {}

std::string LoadAdError::ToString() const {
  // Doubled braces print as single ones in an fmt format string.
  return fmt::format("{{ Code: {}, Message: \"{}\", Domain: {}, Response: {} }}", GetCode(), GetMessage(),
                     GetDomain(), response_.ToString());
}

}  // namespace torvane::platform::ads
