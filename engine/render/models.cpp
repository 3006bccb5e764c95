#include "engine/render/models.h"

#include <tiny_gltf.h>

#include <map>
#include <mutex>

#include "engine/log/log.h"
#include "engine/core/asset_folder.h"

namespace torvane::engine {

namespace {

struct Registry {
  std::filesystem::path dir;
  std::map<std::string, std::shared_ptr<const Model>, std::less<>> loaded;
  // A model that is let go leaves its numbers unused: they are never given out again.
  struct Geometry {
    std::weak_ptr<const Model> owner;
    const ModelPrimitive* primitive;
  };
  std::vector<Geometry> geometries;
};

Registry& R() {
  static Registry r;
  return r;
}

/// Reads accessor `index` as `count` tuples of `width` floats (positions, normals).
bool ReadFloats(const tinygltf::Model& m, int index, int width, std::vector<float>& out, std::string& error) {
  if (index < 0 || index >= static_cast<int>(m.accessors.size())) return error = "an accessor is missing", false;
  const auto& a = m.accessors[static_cast<std::size_t>(index)];
  const int type = width == 3 ? TINYGLTF_TYPE_VEC3 : TINYGLTF_TYPE_VEC2;
  if (a.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT || a.type != type)
    return error = "a vertex attribute is not of float vectors", false;
  if (a.bufferView < 0 || a.bufferView >= static_cast<int>(m.bufferViews.size())) return error = "a buffer view is missing", false;
  const auto& v = m.bufferViews[static_cast<std::size_t>(a.bufferView)];
  if (v.buffer < 0 || v.buffer >= static_cast<int>(m.buffers.size())) return error = "a buffer is missing", false;
  const auto& b = m.buffers[static_cast<std::size_t>(v.buffer)].data;
  const std::size_t stride = v.byteStride ? v.byteStride : sizeof(float) * static_cast<std::size_t>(width);
  const std::size_t start = v.byteOffset + a.byteOffset;
  if (a.count > 0 && start + stride * (a.count - 1) + sizeof(float) * static_cast<std::size_t>(width) > b.size())
    return error = "an accessor reads past its buffer", false;
  out.resize(a.count * static_cast<std::size_t>(width));
  for (std::size_t i = 0; i < a.count; ++i)
    std::memcpy(&out[i * static_cast<std::size_t>(width)], b.data() + start + stride * i, sizeof(float) * static_cast<std::size_t>(width));
  return true;
}

bool ReadIndices(const tinygltf::Model& m, int index, std::vector<std::uint32_t>& out, std::string& error) {
  if (index < 0 || index >= static_cast<int>(m.accessors.size())) return error = "a primitive has no indices", false;
  const auto& a = m.accessors[static_cast<std::size_t>(index)];
  std::size_t size = 0;
  switch (a.componentType) {
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: size = 1; break;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: size = 2; break;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: size = 4; break;
    default: return error = "indices are not unsigned integers", false;
  }
  if (a.bufferView < 0 || a.bufferView >= static_cast<int>(m.bufferViews.size())) return error = "a buffer view is missing", false;
  const auto& v = m.bufferViews[static_cast<std::size_t>(a.bufferView)];
  if (v.buffer < 0 || v.buffer >= static_cast<int>(m.buffers.size())) return error = "a buffer is missing", false;
  const auto& b = m.buffers[static_cast<std::size_t>(v.buffer)].data;
  const std::size_t stride = v.byteStride ? v.byteStride : size;
  const std::size_t start = v.byteOffset + a.byteOffset;
  if (a.count > 0 && start + stride * (a.count - 1) + size > b.size()) return error = "indices read past their buffer", false;
  out.resize(a.count);
  for (std::size_t i = 0; i < a.count; ++i) {
    const unsigned char* p = b.data() + start + stride * i;
    out[i] = size == 1 ? p[0] : size == 2 ? static_cast<std::uint32_t>(p[0] | (p[1] << 8)) : static_cast<std::uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24));
  }
  return true;
}

}  // namespace

const ModelPart* Model::Part(std::string_view n) const {
  for (const auto& p : parts)
    if (p.name == n) return &p;
  return nullptr;
}

std::filesystem::path Models::directory() {
  return R().dir.empty() ? AssetFolder::Root() / "models" : R().dir;
}

void Models::SetDirectory(std::filesystem::path dir) { R().dir = std::move(dir); }

