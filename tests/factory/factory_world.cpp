#include "factory/factory_world.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/scratch_dir.h"

namespace farm {
namespace test {

namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void Append(const std::string& path, const std::string& rows) {
  std::string text = Read(path);
  if (!text.empty() && text.back() != '\n') text += '\n';
  std::ofstream(path, std::ios::binary) << text << rows;
}

std::string MakeTables() {
  namespace fs = std::filesystem;
  const std::string dir = FreshDataDir("factory_tables");
  fs::create_directories(dir);
  for (const auto& e : fs::directory_iterator(SupportDataPath("tables")))
    fs::copy_file(e.path(), fs::path(dir) / e.path().filename(), fs::copy_options::overwrite_existing);
  // Free, with no opener: open from the first load.
  Append(dir + "/TableStageObject.csv", "1010,Workshop,0,Icon_Factory,0,0,0,0,0,-1,1,0,1\n");
  // Recipe 2 comes with the coop, which announces it when bought.
  Append(dir + "/TableFactory.csv", "1010,1,1,1010,1,1\n1010,3,1,1010,1,1\n1010,2,1,1006,1,1\n");
  Append(dir + "/TableAssembly.csv", "3,202,1,3,201,1,201,1,0,0\n");
  // One manager to hire; the storage's second level costs 30 from the panel.
  Append(dir + "/TableFactory.upgradeData.csv", "1010,1,6,0,10\n1010,2,8,30,0\n");
  Append(dir + "/TableStorage.csv", "1010,1,1,0,10\n1010,2,5,50,20\n");
  return dir;
}

std::string MakeScene(const std::string& prefab) {
  std::string text = Read(SupportDataPath("test_farm.json"));
  const std::string anchor = "\"amount\": 500},";
  const size_t at = text.find(anchor);
  if (at != std::string::npos)
    text.insert(at + anchor.size(),
                "\n        {\"prefab\": \"Prefab/Stage/" + prefab + "\", \"index\": 1010, \"position\": [1, 5], \"bays\": 2},");
  static int serial = 0;
  const std::string path = TempScratchPath("farm-factory-scene", "-" + std::to_string(++serial) + ".json").string();
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

}  // namespace

const std::string& FactoryTablesDir() {
  static const std::string dir = MakeTables();
  return dir;
}

const std::string& FactoryScenePath(bool delivery) {
  static const std::string store = MakeScene("Factory");
  static const std::string car = MakeScene("DeliveryFactory");
  return delivery ? car : store;
}

HeadlessWorldOptions FactoryWorldOptions(const std::string& dataDir, bool delivery) {
  HeadlessWorldOptions o;
  o.dataDir = dataDir;
  o.tablesDir = FactoryTablesDir();
  o.scenePath = FactoryScenePath(delivery);
  return o;
}

}  // namespace test
}  // namespace farm
