/*
 * Keeps finished Detour meshes on disk and reads them back. A hash of the geometry and settings is
 * both the file name and a field of the header, so a changed input leads to another file and a
 * renamed file is refused. Saving flattens the mesh into a header followed by size-prefixed tiles;
 * loading walks the same layout and hands back a mesh only when every byte is accounted for. After
 * each save the folder is trimmed by write time. Failures come back as text in `error`.
 */
#include "engine/nav/nav_mesh_cache.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <system_error>
#include <vector>

#include <DetourAlloc.h>
#include <fmt/format.h>

#include "engine/core/asset_file.h"
#include "engine/nav/nav_mesh_builder.h"

namespace torvane::engine {
namespace {

// Bumped whenever the builder's output for the same input changes, so old files stop matching.
constexpr std::uint32_t kFormat = 1;
constexpr char kMagic[4] = {'T', 'V', 'N', 'M'};
constexpr std::size_t kKeep = 12;  // meshes kept: a few levels' worth, every scene of the game
constexpr AssetKind kCachedMesh{"cached navigation mesh", 64u << 20};

// Copied to and from the file as raw bytes, so field order, widths and byte order are the file
// format. A change here needs a new kFormat, or old files would be read with the wrong layout.
struct FileHeader {
  char magic[4];
  std::uint32_t format;
  std::uint64_t key;
  dtNavMeshParams params;
  std::uint32_t tiles;
};

// Continues the hash in `h`, so the order of calls matters as much as the bytes. Zero bytes leave
// `h` as it was, and `data` is then not read.
void Mix(std::uint64_t& h, const void* data, std::size_t bytes) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < bytes; ++i) {
    h ^= p[i];
    h *= 0x100000001b3ull;  // FNV-1a
  }
}

std::filesystem::path FileOf(const std::filesystem::path& folder, std::uint64_t key) {
  // Padded to 16 hex digits: key 0x1f gives 000000000000001f.navmesh. The trimming in
  // SaveCachedNavMesh finds its files by this extension.
  return folder / fmt::format("{:016x}.navmesh", key);
}

struct FreeNavMesh {
  void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
};

}  // namespace

std::uint64_t NavCacheKey(const NavGeometry& g, const NavMeshSettings& s) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  Mix(h, &kFormat, sizeof kFormat);
  // The counts go in first and mark where vertices end and indices begin; otherwise bytes moved
  // from one array to the other could hash the same.
  const std::uint64_t counts[2] = {g.vertices.size(), g.triangles.size()};
  Mix(h, counts, sizeof counts);
  Mix(h, g.vertices.data(), g.vertices.size() * sizeof(float));
  Mix(h, g.triangles.data(), g.triangles.size() * sizeof(int));
  // Fields are listed one by one so that padding inside the struct never reaches the hash. A new
  // setting that affects the mesh must be added here, or meshes built with different values of it
  // would share a file.
  const float fields[6] = {s.agentRadius, s.agentHeight, s.agentMaxClimb, s.agentMaxSlope, s.cellSize, s.cellHeight};
  Mix(h, fields, sizeof fields);
  Mix(h, &s.tileSize, sizeof s.tileSize);
  return h;
}

