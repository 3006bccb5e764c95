#pragma once
#include <string>

namespace torvane::platform::ads {

/// Passed to the initialisation callback once the SDK is ready.
struct InitializationStatus {
  bool Ready = false;
  std::string Description;
};

}  // namespace torvane::platform::ads
