#pragma once
#include <vector>

#include "engine/nav/nav_path.h"
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::engine {
class LineRenderer;
}

namespace torvane::game {

/// The guidance line: a path over the navigation mesh from this object to `destination`, drawn
/// on the ground by the line renderer on the same object and recomputed ten times a second.
class NavmeshPathDraw : public engine::Component {
 public:
  /// Where the path leads; no path while unset.
  engine::Ref<engine::GameObject> destination;
  bool recalculatePath = true;
  /// Seconds between recomputations.
  float recalculationTime = 0.1f;
  /// Layers that count as ground for the height probes.
  int groundLayers = -1;

  void Awake() override;
  void Update() override;

  /// Recomputes and redraws now.
  void Draw();
  /// Clears the line and stops recomputing until the next Draw.
  void Stop();

  const engine::NavPath& currentPath() const { return path; }
  /// The last path's corners, as the reflected `path` (setting it replaces the corners).
  std::vector<engine::Vec3> pathCorners() const { return path.corners; }
  void SetPathCorners(std::vector<engine::Vec3> corners) { path.corners = std::move(corners); }
  bool isStopped() const { return stopped; }

  static void Register(engine::TypeBuilder<NavmeshPathDraw>& t);

 private:
  /// (x, height of the ground object's origin below, z), or the point itself off the ground.
  engine::Vec3 GroundPoint(const engine::Vec3& p) const;

  engine::NavPath path;
  engine::Ref<engine::LineRenderer> lr;
  float time = 0;
  bool stopped = false;
};

}  // namespace torvane::game
