/*
 * Keeps the shared materials in one registry keyed by name and fills it from JSON files on demand.
 * Load tries the registry first and falls back to LoadFile, which reads, parses and registers the
 * result. Copies made by CreateInstance go through Register as well, so they can be found by name
 * like the others. Failed loads leave the registry unchanged, and a later Load tries the disk
 * again.
 */
#include "engine/render/materials.h"

#include "engine/core/asset_file.h"
#include "engine/core/asset_folder.h"
#include "engine/core/run_value.h"

#include <map>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/log/log.h"

namespace torvane::engine {
namespace {

using Json = nlohmann::json;
constexpr std::string_view kSuffix = ".mat.json";
// Far beyond any tiling a surface uses; keeps texture coordinates finite on the GPU.
constexpr double kMaxTextureCoordinate = 1e6;

struct Registry {
  // The transparent comparator lets find take a string_view without building a string.
  std::map<std::string, std::shared_ptr<Material>, std::less<>> materials;
  std::filesystem::path dir;  // empty: the assets folder's materials
  int instances = 0;
};

RunValue<Registry> g_registry;
Registry& R() { return g_registry.value(); }

/// `n` numbers within [lo, hi], read as doubles so that 1e300 is refused, not turned into inf.
bool ReadFloats(const Json& j, std::size_t n, double lo, double hi, float* out) {
  // The exact size keeps the loop inside the caller's fixed array. On failure, out may already
  // hold the earlier numbers.
  if (!j.is_array() || j.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (!j[i].is_number()) return false;
    const double v = j[i].get<double>();
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    if (!(v >= lo && v <= hi)) return false;
    out[i] = static_cast<float>(v);
  }
  return true;
}

/// A texture or shader name: a plain name, never a path that could reach outside the assets.
bool PlainName(const std::string& name) {
  return !name.empty() && name.size() <= 128 && name.find_first_of("/\\") == std::string::npos && name != "." &&
         name != ".." && name.find('\0') == std::string::npos;
}

// Absent keys keep the value already in m, and unknown keys are ignored. Fields are stored as they
// pass, so a failed parse can leave m half changed; LoadFile then drops it.
bool Parse(const std::string& text, Material& m, std::string& error) {
  // With exceptions turned off, malformed text comes back as a discarded value, tested next.
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = "not a JSON object";
    return false;
  }
  if (j.contains("color")) {
    float c[4];
    if (!ReadFloats(j["color"], 4, 0, 1, c)) {
      error = "\"color\" must be [r, g, b, a], each from 0 to 1";
      return false;
    }
    m.color = {c[0], c[1], c[2], c[3]};
  }
  for (const char* key : {"mainTextureOffset", "mainTextureScale"}) {
    if (!j.contains(key)) continue;
    float v[2];
    if (!ReadFloats(j[key], 2, -kMaxTextureCoordinate, kMaxTextureCoordinate, v)) {
      error = fmt::format("\"{}\" must be [x, y], each from -{} to {}", key, kMaxTextureCoordinate, kMaxTextureCoordinate);
      return false;
    }
    (std::string_view(key) == "mainTextureOffset" ? m.mainTextureOffset : m.mainTextureScale) = Vec2(v[0], v[1]);
  }
  for (const char* key : {"mainTexture", "shader"}) {
    if (!j.contains(key)) continue;
    if (!j[key].is_string() || !PlainName(j[key].get<std::string>())) {
      error = std::string("\"") + key + "\" must be a name of at most 128 characters, without a path";
      return false;
    }
    (std::string_view(key) == "mainTexture" ? m.mainTexture : m.shader) = j[key].get<std::string>();
  }
  return true;
}

std::string_view LastPart(std::string_view path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::shared_ptr<Material> Materials::Register(Material material) {
  if (material.name.empty()) {
    Log::Error("material not registered: it has no name");
    return nullptr;
  }
  auto m = std::make_shared<Material>(std::move(material));
  // An existing entry of the same name is replaced, not edited: holders of the old pointer keep
  // the old material, while new lookups get this one.
  R().materials[m->name] = m;
  return m;
}

std::shared_ptr<Material> Materials::Find(std::string_view name) {
  auto it = R().materials.find(name);
  return it == R().materials.end() ? nullptr : it->second;
}

std::shared_ptr<Material> Materials::Load(std::string_view resourcePath) {
  // The full path is tried before its last part, so a material registered as "walls/stone" wins
  // over one named "stone". On disk only "stone.mat.json" is looked for, directly in the
  // directory.
  if (auto m = Find(resourcePath)) return m;
  const std::string_view name = LastPart(resourcePath);
  if (auto m = Find(name)) return m;
  const auto file = directory() / (std::string(name) + std::string(kSuffix));
  std::error_code ec;
  if (!name.empty() && std::filesystem::exists(file, ec)) return LoadFile(file);
  Log::Errorf("there is no material '{}' (looked for {})", resourcePath, file.string());
  return nullptr;
}

std::shared_ptr<Material> Materials::LoadFile(const std::filesystem::path& file) {
  std::string error;
  const auto text = ReadAssetFile(file, asset_kinds::Material, error);
  if (!text) {
    Log::Errorf("material file {}: {}", file.string(), error);
    return nullptr;
  }
  Material m;
  m.name = file.filename().string();
  // "stone.mat.json" has 14 characters and the suffix 9, leaving "stone". A file called just
  // ".mat.json" keeps its whole name, so the name is not left empty.
  if (m.name.size() > kSuffix.size() && m.name.ends_with(kSuffix)) m.name.resize(m.name.size() - kSuffix.size());
  if (!Parse(*text, m, error)) {
    Log::Errorf("material file {}: {}", file.string(), error);
    return nullptr;
  }
  return Register(std::move(m));
}

std::shared_ptr<Material> Materials::CreateInstance(const Material& original) {
  Material copy = original;
  // The counter is shared by all originals and not lowered by Remove, so numbers do not repeat
  // until Clear. Copying "Stone" first gives "Stone (Instance 1)".
  copy.name = original.name + " (Instance " + std::to_string(++R().instances) + ")";
  return Register(std::move(copy));
}

// Drops only the registry's share; a material still held elsewhere lives on. An unknown name does
// nothing.
void Materials::Remove(std::string_view name) {
  if (auto it = R().materials.find(name); it != R().materials.end()) R().materials.erase(it);
}

void Materials::SetDirectory(std::filesystem::path dir) { R().dir = std::move(dir); }
std::filesystem::path Materials::directory() {
  // Worked out on each call, so the default follows the current asset root.
  return R().dir.empty() ? AssetFolder::Root() / "materials" : R().dir;
}

// The directory set by SetDirectory stays in force.
void Materials::Clear() {
  R().materials.clear();
  R().instances = 0;
}

}  // namespace torvane::engine
