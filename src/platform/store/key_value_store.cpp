#include "platform/store/key_value_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/device/app_info.h"
#include "platform/log/log.h"

namespace eng {

namespace {

namespace fs = std::filesystem;

// Marks the file as ours in the SQLite header ("FaRm"), so a database some
// other program left here is recognised as foreign.
constexpr int kApplicationId = 0x4661526D;
constexpr int kFormatVersion = 1;

bool Fail(std::string* error, std::string what) {
  if (error) *error = std::move(what);
  return false;
}

std::string DbError(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

bool Exec(sqlite3* db, const char* sql, std::string* why) {
  char* msg = nullptr;
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
  if (rc != SQLITE_OK) {
    if (why) *why = msg ? msg : sqlite3_errstr(rc);
    sqlite3_free(msg);
    return false;
  }
  return true;
}

// Runs a query that yields rows of text; false on an SQLite error.
bool QueryTexts(sqlite3* db, const char* sql, std::vector<std::vector<std::string>>& rows, int* rcOut) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  if (rc == SQLITE_OK) {
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int c = 0; c < sqlite3_column_count(st); ++c) {
        const unsigned char* t = sqlite3_column_text(st, c);
        row.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
      }
      rows.push_back(std::move(row));
    }
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  sqlite3_finalize(st);
  if (rcOut) *rcOut = rc;
  return rc == SQLITE_OK;
}

bool IsDamageCode(int rc) {
  int primary = rc & 0xFF;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

}  // namespace

KeyValueStore::KeyValueStore() = default;

KeyValueStore::~KeyValueStore() {
  std::string err;
  if (isOpen() && !Close(&err)) Log::Error("key-value store: last flush failed: " + err);
}

KeyValueStore& KeyValueStore::Main() {
  static KeyValueStore store;
  return store;
}

std::string KeyValueStore::DefaultDataDir() {
  const std::string& app = AppInfo::Identity().name;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // The XDG rules ignore a relative value.
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/" + app;
  const char* home = std::getenv("HOME");
  std::string h = home && *home ? home : "";
  if (h.empty()) {
    if (const passwd* pw = getpwuid(getuid())) h = pw->pw_dir ? pw->pw_dir : "";
  }
  if (h.empty()) return "";
  return h + "/.local/share/" + app;
}

std::string KeyValueStore::filePath() const {
  return dataDir_.empty() ? std::string() : (fs::path(dataDir_) / kFileName).string();
}

bool KeyValueStore::Open(const std::string& dataDir, std::string* error) {
  if (isOpen()) return Fail(error, "the key-value store is already open on " + dataDir_);
  if (dataDir.empty()) return Fail(error, "no data directory given (and no home directory to default to)");

  std::error_code ec;
  fs::create_directories(dataDir, ec);
  if (!fs::is_directory(dataDir, ec))
    return Fail(error, "data directory " + dataDir + " cannot be created or is not a directory");

  std::string lockPath = (fs::path(dataDir) / kLockFileName).string();
  int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return Fail(error, "cannot open the lock file in data directory " + dataDir + ": " + std::strerror(errno));
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int e = errno;
    ::close(fd);
    if (e == EWOULDBLOCK)
      return Fail(error, "data directory " + dataDir + " is in use by another running copy of the game");
    return Fail(error, "cannot lock data directory " + dataDir + ": " + std::strerror(e));
  }

  std::string file = (fs::path(dataDir) / kFileName).string();
  bool existed = false;
  if (fs::exists(fs::symlink_status(file, ec))) {
    if (!fs::is_regular_file(file, ec)) {
      ::close(fd);
      return Fail(error, file + " is not a regular file; left untouched");
    }
    // An empty file holds nothing to lose (a crash right after creating it).
    existed = fs::file_size(file, ec) > 0;
    if (existed) {
      // Check the header ourselves before SQLite sees the file at all.
      char header[16] = {};
      std::ifstream in(file, std::ios::binary);
      in.read(header, sizeof header);
      if (!in || std::memcmp(header, "SQLite format 3", 16) != 0) {
        ::close(fd);
        return Fail(error, file + " is not a SQLite database (damaged or foreign); left untouched");
      }
    }
  }

  lockFd_ = fd;
  dataDir_ = dataDir;
  if (!OpenDatabase(file, existed, error) || !LoadAll(error)) {
    CloseDatabase();
    return false;
  }
  return true;
}

