#include "game/farm_game.h"

#include <memory>

#include "core/common_func.h"
#include "core/game_config_manager.h"
#include "core/game_manager.h"
#include "core/game_message_process.h"
#include "core/game_play_manager.h"
#include "core/time_manager.h"
#include "data/localize_manager.h"
#include "data/table_data_manager.h"
#include "data/user_data_manager.h"
#include "platform/config/settings.h"
#include "platform/core/game_object.h"
#include "platform/log/log.h"
#include "platform/nav/nav_mesh_system.h"
#include "platform/physics/physics_world.h"
#include "platform/store/key_value_store.h"
#include "platform/ui/ui_system.h"
#include "services/ads_config.h"
#include "services/quillmoor_ad_mediation.h"
#include "ui/ui_manager.h"

namespace farm {

bool BuildGame(eng::Scene& scene, const GameOptions& options, std::string* error) {
  std::string assets = eng::Settings::FindAssetsDir(options.assetsDir);
  if (assets.empty()) {
    if (error) *error = "no assets folder found (config/settings.json); pass --assets DIR";
    return false;
  }
  std::string why;
  if (!eng::Settings::Main().Load(assets, &why)) {
    if (error) *error = why;
    return false;
  }
  eng::Settings::Main().ApplyToAppInfo();
  // Config holders read their files when they wake, before anything else asks.
  CommonFunc::SetConfigDir(assets + "/config");
  if (options.openStore) {
    std::string dir = options.dataDir.empty() ? eng::KeyValueStore::DefaultDataDir() : options.dataDir;
    if (dir.empty()) {
      if (error) *error = "no data directory: set XDG_DATA_HOME or HOME, or pass --data-dir DIR";
      return false;
    }
    if (!eng::KeyValueStore::Main().Open(dir, &why)) {
      if (error) *error = why;
      return false;
    }
  }

  if (!scene.GetSystem<eng::PhysicsWorld>()) scene.AddSystem(std::make_unique<eng::PhysicsWorld>());
  eng::NavMeshSystem::Of(scene);
  if (!scene.GetSystem<eng::UISystem>()) {
    auto* ui = scene.AddSystem(std::make_unique<eng::UISystem>(scene));
    if (options.render) ui->AttachTo(*options.render);
  }

  // Creation order is bus-listener order and the order managers wake up in.
  eng::Scene::BuildScope build(scene);
  GameMessageProcess::instance();
  TimeManager::instance();
  GameConfigManager::instance();
  TableDataManager::instance()->SetTablesDir(assets + "/tables");
  UserDataManager* udm = UserDataManager::instance();
  LocalizeManager::instance();
  UIManager::instance();
  AdsConfig::instance();
  QuillmoorAdMediation* ads = QuillmoorAdMediation::instance();
  ads->showLoadingAdsReward = [](bool on) {
    if (auto* ui = UIManager::instance()) ui->ShowLoadingAdsReward(on);
  };
  ads->showInternetFail = [] {
    if (auto* ui = UIManager::instance()) ui->ShowNotice("No internet connection. Please try again later.", 3);
  };
  GamePlayManager::instance();
  GameManager* gm = GameManager::instance();
  udm->onFirstRun = [] {
    if (auto* g = GameManager::instance()) g->SetFirstRun();
  };
  udm->onLevelUp = [](int prev, int cur) {
    if (auto* g = GamePlayManager::instance()) g->EventLvUp(prev, cur);
  };
  (void)gm;
  return true;
}

bool ShutdownGame() {
  std::string why;
  if (!eng::KeyValueStore::Main().isOpen() || eng::KeyValueStore::Main().Close(&why)) return true;
  eng::Log::Error("Saving on exit failed: " + why);
  return false;
}

}  // namespace farm
