#pragma once
#include <vector>

#include "engine/physics/collider.h"

namespace torvane::engine {

/// A triangle mesh given by vertices in the object's frame and three indices per triangle (when the
/// index list is empty, each three consecutive vertices form a triangle). With no vertices it takes
/// the object's MeshPrimitive when that is a box or a plane (the plane lies in local XZ). Static meshes
/// collide exactly; on a Rigidbody the mesh collides as its convex hull.
class MeshCollider final : public Collider {
 public:
  const std::vector<Vec3>& vertices() const { return vertices_; }
  const std::vector<int>& triangles() const { return triangles_; }
  void SetMesh(std::vector<Vec3> vertices, std::vector<int> triangles);

  /// The mesh collided with, as vertices and three valid indices per triangle; returns the number of
  /// listed triangles left out because they name vertices the list does not have.
  std::size_t Resolve(std::vector<Vec3>& vertices, std::vector<int>& indices) const;

  static void Register(TypeBuilder<MeshCollider>& t);

 private:
  std::vector<Vec3> VerticesValue() const { return vertices_; }
  void SetVerticesValue(std::vector<Vec3> v);
  std::vector<int> TrianglesValue() const { return triangles_; }
  void SetTrianglesValue(std::vector<int> t);

  std::vector<Vec3> vertices_;
  std::vector<int> triangles_;
};

}  // namespace torvane::engine
