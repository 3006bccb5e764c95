#include "engine/prefs/sqlite_preferences.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/prefs/prefs_salvage.h"

namespace torvane::engine {
namespace {

// Marks the file as ours, so a foreign database in our place is recognised as such.
constexpr int32_t kApplicationId = 0x54525650;
constexpr int kSchemaVersion = 1;
// A safety valve for a game that never saves: at a page or two per write this
// leaves thousands of writes (a few MB of log) between checkpoint hitches.
// Save checkpoints on its own.
constexpr int kAutoCheckpointPages = 8192;
constexpr int kBusyTimeoutMs = 250;

constexpr const char* kCreateSchema =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE prefs(key TEXT NOT NULL PRIMARY KEY,"
    " value NOT NULL CHECK (typeof(value) IN ('integer', 'text'))) WITHOUT ROWID;"
    "PRAGMA application_id = 1414682192;"
    "PRAGMA user_version = 1;"
    "COMMIT;";
static_assert(kApplicationId == 1414682192 && kSchemaVersion == 1, "keep kCreateSchema in step");

struct StmtDeleter {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

bool IsCorruption(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string Describe(sqlite3* h, int rc) {
  const char* msg = h ? sqlite3_errmsg(h) : nullptr;
  std::string out = msg && *msg ? std::string(msg) : std::string(sqlite3_errstr(rc));
  // "disk I/O error" alone does not tell a full disk from a failing one.
  if (const int err = h ? sqlite3_system_errno(h) : 0; err != 0 && (rc & 0xff) == SQLITE_IOERR)
    out += fmt::format(" ({})", std::strerror(err));
  return out;
}

// Why an open attempt stopped: a file that is not a usable preferences database
// is set aside; anything else (permissions, I/O, a newer schema) is left alone.
enum class OpenFailure { None, Corrupt, Unusable };

struct Problem {
  OpenFailure kind = OpenFailure::None;
  std::string reason;
};

Problem FromRc(sqlite3* h, int rc) {
  return {IsCorruption(rc) ? OpenFailure::Corrupt : OpenFailure::Unusable, Describe(h, rc)};
}

int Prepare(sqlite3* h, const char* sql, Stmt& out) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v3(h, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
  out.reset(raw);
  return rc;
}

// Runs a query and collects its first column as text.
int QueryColumn(sqlite3* h, const char* sql, std::vector<std::string>& rows) {
  Stmt st;
  int rc = Prepare(h, sql, st);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(st.get(), 0);
    rows.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
  }
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int QueryInt(sqlite3* h, const char* sql, int64_t& value) {
  std::vector<std::string> rows;
  int rc = QueryColumn(h, sql, rows);
  if (rc == SQLITE_OK) value = rows.empty() ? 0 : std::strtoll(rows.front().c_str(), nullptr, 10);
  return rc;
}

std::filesystem::path WithSuffix(const std::filesystem::path& p, std::string_view suffix) {
  std::filesystem::path out = p;
  out += std::string(suffix);
  return out;
}

std::string UtcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

// Moves the database and its -wal/-shm companions to `<file>.<tag>-<time>` so
// they stay openable together. Either all present files move or none does.
std::optional<std::filesystem::path> SetAside(const std::filesystem::path& file, std::string_view tag,
                                              std::string& error) {
  namespace fs = std::filesystem;
  const std::string stamp = UtcStamp();
  fs::path target;
  for (int n = 1;; ++n) {
    target = WithSuffix(file, n > 1 ? fmt::format(".{}-{}-{}", tag, stamp, n) : fmt::format(".{}-{}", tag, stamp));
    std::error_code ec;
    if (!fs::exists(target, ec) && !fs::exists(WithSuffix(target, "-wal"), ec) &&
        !fs::exists(WithSuffix(target, "-shm"), ec))
      break;
  }
  std::vector<std::pair<fs::path, fs::path>> moved;
  for (std::string_view suffix : {"", "-wal", "-shm"}) {
    fs::path from = WithSuffix(file, suffix);
    fs::path to = WithSuffix(target, suffix);
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(from, ec))) continue;
    fs::rename(from, to, ec);
    if (ec) {
      error = "cannot rename " + from.string() + ": " + ec.message();
      for (auto it = moved.rbegin(); it != moved.rend(); ++it) fs::rename(it->second, it->first, ec);
      return std::nullopt;
    }
    moved.emplace_back(from, to);
  }
  return target;
}

bool SyncDirectory(const std::filesystem::path& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

struct SqlitePreferences::Db {
  sqlite3* handle = nullptr;
  Stmt upsert;
  Stmt remove;
  Stmt removeAll;

  Db() = default;
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;
  ~Db() {
    upsert.reset();
    remove.reset();
    removeAll.reset();
    sqlite3_close_v2(handle);
  }

  int Exec(const char* sql) const { return sqlite3_exec(handle, sql, nullptr, nullptr, nullptr); }
};

namespace {

struct Opened {
  Problem problem;
  std::unique_ptr<SqlitePreferences::Db> db;
  MemoryPreferences values;
};

Problem CheckSchema(sqlite3* h, bool& fresh) {
  std::vector<std::string> check;
  if (int rc = QueryColumn(h, "PRAGMA quick_check", check); rc != SQLITE_OK) return FromRc(h, rc);
  if (check.size() != 1 || check.front() != "ok")
    return {OpenFailure::Corrupt,
            "integrity check failed: " + (check.empty() ? std::string("no result") : check.front())};

  int64_t appId = 0, version = 0, objects = 0;
  if (int rc = QueryInt(h, "PRAGMA application_id", appId); rc != SQLITE_OK) return FromRc(h, rc);
  if (int rc = QueryInt(h, "PRAGMA user_version", version); rc != SQLITE_OK) return FromRc(h, rc);
  if (int rc = QueryInt(h, "SELECT count(*) FROM sqlite_schema", objects); rc != SQLITE_OK) return FromRc(h, rc);

  fresh = appId == 0 && version == 0 && objects == 0;
  if (fresh) return {};
  if (appId != kApplicationId)
    return {OpenFailure::Corrupt, "not a preferences database (application id " + std::to_string(appId) + ")"};
  // A newer game's data is not ours to judge, let alone to move.
  if (version > kSchemaVersion)
    return {OpenFailure::Unusable, "written by a newer version of the game (schema " + std::to_string(version) + ")"};

  std::vector<std::string> columns;
  if (int rc = QueryColumn(h, "SELECT name FROM pragma_table_info('prefs') ORDER BY cid", columns); rc != SQLITE_OK)
    return FromRc(h, rc);
  if (version != kSchemaVersion || columns != std::vector<std::string>{"key", "value"})
    return {OpenFailure::Corrupt, "unexpected schema (version " + std::to_string(version) + ")"};
  return {};
}

Problem LoadValues(sqlite3* h, const std::filesystem::path& path, MemoryPreferences& values) {
  Stmt st;
  if (int rc = Prepare(h, "SELECT key, value FROM prefs", st); rc != SQLITE_OK) return FromRc(h, rc);
  int rc;
  while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
    const char* keyText = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
    if (!keyText) continue;
    std::string key(keyText, static_cast<size_t>(sqlite3_column_bytes(st.get(), 0)));
    switch (sqlite3_column_type(st.get(), 1)) {
      case SQLITE_INTEGER: {
        sqlite3_int64 v = sqlite3_column_int64(st.get(), 1);
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
          Log::Warningf("Preferences: key '{}' in {} holds {}, outside the 32-bit range; ignored", key,
                        path.string(), v);
          break;
        }
        values.SetInt(key, static_cast<int32_t>(v));
        break;
      }
      case SQLITE_TEXT: {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 1));
        values.SetString(key, std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(st.get(), 1))));
        break;
      }
      default:
        Log::Warningf("Preferences: key '{}' in {} holds neither an int nor a string; ignored", key, path.string());
        break;
    }
  }
  return rc == SQLITE_DONE ? Problem{} : FromRc(h, rc);
}

