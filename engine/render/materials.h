#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/render/material.h"

namespace torvane::engine {

/// The registry of materials by name. Materials are registered from code or loaded from
/// `NAME.mat.json` files in the materials directory (by default the assets folder's
/// materials/), found on first use:
///
///   { "color": [1, 0.5, 0, 1], "mainTexture": "road", "mainTextureOffset": [0, 0],
///     "mainTextureScale": [1, 1], "shader": "Standard" }
///
/// A resource path such as "material/path_mat" names the material by its last part ("path_mat").
class Materials {
 public:
  Materials() = delete;

  /// Registers a material under its name; replaces one of the same name.
  static std::shared_ptr<Material> Register(Material material);
  /// The material by name, or null (nothing is loaded, nothing logged).
  static std::shared_ptr<Material> Find(std::string_view name);
  /// The material a resource path names, registered or loaded from its file; null with an
  /// error in the log when there is neither.
  static std::shared_ptr<Material> Load(std::string_view resourcePath);
  /// Loads one file; the material is named after it. A broken file is an error in the log
  /// naming the file and what is wrong; nothing changes.
  static std::shared_ptr<Material> LoadFile(const std::filesystem::path& file);
  /// A copy registered under a fresh name ("road (Instance 3)"), for one renderer to change alone.
  static std::shared_ptr<Material> CreateInstance(const Material& original);
  static void Remove(std::string_view name);
  /// Reads this run's material files from `dir` instead; an empty path goes back to the assets folder's.
  static void SetDirectory(std::filesystem::path dir);
  static std::filesystem::path directory();
  static void Clear();
};

}  // namespace torvane::engine
