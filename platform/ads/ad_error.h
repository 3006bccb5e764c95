#pragma once
#include <string>

namespace torvane::platform::ads {

/// Why an advert could not be shown; the base of load errors.
class AdError {
 public:
  static constexpr int kInvalidRequest = 1;
  static constexpr int kNoFill = 3;
  static constexpr int kAlreadyShown = 4;
  static constexpr int kNotReady = 5;
  static constexpr int kAnotherAdOpen = 6;

  AdError(int code, std::string message);

  int GetCode() const { return code_; }
  const std::string& GetMessage() const { return message_; }
  const std::string& GetDomain() const { return domain_; }
  /// Code, message and domain on one line, as the managers log it.
  std::string ToString() const;

 private:
  int code_;
  std::string message_;
  std::string domain_;
};

}  // namespace torvane::platform::ads