Opened TryOpen(const std::filesystem::path& path) {
  Opened out;
  out.db = std::make_unique<SqlitePreferences::Db>();
  int rc = sqlite3_open_v2(path.c_str(), &out.db->handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  sqlite3* h = out.db->handle;
  if (rc != SQLITE_OK) {
    out.problem = FromRc(h, rc);
    return out;
  }
  sqlite3_extended_result_codes(h, 1);
  sqlite3_busy_timeout(h, kBusyTimeoutMs);
  // Until the file has passed its checks, closing must not fold the log into it
  // or delete the log: a file we set aside has to stay as we found it.
  sqlite3_db_config(h, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

  bool fresh = false;
  out.problem = CheckSchema(h, fresh);
  if (out.problem.kind != OpenFailure::None) return out;
  if (sqlite3_db_readonly(h, "main") == 1) {
    out.problem = {OpenFailure::Unusable, "the file is read-only"};
    return out;
  }

  // Small pages keep each write's log frame small: the values are a few bytes each,
  // and appending 4 KB frames costs about half of a write on a growing log.
  if (fresh && (rc = out.db->Exec("PRAGMA page_size = 1024")) != SQLITE_OK) {
    out.problem = FromRc(h, rc);
    return out;
  }
  std::vector<std::string> mode;
  if (rc = QueryColumn(h, "PRAGMA journal_mode = WAL", mode); rc != SQLITE_OK) {
    out.problem = FromRc(h, rc);
    return out;
  }
  if (mode.empty() || mode.front() != "wal")
    Log::Warningf("Preferences: {} cannot use a write-ahead log; writes will be slower", path.string());
  // In WAL mode NORMAL still commits every write to the log file before returning;
  // only the fsync waits for a checkpoint, which is what Save forces.
  std::string tuning = "PRAGMA synchronous = NORMAL; PRAGMA wal_autocheckpoint = " +
                       std::to_string(kAutoCheckpointPages) + "; PRAGMA journal_size_limit = 4194304;";
  if (rc = out.db->Exec(tuning.c_str()); rc != SQLITE_OK) {
    out.problem = FromRc(h, rc);
    return out;
  }
  if (fresh && (rc = out.db->Exec(kCreateSchema)) != SQLITE_OK) {
    out.problem = FromRc(h, rc);
    out.db->Exec("ROLLBACK");
    return out;
  }

  if ((rc = Prepare(h,
                    "INSERT INTO prefs(key, value) VALUES(?1, ?2)"
                    " ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                    out.db->upsert)) != SQLITE_OK ||
      (rc = Prepare(h, "DELETE FROM prefs WHERE key = ?1", out.db->remove)) != SQLITE_OK ||
      (rc = Prepare(h, "DELETE FROM prefs", out.db->removeAll)) != SQLITE_OK) {
    out.problem = FromRc(h, rc);
    return out;
  }
  out.problem = LoadValues(h, path, out.values);
  if (out.problem.kind == OpenFailure::None) sqlite3_db_config(h, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return out;
}

}  // namespace

namespace {

// Copies a backup into a new database at `to` through SQLite, which also rolls back
// a refresh that a crash interrupted. False, with why, when the backup is unusable.
bool RestoreBackup(const std::filesystem::path& from, const std::filesystem::path& to, std::string& why) {
  sqlite3* src = nullptr;
  sqlite3* dst = nullptr;
  int rc = sqlite3_open_v2(from.c_str(), &src, SQLITE_OPEN_READWRITE, nullptr);
  bool ok = rc == SQLITE_OK;
  if (!ok) why = Describe(src, rc);
  if (ok) {
    bool fresh = false;
    const Problem p = CheckSchema(src, fresh);
    ok = p.kind == OpenFailure::None && !fresh;
    if (!ok) why = fresh ? std::string("the backup is empty") : p.reason;
  }
  if (ok) {
    rc = sqlite3_open_v2(to.c_str(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    ok = rc == SQLITE_OK;
    if (!ok) why = Describe(dst, rc);
  }
  if (ok) {
    sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
    ok = b != nullptr;
    if (b) {
      ok = sqlite3_backup_step(b, -1) == SQLITE_DONE;
      ok = sqlite3_backup_finish(b) == SQLITE_OK && ok;
    }
    if (!ok) why = Describe(dst, sqlite3_errcode(dst));
  }
  sqlite3_close_v2(dst);
  sqlite3_close_v2(src);
  if (!ok) {
    std::error_code ec;
    for (std::string_view suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(WithSuffix(to, suffix), ec);
  }
  return ok;
}

// Builds a new database beside `path` and renames it into place once its schema is
// committed, so that a crash while the game starts for the first time never leaves an
// empty file behind, which would read as a damaged one.
Problem CreateFresh(const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  const fs::path building = WithSuffix(path, ".new");
  std::error_code ec;
  for (std::string_view suffix : {"", "-wal", "-shm"}) fs::remove(WithSuffix(building, suffix), ec);
  Problem problem;
  {
    Opened opened = TryOpen(building);
    problem = opened.problem;
  }  // closing folds the log into the file
  if (problem.kind == OpenFailure::None) {
    fs::rename(building, path, ec);
    if (ec) problem = {OpenFailure::Unusable, "cannot rename " + building.string() + ": " + ec.message()};
    else SyncDirectory(path.parent_path());
  }
  if (problem.kind != OpenFailure::None)
    for (std::string_view suffix : {"", "-wal", "-shm"}) fs::remove(WithSuffix(building, suffix), ec);
  return problem;
}

// What stands in the database's place, when it cannot be a database file.
std::optional<std::string> NotAFile(const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(path, ec);
  if (ec || !fs::exists(st)) return std::nullopt;
  if (fs::is_symlink(st)) return "it is a symbolic link, not a database file";
  if (fs::is_directory(st)) return "it is a folder, not a database file";
  if (!fs::is_regular_file(st)) return "it is not a regular file";
  return std::nullopt;
}

}  // namespace

std::unique_ptr<SqlitePreferences> SqlitePreferences::Open(const std::filesystem::path& dataDir, OpenError* error) {
  namespace fs = std::filesystem;
  const auto refuse = [&](const fs::path& where, std::string cause) -> std::unique_ptr<SqlitePreferences> {
    Log::Errorf("Preferences: cannot use {}: {}", where.string(), cause);
    if (error) *error = {where, std::move(cause)};
    return nullptr;
  };
  std::error_code ec;
  if (dataDir.empty()) return refuse(dataDir, "an empty path names no folder");
  if (fs::exists(dataDir, ec) && !fs::is_directory(dataDir, ec)) return refuse(dataDir, "it is a file, not a folder");
  fs::create_directories(dataDir, ec);
  if (ec) return refuse(dataDir, "cannot create the data directory: " + ec.message());
  const fs::path path = dataDir / kFileName;
  if (auto why = NotAFile(path)) return refuse(path, *why);

  // A file cut to nothing has lost its rows; SQLite would take it for a new database.
  std::optional<std::string> damage;
  if (fs::is_regular_file(path, ec) && fs::file_size(path, ec) == 0) damage = "the file is empty (0 bytes)";
  // SQLite deletes a log whose database is missing; it may hold the only copy of progress.
  if (!damage && !fs::exists(path, ec) && fs::exists(WithSuffix(path, "-wal"), ec)) {
    std::string why;
    auto aside = SetAside(path, "orphan", why);
    if (!aside) return refuse(WithSuffix(path, "-wal"), "a write-ahead log without its database, and it cannot be moved aside: " + why);
    Log::Warningf("Preferences: {}-wal had no database; moved it to {}-wal", path.string(), aside->string());
  }

  bool handled = false;     // a damaged file was set aside in this call
  bool fromBackup = false;  // the database in place is the restored backup
  std::vector<PrefsSalvage::Row> salvaged;
  std::string note;
  const fs::path backup = WithSuffix(path, kBackupSuffix);
  for (;;) {
    if (damage) {
      if (handled) return refuse(path, *damage);
      handled = true;
      std::string why;
      auto aside = SetAside(path, "corrupt", why);
      if (!aside) return refuse(path, "the database is damaged (" + *damage + ") and cannot be moved aside: " + why);
      salvaged = PrefsSalvage::Read(*aside, kApplicationId);
      if (fs::exists(backup, ec)) {
        fromBackup = RestoreBackup(backup, path, why);
        if (!fromBackup) Log::Warningf("Preferences: the backup {} cannot be restored: {}", backup.string(), why);
      }
      note = fmt::format("Preferences: database {} is damaged ({}); moved it to {}", path.string(), *damage, aside->string());
      damage.reset();
    }
    if (!fs::exists(path, ec)) {
      const Problem created = CreateFresh(path);
      if (created.kind != OpenFailure::None) return refuse(path, created.reason);
    }
    Opened opened = TryOpen(path);
    if (opened.problem.kind == OpenFailure::None) {
      const std::size_t restored = fromBackup ? opened.values.Keys().size() : 0;
      std::unique_ptr<SqlitePreferences> store(new SqlitePreferences(path, std::move(opened.db), std::move(opened.values)));
      if (handled) {
        // The damaged file's rows are newer than the backup's, so they go over it.
        for (PrefsSalvage::Row& row : salvaged) {
          store->values_.Put(row.key, std::move(row.value));
          store->pendingKeys_.insert(row.key);
        }
        store->Flush("restoring");
        if (fromBackup)
          Log::Errorf("{}; restored {} value(s) from the backup {} and {} still readable in the damaged file", note,
                      restored, backup.string(), salvaged.size());
        else
          Log::Errorf("{}; no backup to restore; started a fresh one with the {} value(s) still readable in it", note,
                      salvaged.size());
      }
      return store;
    }
    opened.db.reset();  // the file must be closed before it can be moved
    if (fromBackup) {
      Log::Warningf("Preferences: the backup {} cannot be used: {}", backup.string(), opened.problem.reason);
      for (std::string_view suffix : {"", "-wal", "-shm"}) fs::remove(WithSuffix(path, suffix), ec);
      fromBackup = false;
      continue;
    }
    if (opened.problem.kind == OpenFailure::Unusable || handled) return refuse(path, opened.problem.reason);
    damage = opened.problem.reason;
  }
}

SqlitePreferences::SqlitePreferences(std::filesystem::path path, std::unique_ptr<Db> db, MemoryPreferences values)
    : path_(std::move(path)), db_(std::move(db)), values_(std::move(values)) {}

SqlitePreferences::~SqlitePreferences() {
  if (HasUnwrittenChanges() && !Flush("closing")) {
    Log::Errorf("Preferences: closing {} with {} change(s) the disk refused; they are lost",
                path_.string(), pendingKeys_.size() + (deleteAllPending_ ? 1 : 0));
  }
  // Leaves a self-contained database file behind instead of a database plus log.
  sqlite3_wal_checkpoint_v2(db_->handle, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

int32_t SqlitePreferences::DoGetInt(std::string_view key, int32_t defaultValue) const {
  return values_.GetInt(key, defaultValue);
}

std::string SqlitePreferences::DoGetString(std::string_view key, std::string_view defaultValue) const {
  return values_.GetString(key, defaultValue);
}

bool SqlitePreferences::DoHasKey(std::string_view key) const { return values_.HasKey(key); }

std::vector<std::string> SqlitePreferences::DoKeys() const { return values_.Keys(); }

void SqlitePreferences::DoSetInt(std::string_view key, int32_t value) {
  values_.SetInt(key, value);
  Persist(key, "SetInt");
}

void SqlitePreferences::DoSetString(std::string_view key, std::string_view value) {
  values_.SetString(key, value);
  Persist(key, "SetString");
}

void SqlitePreferences::DoDeleteKey(std::string_view key) {
  values_.DeleteKey(key);
  Persist(key, "DeleteKey");
}

void SqlitePreferences::Persist(std::string_view key, std::string_view operation) {
  // The common case writes straight through, without queueing the key.
  if (!HasUnwrittenChanges() && WriteKey(key)) return;
  pendingKeys_.emplace(key);
  Flush(operation);
}

void SqlitePreferences::DoDeleteAll() {
  values_.DeleteAll();
  pendingKeys_.clear();
  deleteAllPending_ = true;
  Flush("DeleteAll");
}

void SqlitePreferences::DoSave() {
  if (!Flush("Save")) {
    Log::Errorf("Preferences: Save could not write {}; changes stay in memory only", path_.string());
    return;
  }
  // RESTART syncs the database like FULL and lets the next writes reuse the log
  // from its start; truncating it would make every later write grow the file again.
  int rc = sqlite3_wal_checkpoint_v2(db_->handle, "main", SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    // Committed data is still safe from a crash; only the power-loss guarantee waits.
    Log::Errorf("Preferences: Save could not checkpoint {}: {}", path_.string(), Describe(db_->handle, rc));
    return;
  }
  // A new database file is only durable once its directory entry is.
  if (!directorySynced_) {
    directorySynced_ = SyncDirectory(path_.parent_path());
    if (!directorySynced_) Log::Warningf("Preferences: cannot sync the directory of {}", path_.string());
  }
  RefreshBackup();
}

bool SqlitePreferences::RefreshBackup() {
  const std::filesystem::path backup = WithSuffix(path_, kBackupSuffix);
  sqlite3* dst = nullptr;
  int rc = sqlite3_open_v2(backup.c_str(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc == SQLITE_OK) {
    // One transaction on the copy: a crash part-way leaves the previous backup, rolled back on open.
    sqlite3_backup* b = sqlite3_backup_init(dst, "main", db_->handle, "main");
    if (b) {
      const int step = sqlite3_backup_step(b, -1);
      rc = sqlite3_backup_finish(b);
      if (step != SQLITE_DONE && rc == SQLITE_OK) rc = step;
    } else {
      rc = sqlite3_errcode(dst);
    }
  }
  const std::string detail = rc == SQLITE_OK ? std::string() : Describe(dst, rc);
  sqlite3_close_v2(dst);
  if (rc != SQLITE_OK) {
    Log::Warningf("Preferences: Save could not refresh the backup {}: {}", backup.string(), detail);
    return false;
  }
  return true;
}

bool SqlitePreferences::WriteKey(std::string_view key) {
  const MemoryPreferences::Value* value = values_.Find(key);
  sqlite3_stmt* st = value ? db_->upsert.get() : db_->remove.get();
  sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  if (value) {
    if (const int32_t* i = std::get_if<int32_t>(value))
      sqlite3_bind_int(st, 2, *i);
    else {
      const std::string& s = std::get<std::string>(*value);
      sqlite3_bind_text(st, 2, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
    }
  }
  int rc = sqlite3_step(st);
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  return rc == SQLITE_DONE;
}

bool SqlitePreferences::FlushTogether() {
  bool ok = db_->Exec("BEGIN IMMEDIATE") == SQLITE_OK;
  if (ok && deleteAllPending_) {
    ok = sqlite3_step(db_->removeAll.get()) == SQLITE_DONE;
    sqlite3_reset(db_->removeAll.get());
  }
  for (auto it = pendingKeys_.begin(); ok && it != pendingKeys_.end(); ++it) ok = WriteKey(*it);
  if (ok) ok = db_->Exec("COMMIT") == SQLITE_OK;
  if (!ok) {
    if (!sqlite3_get_autocommit(db_->handle)) db_->Exec("ROLLBACK");
    return false;
  }
  pendingKeys_.clear();
  deleteAllPending_ = false;
  return true;
}

bool SqlitePreferences::Flush(std::string_view operation) {
  if (!HasUnwrittenChanges()) return true;
  sqlite3* h = db_->handle;
  const size_t changes = pendingKeys_.size() + (deleteAllPending_ ? 1 : 0);
  // One transaction first, so the database never shows half of a catch-up.
  bool ok = FlushTogether();
  std::string detail = ok ? std::string() : Describe(h, sqlite3_extended_errcode(h));
  // A nearly full disk may take each change alone and not all of them at once. A pending
  // DeleteAll must land before any key written after it, so it is never split off.
  if (!ok && !deleteAllPending_ && pendingKeys_.size() > 1) {
    const size_t held = pendingKeys_.size();
    for (auto it = pendingKeys_.begin(); it != pendingKeys_.end();) it = WriteKey(*it) ? pendingKeys_.erase(it) : std::next(it);
    ok = pendingKeys_.empty();
    if (!ok) detail = Describe(h, sqlite3_extended_errcode(h));
    if (!ok && pendingKeys_.size() < held)
      Log::Warningf("Preferences: stored {} of {} change(s) held in memory; {} still wait for space in {}",
                    held - pendingKeys_.size(), held, pendingKeys_.size(), path_.string());
  }
  if (!ok) {
    ReportFailure(operation, detail);
    return false;
  }
  if (failing_) {
    Log::Infof("Preferences: {} is writable again; stored {} change(s) held in memory after {} failed write(s)",
               path_.string(), changes, failedWrites_);
    failing_ = false;
    failedWrites_ = 0;
  }
  return true;
}

void SqlitePreferences::ReportFailure(std::string_view operation, std::string_view detail) {
  ++failedWrites_;
  // One line per outage, not one per frame while the disk stays full.
  if (failing_) return;
  failing_ = true;
  Log::Errorf("Preferences: {} could not write {}: {}; the value is kept in memory and written again with the next "
              "change or Save", operation, path_.string(), detail);
}

}  // namespace torvane::engine
