#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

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
// whole: the counter, and a payload and tag that match it.
TEST(KeyValueStore, KilledWriterAlwaysLeavesTheLastFlushedState) {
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
        if (!s.Flush()) _exit(5);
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
    EXPECT_GE(n, reported);
    EXPECT_LE(n, reported + 1);
    EXPECT_GT(n, lastSeen);
    EXPECT_EQ(s.GetString("payload"), Payload(n)) << "round " << round;
    EXPECT_EQ(s.GetString("tag"), "t" + std::to_string(n));
    EXPECT_EQ(s.HasKey("odd"), n % 3 != 0);
    lastSeen = n;
  }
}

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

}  // namespace
