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

namespace {

void RemoveWithCompanions(const std::filesystem::path& file) {
  std::error_code ec;
  for (std::string_view suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(WithSuffix(file, suffix), ec);
}

bool SyncFile(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// Keeps the damaged database and its log under `<file>.<tag>-<time>` while leaving them in
// place, so that nothing is lost whenever the repair stops: hard links where the disk has them,
// copies elsewhere.
std::optional<std::filesystem::path> KeepAside(const std::filesystem::path& file, std::string_view tag,
                                               std::string& error) {
  namespace fs = std::filesystem;
  const std::string stamp = UtcStamp();
  fs::path target;
  for (int n = 1;; ++n) {
    target = WithSuffix(file, n > 1 ? fmt::format(".{}-{}-{}", tag, stamp, n) : fmt::format(".{}-{}", tag, stamp));
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(target, ec)) && !fs::exists(fs::symlink_status(WithSuffix(target, "-wal"), ec)))
      break;
  }
  for (std::string_view suffix : {"", "-wal"}) {
    const fs::path from = WithSuffix(file, suffix), to = WithSuffix(target, suffix);
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(from, ec))) continue;
    if (::link(from.c_str(), to.c_str()) != 0) {
      fs::copy_file(from, to, ec);
      if (ec || !SyncFile(to)) {
        error = "cannot keep a copy of " + from.string() + " as " + to.string() + ": " + (ec ? ec.message() : "fsync failed");
        RemoveWithCompanions(target);
        return std::nullopt;
      }
    }
  }
  SyncDirectory(file.parent_path());
  return target;
}

// A repair is built in `<db>.repair`; once whole and synced it is renamed `<db>.repaired`, and only
// then does it replace the damaged database. A start that finds `.repaired` finishes the job.
constexpr std::string_view kBuildingSuffix = ".repair";
constexpr std::string_view kBuiltSuffix = ".repaired";
// The repaired file carries what the player is to be told, so that the message survives a kill
// between the repair and the screen that shows it.
constexpr const char* kNoteTable = "repair_note";

struct RepairPlan {
  std::filesystem::path path;
  std::filesystem::path aside;
  std::string damage;
};

struct RepairResult {
  std::string logLine;
  std::string notice;
};

