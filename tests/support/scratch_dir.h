#pragma once
// Folders and files a test process writes, under the build tree or the
// system's temporary folder: named per process (ctest runs cases side by side)
// and removed when the process exits, so runs do not pile them up (thousands
// a run once filled a disk).
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

namespace farm::test {

namespace detail {
struct ScratchCleanup {
  std::mutex mu;
  std::vector<std::filesystem::path> paths;
  pid_t owner = ::getpid();
  ~ScratchCleanup() {
    if (::getpid() != owner) return;  // a forked child leaves its parent's folders alone
    std::error_code ec;
    for (const auto& p : paths) std::filesystem::remove_all(p, ec);
  }
};
inline ScratchCleanup& Scratch() {
  static ScratchCleanup s;
  return s;
}
}  // namespace detail

// <base>/<tag>-<pid><suffix>, emptied now and removed at exit.
inline std::filesystem::path ScratchPathIn(const std::filesystem::path& base, const std::string& tag,
                                           const std::string& suffix = "") {
  namespace fs = std::filesystem;
  fs::path p = base / (tag + "-" + std::to_string(::getpid()) + suffix);
  std::error_code ec;
  fs::remove_all(p, ec);
  auto& s = detail::Scratch();
  std::lock_guard lock(s.mu);
  s.paths.push_back(p);
  return p;
}

// Under the build tree.
inline std::filesystem::path ScratchPath(const std::string& tag, const std::string& suffix = "") {
  return ScratchPathIn(FARM_BINARY_DIR, tag, suffix);
}

// Under the system's temporary folder.
inline std::filesystem::path TempScratchPath(const std::string& tag, const std::string& suffix = "") {
  return ScratchPathIn(std::filesystem::temp_directory_path(), tag, suffix);
}

// The same, made now as a folder.
inline std::string TempScratchDir(const std::string& tag, const std::string& suffix = "") {
  auto p = TempScratchPath(tag, suffix);
  std::filesystem::create_directories(p);
  return p.string();
}

}  // namespace farm::test
