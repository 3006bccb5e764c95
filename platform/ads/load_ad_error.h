#pragma once
#include <string>

#include "platform/ads/ad_error.h"
#include "platform/ads/response_info.h"

namespace torvane::platform::ads {

/// Why a load failed, with the network's answer.
class LoadAdError : public AdError {
 public:
  LoadAdError(int code, std::string message, ResponseInfo response);

  const ResponseInfo& GetResponseInfo() const { return response_; }
  /// The error line followed by the response description.
  std::string ToString() const;

 private:
  ResponseInfo response_;
};

}  // namespace torvane::platform::ads