bool KeyValueStore::OpenDatabase(const std::string& file, bool existed, std::string* error) {
  int rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                           nullptr);
  if (rc != SQLITE_OK) return Fail(error, "cannot open " + file + ": " + DbError(db_));
  sqlite3_extended_result_codes(db_, 1);

  auto damaged = [&](const std::string& why) {
    return Fail(error, file + " is damaged (" + why + "); left untouched");
  };

  if (existed) {
    // Everything up to the schema set-up only reads, so a foreign or damaged
    // file is never changed.
    std::vector<std::vector<std::string>> rows;
    if (!QueryTexts(db_, "PRAGMA application_id", rows, &rc)) {
      if (IsDamageCode(rc)) return damaged(DbError(db_));
      return Fail(error, "cannot read " + file + ": " + DbError(db_));
    }
    long appId = rows.empty() ? 0 : std::strtol(rows[0][0].c_str(), nullptr, 10);
    rows.clear();
    if (!QueryTexts(db_, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", rows, &rc)) {
      if (IsDamageCode(rc)) return damaged(DbError(db_));
      return Fail(error, "cannot read " + file + ": " + DbError(db_));
    }
    bool hasPrefs = false;
    std::string tables;
    for (const auto& r : rows) {
      if (r[0] == "prefs") hasPrefs = true;
      tables += (tables.empty() ? "" : ", ") + r[0];
    }
    if (appId != 0 && appId != kApplicationId)
      return Fail(error, file + " belongs to another program; left untouched");
    if (!rows.empty() && !hasPrefs)
      return Fail(error, file + " is not a key-value store of this game (tables: " + tables + "); left untouched");
    if (hasPrefs) {
      rows.clear();
      QueryTexts(db_, "SELECT name, pk FROM pragma_table_info('prefs') ORDER BY cid", rows, &rc);
      bool shape = rows.size() == 2 && rows[0][0] == "key" && rows[0][1] == "1" && rows[1][0] == "value";
      if (!shape) return Fail(error, file + " has a prefs table of another shape; left untouched");
    }
    rows.clear();
    if (!QueryTexts(db_, "PRAGMA quick_check", rows, &rc)) {
      if (IsDamageCode(rc)) return damaged(DbError(db_));
      return Fail(error, "cannot check " + file + ": " + DbError(db_));
    }
    if (rows.empty() || rows[0][0] != "ok") return damaged(rows.empty() ? "integrity check failed" : rows[0][0]);
    rows.clear();
    QueryTexts(db_, "PRAGMA user_version", rows, &rc);
    long version = rows.empty() ? 0 : std::strtol(rows[0][0].c_str(), nullptr, 10);
    if (version > kFormatVersion)
      return Fail(error, file + " was written by a newer version of the game; left untouched");
  }

  std::string why;
  // WAL keeps the last committed state readable whatever moment a crash hits;
  // FULL sync makes a finished flush survive a power cut as well.
  if (!Exec(db_, "PRAGMA journal_mode = WAL", &why) || !Exec(db_, "PRAGMA synchronous = FULL", &why) ||
      !Exec(db_, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value)", &why))
    return Fail(error, "cannot set up " + file + ": " + why);
  std::vector<std::vector<std::string>> rows;
  QueryTexts(db_, "PRAGMA application_id", rows, &rc);
  if (rows.empty() || rows[0][0] == "0") {
    std::string sql = "PRAGMA application_id = " + std::to_string(kApplicationId) +
                      "; PRAGMA user_version = " + std::to_string(kFormatVersion);
    if (!Exec(db_, sql.c_str(), &why)) return Fail(error, "cannot set up " + file + ": " + why);
  }

  if (sqlite3_prepare_v3(db_,
                         "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                         "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                         -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v3(db_, "DELETE FROM prefs WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT, &erase_, nullptr) !=
          SQLITE_OK)
    return Fail(error, "cannot prepare the store's statements: " + DbError(db_));
  return true;
}

bool KeyValueStore::LoadAll(std::string* error) {
  values_.clear();
  dirty_.clear();
  clearAll_ = false;
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db_, "SELECT key, value FROM prefs", -1, &st, nullptr);
  int skipped = 0;
  if (rc == SQLITE_OK) {
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      const char* k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      std::string key(k ? k : "", static_cast<size_t>(sqlite3_column_bytes(st, 0)));
      Value v;
      switch (sqlite3_column_type(st, 1)) {
        case SQLITE_INTEGER:
          v.isText = false;
          v.integer = sqlite3_column_int64(st, 1);
          break;
        case SQLITE_TEXT: {
          const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
          v.text.assign(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(st, 1)));
          break;
        }
        default:  // a kind we never write: left alone in the file
          ++skipped;
          continue;
      }
      values_.emplace(std::move(key), std::move(v));
    }
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_OK) {
    std::string file = filePath();
    if (IsDamageCode(rc)) return Fail(error, file + " is damaged (" + DbError(db_) + "); left untouched");
    return Fail(error, "cannot read " + file + ": " + DbError(db_));
  }
  if (skipped > 0)
    Log::Warning("key-value store: " + std::to_string(skipped) + " value(s) of an unknown kind ignored");
  return true;
}

