#pragma once
#include <string>

namespace torvane::platform::ads {

/// Where a load's answer came from; the managers log its description.
class ResponseInfo {
 public:
  ResponseInfo() = default;
  ResponseInfo(std::string responseId, std::string adUnitId, double loadSeconds);

  /// Empty for a view or error that has not had an answer yet.
  const std::string& GetResponseId() const { return responseId_; }
  const std::string& GetAdUnitId() const { return adUnitId_; }
  /// One-line description: response id, source, unit and load time.
  std::string ToString() const;

 private:
  std::string responseId_;
  std::string adUnitId_;
  double loadSeconds_ = 0;
};

}  // namespace torvane::platform::ads
