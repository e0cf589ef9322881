#pragma once
// The persistent key-value store: strings and integers under string keys.
//
// Values live in memory; every write is readable at once. A flush writes all
// changes since the last flush to prefs.sqlite3 in the data directory in one
// SQLite transaction (WAL journal, full sync), so a crash at any moment leaves
// the file with the values of the last completed flush. Flush() does it on
// the calling thread and returns when it is on disk; StartFlush() hands it to
// the store's writer thread, so a frame never waits for the disk. Close() and
// the destructor flush, so an orderly exit loses nothing.
//
// One process per store: Open() takes an exclusive lock on the database file
// itself and refuses, naming the directory, when another process holds it. A
// file that is not a SQLite database, or a database that is not ours, is
// reported and never written to; so is a file that cannot be written.
//
// A store that was never opened (or was closed) keeps working in memory only;
// tests of code above the store use that.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

class KeyValueStore {
 public:
  static constexpr const char* kFileName = "prefs.sqlite3";
  // Appended to a key, then 1, 2, ...: where KeepAside puts unreadable values.
  static constexpr const char* kKeptAsideSuffix = "Corrupt.";
  // The log is folded into the database file after a flush once it holds this
  // many pages, or when this long has passed since the last time.
  static constexpr int kCheckpointPages = 64;
  static constexpr double kCheckpointSeconds = 15.0;
  static constexpr int64_t kLogSizeLimit = 512 * 1024;  // bytes the log is cut back to

  KeyValueStore();
  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  // The store the program runs on; in memory until the start-up opens it.
  static KeyValueStore& Main();

  // $XDG_DATA_HOME/<app>, else ~/.local/share/<app> (the name of AppInfo's
  // identity); "" when no home is known.
  static std::string DefaultDataDir();

  // Creates `dataDir` when missing, opens (or creates) the database in it,
  // locks it and reads every value; what memory held before is replaced.
  // Links on the way to the directory are followed; the database file itself
  // must not be a link. False with a one-line reason (naming the directory or
  // the file) on any problem, a file that cannot be written included, and the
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
  // The text under `key` copied into `out`, reusing its buffer; false (and
  // `out` untouched) when the key is absent or holds an integer.
  bool ReadString(std::string_view key, std::string& out) const;
  int GetInt(std::string_view key, int defaultValue = 0) const;
  void SetInt(std::string_view key, int value);
  bool HasKey(std::string_view key) const;
  bool HoldsText(std::string_view key) const;  // false for integers and absent keys
  void DeleteKey(std::string_view key);
  void DeleteAll();
  std::vector<std::string> Keys() const;  // in key order

  // Unreadable values are never overwritten or deleted: KeepAside copies
  // `text` to `key` + "Corrupt." + the first free n (1, 2, ...) and returns
  // that key; a text already kept under `key` is not copied again (its key is
  // returned). KeptAside lists the copies of `key`, newest first.
  std::string KeepAside(std::string_view key, std::string_view text);
  std::vector<std::string> KeptAside(std::string_view key) const;

  // Writes every change since the last flush in one transaction, waiting for
  // a flush the writer thread has under way first. True when nothing was
  // pending or all of it is on disk; on failure nothing of this flush is on
  // disk and the changes stay pending for the next one.
  bool Flush(std::string* error = nullptr);
  // The same transaction, written by the store's thread; returns at once.
  // While the thread is still busy with the last one, the changes wait for
  // the next flush. A failure shows in lastFlushFailed() (from the next flush
  // call on), and its changes go again with the next flush.
  void StartFlush();
  // Flushes, then folds the whole log into the database file and empties it,
  // so the file alone holds every value (going to the background, quitting).
  // False only when the flush failed: a checkpoint another reader holds up is
  // left for the next one.
  bool Checkpoint(std::string* error = nullptr);

  bool hasPendingChanges() const { return clearAll_ || dirtyCount_ > 0; }
  int64_t flushCount() const { return flushCount_; }  // completed flushes
  // The last flush that finished (on either thread) failed; its reason.
  bool lastFlushFailed() const { return lastFlushFailed_; }
  const std::string& lastFlushError() const { return lastFlushError_; }
  size_t size() const { return values_.size(); }

 private:
  struct Value {
    bool isText = true;
    std::string text;
    int64_t integer = 0;
    bool dirty = false;  // listed in dirty_ (not copied into a batch)
  };
  // One flush's worth of changes, copied out of memory so the writer thread
  // never reads what the game changes meanwhile. Reused from flush to flush.
  struct Change {
    std::string key;
    bool erase = false;
    Value value;
  };
  struct Batch {
    bool clearAll = false;
    std::vector<Change> changes;
    size_t count = 0;
    bool ok = false;
    std::string error;
  };

  bool OpenDatabase(const std::string& file, bool existed, std::string* error);
  bool LoadAll(std::string* error);
  void CloseDatabase();
  void StopWriter();
  void MarkDirty(std::string_view key);
  void ClearDirty();
  void TakePending(Batch& b);
  bool Commit(Batch& b);
  void MaybeCheckpoint();
  void Finished(Batch& b);
  void WaitForWriter();
  void WriterLoop();
  static int OnWalCommit(void* self, sqlite3* db, const char* name, int pages);

  std::map<std::string, Value, std::less<>> values_;
  // Keys changed since the last flush: the first dirtyCount_ entries. The
  // strings beyond are kept for their buffers, so marking allocates nothing
  // once the list has grown.
  std::vector<std::string> dirty_;
  size_t dirtyCount_ = 0;
  bool clearAll_ = false;
  int64_t flushCount_ = 0;
  bool lastFlushFailed_ = false;
  std::string lastFlushError_;

  std::string dataDir_;
  std::string file_;  // the database, its folder resolved
  int fileFd_ = -1;   // holds the lock
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* erase_ = nullptr;
  int walPages_ = 0;  // pages in the log after the last commit
  std::chrono::steady_clock::time_point lastCheckpoint_;

  // The writer thread: started by the first StartFlush, it owns the database
  // while a batch is handed to it (busy_), and the caller's thread otherwise.
  Batch batch_;
  std::thread writer_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool busy_ = false;      // batch_ is with the writer
  bool finished_ = false;  // the writer is done with batch_; its result waits
  bool stop_ = false;
};

}  // namespace eng
