/*
 * Turns glTF files into flat vertex and index arrays and keeps the results by name. Load asks the
 * registry first, then goes through LoadFile to Decode, which parses the bytes with tinygltf,
 * checks the accessors it reads against their buffers and builds one part per node that has a
 * mesh. Primitives get their numbers only after the whole file has passed, and Geometry turns a
 * number back into its primitive while the model lives. All of this shares the one registry behind
 * R().
 */
#include "engine/render/models.h"

#include <tiny_gltf.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <mutex>

#include "engine/core/asset_file.h"
#include "engine/core/asset_folder.h"
#include "engine/log/log.h"

namespace torvane::engine {

namespace {

struct Registry {
  std::filesystem::path dir;
  // A null entry marks a name that failed to load. std::less<> lets Load search with a string_view
  // without building a string first.
  std::map<std::string, std::shared_ptr<const Model>, std::less<>> loaded;
  // A model that is let go leaves its numbers unused: they are never given out again.
  struct Geometry {
    // Weak, so that this table does not keep a dropped model alive. `primitive` points into that
    // model's own vectors and may be followed only while the owner has not expired.
    std::weak_ptr<const Model> owner;
    const ModelPrimitive* primitive;
  };
  // The index here is the geometry number, so entries are only appended: removing one would shift
  // every number after it.
  std::vector<Geometry> geometries;
};

Registry& R() {
  static Registry r;
  return r;
}

/// Whether `count` elements of `elem` bytes, `stride` apart from `start`, lie within `size` bytes;
/// in a form that cannot overflow, as every number here comes from the file.
bool Fits(std::size_t start, std::size_t stride, std::size_t count, std::size_t elem, std::size_t size) {
  if (count == 0) return true;
  // The order matters: `start` is tested first so that size - start cannot wrap around.
  if (start > size || elem > size - start) return false;
  // With start 12, stride 12, elem 12 and size 48, 24 bytes remain after the first element, room
  // for 24 / 12 = 2 more: a count of 3 fits, 4 does not. Dividing avoids a product of stride and
  // count that could wrap.
  return stride == 0 ? true : count - 1 <= (size - start - elem) / stride;
}

/// The accessor's first byte within its buffer, or nothing when the offsets overflow.
std::optional<std::size_t> Start(const tinygltf::BufferView& v, const tinygltf::Accessor& a) {
  if (a.byteOffset > SIZE_MAX - v.byteOffset) return std::nullopt;
  return v.byteOffset + a.byteOffset;
}

/// A vertex coordinate the renderer and the bounds can use: finite and within a few kilometres.
bool Plausible(float v) { return std::isfinite(v) && std::abs(v) <= 1e5f; }

/// Reads accessor `index` as `count` tuples of `width` floats (positions, normals).
bool ReadFloats(const tinygltf::Model& m, int index, int width, std::vector<float>& out, std::string& error) {
  // The comma form used for failures here sets `error` first and then returns the value after the
  // comma.
  if (index < 0 || index >= static_cast<int>(m.accessors.size())) return error = "an accessor is missing", false;
  const auto& a = m.accessors[static_cast<std::size_t>(index)];
  const int type = width == 3 ? TINYGLTF_TYPE_VEC3 : TINYGLTF_TYPE_VEC2;
  if (a.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT || a.type != type)
    return error = "a vertex attribute is not of float vectors", false;
  if (a.bufferView < 0 || a.bufferView >= static_cast<int>(m.bufferViews.size())) return error = "a buffer view is missing", false;
  const auto& v = m.bufferViews[static_cast<std::size_t>(a.bufferView)];
  if (v.buffer < 0 || v.buffer >= static_cast<int>(m.buffers.size())) return error = "a buffer is missing", false;
  const auto& b = m.buffers[static_cast<std::size_t>(v.buffer)].data;
  // A stride of 0 means tightly packed, 12 bytes apart for three floats; interleaved attributes
  // give a larger one.
  const std::size_t stride = v.byteStride ? v.byteStride : sizeof(float) * static_cast<std::size_t>(width);
  const auto start = Start(v, a);
  const std::size_t elem = sizeof(float) * static_cast<std::size_t>(width);
  if (!start || !Fits(*start, stride, a.count, elem, b.size())) return error = "an accessor reads past its buffer", false;
  // A view can be a small slice of a large buffer, so fitting the buffer does not prove fitting
  // the view. This offset counts from the view's start, hence a.byteOffset alone.
  if (!Fits(a.byteOffset, stride, a.count, elem, v.byteLength)) return error = "an accessor reads past its buffer view", false;
  out.resize(a.count * static_cast<std::size_t>(width));
  // Copied as bytes because the offsets come from the file and need not be aligned for a float.
  // The output is packed whatever the stride: with width 3, tuple 2 lands in out[6] to out[8].
  for (std::size_t i = 0; i < a.count; ++i)
    std::memcpy(&out[i * static_cast<std::size_t>(width)], b.data() + *start + stride * i, sizeof(float) * static_cast<std::size_t>(width));
  for (float f : out)
    if (!Plausible(f)) return error = "a vertex attribute holds a number that is not finite or is beyond 100000", false;
  return true;
}

// Widens 8, 16 or 32 bit indices to 32 bits, after the same range checks as ReadFloats. Whether an
// index names an existing vertex is left to Decode, which knows the vertex count.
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
  const auto start = Start(v, a);
  if (!start || !Fits(*start, stride, a.count, size, b.size())) return error = "indices read past their buffer", false;
  if (!Fits(a.byteOffset, stride, a.count, size, v.byteLength)) return error = "indices read past their buffer view", false;
  out.resize(a.count);
  for (std::size_t i = 0; i < a.count; ++i) {
    const unsigned char* p = b.data() + *start + stride * i;
    // glTF stores the low byte first, so bytes 0x34 0x12 give 0x1234 on any host. The top byte is
    // made unsigned before its shift, as 128 or more shifted by 24 would not fit a signed int.
    out[i] = size == 1 ? p[0] : size == 2 ? static_cast<std::uint32_t>(p[0] | (p[1] << 8)) : static_cast<std::uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24));
  }
  return true;
}

}  // namespace

