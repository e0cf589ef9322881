#pragma once
// Shared bits of the table tests: fixture paths and a scratch copy of a table
// set that a test may overwrite or thin out.
#include <filesystem>
#include <unistd.h>
#include <string>

#include "data/table_data.h"

namespace tabletest {

namespace fs = std::filesystem;

inline fs::path FixtureDir() { return fs::path(FARM_TEST_DATA_DIR) / "tables"; }
inline fs::path BaseDir() { return FixtureDir() / "base"; }
inline fs::path ShippedDir() { return fs::path(FARM_SOURCE_DIR) / "assets" / "tables"; }

// A copy of the base fixture under the build tree, with the files of
// broken/<overlay> laid over it.
class ScratchTables {
 public:
  explicit ScratchTables(const std::string& name, const std::string& overlay = "") {
    // Per process: ctest runs the cases side by side.
    dir_ = fs::path(FARM_BINARY_DIR) / "table_scratch" / (name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (const auto& e : fs::directory_iterator(BaseDir())) fs::copy_file(e.path(), dir_ / e.path().filename());
    if (!overlay.empty())
      for (const auto& e : fs::directory_iterator(FixtureDir() / "broken" / overlay))
        fs::copy_file(e.path(), dir_ / e.path().filename(), fs::copy_options::overwrite_existing);
  }
  ~ScratchTables() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  void Remove(const std::string& file) { fs::remove(dir_ / file); }
  std::string dir() const { return dir_.string(); }

 private:
  fs::path dir_;
};

inline bool LoadBase(farm::TableData& t, std::string* err = nullptr) {
  std::string local;
  return t.LoadFrom(BaseDir().string(), err ? err : &local, "base");
}

}  // namespace tabletest
