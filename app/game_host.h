#pragma once
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/device_clock.h"
#include "platform/ads/ad_network.h"

namespace torvane::engine {
class World;
class Preferences;
class FrameSystem;
class RunContext;
class FrameProfile;
class AudioDevice;
class DataDirLock;
}  // namespace torvane::engine

namespace torvane::app {

/// How the host is set up: where assets and data live, and what kind of run this is.
struct HostOptions {
  std::filesystem::path assetsDir;
  std::optional<std::filesystem::path> dataDir;  // unset: in-memory preferences
  std::shared_ptr<engine::Preferences> store;    // opened by the caller; used instead of opening dataDir's
  std::string platform = "editor";                // editor, android or ios
  bool scripted = false;  // scenario run: test doubles of the outside world, pinned clock
  bool playerKeys = false;  // a scripted run that still reads and writes the data directory's key bindings
  engine::FrameProfile* profile = nullptr;  // measures every frame of every world when set
  engine::DataDirLock* dataDirLock = nullptr;  // the data directory's lock, checked every few seconds
};

/// Owns one running game: the world, the preferences store and the platform services,
/// wired the same way for the desktop, headless runs and scenarios.
class GameHost {
 public:
  explicit GameHost(HostOptions options);
  ~GameHost();

  /// Starts (or restarts, as a relaunch) the application at build index 0 and runs one frame.
  void Boot(double frameSeconds);
  void Frame(double seconds);
  engine::World& world() { return *world_; }
  const HostOptions& options() const { return options_; }

  /// The game's scenes by build index; test scenes found in the assets follow them.
  static const std::vector<std::string>& BuildList();

 private:
  void CreateWorld();
  /// The shipped input bindings, with the player's key copy from the data folder on top.
  void LoadBindings();
  /// A fresh run context with the store and the outside world installed, and a new world.
  void StartRun(const engine::DeviceClock::Setting& clock, const std::optional<platform::ads::AdNetwork::Script>& ads);

  HostOptions options_;
  std::unique_ptr<engine::RunContext> context_;
  std::shared_ptr<engine::Preferences> prefs_;
  std::unique_ptr<engine::World> world_;
  std::vector<std::unique_ptr<engine::FrameSystem>> systems_;
  struct Services;
  std::unique_ptr<Services> services_;
  std::chrono::steady_clock::time_point lockChecked_{};
};

/// Registers every layer's component classes; idempotent.
void RegisterAllTypes();

/// The assets folder: beside the binary when installed, else the one the build was made from.
std::filesystem::path FindAssetsDir(const std::filesystem::path& argv0);

}  // namespace torvane::app
