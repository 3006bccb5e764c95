#pragma once

namespace torvane::platform::ads {

/// Kind of advert a load or a show was for.
enum class AdFormat { Banner, Interstitial, Rewarded };

}  // namespace torvane::platform::ads
