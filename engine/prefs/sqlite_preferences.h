#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/prefs/memory_preferences.h"
#include "engine/prefs/preferences.h"

namespace torvane::engine {

/// Preferences in one SQLite database, `prefs.sqlite3` in the data directory.
/// Every write is committed before the call returns, so a killed process loses
/// nothing; Save checkpoints the write-ahead log so they survive power loss too,
/// and refreshes a backup copy, `prefs.sqlite3.backup`. Reads come from an
/// in-memory copy. A write the disk refuses keeps its value in memory and is
/// retried with the next write or Save; each held change that fits is stored.
class SqlitePreferences final : public Preferences {
 public:
  static constexpr std::string_view kFileName = "prefs.sqlite3";
  static constexpr std::string_view kBackupSuffix = ".backup";

  /// Why Open gave nothing: the file or folder it could not use, and the cause.
  struct OpenError {
    std::filesystem::path path;
    std::string cause;
  };

  /// Opens or creates the database in dataDir (created if missing). A damaged or
  /// foreign database is moved aside; the backup is restored in its place and every
  /// row still readable in the damaged file is stored over it (the damaged file's
  /// rows are the newer ones), and the log says what came back. Null, with an error
  /// in the log and in `error`, when no database can be used at all.
  static std::unique_ptr<SqlitePreferences> Open(const std::filesystem::path& dataDir, OpenError* error = nullptr);

  /// The open connection; defined next to the SQLite calls.
  struct Db;

  ~SqlitePreferences() override;
  SqlitePreferences(const SqlitePreferences&) = delete;
  SqlitePreferences& operator=(const SqlitePreferences&) = delete;

  /// The database file in use.
  const std::filesystem::path& DatabasePath() const { return path_; }
  /// True while some change is only in memory because the disk refused it.
  bool HasUnwrittenChanges() const { return deleteAllPending_ || !pendingKeys_.empty(); }

 private:
  SqlitePreferences(std::filesystem::path path, std::unique_ptr<Db> db, MemoryPreferences values);

  int32_t DoGetInt(std::string_view key, int32_t defaultValue) const override;
  void DoSetInt(std::string_view key, int32_t value) override;
  std::string DoGetString(std::string_view key, std::string_view defaultValue) const override;
  void DoSetString(std::string_view key, std::string_view value) override;
  bool DoHasKey(std::string_view key) const override;
  void DoDeleteKey(std::string_view key) override;
  void DoDeleteAll() override;
  void DoSave() override;
  std::vector<std::string> DoKeys() const override;

  /// Writes the pending changes; false (logged) when the database refused some.
  bool Flush(std::string_view operation);
  /// The pending changes in one transaction; false, with nothing written, when refused.
  bool FlushTogether();
  /// Refreshes the backup copy from the database; false (logged) when it cannot.
  bool RefreshBackup();
  /// Writes a change through at once, or queues it behind earlier refused ones.
  void Persist(std::string_view key, std::string_view operation);
  /// Stores the key's in-memory value (or its absence) in the database.
  bool WriteKey(std::string_view key);
  void ReportFailure(std::string_view operation, std::string_view detail);

  std::filesystem::path path_;
  std::unique_ptr<Db> db_;
  MemoryPreferences values_;
  std::set<std::string, std::less<>> pendingKeys_;
  bool deleteAllPending_ = false;
  bool failing_ = false;
  uint64_t failedWrites_ = 0;
  bool directorySynced_ = false;
};

}  // namespace torvane::engine
