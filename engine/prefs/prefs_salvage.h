#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/prefs/memory_preferences.h"

namespace torvane::engine {

/// Reads what is still readable in a damaged preferences database, page by page, without SQLite:
/// a broken page costs its own rows only, not every row the tree reaches through it, and a broken
/// first page costs only the rows on it. Pages in the write-ahead log's committed frames replace
/// the file's, so the newest copy of a row wins; a damaged frame costs only its own page.
class PrefsSalvage {
 public:
  struct Row {
    std::string key;
    MemoryPreferences::Value value;
  };
  struct Result {
    std::vector<Row> rows;
    /// Pages of the file (and log) that held nothing readable and were not free.
    std::size_t unreadablePages = 0;
    /// Committed log frames whose bytes no longer match their checksum.
    std::size_t damagedFrames = 0;
  };
  /// The rows of `db` (and of `db`-wal beside it). Nothing when the file is known to be another
  /// program's (its header's application id differs) or nothing is readable.
  static Result Read(const std::filesystem::path& db, int32_t applicationId);
  /// Committed frames of `db`-wal that SQLite would drop because an earlier frame is damaged: a
  /// log cut short by a crash has none, since nothing valid follows its torn end.
  static std::size_t UnreplayableFrames(const std::filesystem::path& db);
};

}  // namespace torvane::engine
