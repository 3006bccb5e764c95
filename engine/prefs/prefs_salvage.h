#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/prefs/memory_preferences.h"

namespace torvane::engine {

/// Reads what is still readable in a damaged preferences database, page by page, without SQLite:
/// a broken page costs its own rows only, not every row the tree reaches through it. Pages in the
/// write-ahead log's committed frames replace the file's, so the newest copy of a row wins.
class PrefsSalvage {
 public:
  struct Row {
    std::string key;
    MemoryPreferences::Value value;
  };
  /// The rows of `db` (and of `db`-wal beside it). Nothing when the file is not one of ours
  /// (its header's application id differs) or nothing is readable.
  static std::vector<Row> Read(const std::filesystem::path& db, int32_t applicationId);
};

}  // namespace torvane::engine
