#pragma once
#include <iosfwd>
#include <memory>

namespace CLI {
class App;
}

namespace torvane::engine {
class FrameProfile;
}

namespace torvane::app {

/// The --profile option: when given, every frame of the run is measured, and the steady frames'
/// time percentiles and shares of physics, game logic and the rest, then the load frames apart,
/// are printed when the run ends (when this object goes, after the run's own output).
class ProfileOption {
 public:
  /// Adds the flag to the command line.
  ProfileOption(CLI::App& cli, std::ostream& out);
  ~ProfileOption();
  ProfileOption(const ProfileOption&) = delete;
  ProfileOption& operator=(const ProfileOption&) = delete;

  /// The profile to measure into, or null when the flag was not given.
  engine::FrameProfile* profile();

 private:
  bool enabled_ = false;
  std::ostream& out_;
  std::unique_ptr<engine::FrameProfile> profile_;
};

}  // namespace torvane::app
