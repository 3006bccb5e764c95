#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/vector.h"

namespace torvane::engine {

/// One piece of a model part in one material: flat triangles ready to draw.
struct ModelPrimitive {
  /// The material's name, which says how the game colours it ("paint", "taillight", ...).
  std::string role;
  Color baseColor{1, 1, 1, 1};
  std::vector<Vec3> positions, normals;
  std::vector<std::uint32_t> indices;
  /// Unique among every model loaded, so that a renderer can keep one upload per primitive.
  int geometry = -1;
  /// Bounds of the positions.
  Vec3 min{0, 0, 0}, max{0, 0, 0};
};

/// A named node of a model file ("body", "wheel") and what it draws.
struct ModelPart {
  std::string name;
  std::vector<ModelPrimitive> primitives;
};

/// A model read from a glTF 2.0 file (assets/models/NAME.gltf, or .glb).
struct Model {
  std::string name;
  std::vector<ModelPart> parts;
  const ModelPart* Part(std::string_view name) const;
};

/// The models the game draws, loaded on first use and kept. A missing or broken file is an
/// error in the log naming the file and what is wrong, once; the model then draws nothing.
class Models {
 public:
  Models() = delete;

  /// The model of this name, or null when its file is missing or broken.
  static std::shared_ptr<const Model> Load(std::string_view name);
  /// Reads one file (a regular file under the model limit); on failure returns null and sets `error`.
  static std::shared_ptr<const Model> LoadFile(const std::filesystem::path& file, std::string& error);
  /// A model from a file's bytes (glTF JSON, or GLB when `binary`), needing no GL and no other
  /// file: buffers must be inside it. Every accessor is checked against its buffer.
  static std::shared_ptr<const Model> Decode(std::string_view bytes, bool binary, const std::string& name, std::string& error);
  /// The primitive behind a geometry number, or null once its model is gone.
  static const ModelPrimitive* Geometry(int geometry);
  /// Where the files are; by default the assets folder's models/.
  static void SetDirectory(std::filesystem::path dir);
  static std::filesystem::path directory();
  static void Clear();
};

}  // namespace torvane::engine
