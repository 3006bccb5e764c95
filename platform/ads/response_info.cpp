/*
 * Describes where a load's answer came from, with a fixed text when there is no response id.
 */
#include "platform/ads/response_info.h"

#include <fmt/format.h>

namespace torvane::platform::ads {

ResponseInfo::ResponseInfo(std::string responseId, std::string adUnitId, double loadSeconds)
    : responseId_(std::move(responseId)), adUnitId_(std::move(adUnitId)), loadSeconds_(loadSeconds) {}

std::string ResponseInfo::ToString() const {
  if (responseId_.empty()) return "{ no response }";
  // Load time is printed to three decimals, so 0.25 becomes 0.250.
  return fmt::format("{{ ResponseId: {}, Source: local test network, AdUnit: \"{}\", LoadSeconds: {:.3f} }}",
                     responseId_, adUnitId_, loadSeconds_);
}

}  // namespace torvane::platform::ads
