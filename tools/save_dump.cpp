// save_dump: prints a stored progress record (or another stored value) of a data
// directory, for debugging saves by hand. Reads only; never prints the key.
//
//   save_dump [--data-dir DIR] [--key NAME] [--assets DIR] [--compact]
//   save_dump --check [--data-dir DIR] [--assets DIR]
//
// The save key comes from FARM_SAVE_KEY, else from the settings file.
// --check is for scripts (the kill-restart chain): it prints one line,
// "level L exp E unlocked U seconds S" (S: the stored play time), and fails
// when the progress does not read back as a record or anything was kept aside.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/game_settings.h"
#include "data/user_data.h"
#include "data/user_data_manager.h"
#include "game/game_identity.h"
#include "platform/config/settings.h"
#include "platform/json/json_record.h"
#include "platform/store/key_value_store.h"
#include "services/quillmoor_timer.h"

namespace {

void Usage() {
  std::printf(
      "usage: save_dump [--data-dir DIR] [--key NAME] [--assets DIR] [--compact]\n"
      "  --data-dir DIR  the game's data directory (default: %s)\n"
      "  --key NAME      stored value to print (default: GameData). Names starting with\n"
      "                  GameData (GameDataBackup, GameDataCorrupt.1, ...) are decrypted;\n"
      "                  others (EtcUserInfo, ABTestData, ...) are printed as stored.\n"
      "  --assets DIR    where config/settings.json is (default: found as the game finds it)\n"
      "  --compact       one line instead of indented JSON\n"
      "  --check         print \"level L exp E unlocked U seconds S\" (S: play time); fail when\n"
      "                  the progress does not read back as a record or a value was kept aside\n"
      "The save key is FARM_SAVE_KEY when set, else the saveDataKey setting.\n"
      "The game must not be running on the same data directory.\n",
      eng::KeyValueStore::DefaultDataDir().c_str());
}

void PrintJson(const std::string& text, bool compact) {
  eng::OrderedJson doc;
  if (compact || !eng::ParseJsonText(text, doc, nullptr)) {
    std::printf("%s\n", text.c_str());
    return;
  }
  std::printf("%s\n", doc.dump(2, ' ', false, eng::OrderedJson::error_handler_t::replace).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  farm::RegisterGameIdentity();
  std::string dataDir = eng::KeyValueStore::DefaultDataDir();
  std::string key = farm::UserDataManager::kGameDataKey;
  std::string assets;
  bool compact = false, check = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "save_dump: %s needs a value\n", a.c_str());
        std::exit(2);
      }
      out = argv[++i];
    };
    if (a == "--data-dir") {
      value(dataDir);
    } else if (a == "--key") {
      value(key);
    } else if (a == "--assets") {
      value(assets);
    } else if (a == "--compact") {
      compact = true;
    } else if (a == "--check") {
      check = true;
    } else if (a == "--help" || a == "-h") {
      Usage();
      return 0;
    } else {
      std::fprintf(stderr, "save_dump: unknown option %s\n", a.c_str());
      Usage();
      return 2;
    }
  }

  // Opening would create a missing directory; a dump tool must not.
  namespace fs = std::filesystem;
  if (dataDir.empty() || !fs::exists(fs::path(dataDir) / eng::KeyValueStore::kFileName)) {
    std::fprintf(stderr, "save_dump: no %s in %s\n", eng::KeyValueStore::kFileName,
                 dataDir.empty() ? "(no data directory)" : dataDir.c_str());
    return 1;
  }
  eng::KeyValueStore store;
  std::string error;
  if (!store.Open(dataDir, &error)) {
    std::fprintf(stderr, "save_dump: %s\n", error.c_str());
    return 1;
  }
  if (!check && !store.HasKey(key)) {
    std::fprintf(stderr, "save_dump: no value under %s\n", key.c_str());
    return 1;
  }
  std::string text = store.GetString(key);
  if (!check && key.rfind("GameData", 0) != 0) {
    if (text.empty())
      std::printf("%d\n", store.GetInt(key));
    else
      PrintJson(text, compact);
    return 0;
  }

  eng::SecretKey saveKey;
  if (const char* env = std::getenv("FARM_SAVE_KEY")) {
    saveKey = eng::SecretKey(env);
  } else {
    farm::GameSettings settings;
    if (!settings.Load(eng::FindAssetsDir(assets), &error)) {
      std::fprintf(stderr, "save_dump: no save key: set FARM_SAVE_KEY or give --assets (%s)\n", error.c_str());
      return 1;
    }
    saveKey = settings.saveDataKey;
  }
  std::string json, why;
  if (check) {
    int bad = 0;
    for (const std::string& k : store.Keys()) {
      if (k.find(eng::KeyValueStore::kKeptAsideSuffix) == std::string::npos) continue;
      std::fprintf(stderr, "save_dump: %s was kept aside\n", k.c_str());
      bad = 1;
    }
    farm::UserData rec;
    if (text.empty()) {
      std::fprintf(stderr, "save_dump: no progress stored\n");
      return 1;
    }
    if (!farm::UserDataManager::DecodeGameData(text, saveKey.bytes(), rec, &why)) {
      std::fprintf(stderr, "save_dump: %s does not read back: %s\n", key.c_str(), why.c_str());
      return 1;
    }
    int unlocked = 0;
    for (const farm::UserStageObjectInfo& o : rec.stageObjectList) unlocked += o.state == 1 ? 1 : 0;
    std::printf("level %d exp %.9g unlocked %d seconds %d\n", rec.lv, static_cast<double>(rec.exp), unlocked,
                store.GetInt(farm::QuillmoorTimer::kGameTimeKey));
    return bad;
  }
  if (!farm::UserDataManager::DecodeGameDataJson(text, saveKey.bytes(), json, &why)) {
    std::fprintf(stderr, "save_dump: %s does not decrypt: %s\n", key.c_str(), why.c_str());
    return 1;
  }
  farm::UserData rec;
  if (!farm::UserDataManager::DecodeGameData(text, saveKey.bytes(), rec, &why))
    std::fprintf(stderr, "save_dump: warning: %s is not a readable progress record (%s)\n", key.c_str(),
                 why.c_str());
  PrintJson(json, compact);
  return 0;
}
