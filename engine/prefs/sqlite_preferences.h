#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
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
/// and replaces a backup copy, `prefs.sqlite3.backup`, with a fresh one. Reads
/// come from an in-memory copy. A write the database refuses (another program
/// holds its lock, the disk is full) keeps its value in memory and appends it to
/// `prefs.sqlite3.held`, which the next start stores; it is retried with the
/// next write or Save, and each held change that fits is stored.
class SqlitePreferences final : public Preferences {
 public:
  static constexpr std::string_view kFileName = "prefs.sqlite3";
  static constexpr std::string_view kBackupSuffix = ".backup";
  static constexpr std::string_view kHeldSuffix = ".held";

  /// Why Open gave nothing: the file or folder it could not use, and the cause.
  struct OpenError {
    std::filesystem::path path;
    std::string cause;
  };

  /// Opens or creates the database in dataDir (created if missing). A damaged or
  /// foreign database is kept aside; the backup (or what is readable in a damaged
  /// one) with every row still readable in the damaged file stored over it (the
  /// damaged file's rows are the newer ones) is built beside it and renamed into its
  /// place once whole, so a kill at any moment leaves the damaged state or the
  /// repaired one. The log and RepairNotice say what came back. Null, with an error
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
  bool DoRepaired() const override { return repaired_; }
  std::optional<std::string> DoTakeRepairNotice() override;

  /// Stores the changes a previous run could only hold in `.held`.
  void ReplayHeldChanges();
  /// Appends the key's in-memory state (or a DeleteAll when the key is empty) to `.held`.
  void Hold(std::string_view key, bool deleteAll);
  /// Removes `.held` once everything in it is in the database.
  void ReleaseHeld();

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
  bool repaired_ = false;
  std::optional<std::string> notice_;
  int heldFd_ = -1;
  bool holdFailing_ = false;
};

}  // namespace torvane::engine
