#pragma once

namespace torvane::engine {
class GameObject;
}

namespace torvane::game {

/// What the gameplay controller asks of the driving world (`game/world`), which sits above it:
/// the world fills these in as its types are registered, once at start-up; until then each
/// does nothing.
struct WorldHooks {
  /// One more step of drag on the player's vehicle (a finish or a pause stops it).
  void (*increasePlayerDrag)() = nullptr;
  /// Sets the player vehicle's speed.
  void (*setPlayerSpeed)(float kmh) = nullptr;
  /// Starts the race trackers and the ranking of the scene; false when it has no ranking.
  bool (*startRaceTracking)() = nullptr;
  /// True when the mission plays an intro cutscene that hands the screen over at its end.
  bool (*hasIntroCutscene)(engine::GameObject& mission) = nullptr;

  static WorldHooks& Installed();
};

}  // namespace torvane::game
