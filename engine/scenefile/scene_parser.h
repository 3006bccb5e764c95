#pragma once
#include <string>
#include <string_view>

#include "engine/scenefile/scene_document.h"

namespace torvane::engine {

/// Reads the text of a scene or prefab file into a SceneDocument, checking component types, field
/// names, tags and value types against the reflection registry. See docs/scene-format.md.
class SceneParser {
 public:
  /// Throws SceneFileError with one message naming the file, the object path and the field.
  static SceneDocument Parse(std::string_view text, SceneDocument::Kind kind, std::string name, std::string display);
};

}  // namespace torvane::engine
