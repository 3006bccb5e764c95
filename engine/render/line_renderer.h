#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/reflect/type_builder_fwd.h"
#include "engine/render/material.h"
#include "engine/scene/component.h"

namespace torvane::engine {

/// A polyline through its points, in world coordinates or in its object's local ones.
class LineRenderer : public Component {
 public:
  std::vector<Vec3> positions;
  bool useWorldSpace = true;
  float width = 1;
  /// Joins the last point back to the first.
  bool loop = false;
  Color color{};
  /// Material name in Materials; empty when none is set.
  std::string materialName;

  int positionCount() const { return static_cast<int>(positions.size()); }
  /// Resizes the point list; new points are at the origin.
  void SetPositionCount(int count);
  void SetPositions(std::vector<Vec3> points) { positions = std::move(points); }
  /// Point i, or the origin (with an error in the log) when i is out of range.
  Vec3 GetPosition(int i) const;
  void SetPosition(int i, Vec3 p);
  /// The points in world coordinates, whichever space they are kept in.
  std::vector<Vec3> WorldPositions() const;

  std::shared_ptr<Material> sharedMaterial() const;
  void SetMaterial(const std::shared_ptr<Material>& m) { materialName = m ? m->name : std::string(); }

  void OnEnable() override;
  void OnDisable() override;

  static void Register(TypeBuilder<LineRenderer>& t);
};

}  // namespace torvane::engine