void KeyValueStore::CloseDatabase() {
  sqlite3_finalize(upsert_);
  sqlite3_finalize(erase_);
  upsert_ = erase_ = nullptr;
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
  if (lockFd_ >= 0) ::close(lockFd_);  // releases the lock
  lockFd_ = -1;
  dataDir_.clear();
}

bool KeyValueStore::Close(std::string* error) {
  if (!isOpen()) return true;
  bool ok = Flush(error);
  CloseDatabase();
  return ok;
}

void KeyValueStore::MarkDirty(std::string_view key) {
  if (dirty_.find(key) == dirty_.end()) dirty_.emplace(key);
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end() || !it->second.isText) return std::string(defaultValue);
  return it->second.text;
}

void KeyValueStore::SetString(std::string_view key, std::string_view value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    it = values_.emplace(std::string(key), Value{}).first;
  } else if (it->second.isText && it->second.text == value) {
    return;  // a kept value is either on disk already or still pending
  }
  Value& v = it->second;
  v.isText = true;
  v.text.assign(value.data(), value.size());
  MarkDirty(key);
}

int KeyValueStore::GetInt(std::string_view key, int defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end() || it->second.isText) return defaultValue;
  int64_t i = it->second.integer;
  if (i < INT_MIN || i > INT_MAX) return defaultValue;
  return static_cast<int>(i);
}

void KeyValueStore::SetInt(std::string_view key, int value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    it = values_.emplace(std::string(key), Value{}).first;
  } else if (!it->second.isText && it->second.integer == value) {
    return;
  }
  Value& v = it->second;
  v.isText = false;
  v.text.clear();
  v.integer = value;
  MarkDirty(key);
}

bool KeyValueStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void KeyValueStore::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  MarkDirty(key);
}

void KeyValueStore::DeleteAll() {
  values_.clear();
  dirty_.clear();
  clearAll_ = true;
}

bool KeyValueStore::Flush(std::string* error) {
  if (!hasPendingChanges()) return true;
  if (!db_) {
    // Memory only: there is nowhere to write, and nothing is lost by that.
    dirty_.clear();
    clearAll_ = false;
    ++flushCount_;
    return true;
  }
  std::string why;
  auto rollback = [&](const std::string& what) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return Fail(error, "flush to " + filePath() + " failed: " + what);
  };
  if (!Exec(db_, "BEGIN IMMEDIATE", &why)) return Fail(error, "flush to " + filePath() + " failed: " + why);
  if (clearAll_ && !Exec(db_, "DELETE FROM prefs", &why)) return rollback(why);
  for (const std::string& key : dirty_) {
    auto it = values_.find(key);
    sqlite3_stmt* st = it == values_.end() ? erase_ : upsert_;
    sqlite3_reset(st);
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (it != values_.end()) {
      const Value& v = it->second;
      if (v.isText)
        sqlite3_bind_text(st, 2, v.text.data(), static_cast<int>(v.text.size()), SQLITE_STATIC);
      else
        sqlite3_bind_int64(st, 2, v.integer);
    }
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (rc != SQLITE_DONE) return rollback(DbError(db_));
  }
  if (!Exec(db_, "COMMIT", &why)) return rollback(why);
  dirty_.clear();
  clearAll_ = false;
  ++flushCount_;
  return true;
}

}  // namespace eng
