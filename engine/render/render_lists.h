#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

#include "engine/scene/component.h"

namespace torvane::engine {

class Camera;
class Light;
class LineRenderer;
class MeshPrimitive;
class ModelRenderer;
class ParticleSystem;
class RenderMeshSource;
class RenderSettings;
class World;

/// What the front end draws, kept per kind as components are enabled and disabled, so that a
/// frame reads short lists instead of walking every object and testing every component.
/// A component is listed exactly while it is enabled on an active object (OnEnable..OnDisable),
/// in the order it was enabled.
class RenderLists {
 public:
  explicit RenderLists(World&) {}

  /// The lists of `world`, made on first use; they live as long as the world.
  static RenderLists& Of(World& world);
  /// The lists of `world`, or null while nothing drawable was ever enabled in it.
  static const RenderLists* Find(const World& world);

  /// Called from the listed kinds' OnEnable / OnDisable.
  template <class T>
  static void Enable(T& c) { Add(c, static_cast<void*>(&c), KindOf<T>()); }
  template <class T>
  static void Disable(T& c) { Drop(c, static_cast<void*>(&c), KindOf<T>()); }
  /// For a component listed under a kind it is not itself (a RenderMeshSource).
  template <class T>
  static void Enable(const Component& owner, T& item) { Add(owner, static_cast<void*>(&item), KindOf<T>()); }
  template <class T>
  static void Disable(const Component& owner, T& item) { Drop(owner, static_cast<void*>(&item), KindOf<T>()); }

  template <class T>
  std::span<T* const> all() const {
    const auto& v = lists_[static_cast<std::size_t>(KindOf<T>())];
    return {reinterpret_cast<T* const*>(v.data()), v.size()};  // void* and T* share a representation
  }
  /// Grows whenever a list changes: equal readings mean the same components are listed.
  std::uint64_t revision() const { return revision_; }

 private:
  enum class Kind { Camera, Light, Mesh, Model, Particles, Line, Settings, OwnMesh, Count };
  template <class T>
  static constexpr Kind KindOf();
  static void Add(const Component& c, void* item, Kind k);
  static void Drop(const Component& c, void* item, Kind k);

  // Each list holds only its own kind, stored from the derived pointer, so all() reads it back exactly.
  std::array<std::vector<void*>, static_cast<std::size_t>(Kind::Count)> lists_;
  std::uint64_t revision_ = 0;
};

template <class T>
constexpr RenderLists::Kind RenderLists::KindOf() {
  if constexpr (std::is_same_v<T, Camera>) return Kind::Camera;
  else if constexpr (std::is_same_v<T, Light>) return Kind::Light;
  else if constexpr (std::is_same_v<T, MeshPrimitive>) return Kind::Mesh;
  else if constexpr (std::is_same_v<T, ModelRenderer>) return Kind::Model;
  else if constexpr (std::is_same_v<T, ParticleSystem>) return Kind::Particles;
  else if constexpr (std::is_same_v<T, LineRenderer>) return Kind::Line;
  else if constexpr (std::is_same_v<T, RenderMeshSource>) return Kind::OwnMesh;
  else {
    static_assert(std::is_same_v<T, RenderSettings>, "not a drawn kind");
    return Kind::Settings;
  }
}

}  // namespace torvane::engine