dtNavMesh* LoadCachedNavMesh(const std::filesystem::path& folder, std::uint64_t key, std::string& error) {
  const std::filesystem::path file = FileOf(folder, key);
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    error = "not cached yet";
    return nullptr;
  }
  std::optional<std::string> bytes = ReadAssetFile(file, kCachedMesh, error);
  if (!bytes) return nullptr;
  const std::string& b = *bytes;
  FileHeader head;
  if (b.size() < sizeof head) {
    error = "the cached file is shorter than its header";
    return nullptr;
  }
  std::memcpy(&head, b.data(), sizeof head);
  if (std::memcmp(head.magic, kMagic, sizeof kMagic) != 0 || head.format != kFormat || head.key != key) {
    error = "the cached file is of another format or mesh";
    return nullptr;
  }
  // Owned here until the release at the end, so each early return frees the mesh together with the
  // tiles already added.
  std::unique_ptr<dtNavMesh, FreeNavMesh> mesh(dtAllocNavMesh());
  if (!mesh || head.tiles == 0 || head.tiles > static_cast<std::uint32_t>(head.params.maxTiles) ||
      dtStatusFailed(mesh->init(&head.params))) {
    error = "the cached mesh's parameters are not usable";
    return nullptr;
  }
  // `at` never passes b.size(), which keeps the unsigned subtractions below from wrapping.
  std::size_t at = sizeof head;
  for (std::uint32_t i = 0; i < head.tiles; ++i) {
    std::uint32_t size = 0;
    if (b.size() - at < sizeof size) {
      error = "the cached file ends inside a tile";
      return nullptr;
    }
    std::memcpy(&size, b.data() + at, sizeof size);
    at += sizeof size;
    if (size == 0 || b.size() - at < size) {
      error = "the cached file ends inside a tile";
      return nullptr;
    }
    // Each tile needs its own dtAlloc block: with DT_TILE_FREE_DATA the mesh later releases it
    // through dtFree.
    auto* data = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM));
    if (!data) {
      error = "no memory for a cached tile";
      return nullptr;
    }
    std::memcpy(data, b.data() + at, size);
    at += size;
    // Detour checks each tile's own magic and version; on refusal the data is still ours.
    if (dtStatusFailed(mesh->addTile(data, static_cast<int>(size), DT_TILE_FREE_DATA, 0, nullptr))) {
      dtFree(data);
      error = "a cached tile is damaged";
      return nullptr;
    }
  }
  if (at != b.size()) {
    error = "the cached file has bytes past its last tile";
    return nullptr;
  }
  return mesh.release();
}

bool SaveCachedNavMesh(const std::filesystem::path& folder, std::uint64_t key, const dtNavMesh& mesh, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    error = ec.message();
    return false;
  }
  FileHeader head{};
  std::memcpy(head.magic, kMagic, sizeof kMagic);
  head.format = kFormat;
  head.key = key;
  head.params = *mesh.getParams();
  // Room for the header comes first because the tile count is known only after the loop; the
  // finished header is copied over it. Tiles of 100 and 200 bytes add 104 and 204 bytes after it.
  std::string out(sizeof head, '\0');
  for (int i = 0; i < mesh.getMaxTiles(); ++i) {
    const dtMeshTile* tile = mesh.getTile(i);
    // Slots without a tile are skipped, so `tiles` counts the written ones and may be below
    // maxTiles.
    if (!tile || !tile->header || tile->dataSize <= 0) continue;
    const auto size = static_cast<std::uint32_t>(tile->dataSize);
    out.append(reinterpret_cast<const char*>(&size), sizeof size);
    out.append(reinterpret_cast<const char*>(tile->data), size);
    ++head.tiles;
  }
  std::memcpy(out.data(), &head, sizeof head);
  // Written beside its place and renamed in: a reader sees the whole file or none.
  const std::filesystem::path file = FileOf(folder, key);
  const std::filesystem::path part = file.string() + ".part";
  {
    std::ofstream f(part, std::ios::binary | std::ios::trunc);
    f.write(out.data(), static_cast<std::streamsize>(out.size()));
    // Also catches a failed open or write, since the stream keeps its error state.
    if (!f.flush()) {
      error = "could not write " + part.string();
      std::filesystem::remove(part, ec);
      return false;
    }
  }
  std::filesystem::rename(part, file, ec);
  if (ec) {
    error = ec.message();
    std::filesystem::remove(part, ec);
    return false;
  }
  // Only the newest few stay: the scenes of a build, not every build's.
  std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> cached;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec))
    if (e.path().extension() == ".navmesh") cached.emplace_back(e.last_write_time(ec), e.path());
  if (cached.size() > kKeep) {
    std::sort(cached.begin(), cached.end());
    // Sorted oldest first: with 14 files and kKeep 12, indices 0 and 1 go. Errors while trimming
    // are ignored, as the new mesh is already in place.
    for (std::size_t i = 0; i + kKeep < cached.size(); ++i) std::filesystem::remove(cached[i].second, ec);
  }
  return true;
}

}  // namespace torvane::engine
