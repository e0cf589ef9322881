#include "platform/store/key_value_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <utility>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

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

// In the page the files live in memory; the page copies them to IndexedDB in
// the background after each write (docs/STORE.md says what that can lose).
void PersistFiles() {
#ifdef __EMSCRIPTEN__
  EM_ASM({ if (Module.persistFiles) Module.persistFiles(); });
#endif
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
  StopWriter();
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
  // Links on the way are the user's business (a home folder that is a link);
  // SQLite is handed the resolved path, so only the file itself is checked.
  fs::path real = fs::canonical(dataDir, ec);
  if (ec) return Fail(error, "data directory " + dataDir + " cannot be resolved: " + ec.message());
  if (::access(real.c_str(), W_OK) != 0)
    return Fail(error, "data directory " + dataDir + " cannot be written (" + std::strerror(errno) +
                           "); nothing can be saved");

  const std::string shown = (fs::path(dataDir) / kFileName).string();
  const std::string file = (real / kFileName).string();
  struct stat st {};
  if (::lstat(file.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) return Fail(error, shown + " is a symbolic link; left untouched");
    if (!S_ISREG(st.st_mode)) return Fail(error, shown + " is not a regular file; left untouched");
  }
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    int e = errno;
    if (e == EACCES || e == EPERM || e == EROFS)
      return Fail(error, shown + " cannot be written (" + std::strerror(e) + "); nothing can be saved");
    return Fail(error, "cannot open " + shown + ": " + std::strerror(e));
  }
  // The lock is on the database itself: whatever happens to the rest of the
  // folder, a second process cannot get at the file. (SQLite's own locks are
  // fcntl locks, which flock locks do not touch.)
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int e = errno;
    ::close(fd);
    if (e == EWOULDBLOCK)
      return Fail(error, "data directory " + dataDir + " is in use by another running copy of the game");
    return Fail(error, "cannot lock " + shown + ": " + std::strerror(e));
  }
  // An empty file holds nothing to lose (a crash right after creating it).
  bool existed = ::fstat(fd, &st) == 0 && st.st_size > 0;
  if (existed) {
    // Check the header ourselves before SQLite sees the file at all.
    char header[16] = {};
    if (::pread(fd, header, sizeof header, 0) != static_cast<ssize_t>(sizeof header) ||
        std::memcmp(header, "SQLite format 3", 16) != 0) {
      ::close(fd);
      return Fail(error, shown + " is not a SQLite database (damaged or foreign); left untouched");
    }
  }

  fileFd_ = fd;
  dataDir_ = dataDir;
  file_ = file;
  if (!OpenDatabase(file, existed, error) || !LoadAll(error)) {
    CloseDatabase();
    return false;
  }
  return true;
}

