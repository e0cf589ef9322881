// The whole table loader: the small test set of tables in memory, with one
// file (picked by the first byte) replaced by the rest of the input, or taken
// away when the input is that byte alone. A load either works or names a file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "data/table_data.h"

namespace {

std::map<std::string, std::string> g_files;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  for (const std::string& name : farm::TableData::FileNames()) {
    std::ifstream in(std::string(FARM_TABLES_DIR) + "/" + name, std::ios::binary);
    if (in) g_files[name].assign(std::istreambuf_iterator<char>(in), {});
  }
  if (g_files.empty()) std::abort();  // the fixture is not where it was built from
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const auto& names = farm::TableData::FileNames();
  const std::string& target = names[data[0] % names.size()];
  const std::string replacement(reinterpret_cast<const char*>(data) + 1, size - 1);
  farm::TableData::FileReader read = [&](const std::string& name, std::string& text) {
    if (name == target) {
      if (size == 1) return false;
      text = replacement;
      return true;
    }
    auto it = g_files.find(name);
    if (it == g_files.end()) return false;
    text = it->second;
    return true;
  };
  farm::TableData tables;
  std::string error;
  if (!tables.LoadFrom(read, &error, "t")) {
    if (error.rfind("t/", 0) != 0) std::abort();
    return 0;
  }
  // Lookups over what loaded.
  (void)tables.GetLvByExp(1e6f);
  (void)tables.GetExp(5);
  (void)tables.GetDefaultCostume();
  for (const auto& row : tables.stageRows()) (void)tables.GetStageObjectList(row.StageNo);
  return 0;
}
