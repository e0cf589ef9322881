#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <random>
#include <string>

#include "platform/device/app_info.h"
#include "platform/store/key_value_store.h"
#include "temp_dir.h"

using eng::KeyValueStore;
using platio_test::ReadFile;
using platio_test::TempDir;
using platio_test::WriteFile;

namespace {

// Runs `body` in a child process and returns its exit code (-signal if killed).
template <class F>
int InChild(F body) {
  pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// A value whose content and length both follow from n, so a torn write shows.
std::string Payload(int n) {
  size_t len = 100 + static_cast<size_t>(n) * 131 % 9000;
  return std::string(len, static_cast<char>('a' + n % 26)) + std::to_string(n);
}

TEST(KeyValueStore, KeepsValuesAcrossAProcessRestart) {
  TempDir dir;
  const std::string korean = "\xEB\x86\x8D\xEC\x9E\xA5";  // "farm" in Korean
  const std::string withNul("a\0b", 3);
  int rc = InChild([&] {
    KeyValueStore s;
    if (!s.Open(dir.path)) return 1;
    s.SetString("text", korean);
    s.SetString("empty", "");
    s.SetString("nul", withNul);
    s.SetInt("min", INT_MIN);
    s.SetInt("max", INT_MAX);
    if (!s.Flush()) return 2;
    s.SetInt("afterFlush", 7);  // written by the orderly close, not by a flush
    return s.Close() ? 0 : 3;
  });
  ASSERT_EQ(rc, 0);

  KeyValueStore s;
  std::string err;
  ASSERT_TRUE(s.Open(dir.path, &err)) << err;
  EXPECT_EQ(s.GetString("text"), korean);
  EXPECT_TRUE(s.HasKey("empty"));
  EXPECT_EQ(s.GetString("empty", "default"), "");
  EXPECT_EQ(s.GetString("nul"), withNul);
  EXPECT_EQ(s.GetInt("min"), INT_MIN);
  EXPECT_EQ(s.GetInt("max"), INT_MAX);
  EXPECT_EQ(s.GetInt("afterFlush"), 7);
  EXPECT_FALSE(s.HasKey("missing"));
  EXPECT_EQ(s.GetString("missing"), "");
  EXPECT_EQ(s.GetInt("missing", 42), 42);
}

TEST(KeyValueStore, WritesAreReadableBeforeAFlushAndDeletesPersist) {
  TempDir dir;
  {
    KeyValueStore s;
    ASSERT_TRUE(s.Open(dir.path));
    s.SetString("a", "1");
    s.SetInt("b", 2);
    s.SetString("c", "3");
    EXPECT_EQ(s.GetString("a"), "1");
    EXPECT_EQ(s.GetInt("b"), 2);
    // The other kind reads as the default.
    EXPECT_EQ(s.GetInt("a", -1), -1);
    EXPECT_EQ(s.GetString("b", "none"), "none");
    ASSERT_TRUE(s.Flush());
    s.DeleteKey("a");
    s.SetInt("c", 30);  // a key may change kind
    EXPECT_FALSE(s.HasKey("a"));
    ASSERT_TRUE(s.Flush());
  }
  {
    KeyValueStore s;
    ASSERT_TRUE(s.Open(dir.path));
    EXPECT_FALSE(s.HasKey("a"));
    EXPECT_EQ(s.GetInt("b"), 2);
    EXPECT_EQ(s.GetInt("c"), 30);
    s.DeleteAll();
    s.SetString("fresh", "yes");
    EXPECT_FALSE(s.HasKey("b"));
  }
  KeyValueStore s;
  ASSERT_TRUE(s.Open(dir.path));
  EXPECT_EQ(s.size(), 1u);
  EXPECT_EQ(s.GetString("fresh"), "yes");
}

TEST(KeyValueStore, FileIsAPlainPrefsTableWithTextAndIntegerValues) {
  TempDir dir;
  {
    KeyValueStore s;
    ASSERT_TRUE(s.Open(dir.path));
    s.SetString("name", "x");
    s.SetInt("count", 5);
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2((dir / KeyValueStore::kFileName).c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT key, typeof(value) FROM prefs ORDER BY key", -1, &st, nullptr), SQLITE_OK);
  std::string rows;
  while (sqlite3_step(st) == SQLITE_ROW) {
    rows += reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    rows += "=";
    rows += reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    rows += ";";
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  EXPECT_EQ(rows, "count=integer;name=text;");
}

// A writer killed at random moments must always leave the last flushed state,
// whole: the counter, and a payload and tag that match it. Flushes handed to
// the writer thread leave the same kind of state, only later.
class KilledWriter : public ::testing::TestWithParam<bool> {};

TEST_P(KilledWriter, AlwaysLeavesTheLastFlushedState) {
  const bool background = GetParam();
  TempDir dir;
  std::mt19937 rng(20240611);
  int lastSeen = 0;
  for (int round = 0; round < 40; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      KeyValueStore s;
      if (!s.Open(dir.path)) _exit(3);
      int n = s.GetInt("n");
      if (n > 0 && (s.GetString("payload") != Payload(n) || s.GetString("tag") != "t" + std::to_string(n))) _exit(4);
      for (;;) {
        ++n;
        s.SetInt("n", n);
        s.SetString("payload", Payload(n));
        s.SetString("tag", "t" + std::to_string(n));
        if (n % 3 == 0) s.DeleteKey("odd");
        else s.SetInt("odd", n);
        if (background) {
          s.StartFlush();
          if (s.lastFlushFailed()) _exit(5);
        } else if (!s.Flush()) {
          _exit(5);
        }
        if (write(fds[1], &n, sizeof n) != sizeof n) _exit(6);
      }
    }
    close(fds[1]);
    int reported = 0, v = 0;
    ASSERT_EQ(read(fds[0], &v, sizeof v), static_cast<ssize_t>(sizeof v)) << "writer died before its first flush";
    reported = v;
    usleep(static_cast<useconds_t>(std::uniform_int_distribution<int>(0, 12000)(rng)));
    kill(pid, SIGKILL);
    while (read(fds[0], &v, sizeof v) == static_cast<ssize_t>(sizeof v)) reported = v;
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer exited by itself with code " << WEXITSTATUS(status);

    KeyValueStore s;
    std::string err;
    ASSERT_TRUE(s.Open(dir.path, &err)) << "round " << round << ": " << err;
    int n = s.GetInt("n");
    // The flush that was under way may or may not have landed, nothing else.
    // A background flush is reported when it starts, so it may land later.
    if (!background) {
      EXPECT_GE(n, reported);
    }
    EXPECT_LE(n, reported + 1);
    if (background) {
      EXPECT_GE(n, lastSeen);
    } else {
      EXPECT_GT(n, lastSeen);
    }
    if (n == 0) {
      // Killed before its first background flush landed: nothing at all.
      EXPECT_FALSE(s.HasKey("payload")) << "round " << round;
      EXPECT_FALSE(s.HasKey("tag"));
    } else {
      EXPECT_EQ(s.GetString("payload"), Payload(n)) << "round " << round;
      EXPECT_EQ(s.GetString("tag"), "t" + std::to_string(n));
    }
    EXPECT_EQ(s.HasKey("odd"), n % 3 != 0);
    lastSeen = n;
  }
}

INSTANTIATE_TEST_SUITE_P(Store, KilledWriter, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "BackgroundFlush" : "Flush"; });

TEST(KeyValueStore, SecondProcessOnTheSameDirectoryGetsAClearError) {
  TempDir dir;
  KeyValueStore owner;
  ASSERT_TRUE(owner.Open(dir.path));
  owner.SetInt("x", 1);

  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  int rc = InChild([&] {
    close(fds[0]);
    KeyValueStore other;
    std::string err;
    bool opened = other.Open(dir.path, &err);
    ssize_t w = write(fds[1], err.data(), err.size());
    (void)w;
    return opened ? 1 : 0;
  });
  close(fds[1]);
  char buf[512] = {};
  ssize_t n = read(fds[0], buf, sizeof buf - 1);
  close(fds[0]);
  ASSERT_EQ(rc, 0) << "the second process opened the store";
  std::string message(buf, n > 0 ? static_cast<size_t>(n) : 0);
  EXPECT_NE(message.find(dir.path), std::string::npos) << message;
  EXPECT_NE(message.find("in use"), std::string::npos) << message;

  // The lock is on the database itself: clearing out everything else in the
  // folder (a lock file of older builds, say) lets no second copy in either.
  WriteFile(dir / "prefs.lock", "");
  for (const auto& e : std::filesystem::directory_iterator(dir.path))
    if (e.path().filename().string().rfind(KeyValueStore::kFileName, 0) != 0) std::filesystem::remove(e.path());
  EXPECT_EQ(InChild([&] {
              KeyValueStore other;
              return other.Open(dir.path) ? 1 : 0;
            }),
            0)
      << "a second process opened the store once the other files were gone";

  // Once the owner lets go, the directory opens again.
  ASSERT_TRUE(owner.Close());
  EXPECT_EQ(InChild([&] {
              KeyValueStore other;
              return other.Open(dir.path) && other.GetInt("x") == 1 ? 0 : 1;
            }),
            0);
}

std::string MakeSqliteFile(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return ReadFile(path);
}

TEST(KeyValueStore, ForeignOrDamagedFileIsReportedAndLeftUntouched) {
  struct Case {
    const char* name;
    const char* expect;  // part of the message
  };
  const Case cases[] = {
      {"text", "not a SQLite database"},
      {"otherTables", "not a key-value store"},
      {"prefsOfAnotherShape", "another shape"},
      {"otherApplication", "another program"},
      {"damagedPages", "damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string file = dir / KeyValueStore::kFileName;
    std::string name = c.name;
    if (name == "text") {
      WriteFile(file, "{\"gold\": 100}\n");
    } else if (name == "otherTables") {
      MakeSqliteFile(file, "CREATE TABLE notes(id INTEGER PRIMARY KEY, body TEXT); INSERT INTO notes VALUES(1,'x');");
    } else if (name == "prefsOfAnotherShape") {
      MakeSqliteFile(file, "CREATE TABLE prefs(id INTEGER, name TEXT, value);");
    } else if (name == "otherApplication") {
      MakeSqliteFile(file, "PRAGMA application_id = 1234; CREATE TABLE prefs(key TEXT PRIMARY KEY, value);");
    } else {
      // One of ours, then its table pages overwritten with junk.
      {
        KeyValueStore s;
        ASSERT_TRUE(s.Open(dir.path));
        for (int i = 0; i < 200; ++i) s.SetString("k" + std::to_string(i), std::string(200, 'v'));
      }
      std::string bytes = ReadFile(file);
      ASSERT_GT(bytes.size(), 8192u);
      for (size_t i = 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xA5 ^ (i * 7));
      WriteFile(file, bytes);
    }
    const std::string before = ReadFile(file);

    KeyValueStore s;
    std::string err;
    EXPECT_FALSE(s.Open(dir.path, &err));
    EXPECT_FALSE(s.isOpen());
    EXPECT_NE(err.find(file), std::string::npos) << err;
    EXPECT_NE(err.find(c.expect), std::string::npos) << err;
    // Closing the refused store must not write anything either.
    s.SetString("x", "y");
    EXPECT_TRUE(s.Flush());
    EXPECT_EQ(ReadFile(file), before);
  }
}

TEST(KeyValueStore, DefaultDataDirFollowsXdgDataHomeAndTheAppsName) {
  const eng::AppIdentity before = eng::AppInfo::Identity();
  eng::AppIdentity id;
  id.name = "some-app";
  eng::AppInfo::SetIdentity(id);
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  std::string saved = oldXdg ? oldXdg : "";
  setenv("XDG_DATA_HOME", "/data/home", 1);
  EXPECT_EQ(KeyValueStore::DefaultDataDir(), "/data/home/some-app");
  setenv("XDG_DATA_HOME", "relative/ignored", 1);  // the XDG rules ignore relative paths
  const char* oldHome = std::getenv("HOME");
  std::string savedHome = oldHome ? oldHome : "";
  setenv("HOME", "/users/ann", 1);
  EXPECT_EQ(KeyValueStore::DefaultDataDir(), "/users/ann/.local/share/some-app");
  if (oldHome) setenv("HOME", savedHome.c_str(), 1);
  else unsetenv("HOME");
  if (oldXdg) setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else unsetenv("XDG_DATA_HOME");
  eng::AppInfo::SetIdentity(before);
}

TEST(KeyValueStore, OpenCreatesAMissingDataDirectory) {
  TempDir dir;
  std::string nested = dir / "a/b/farm";
  KeyValueStore s;
  std::string err;
  ASSERT_TRUE(s.Open(nested, &err)) << err;
  EXPECT_TRUE(std::filesystem::is_regular_file(nested + "/" + KeyValueStore::kFileName));
}

TEST(KeyValueStore, LinksOnTheWayToTheFolderAreFollowedButTheFileItselfMustNotBeOne) {
  TempDir dir;
  namespace fs = std::filesystem;
  fs::create_directories(dir / "real/farm");
  fs::create_directory_symlink(dir / "real", dir / "home");  // a home folder that is a link
  {
    KeyValueStore s;
    std::string err;
    ASSERT_TRUE(s.Open(dir / "home/farm", &err)) << err;
    s.SetInt("x", 1);
  }
  EXPECT_TRUE(fs::is_regular_file(dir / "real/farm/prefs.sqlite3"));

  // A store file that is a link would write somewhere else: refused, both files untouched.
  fs::create_directories(dir / "other");
  WriteFile(dir / "elsewhere.db", "");
  fs::create_symlink(dir / "elsewhere.db", dir / "other/prefs.sqlite3");
  KeyValueStore s;
  std::string err;
  EXPECT_FALSE(s.Open(dir / "other", &err));
  EXPECT_NE(err.find(dir / "other/prefs.sqlite3"), std::string::npos) << err;
  EXPECT_NE(err.find("symbolic link"), std::string::npos) << err;
  EXPECT_EQ(ReadFile(dir / "elsewhere.db"), "");
}

// Permissions mean nothing to root, so a root test run drops to "nobody" first.
bool DropToAnOrdinaryUser() {
  if (geteuid() != 0) return true;
  return setgid(65534) == 0 && setuid(65534) == 0;
}

TEST(KeyValueStore, AStoreThatCannotBeWrittenIsRefusedAtOpen) {
  struct Case {
    const char* name;
    mode_t fileMode, dirMode;
  };
  const Case cases[] = {{"read-only file", 0444, 0755}, {"read-only folder", 0666, 0555}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    {
      KeyValueStore s;
      ASSERT_TRUE(s.Open(dir.path));
      s.SetString("progress", "kept");
    }
    const std::string file = dir / KeyValueStore::kFileName;
    ASSERT_EQ(chmod(file.c_str(), c.fileMode), 0);
    ASSERT_EQ(chmod(dir.path.c_str(), c.dirMode), 0);
    const std::string before = ReadFile(file);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    int rc = InChild([&] {
      close(fds[0]);
      if (!DropToAnOrdinaryUser()) return 3;
      KeyValueStore s;
      std::string err;
      bool opened = s.Open(dir.path, &err);
      ssize_t w = write(fds[1], err.data(), err.size());
      (void)w;
      return opened ? 1 : 0;
    });
    close(fds[1]);
    char buf[512] = {};
    ssize_t n = read(fds[0], buf, sizeof buf - 1);
    close(fds[0]);
    chmod(dir.path.c_str(), 0700);
    EXPECT_EQ(rc, 0) << "opened although nothing could be written";
    std::string message(buf, n > 0 ? static_cast<size_t>(n) : 0);
    EXPECT_NE(message.find(dir.path), std::string::npos) << message;
    EXPECT_NE(message.find("cannot be written"), std::string::npos) << message;
    EXPECT_EQ(ReadFile(file), before);
  }
}

// A full disk, as a file size limit: the flush fails and says so, keeps its
// changes, and the next flush once there is room writes them.
TEST(KeyValueStore, AFailedFlushIsReportedAndItsChangesGoWithTheNextOne) {
  TempDir dir;
  const std::string big(2 << 20, 'b');
  int rc = InChild([&] {
    signal(SIGXFSZ, SIG_IGN);
    KeyValueStore s;
    if (!s.Open(dir.path)) return 1;
    s.SetString("small", "s");
    if (!s.Flush()) return 2;
    rlimit lim{};
    getrlimit(RLIMIT_FSIZE, &lim);
    rlimit tight = lim;
    tight.rlim_cur = 256 * 1024;
    if (setrlimit(RLIMIT_FSIZE, &tight) != 0) return 3;

    s.SetString("big", big);
    std::string err;
    if (s.Flush(&err) || err.find(s.filePath()) == std::string::npos) return 4;
    if (!s.lastFlushFailed() || !s.hasPendingChanges()) return 5;
    // A flush on the writer thread fails the same way, seen from the next call on.
    s.SetString("later", "l");
    s.StartFlush();
    if (s.Flush() || !s.lastFlushFailed()) return 6;

    if (setrlimit(RLIMIT_FSIZE, &lim) != 0) return 7;
    s.StartFlush();
    if (!s.Flush() || s.lastFlushFailed() || s.hasPendingChanges()) return 8;
    _exit(0);  // no orderly close: what is on disk is what the flushes wrote
  });
  ASSERT_EQ(rc, 0);
  KeyValueStore s;
  ASSERT_TRUE(s.Open(dir.path));
  EXPECT_EQ(s.GetString("small"), "s");
  EXPECT_EQ(s.GetString("big"), big);
  EXPECT_EQ(s.GetString("later"), "l");
}

long FileSize(const std::string& path) {
  std::error_code ec;
  auto n = std::filesystem::file_size(path, ec);
  return ec ? 0 : static_cast<long>(n);
}

// The log is folded into the database file as the store goes: it stays small,
// and a new store's values are in the file itself soon after its first flush,
// so a lost or damaged log after a crash does not lose them.
TEST(KeyValueStore, TheLogIsFoldedIntoTheFileAndStaysSmall) {
  TempDir dir;
  const std::string wal = dir / "prefs.sqlite3-wal";
  long largest = 0;
  int rc = InChild([&] {
    KeyValueStore s;
    if (!s.Open(dir.path)) return 1;
    s.SetString("first", "farm");
    if (!s.Flush()) return 2;
    for (int i = 0; i < 200; ++i) {
      s.SetString("GameData", Payload(i) + std::string(8000, 'p'));
      s.SetInt("seconds", i);
      if (!s.Flush()) return 3;
      largest = std::max(largest, FileSize(wal));
    }
    if (largest > KeyValueStore::kLogSizeLimit) return 4;
    _exit(0);  // killed: the log stays as it is
  });
  ASSERT_EQ(rc, 0) << "log grew past " << KeyValueStore::kLogSizeLimit;
  std::filesystem::remove(wal);
  std::filesystem::remove(dir / "prefs.sqlite3-shm");
  KeyValueStore s;
  std::string err;
  ASSERT_TRUE(s.Open(dir.path, &err)) << err;
  EXPECT_EQ(s.GetString("first"), "farm");

  // A checkpoint (going to the background, quitting) leaves the file holding everything.
  s.SetString("paused", "yes");
  ASSERT_TRUE(s.Checkpoint(&err)) << err;
  EXPECT_EQ(FileSize(wal), 0);
}

TEST(KeyValueStore, KeptAsideCopiesTakeTheNextNumberOnceEachAndListNewestFirst) {
  KeyValueStore s;
  s.SetString("GameDataCorrupt.1", "older, from a previous build");
  EXPECT_EQ(s.KeepAside("GameData", "bad A"), "GameDataCorrupt.2");
  EXPECT_EQ(s.KeepAside("GameData", "bad A"), "GameDataCorrupt.2");  // found again: one copy
  for (int i = 0; i < 9; ++i) s.KeepAside("GameData", "bad " + std::to_string(i));
  EXPECT_EQ(s.KeepAside("Other", "bad A"), "OtherCorrupt.1");
  s.SetString("GameDataCorrupt.x", "not one of the numbered copies");

  std::vector<std::string> kept = s.KeptAside("GameData");
  ASSERT_EQ(kept.size(), 11u);
  EXPECT_EQ(kept.front(), "GameDataCorrupt.11");
  EXPECT_EQ(s.GetString(kept.front()), "bad 8");
  EXPECT_EQ(kept[9], "GameDataCorrupt.2");
  EXPECT_EQ(kept.back(), "GameDataCorrupt.1");
}

}  // namespace
