#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/scenefile/scene_document.h"

namespace torvane::engine {

/// Reads the text of a scene or prefab file into a SceneDocument, checking component types, field
/// names, tags and value types against the reflection registry. See docs/scene-format.md.
class SceneParser {
 public:
  /// Objects nest at most this deep (a root is at depth 1), prefab instances' contents included.
  static constexpr int kMaxDepth = 256;
  /// A file larger than this is refused before it is read.
  static constexpr std::size_t kMaxBytes = 16u << 20;
  /// One scene load or prefab instance creates at most this many objects and components, counting
  /// what its prefabs expand to: a few small files cannot fan out to millions.
  static constexpr std::size_t kMaxObjects = 250'000;
  static constexpr std::size_t kMaxComponents = 1'000'000;

  /// Throws SceneFileError with one message naming the file, the object path and the field.
  static SceneDocument Parse(std::string_view text, SceneDocument::Kind kind, std::string name, std::string display);
};

}  // namespace torvane::engine
