#pragma once
// Folders and files a test process writes under the build tree: named per
// process (ctest runs cases side by side) and removed when the process exits,
// so runs do not pile them up.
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
  ~ScratchCleanup() {
    std::error_code ec;
    for (const auto& p : paths) std::filesystem::remove_all(p, ec);
  }
};
inline ScratchCleanup& Scratch() {
  static ScratchCleanup s;
  return s;
}
}  // namespace detail

// FARM_BINARY_DIR/<tag>-<pid><suffix>, emptied now and removed at exit.
inline std::filesystem::path ScratchPath(const std::string& tag, const std::string& suffix = "") {
  namespace fs = std::filesystem;
  fs::path p = fs::path(FARM_BINARY_DIR) / (tag + "-" + std::to_string(::getpid()) + suffix);
  std::error_code ec;
  fs::remove_all(p, ec);
  auto& s = detail::Scratch();
  std::lock_guard lock(s.mu);
  s.paths.push_back(p);
  return p;
}

}  // namespace farm::test