bool KeyValueStore::OpenDatabase(const std::string& realFile, bool existed, std::string* error) {
  const std::string file = filePath();  // as the caller named it
  int rc = sqlite3_open_v2(realFile.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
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
  // FULL sync makes a finished flush survive a power cut as well. The log is
  // folded back into the file by MaybeCheckpoint, not by SQLite's own rule
  // (every 1000 pages, which leaves a young store living in the log alone),
  // and cut back to a small size each time it starts over.
  const std::string limit = "PRAGMA journal_size_limit = " + std::to_string(kLogSizeLimit);
  if (!Exec(db_, "PRAGMA journal_mode = WAL", &why) || !Exec(db_, "PRAGMA synchronous = FULL", &why) ||
      !Exec(db_, limit.c_str(), &why) ||
      !Exec(db_, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value)", &why))
    return Fail(error, "cannot set up " + file + ": " + why);
  if (sqlite3_db_readonly(db_, "main") == 1) return Fail(error, file + " cannot be written; nothing can be saved");
  sqlite3_wal_hook(db_, &KeyValueStore::OnWalCommit, this);
  walPages_ = 0;
  lastCheckpoint_ = {};  // the first flush folds a new store into its file at once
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
  dirtyCount_ = 0;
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
  // After SQLite: closing this descriptor first would not drop SQLite's locks
  // (flock), but the file must stay locked until SQLite is done with it.
  if (fileFd_ >= 0) ::close(fileFd_);
  fileFd_ = -1;
  dataDir_.clear();
  file_.clear();
}

bool KeyValueStore::Close(std::string* error) {
  if (!isOpen()) return true;
  bool ok = Flush(error);
  StopWriter();
  CloseDatabase();
  return ok;
}

void KeyValueStore::MarkDirty(std::string_view key) {
  auto it = values_.find(key);
  if (it != values_.end()) {
    if (it->second.dirty) return;
    it->second.dirty = true;
  }
  // Not flagged: it may still be listed, deleted and set again since the last flush.
  for (size_t i = 0; i < dirtyCount_; ++i)
    if (dirty_[i] == key) return;
  if (dirtyCount_ == dirty_.size()) dirty_.emplace_back();
  dirty_[dirtyCount_++].assign(key);
}

void KeyValueStore::ClearDirty() {
  for (size_t i = 0; i < dirtyCount_; ++i)
    if (auto it = values_.find(dirty_[i]); it != values_.end()) it->second.dirty = false;
  dirtyCount_ = 0;
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end() || !it->second.isText) return std::string(defaultValue);
  return it->second.text;
}

bool KeyValueStore::ReadString(std::string_view key, std::string& out) const {
  auto it = values_.find(key);
  if (it == values_.end() || !it->second.isText) return false;
  out.assign(it->second.text);
  return true;
}

void KeyValueStore::SetString(std::string_view key, std::string_view value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    it = values_.emplace(std::string(key), Value{}).first;
  } else if (it->second.isText && it->second.text == value) {
    return;  // a kept value is on disk, on its way there, or still pending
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

bool KeyValueStore::HoldsText(std::string_view key) const {
  auto it = values_.find(key);
  return it != values_.end() && it->second.isText;
}

void KeyValueStore::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  MarkDirty(key);
}

void KeyValueStore::DeleteAll() {
  values_.clear();
  dirtyCount_ = 0;
  clearAll_ = true;
}

std::vector<std::string> KeyValueStore::Keys() const {
  std::vector<std::string> keys;
  keys.reserve(values_.size());
  for (const auto& [k, v] : values_) keys.push_back(k);
  return keys;
}

std::string KeyValueStore::KeepAside(std::string_view key, std::string_view text) {
  const std::string base = std::string(key) + kKeptAsideSuffix;
  for (int n = 1;; ++n) {
    std::string kept = base + std::to_string(n);
    auto it = values_.find(kept);
    if (it == values_.end()) {
      SetString(kept, text);
      return kept;
    }
    // The same bad text found again (a later run, the backup of it) stays one copy.
    if (it->second.isText && it->second.text == text) return kept;
  }
}

std::vector<std::string> KeyValueStore::KeptAside(std::string_view key) const {
  const std::string base = std::string(key) + kKeptAsideSuffix;
  std::vector<std::pair<long, std::string>> found;
  for (auto it = values_.lower_bound(base); it != values_.end() && it->first.compare(0, base.size(), base) == 0; ++it) {
    std::string_view n = std::string_view(it->first).substr(base.size());
    if (n.empty() || n.size() > 9 || n[0] == '0' || n.find_first_not_of("0123456789") != std::string_view::npos)
      continue;
    found.emplace_back(std::strtol(std::string(n).c_str(), nullptr, 10), it->first);
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<std::string> keys;
  keys.reserve(found.size());
  for (auto& f : found) keys.push_back(std::move(f.second));
  return keys;
}

// ---------------------------------------------------------------- flushing

void KeyValueStore::TakePending(Batch& b) {
  b.clearAll = clearAll_;
  b.count = 0;
  for (size_t k = 0; k < dirtyCount_; ++k) {
    const std::string& key = dirty_[k];
    if (b.count == b.changes.size()) b.changes.emplace_back();
    Change& c = b.changes[b.count++];
    c.key.assign(key);
    auto it = values_.find(key);
    c.erase = it == values_.end();
    if (!c.erase) {
      c.value.isText = it->second.isText;
      c.value.text.assign(it->second.text);
      c.value.integer = it->second.integer;
    }
  }
  ClearDirty();
  clearAll_ = false;
}

// Runs on whichever thread owns the database at the time; touches nothing but
// the batch and the connection.
bool KeyValueStore::Commit(Batch& b) {
  std::string why;
  b.error.clear();
  auto fail = [&](const std::string& what, bool rollback) {
    if (rollback) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    b.error = "flush to " + filePath() + " failed: " + what;
    return b.ok = false;
  };
  if (!Exec(db_, "BEGIN IMMEDIATE", &why)) return fail(why, false);
  if (b.clearAll && !Exec(db_, "DELETE FROM prefs", &why)) return fail(why, true);
  for (size_t i = 0; i < b.count; ++i) {
    const Change& c = b.changes[i];
    sqlite3_stmt* st = c.erase ? erase_ : upsert_;
    sqlite3_reset(st);
    sqlite3_bind_text(st, 1, c.key.data(), static_cast<int>(c.key.size()), SQLITE_STATIC);
    if (!c.erase) {
      if (c.value.isText)
        sqlite3_bind_text(st, 2, c.value.text.data(), static_cast<int>(c.value.text.size()), SQLITE_STATIC);
      else
        sqlite3_bind_int64(st, 2, c.value.integer);
    }
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (rc != SQLITE_DONE) return fail(DbError(db_), true);
  }
  if (!Exec(db_, "COMMIT", &why)) return fail(why, true);
  b.ok = true;
  MaybeCheckpoint();
  return true;
}

int KeyValueStore::OnWalCommit(void* self, sqlite3*, const char*, int pages) {
  static_cast<KeyValueStore*>(self)->walPages_ = pages;
  return SQLITE_OK;
}

// A passive checkpoint copies what the log holds into the file without
// waiting for anyone; done now and then it keeps the log small and the file
// close behind it, so losing the log after a crash costs little.
void KeyValueStore::MaybeCheckpoint() {
  auto now = std::chrono::steady_clock::now();
  if (walPages_ < kCheckpointPages && now - lastCheckpoint_ < std::chrono::duration<double>(kCheckpointSeconds)) return;
  lastCheckpoint_ = now;
  int logPages = 0, copied = 0;
  if (sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logPages, &copied) == SQLITE_OK &&
      copied == logPages)
    walPages_ = 0;
}

// Back on the owner's thread: count it, or put its changes back in line.
void KeyValueStore::Finished(Batch& b) {
  if (b.ok) {
    ++flushCount_;
    lastFlushFailed_ = false;
    lastFlushError_.clear();
    PersistFiles();
    return;
  }
  lastFlushFailed_ = true;
  lastFlushError_ = b.error;
  // Memory holds the newest value of every key, so marking them is enough.
  if (b.clearAll) clearAll_ = true;
  for (size_t i = 0; i < b.count; ++i) MarkDirty(b.changes[i].key);
}

void KeyValueStore::WaitForWriter() {
  if (!writer_.joinable()) return;
  bool reap = false;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait(lock, [&] { return !busy_; });
    reap = finished_;
    finished_ = false;
  }
  if (reap) Finished(batch_);
}

