#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace torvane::engine {

/// A kind of asset file and the most bytes one may hold: far above anything shipped, far below
/// what would stall a load or exhaust memory.
struct AssetKind {
  std::string_view name;  // as the refusal names it: "the 65536 a material file may hold"
  std::size_t maxBytes;
};

namespace asset_kinds {
inline constexpr AssetKind Scene{"scene", 16u << 20};
inline constexpr AssetKind Material{"material", 64u << 10};
inline constexpr AssetKind Timeline{"timeline", 1u << 20};
inline constexpr AssetKind TagList{"tag list", 64u << 10};
inline constexpr AssetKind Sound{"sound", 64u << 20};
inline constexpr AssetKind Texture{"texture", 64u << 20};
inline constexpr AssetKind Model{"model", 64u << 20};
inline constexpr AssetKind Font{"font", 32u << 20};
inline constexpr AssetKind Bindings{"bindings", 1u << 20};
}  // namespace asset_kinds

/// Reads a whole asset file. Only a regular file (links are followed) is read: a FIFO, a device,
/// a socket or a folder is refused without waiting on it, and a file larger than the kind allows
/// is refused before any of it is read (or as soon as it grows past the limit). On refusal,
/// `error` says why, without the file's name: "the file is 209715200 bytes, more than the 65536 a
/// material file may hold", "it is a FIFO, not a regular file", "file not found".
std::optional<std::string> ReadAssetFile(const std::filesystem::path& file, const AssetKind& kind, std::string& error);

/// Why `file` could not be read as `kind` before opening it (not regular, too large), or nothing.
/// For readers that hand the path to a library: they check first.
std::optional<std::string> AssetFileRefusal(const std::filesystem::path& file, const AssetKind& kind);

}  // namespace torvane::engine
