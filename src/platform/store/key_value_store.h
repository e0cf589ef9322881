#pragma once
// The persistent key-value store: strings and integers under string keys.
//
// Values live in memory; every write is readable at once. Flush() writes all
// changes since the last flush to prefs.sqlite3 in the data directory in one
// SQLite transaction (WAL journal, full sync), so a crash at any moment leaves
// the file with the values of the last completed flush. Close() and the
// destructor flush, so an orderly exit loses nothing.
//
// One process per data directory: Open() takes an exclusive lock on
// prefs.lock next to the database and refuses, naming the directory, when
// another process holds it. A file that is not a SQLite database, or a
// database that is not ours, is reported and never written to.
//
// A store that was never opened (or was closed) keeps working in memory only;
// tests of code above the store use that.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

class KeyValueStore {
 public:
  static constexpr const char* kFileName = "prefs.sqlite3";
  static constexpr const char* kLockFileName = "prefs.lock";

  KeyValueStore();
  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  // The store the program runs on; in memory until the start-up opens it.
  static KeyValueStore& Main();

  // $XDG_DATA_HOME/<app>, else ~/.local/share/<app> (the name of AppInfo's
  // identity); "" when no home is known.
  static std::string DefaultDataDir();

  // Creates `dataDir` when missing, locks it, opens or creates the database
  // and reads every value; what memory held before is replaced. False with a
  // one-line reason (naming the directory or the file) on any problem, and the
  // store stays closed and in memory.
  bool Open(const std::string& dataDir, std::string* error = nullptr);
  // Flushes, then releases the file and the lock. Values stay readable in
  // memory. False when the last flush failed (the store still closes).
  bool Close(std::string* error = nullptr);
  bool isOpen() const { return db_ != nullptr; }
  const std::string& dataDir() const { return dataDir_; }
  std::string filePath() const;

  // A key holding the other kind reads as the default, as does an integer
  // outside the 32-bit range.
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  void SetString(std::string_view key, std::string_view value);
  int GetInt(std::string_view key, int defaultValue = 0) const;
  void SetInt(std::string_view key, int value);
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Writes every change since the last flush in one transaction. True when
  // nothing was pending or all of it is on disk; on failure nothing of this
  // flush is on disk and the changes stay pending for the next one.
  bool Flush(std::string* error = nullptr);
  bool hasPendingChanges() const { return clearAll_ || !dirty_.empty(); }
  int64_t flushCount() const { return flushCount_; }
  size_t size() const { return values_.size(); }

 private:
  struct Value {
    bool isText = true;
    std::string text;
    int64_t integer = 0;
  };

  bool OpenDatabase(const std::string& file, bool existed, std::string* error);
  bool LoadAll(std::string* error);
  void CloseDatabase();
  void MarkDirty(std::string_view key);

  std::map<std::string, Value, std::less<>> values_;
  std::set<std::string, std::less<>> dirty_;
  bool clearAll_ = false;
  int64_t flushCount_ = 0;

  std::string dataDir_;
  int lockFd_ = -1;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* erase_ = nullptr;
};

}  // namespace eng
