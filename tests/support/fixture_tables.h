#pragma once
// A per-process copy of the small base fixture tables with some files replaced,
// for tests that need their own numbers (ctest runs cases side by side).
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "support/scratch_dir.h"

namespace farm::test {

inline std::string FixtureTablesWith(const std::string& tag,
                                     const std::vector<std::pair<const char*, const char*>>& files) {
  namespace fs = std::filesystem;
  fs::path d = ScratchPath(tag);
  fs::create_directories(d);
  for (const auto& e : fs::directory_iterator(fs::path(FARM_TEST_DATA_DIR) / "tables" / "base"))
    fs::copy_file(e.path(), d / e.path().filename());
  for (const auto& [name, text] : files) std::ofstream(d / name, std::ios::binary) << text;
  return d.string();
}

}  // namespace farm::test