void Models::Clear() {
  // Geometry numbers stay valid for the renderer's uploads: models are dropped, never renumbered.
  R().loaded.clear();
}

const ModelPrimitive* Models::Geometry(int geometry) {
  const auto& g = R().geometries;
  if (geometry < 0 || geometry >= static_cast<int>(g.size())) return nullptr;
  const auto& entry = g[static_cast<std::size_t>(geometry)];
  return entry.owner.expired() ? nullptr : entry.primitive;
}

std::shared_ptr<const Model> Models::Load(std::string_view name) {
  Registry& r = R();
  if (auto it = r.loaded.find(name); it != r.loaded.end()) return it->second;
  std::filesystem::path file = directory() / (std::string(name) + ".gltf");
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) file.replace_extension(".glb");
  std::string error;
  std::shared_ptr<const Model> model;
  if (name.empty() || name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos)
    error = "not a plain file name";
  else if (!std::filesystem::exists(file, ec))
    error = "there is no such file";
  else
    model = LoadFile(file, error);
  if (!model) Log::Errorf("model '{}' ({}): {}", name, file.string(), error);
  // A failure is kept too, so that it is reported once and not retried every frame.
  r.loaded.emplace(std::string(name), model);
  return model;
}

std::shared_ptr<const Model> Models::LoadFile(const std::filesystem::path& file, std::string& error) {
  tinygltf::TinyGLTF loader;
  tinygltf::Model gltf;
  std::string warning;
  const bool binary = file.extension() == ".glb";
  const bool read = binary ? loader.LoadBinaryFromFile(&gltf, &error, &warning, file.string())
                           : loader.LoadASCIIFromFile(&gltf, &error, &warning, file.string());
  if (!read) {
    if (error.empty()) error = "not a glTF 2.0 file";
    return nullptr;
  }
  auto model = std::make_shared<Model>();
  model->name = file.stem().string();
  for (const auto& node : gltf.nodes) {
    if (node.mesh < 0) continue;
    if (node.mesh >= static_cast<int>(gltf.meshes.size())) return error = "node '" + node.name + "' names no mesh", nullptr;
    ModelPart part;
    part.name = node.name;
    for (const auto& prim : gltf.meshes[static_cast<std::size_t>(node.mesh)].primitives) {
      if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) continue;
      ModelPrimitive out;
      if (prim.material >= 0 && prim.material < static_cast<int>(gltf.materials.size())) {
        const auto& mat = gltf.materials[static_cast<std::size_t>(prim.material)];
        out.role = mat.name;
        const auto& c = mat.pbrMetallicRoughness.baseColorFactor;
        if (c.size() == 4) out.baseColor = Color{static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]), static_cast<float>(c[3])};
      }
      const auto pos = prim.attributes.find("POSITION"), nor = prim.attributes.find("NORMAL");
      if (pos == prim.attributes.end() || nor == prim.attributes.end())
        return error = "part '" + part.name + "' has a primitive without positions or normals", nullptr;
      std::vector<float> p, n;
      if (!ReadFloats(gltf, pos->second, 3, p, error) || !ReadFloats(gltf, nor->second, 3, n, error) ||
          !ReadIndices(gltf, prim.indices, out.indices, error))
        return error = "part '" + part.name + "': " + error, nullptr;
      if (p.size() != n.size()) return error = "part '" + part.name + "' has as many normals as positions", nullptr;
      const std::size_t count = p.size() / 3;
      for (std::uint32_t i : out.indices)
        if (i >= count) return error = "part '" + part.name + "' has an index past its vertices", nullptr;
      for (std::size_t i = 0; i < count; ++i) {
        out.positions.emplace_back(p[3 * i], p[3 * i + 1], p[3 * i + 2]);
        out.normals.emplace_back(n[3 * i], n[3 * i + 1], n[3 * i + 2]);
        out.min = i ? glm::min(out.min, out.positions.back()) : out.positions.back();
        out.max = i ? glm::max(out.max, out.positions.back()) : out.positions.back();
      }
      part.primitives.push_back(std::move(out));
    }
    model->parts.push_back(std::move(part));
  }
  if (model->parts.empty()) return error = "it has no meshes", nullptr;
  // Numbered once the whole file has read well; the primitives do not move from here on.
  for (auto& part : model->parts)
    for (auto& prim : part.primitives) {
      prim.geometry = static_cast<int>(R().geometries.size());
      R().geometries.push_back({model, &prim});
    }
  return model;
}

}  // namespace torvane::engine
