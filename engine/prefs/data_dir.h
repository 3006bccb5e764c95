#pragma once
#include <filesystem>

namespace torvane::engine {

/// Where the game keeps its data: `$XDG_DATA_HOME/torvane` when that is set to an
/// absolute path, else `$HOME/.local/share/torvane`.
std::filesystem::path DefaultDataDir();

}  // namespace torvane::engine
