/*
 * Stores an error under one fixed domain and formats it; doubled braces in the format print as
 * single ones.
 */
#include "platform/ads/ad_error.h"

#include <fmt/format.h>

namespace torvane::platform::ads {

AdError::AdError(int code, std::string message)
    : code_(code), message_(std::move(message)), domain_("torvane.ads") {}

std::string AdError::ToString() const {
  return fmt::format("{{ Code: {}, Message: \"{}\", Domain: {} }}", code_, message_, domain_);
}

}  // namespace torvane::platform::ads