// The first match wins when nodes share a name. The pointer reaches into `parts`, so the caller
// must keep the model alive while using it.
const ModelPart* Model::Part(std::string_view n) const {
  for (const auto& p : parts)
    if (p.name == n) return &p;
  return nullptr;
}

std::filesystem::path Models::directory() {
  return R().dir.empty() ? AssetFolder::Root() / "models" : R().dir;
}

// Names already loaded, failed ones included, keep their old result until Clear; only later loads
// look in the new directory.
void Models::SetDirectory(std::filesystem::path dir) { R().dir = std::move(dir); }

void Models::Clear() {
  // Geometry numbers stay valid for the renderer's uploads: models are dropped, never renumbered.
  R().loaded.clear();
}

// Returns a bare pointer that does not hold the model: keep a shared_ptr to it for as long as the
// primitive is used. A number still resolves after Clear if someone else holds its model.
const ModelPrimitive* Models::Geometry(int geometry) {
  const auto& g = R().geometries;
  if (geometry < 0 || geometry >= static_cast<int>(g.size())) return nullptr;
  const auto& entry = g[static_cast<std::size_t>(geometry)];
  return entry.owner.expired() ? nullptr : entry.primitive;
}

std::shared_ptr<const Model> Models::Load(std::string_view name) {
  Registry& r = R();
  // The hit may be null, from an earlier failure; a file repaired since then is not seen before
  // Clear.
  if (auto it = r.loaded.find(name); it != r.loaded.end()) return it->second;
  std::filesystem::path file = directory() / (std::string(name) + ".gltf");
  std::error_code ec;
  // The .gltf file wins when both exist. When neither does, the path logged below is the .glb one.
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

namespace {

// A model is one self-contained file: a buffer or an image elsewhere is not read (it could name
// any path, a device or a FIFO), and images are not decoded (no model carries textures).
// Every external name "exists", so that its read is refused in our words.
bool AnyFile(const std::string&, void*) { return true; }
std::string SamePath(const std::string& path, void*) { return path; }
bool RefuseExternalRead(std::vector<unsigned char>*, std::string* err, const std::string&, void*) {
  if (err) *err = "a buffer outside the model file is not read";
  return false;
}
bool RefuseWrite(std::string*, const std::string&, const std::vector<unsigned char>&, void*) { return false; }
bool RefuseImage(tinygltf::Image*, const int, std::string* err, std::string*, int, int, const unsigned char*, int, void*) {
  if (err) *err += "images in models are not read\n";
  return false;
}

}  // namespace

std::shared_ptr<const Model> Models::LoadFile(const std::filesystem::path& file, std::string& error) {
  const auto bytes = ReadAssetFile(file, asset_kinds::Model, error);
  if (!bytes) return nullptr;
  // Only the exact extension .glb selects the binary reader. The model is named by the stem, so
  // truck.gltf gives "truck"; it is not entered under that name here, as only Load does that.
  return Decode(*bytes, file.extension() == ".glb", file.stem().string(), error);
}

// One bad part rejects the whole file, and no geometry numbers are used up by it. Node transforms
// are not applied: positions stay as the mesh stores them.
std::shared_ptr<const Model> Models::Decode(std::string_view bytes, bool binary, const std::string& name, std::string& error) {
  tinygltf::TinyGLTF loader;
  loader.SetFsCallbacks({&AnyFile, &SamePath, &RefuseExternalRead, &RefuseWrite, nullptr});
  loader.SetImageLoader(&RefuseImage, nullptr);
  tinygltf::Model gltf;
  std::string warning;
  error.clear();
  const auto length = static_cast<unsigned>(bytes.size());  // the model limit keeps it far below 4 GB
  const bool read = binary ? loader.LoadBinaryFromMemory(&gltf, &error, &warning, reinterpret_cast<const unsigned char*>(bytes.data()), length, "")
                           : loader.LoadASCIIFromString(&gltf, &error, &warning, bytes.data(), length, "");
  if (!read) {
    while (!error.empty() && error.back() == '\n') error.pop_back();
    if (error.empty()) error = "not a glTF 2.0 file";
    return nullptr;
  }
  auto model = std::make_shared<Model>();
  model->name = name;
  for (const auto& node : gltf.nodes) {
    // Nodes without a mesh, such as pure grouping nodes, make no part. Two nodes naming one mesh
    // each get their own copy of its data.
    if (node.mesh < 0) continue;
    if (node.mesh >= static_cast<int>(gltf.meshes.size())) return error = "node '" + node.name + "' names no mesh", nullptr;
    ModelPart part;
    part.name = node.name;
    for (const auto& prim : gltf.meshes[static_cast<std::size_t>(node.mesh)].primitives) {
      // Triangles are also glTF's default when no mode is given. Lines, points and strips are
      // skipped without an error, so a part can end up with no primitives.
      if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) continue;
      ModelPrimitive out;
      // Without a valid material the role stays empty and the colour white.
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
      // Checked once here, so that drawing code can index positions and normals directly.
      for (std::uint32_t i : out.indices)
        if (i >= count) return error = "part '" + part.name + "' has an index past its vertices", nullptr;
      for (std::size_t i = 0; i < count; ++i) {
        out.positions.emplace_back(p[3 * i], p[3 * i + 1], p[3 * i + 2]);
        out.normals.emplace_back(n[3 * i], n[3 * i + 1], n[3 * i + 2]);
        // The first vertex replaces the zero defaults; otherwise a mesh spanning x from 2 to 5
        // would report a minimum of 0.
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
      // The number is the slot about to be filled: with 5 entries present, this primitive becomes
      // 5. Taking the size after the push would be off by one.
      prim.geometry = static_cast<int>(R().geometries.size());
      R().geometries.push_back({model, &prim});
    }
  return model;
}

}  // namespace torvane::engine