int Upsert(sqlite3* h, const std::vector<PrefsSalvage::Row>& rows) {
  Stmt st;
  int rc = Prepare(h, "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value", st);
  for (auto it = rows.begin(); rc == SQLITE_OK && it != rows.end(); ++it) {
    sqlite3_bind_text(st.get(), 1, it->key.data(), static_cast<int>(it->key.size()), SQLITE_STATIC);
    if (const int32_t* i = std::get_if<int32_t>(&it->value)) sqlite3_bind_int(st.get(), 2, *i);
    else {
      const std::string& text = std::get<std::string>(it->value);
      sqlite3_bind_text(st.get(), 2, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    }
    rc = sqlite3_step(st.get()) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(h);
    sqlite3_reset(st.get());
    sqlite3_clear_bindings(st.get());
  }
  return rc;
}

// Builds the repaired database from the backup (or from what is readable in a damaged one) with
// every row still readable in the damaged file over it: the damaged file's rows are the newer.
std::optional<RepairResult> BuildRepair(const RepairPlan& plan, std::string& why) {
  namespace fs = std::filesystem;
  const fs::path building = WithSuffix(plan.path, kBuildingSuffix);
  const fs::path backup = WithSuffix(plan.path, SqlitePreferences::kBackupSuffix);
  RemoveWithCompanions(building);
  const PrefsSalvage::Result main = PrefsSalvage::Read(plan.path, kApplicationId);

  sqlite3* dst = nullptr;
  int rc = sqlite3_open_v2(building.c_str(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
  const auto fail = [&](int code) -> std::optional<RepairResult> {
    why = Describe(dst, code);
    sqlite3_close_v2(dst);
    RemoveWithCompanions(building);
    return std::nullopt;
  };
  if (rc != SQLITE_OK) return fail(rc);
  sqlite3_extended_result_codes(dst, 1);

  int64_t fromBackup = -1;  // rows of a whole backup; -1 when it could not be restored
  std::string backupProblem;
  PrefsSalvage::Result fromDamagedBackup;
  std::error_code ec;
  const fs::file_status backupStatus = fs::symlink_status(backup, ec);
  if (!fs::exists(backupStatus)) {
    backupProblem = "there is no backup";
  } else if (!fs::is_regular_file(backupStatus)) {
    backupProblem = fs::is_symlink(backupStatus) ? "the backup is a symbolic link, not followed" : "the backup is not a file";
  } else {
    sqlite3* src = nullptr;
    // Read-write, so that a refresh a crash interrupted is rolled back before the copy.
    rc = sqlite3_open_v2(backup.c_str(), &src, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
    Problem p = rc == SQLITE_OK ? Problem{} : FromRc(src, rc);
    bool fresh = false;
    if (p.kind == OpenFailure::None) p = CheckSchema(src, fresh);
    if (p.kind == OpenFailure::None && !fresh) {
      sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
      bool copied = b && sqlite3_backup_step(b, -1) == SQLITE_DONE;
      copied = b && sqlite3_backup_finish(b) == SQLITE_OK && copied;
      if (copied && QueryInt(dst, "SELECT count(*) FROM prefs", fromBackup) != SQLITE_OK) fromBackup = -1;
      if (fromBackup < 0) backupProblem = "the backup cannot be copied: " + Describe(dst, sqlite3_errcode(dst));
    } else {
      backupProblem = fresh ? std::string("the backup is empty") : "the backup is damaged (" + p.reason + ")";
    }
    sqlite3_close_v2(src);
    if (fromBackup < 0) fromDamagedBackup = PrefsSalvage::Read(backup, kApplicationId);
  }
  if (fromBackup < 0) {
    // A copy that failed half-way may have left pages behind: start from an empty file.
    sqlite3_close_v2(dst);
    dst = nullptr;
    RemoveWithCompanions(building);
    rc = sqlite3_open_v2(building.c_str(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(dst, "PRAGMA page_size = 1024", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(dst, kCreateSchema, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
  }

  const std::size_t salvaged = main.rows.size(), backupSalvaged = fromDamagedBackup.rows.size();
  const std::size_t unreadable = main.unreadablePages + main.damagedFrames;
  std::string notice = "Your saved progress was damaged and has been repaired. ";
  if (fromBackup >= 0)
    notice += fmt::format("Restored {} value(s) from the backup and {} still readable in the damaged file.", fromBackup, salvaged);
  else if (salvaged + backupSalvaged > 0)
    notice += fmt::format("{}; restored {} value(s) still readable in the damaged file and {} in the backup.",
                          backupProblem, salvaged, backupSalvaged);
  else
    notice = "Your saved progress was damaged and nothing in it could be read: the game starts over.";
  if (unreadable > 0)
    notice += fmt::format(" {} damaged part(s) of the file could not be read{}.", unreadable,
                          fromBackup >= 0 ? "; what they held is as it was at the last backup" : "; what they held is lost");
  else if (fromBackup >= 0 || salvaged > 0)
    notice += " Nothing readable was lost.";
  std::error_code kept;
  if (fs::exists(plan.aside, kept) || fs::exists(WithSuffix(plan.aside, "-wal"), kept))
    notice += " The damaged file is kept as " + plan.aside.filename().string() + ".";

  rc = sqlite3_exec(dst, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = Upsert(dst, fromDamagedBackup.rows);
  if (rc == SQLITE_OK) rc = Upsert(dst, main.rows);
  if (rc == SQLITE_OK)
    rc = sqlite3_exec(dst, fmt::format("DROP TABLE IF EXISTS {0}; CREATE TABLE {0}(text TEXT NOT NULL)", kNoteTable).c_str(),
                      nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) {
    Stmt st;
    rc = Prepare(dst, "INSERT INTO repair_note(text) VALUES(?1)", st);
    if (rc == SQLITE_OK) {
      sqlite3_bind_text(st.get(), 1, notice.data(), static_cast<int>(notice.size()), SQLITE_STATIC);
      rc = sqlite3_step(st.get()) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(dst);
    }
  }
  if (rc == SQLITE_OK) rc = sqlite3_exec(dst, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return fail(rc);
  rc = sqlite3_close_v2(dst);
  dst = nullptr;
  if (rc != SQLITE_OK || !SyncFile(building)) return fail(rc != SQLITE_OK ? rc : SQLITE_IOERR_FSYNC);
  const fs::path built = WithSuffix(plan.path, kBuiltSuffix);
  fs::rename(building, built, ec);
  if (ec) {
    why = "cannot rename " + building.string() + ": " + ec.message();
    RemoveWithCompanions(building);
    return std::nullopt;
  }
  SyncDirectory(plan.path.parent_path());

  RepairResult out;
  out.notice = notice;
  const std::string head = fmt::format("Preferences: database {} is damaged ({}); moved it to {}", plan.path.string(),
                                       plan.damage, plan.aside.string());
  if (fromBackup >= 0)
    out.logLine = fmt::format("{}; restored {} value(s) from the backup {} and {} still readable in the damaged file", head,
                              fromBackup, backup.string(), salvaged);
  else if (backupProblem == "there is no backup")
    out.logLine = fmt::format("{}; no backup to restore; started a fresh one with the {} value(s) still readable in it",
                              head, salvaged);
  else
    out.logLine = fmt::format("{}; {}: started a fresh one with the {} value(s) still readable in it and {} in the backup",
                              head, backupProblem, salvaged, backupSalvaged);
  if (unreadable > 0) out.logLine += fmt::format("; {} damaged page(s) or log frame(s) could not be read", unreadable);
  return out;
}

// Puts a built repair in the damaged database's place. The damaged log goes first: SQLite would
// replay it into the repaired file. Both are kept aside already.
bool InstallRepair(const std::filesystem::path& path, std::string& why) {
  namespace fs = std::filesystem;
  std::error_code ec;
  for (std::string_view suffix : {"-wal", "-shm"}) {
    fs::remove(WithSuffix(path, suffix), ec);
    if (ec) {
      why = "cannot remove " + WithSuffix(path, suffix).string() + ": " + ec.message();
      return false;
    }
  }
  fs::rename(WithSuffix(path, kBuiltSuffix), path, ec);
  if (ec) {
    why = "cannot rename " + WithSuffix(path, kBuiltSuffix).string() + ": " + ec.message();
    return false;
  }
  SyncDirectory(path.parent_path());
  return true;
}

std::optional<std::string> RepairNote(sqlite3* h) {
  int64_t tables = 0;
  if (QueryInt(h, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'repair_note'", tables) != SQLITE_OK ||
      tables == 0)
    return std::nullopt;
  std::vector<std::string> rows;
  if (QueryColumn(h, "SELECT text FROM repair_note", rows) != SQLITE_OK || rows.empty()) return std::nullopt;
  return rows.front();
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

  // A repair that a kill stopped: a whole one goes in, a partial one starts over.
  bool resumed = false;
  if (fs::is_regular_file(fs::symlink_status(WithSuffix(path, kBuiltSuffix), ec))) {
    std::string why;
    if (!InstallRepair(path, why)) return refuse(path, "cannot finish an interrupted repair: " + why);
    resumed = true;
  }
  RemoveWithCompanions(WithSuffix(path, kBuildingSuffix));

  // A file cut to nothing has lost its rows; SQLite would take it for a new database.
  std::optional<std::string> damage;
  if (fs::is_regular_file(path, ec) && fs::file_size(path, ec) == 0) damage = "the file is empty (0 bytes)";
  // A missing database with its log or its backup still there lost the player's progress, not a
  // new installation: SQLite would delete the log, and a fresh file would ignore the backup.
  if (!damage && !fs::exists(fs::symlink_status(path, ec))) {
    if (fs::exists(fs::symlink_status(WithSuffix(path, "-wal"), ec)))
      damage = "the file is missing; its write-ahead log is still there";
    else if (fs::exists(fs::symlink_status(WithSuffix(path, kBackupSuffix), ec)))
      damage = "the file is missing; its backup is still there";
  }
  // SQLite replays a log up to its first damaged frame and silently drops the rest.
  if (!damage && fs::exists(path, ec))
    if (const std::size_t lost = PrefsSalvage::UnreplayableFrames(path); lost > 0)
      damage = fmt::format("its write-ahead log is damaged; {} committed page(s) after the damage would be dropped", lost);

  std::optional<RepairResult> repaired;
  if (!damage) {
    if (!fs::exists(path, ec)) {
      const Problem created = CreateFresh(path);
      if (created.kind != OpenFailure::None) return refuse(path, created.reason);
    }
    Opened opened = TryOpen(path);
    if (opened.problem.kind == OpenFailure::Unusable) return refuse(path, opened.problem.reason);
    if (opened.problem.kind == OpenFailure::None) {
      std::unique_ptr<SqlitePreferences> store(new SqlitePreferences(path, std::move(opened.db), std::move(opened.values)));
      store->notice_ = RepairNote(store->db_->handle);
      store->repaired_ = store->notice_.has_value();
      if (resumed)
        Log::Errorf("Preferences: finished the repair of {} that a stopped start had begun: {}", path.string(),
                    store->notice_.value_or("the repaired file is in place"));
      store->ReplayHeldChanges();
      return store;
    }
    damage = opened.problem.reason;
  }

  std::string why;
  auto aside = KeepAside(path, "corrupt", why);
  if (!aside) return refuse(path, "the database is damaged (" + *damage + ") and cannot be kept aside: " + why);
  repaired = BuildRepair({path, *aside, *damage}, why);
  if (!repaired) return refuse(path, "the database is damaged (" + *damage + ") and cannot be repaired: " + why);
  if (!InstallRepair(path, why)) return refuse(path, "the database is damaged (" + *damage + ") and the repair cannot replace it: " + why);
  Opened opened = TryOpen(path);
  if (opened.problem.kind != OpenFailure::None) return refuse(path, opened.problem.reason);
  std::unique_ptr<SqlitePreferences> store(new SqlitePreferences(path, std::move(opened.db), std::move(opened.values)));
  store->notice_ = repaired->notice;
  store->repaired_ = true;
  Log::Errorf("{}", repaired->logLine);
  store->ReplayHeldChanges();
  return store;
}

SqlitePreferences::SqlitePreferences(std::filesystem::path path, std::unique_ptr<Db> db, MemoryPreferences values)
    : path_(std::move(path)), db_(std::move(db)), values_(std::move(values)) {}

SqlitePreferences::~SqlitePreferences() {
  if (HasUnwrittenChanges() && !Flush("closing")) {
    if (heldFd_ >= 0 && !holdFailing_)
      Log::Errorf("Preferences: closing {} with {} change(s) it refused; they are kept in {} and stored at the next start",
                  path_.string(), pendingKeys_.size() + (deleteAllPending_ ? 1 : 0),
                  WithSuffix(path_, kHeldSuffix).string());
    else
      Log::Errorf("Preferences: closing {} with {} change(s) the disk refused; they are lost",
                  path_.string(), pendingKeys_.size() + (deleteAllPending_ ? 1 : 0));
  }
  if (heldFd_ >= 0) ::close(heldFd_);
  // Leaves a self-contained database file behind instead of a database plus log.
  sqlite3_wal_checkpoint_v2(db_->handle, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

std::optional<std::string> SqlitePreferences::DoTakeRepairNotice() {
  std::optional<std::string> out = std::move(notice_);
  notice_.reset();
  // Said once: the next start has nothing to tell. A refused drop only repeats the message.
  if (out) db_->Exec("DROP TABLE IF EXISTS repair_note");
  return out;
}

namespace {

// A held change: body length, body, and an FNV-1a sum of the body, so that a record cut short
// by a kill is told from a whole one. The body is an operation ('I' int, 'S' string, 'D' delete,
// 'A' delete all), the key's length and bytes, then the value.
uint32_t Fnv(std::string_view bytes) {
  uint32_t h = 2166136261u;
  for (unsigned char c : bytes) h = (h ^ c) * 16777619u;
  return h;
}

void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

std::optional<uint32_t> GetU32(std::string_view in, std::size_t& at) {
  if (at + 4 > in.size()) return std::nullopt;
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(in[at + static_cast<std::size_t>(i)]);
  at += 4;
  return v;
}

}  // namespace

void SqlitePreferences::Hold(std::string_view key, bool deleteAll) {
  std::string body;
  const MemoryPreferences::Value* value = deleteAll ? nullptr : values_.Find(key);
  body.push_back(deleteAll ? 'A' : !value ? 'D' : std::holds_alternative<int32_t>(*value) ? 'I' : 'S');
  PutU32(body, static_cast<uint32_t>(key.size()));
  body.append(key);
  if (value) {
    if (const int32_t* i = std::get_if<int32_t>(value)) PutU32(body, static_cast<uint32_t>(*i));
    else {
      const std::string& text = std::get<std::string>(*value);
      PutU32(body, static_cast<uint32_t>(text.size()));
      body.append(text);
    }
  }
  std::string record;
  PutU32(record, static_cast<uint32_t>(body.size()));
  record += body;
  PutU32(record, Fnv(body));

  const std::filesystem::path held = WithSuffix(path_, kHeldSuffix);
  if (heldFd_ < 0) heldFd_ = ::open(held.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0644);
  const bool ok = heldFd_ >= 0 && ::write(heldFd_, record.data(), record.size()) == static_cast<ssize_t>(record.size());
  if (!ok && !holdFailing_)
    Log::Warningf("Preferences: cannot keep the refused change in {} either ({}); it is in memory only until the database "
                "takes it", held.string(), std::strerror(errno));
  holdFailing_ = !ok;
}

void SqlitePreferences::ReleaseHeld() {
  if (heldFd_ < 0) return;
  ::close(heldFd_);
  heldFd_ = -1;
  holdFailing_ = false;
  std::error_code ec;
  std::filesystem::remove(WithSuffix(path_, kHeldSuffix), ec);
}

void SqlitePreferences::ReplayHeldChanges() {
  const std::filesystem::path held = WithSuffix(path_, kHeldSuffix);
  std::error_code ec;
  const auto status = std::filesystem::symlink_status(held, ec);
  if (!std::filesystem::exists(status)) return;
  if (!std::filesystem::is_regular_file(status)) {
    Log::Warningf("Preferences: {} is not a file; ignored", held.string());
    return;
  }
  std::string bytes;
  if (const int fd = ::open(held.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW); fd >= 0) {
    char buf[8192];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) bytes.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
  }
  std::size_t at = 0, applied = 0;
  const std::string_view in(bytes);
  while (auto length = GetU32(in, at)) {
    if (*length > in.size() - at || in.size() - at - *length < 4) break;
    const std::string_view body = in.substr(at, *length);
    std::size_t sumAt = at + *length;
    if (GetU32(in, sumAt) != Fnv(body)) break;
    at = sumAt;
    std::size_t b = 1;
    const auto keyLength = GetU32(body, b);
    if (body.empty() || !keyLength || *keyLength > body.size() - b) break;
    const std::string key(body.substr(b, *keyLength));
    b += *keyLength;
    const char op = body[0];
    if (op == 'A') {
      values_.DeleteAll();
      pendingKeys_.clear();
      deleteAllPending_ = true;
    } else if (op == 'D') {
      values_.DeleteKey(key);
      pendingKeys_.insert(key);
    } else if (op == 'I') {
      auto v = GetU32(body, b);
      if (!v) break;
      values_.SetInt(key, static_cast<int32_t>(*v));
      pendingKeys_.insert(key);
    } else if (op == 'S') {
      auto n = GetU32(body, b);
      if (!n || *n > body.size() - b) break;
      values_.SetString(key, body.substr(b, *n));
      pendingKeys_.insert(key);
    } else {
      break;
    }
    ++applied;
  }
  heldFd_ = ::open(held.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
  if (applied == 0) {
    ReleaseHeld();
    return;
  }
  if (Flush("storing held changes"))
    Log::Warningf("Preferences: stored {} change(s) that {} had refused at an earlier run and {} kept", applied,
                  path_.string(), held.string());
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
  // Kept on disk before the call returns: a kill must not take an acknowledged change.
  if (!Flush(operation)) Hold(key, false);
}

void SqlitePreferences::DoDeleteAll() {
  values_.DeleteAll();
  pendingKeys_.clear();
  deleteAllPending_ = true;
  if (!Flush("DeleteAll")) Hold({}, true);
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
  // A new file renamed over the old one: a damaged backup, or a link in its place, is replaced
  // rather than written through, and a kill part-way leaves the previous backup whole.
  const std::filesystem::path backup = WithSuffix(path_, kBackupSuffix);
  const std::filesystem::path building = WithSuffix(backup, ".new");
  RemoveWithCompanions(building);
  sqlite3* dst = nullptr;
  int rc = sqlite3_open_v2(building.c_str(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_backup* b = sqlite3_backup_init(dst, "main", db_->handle, "main");
    if (b) {
      const int step = sqlite3_backup_step(b, -1);
      rc = sqlite3_backup_finish(b);
      if (step != SQLITE_DONE && rc == SQLITE_OK) rc = step;
    } else {
      rc = sqlite3_errcode(dst);
    }
  }
  std::string detail = rc == SQLITE_OK ? std::string() : Describe(dst, rc);
  if (sqlite3_close_v2(dst) != SQLITE_OK && rc == SQLITE_OK) {
    rc = SQLITE_IOERR;
    detail = "cannot close the new copy";
  }
  if (rc == SQLITE_OK && !SyncFile(building)) {
    rc = SQLITE_IOERR_FSYNC;
    detail = fmt::format("cannot sync {}: {}", building.string(), std::strerror(errno));
  }
  if (rc == SQLITE_OK) {
    std::error_code ec;
    std::filesystem::rename(building, backup, ec);
    if (ec) {
      rc = SQLITE_CANTOPEN;
      detail = "cannot rename the new copy over it: " + ec.message();
    }
  }
  if (rc != SQLITE_OK) {
    RemoveWithCompanions(building);
    Log::Warningf("Preferences: Save could not refresh the backup {}: {}", backup.string(), detail);
    return false;
  }
  SyncDirectory(path_.parent_path());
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
  ReleaseHeld();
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