void KeyValueStore::WriterLoop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return busy_ || stop_; });
    if (!busy_) return;  // stopping, nothing handed over
    lock.unlock();
    Commit(batch_);
    lock.lock();
    busy_ = false;
    finished_ = true;
    wake_.notify_all();
  }
}

void KeyValueStore::StopWriter() {
  if (!writer_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  writer_.join();
  stop_ = false;
  if (finished_) {
    finished_ = false;
    Finished(batch_);
  }
}

bool KeyValueStore::Flush(std::string* error) {
  WaitForWriter();
  if (!hasPendingChanges()) {
    // A failure found by the wait was put back in line above, so nothing
    // pending means everything is on disk.
    return true;
  }
  if (!db_) {
    // Memory only: there is nowhere to write, and nothing is lost by that.
    ClearDirty();
    clearAll_ = false;
    ++flushCount_;
    return true;
  }
  TakePending(batch_);
  Commit(batch_);
  Finished(batch_);
  if (!batch_.ok) return Fail(error, batch_.error);
  return true;
}

void KeyValueStore::StartFlush() {
#ifdef __EMSCRIPTEN__
  // Threads need a cross-origin isolated page; without them the flush is done
  // here, and the page's copy to IndexedDB is what runs in the background.
  Flush();
  return;
#endif
  if (!db_) {
    Flush();
    return;
  }
  if (!writer_.joinable()) writer_ = std::thread(&KeyValueStore::WriterLoop, this);
  bool reap = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (busy_) return;  // still writing the last one; these go with the next
    reap = finished_;
    finished_ = false;
  }
  if (reap) Finished(batch_);
  if (!hasPendingChanges()) return;
  TakePending(batch_);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    busy_ = true;
  }
  wake_.notify_all();
}

bool KeyValueStore::Checkpoint(std::string* error) {
  if (!Flush(error)) return false;
  if (!db_) return true;
  // TRUNCATE also empties the log file, so the database file alone is the store.
  int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  lastCheckpoint_ = std::chrono::steady_clock::now();
  if (rc == SQLITE_OK) {
    walPages_ = 0;
    PersistFiles();
  } else {
    // The values are on disk (in the log) all the same; a reader such as the
    // sqlite3 tool can hold the log open, and the next checkpoint folds it in.
    Log::Warning("key-value store: checkpoint of " + filePath() + " left for later: " + DbError(db_));
  }
  return true;
}

}  // namespace eng
