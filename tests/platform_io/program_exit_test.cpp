// The farm program, run as a player or a deployment would: what a quit signal,
// a store that cannot be written, a full disk and a broken table file do to a
// run and to its exit status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/game_settings.h"
#include "data/user_data.h"
#include "game/game_identity.h"
#include "data/user_data_manager.h"
#include "platform/config/settings.h"
#include "platform/json/json_record.h"
#include "platform/store/key_value_store.h"
#include "temp_dir.h"

using platio_test::ReadFile;
using platio_test::TempDir;
using platio_test::WriteFile;
namespace fs = std::filesystem;

namespace {

// The program running in a child process. Its stderr comes through a pipe
// (a file would fall under a file size limit put on the program).
class Child {
 public:
  // `inChild` runs in the child just before the program does (limits, users).
  Child(std::vector<std::string> args, const std::function<void()>& inChild = {}) {
    args.insert(args.begin(), std::string(FARM_BINARY_DIR) + "/farm");
    int fds[2];
    if (pipe(fds) != 0) return;
    pid = fork();
    if (pid == 0) {
      close(fds[0]);
      int null = ::open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(fds[1], 2);
      if (inChild) inChild();
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(fds[1]);
    reader_ = std::thread([this, fd = fds[0]] {
      char buf[4096];
      ssize_t n;
      while ((n = read(fd, buf, sizeof buf)) > 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        err_.append(buf, static_cast<size_t>(n));
      }
      close(fd);
    });
  }
  ~Child() {
    if (pid > 0 && !waited_) Wait();
  }
  // Exit status, or 128 + the signal that ended it.
  int Wait() {
    int status = 0;
    waitpid(pid, &status, 0);
    waited_ = true;
    if (reader_.joinable()) reader_.join();
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  std::string err() {
    std::lock_guard<std::mutex> lock(mutex_);
    return err_;
  }
  // Waits (up to a minute) until stderr holds `text`.
  bool Said(const std::string& text) {
    for (int i = 0; i < 1500; ++i) {
      if (err().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    return false;
  }

  pid_t pid = -1;

 private:
  std::thread reader_;
  std::mutex mutex_;
  std::string err_;
  bool waited_ = false;
};

// Read past the running game, as the sqlite3 tool can.
bool HasStored(const std::string& data, const char* key) {
  sqlite3* db = nullptr;
  bool found = false;
  if (sqlite3_open_v2((data + "/prefs.sqlite3").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM prefs WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
      found = sqlite3_step(st) == SQLITE_ROW;
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return found;
}

std::string Key() {
  farm::RegisterGameIdentity();
  farm::GameSettings s;
  std::string err;
  if (!s.Load(eng::FindAssetsDir(""), &err)) return "";
  return std::string(s.saveDataKey.bytes());
}

TEST(Program, ATermSignalQuitsInOrderWithTheReportAndTheSaveOnDisk) {
  TempDir dir;
  const std::string data = dir / "data", report = dir / "report.json";
  Child r({"--headless", "--autoplay", "--seconds", "100000", "--data-dir", data, "--report", report});
  // Into play: the progress has reached the disk, and the bot had a moment more.
  for (int i = 0; i < 1500 && !HasStored(data, "GameData"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  kill(r.pid, SIGTERM);
  ASSERT_EQ(r.Wait(), 0) << r.err();

  eng::OrderedJson doc;
  ASSERT_TRUE(eng::ParseJsonText(ReadFile(report), doc, nullptr)) << "no report written";
  EXPECT_GT(doc.value("frames", 0), 0);
  eng::KeyValueStore store;
  std::string err;
  ASSERT_TRUE(store.Open(data, &err)) << err;
  const std::string text = store.GetString("GameData");
  farm::UserData rec;
  ASSERT_TRUE(farm::UserDataManager::DecodeGameData(text, Key(), rec, &err)) << err;
  EXPECT_EQ(store.GetString("GameDataBackup"), text) << "the quit flush refreshes the backup";
  EXPECT_EQ(rec.lv, doc.value("level", -1));
}

TEST(Program, AStoreThatCannotBeWrittenStopsTheStartWithTheFileNamed) {
  TempDir dir;
  const std::string data = dir / "data";
  ASSERT_EQ(Child({"--headless", "--seconds", "2", "--data-dir", data}).Wait(), 0);
  chmod(dir.path.c_str(), 0755);
  chmod(data.c_str(), 0777);  // the folder takes files, the store does not
  chmod((data + "/prefs.sqlite3").c_str(), 0444);
  Child r({"--headless", "--seconds", "5", "--data-dir", data}, [] {
    // Permissions mean nothing to root.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(126);
  });
  EXPECT_EQ(r.Wait(), 1);
  const std::string err = r.err();
  EXPECT_NE(err.find(data + "/prefs.sqlite3 cannot be written"), std::string::npos) << err;
  chmod(dir.path.c_str(), 0700);
}

// A full disk, as a file size limit put on the program once it plays: every
// flush from then on fails, which the run reports, and its exit status says
// so even for a quit asked for.
TEST(Program, ARunWhoseLastFlushFailedExitsWithAFailure) {
  TempDir dir;
  const std::string data = dir / "data";
  Child r({"--headless", "--autoplay", "--seconds", "100000", "--data-dir", data}, [] { signal(SIGXFSZ, SIG_IGN); });
  for (int i = 0; i < 1500 && !HasStored(data, "GameData"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  rlimit full{};
  ASSERT_EQ(prlimit(r.pid, RLIMIT_FSIZE, nullptr, &full), 0);
  full.rlim_cur = 1;  // no file may be written past its first byte any more
  ASSERT_EQ(prlimit(r.pid, RLIMIT_FSIZE, &full, nullptr), 0);
  EXPECT_TRUE(r.Said("progress is not being saved")) << r.err();
  kill(r.pid, SIGTERM);
  EXPECT_EQ(r.Wait(), 1);
  // What reached the disk before still reads back.
  eng::KeyValueStore store;
  std::string why;
  ASSERT_TRUE(store.Open(data, &why)) << why;
  farm::UserData rec;
  EXPECT_TRUE(farm::UserDataManager::DecodeGameData(store.GetString("GameData"), Key(), rec, &why)) << why;
}

TEST(Program, ABrokenTableEndsAHeadlessRunWithFileLineAndColumn) {
  TempDir dir;
  const std::string assets = dir / "assets";
  farm::RegisterGameIdentity();
  fs::copy(eng::FindAssetsDir(""), assets, fs::copy_options::recursive);
  std::string stage = ReadFile(assets + "/tables/TableStage.csv");
  size_t line2 = stage.find('\n') + 1;
  stage.insert(stage.find(',', line2) + 1, "x");  // line 2, second column
  WriteFile(assets + "/tables/TableStage.csv", stage);
  Child r({"--headless", "--seconds", "600", "--assets", assets, "--data-dir", dir / "data"});
  EXPECT_EQ(r.Wait(), 1);
  const std::string err = r.err();
  EXPECT_NE(err.find("farm: " + assets + "/tables/TableStage.csv:2: column UnlockLv: not a whole number"),
            std::string::npos)
      << err;
}

}  // namespace
