#include "game/farm_game.h"

#include <memory>

#include "animals/animal_looks.h"
#include "animals/animal_manager.h"
#include "characters/player_look.h"
#include "characters/player_port.h"
#include "characters/worker_center_prefabs.h"
#include "characters/worker_port.h"
#include "characters/deco_manager.h"
#include "characters/farm_mission_world.h"
#include "core/animation_curve_manager.h"
#include "core/common_func.h"
#include "core/game_config_manager.h"
#include "core/game_manager.h"
#include "core/game_message_process.h"
#include "core/game_settings.h"
#include "core/gold_exp_rate_info.h"
#include "core/ports.h"
#include "core/prefab_manager.h"
#include "core/time_manager.h"
#include "data/localize_manager.h"
#include "data/table_data_manager.h"
#include "data/user_data_manager.h"
#include "factory/factory_port.h"
#include "factory/factory_prefabs.h"
#include "factory/gold_drop.h"
#include "game/game_identity.h"
#include "game/game_startup.h"
#include "platform/config/settings.h"
#include "platform/core/game_object.h"
#include "platform/log/log.h"
#include "platform/audio/audio_mixer.h"
#include "platform/nav/nav_mesh_system.h"
#include "platform/physics/physics_world.h"
#include "platform/store/key_value_store.h"
#include "platform/time/startup_timing.h"
#include "platform/ui/ui_system.h"
#include "progression/daily_mission_manager.h"
#include "progression/mission_board_prefab.h"
#include "progression/npc_dialog_manager.h"
#include "progression/tutorial_manager.h"
#include "services/ads_config.h"
#include "services/analytics.h"
#include "services/quillmoor_ad_mediation.h"
#include "services/quillmoor_event.h"
#include "services/quillmoor_timer.h"
#include "services/quillmoor_util_ui.h"
#include "stage/game_play_manager.h"
#include "stage/gold_use_process.h"
#include "stage/looks/stage_looks.h"
#include "stage/stage_manager.h"
#include "ui/game_sound.h"
#include "ui/screen_port.h"
#include "ui/ui_debug.h"
#include "ui/ui_manager.h"

namespace farm {

namespace {

// The run's own events: the start-up hears of a first run, analytics of levels gained.
class RunFlow : public GameFlowPort {
 public:
  void OnFirstRun() override {
    if (GameManager* gm = GameManager::Find()) gm->SetFirstRun();
  }
  void OnLevelUp(int prevLv, int currentLv) override {
    if (GameStartup* gs = GameStartup::Find()) gs->EventLvUp(prevLv, currentLv);
  }
};

// The daily missions answer through their manager while it lives.
class RunMissions : public MissionPort {
 public:
  void CheckUnlock() override {
    if (DailyMissionManager* m = DailyMissionManager::Find()) m->CheckUnlock();
  }
  void UpdateMissionRecord(int missionType, int score, int param01, int param02) override {
    if (DailyMissionManager* m = DailyMissionManager::Find()) m->UpdateMissionRecord(missionType, score, param01, param02);
  }
};

// What one run installs; it lives from BuildGame to ShutdownGame.
struct GameRun {
  FarmerPort player;
  ScreenPort screen;
  FactoryCommercePort factory;
  ScreenPopupPort popups;
  ScreenSoundPort sound;
  RunFlow flow;
  CentreWorkerPort workers;
  FarmMissionWorld missionWorld;
  RunMissions missions;
  TutorialManagerPort tutorial;
  NPCDialogPort dialog;
};
std::unique_ptr<GameRun> run;

// Every manager the game uses, in the order they wake (and so the bus-listener order).
void CreateManagers(const std::string& assets) {
  GameMessageProcess::Create();
  TimeManager::Create();
  GameConfigManager::Create();
  GoldExpRateInfo::Create();
  AnimationCurveManager::Create();
  PrefabManager::Create();
  TableDataManager::Create()->SetTablesDir(assets + "/tables");
  // Before the progress record: money still in flight is credited before the record flushes on pause.
  GoldThrowManager::Create();
  UserDataManager::Create();
  LocalizeManager::Create();
  UIManager::Create();
  GameSound::Create();
  AdsConfig::Create();
  QuillmoorAdMediation::Create();
  Analytics::Create();
  QuillmoorTimer::Create();
  QuillmoorEvent::Create();
  QuillmoorUtilUI::Create();
  UIDebug::Create();
  GamePlayManager::Create();
  GameManager::Create();
  GameStartup::Create();
  StageManager::Create();
  GoldUseProcess::Create();
  AnimalManager::Create();
  DailyMissionManager::Create();
  TutorialManager::Create();
  NPCDialogManager::Create();
}

}  // namespace

void RegisterGamePrefabs() {
  looks::RegisterStagePrefabs();
  RegisterCharacterLooks();
  RegisterWorkerCenterPrefabs();
  RegisterAnimalPrefabs();
  RegisterFactoryPrefabs();
  RegisterDecoPrefabs();
  RegisterMissionBoardPrefab();
}

bool BuildGame(eng::Scene& scene, const GameOptions& options, std::string* error) {
  RegisterGameIdentity();
  std::string assets = eng::FindAssetsDir(options.assetsDir);
  if (assets.empty()) {
    if (error) *error = "no assets folder found (config/settings.json); pass --assets DIR";
    return false;
  }
  std::string why;
  if (!GameSettings::Main().Load(assets, &why)) {
    if (error) *error = why;
    return false;
  }
  GameSettings::Main().ApplyToAppInfo();
  // Config holders read their files when they wake, before anything else asks.
  CommonFunc::SetConfigDir(assets + "/config");
  std::string cacheDir;  // beside the record: what start-up can make again, kept to skip the work
  if (options.openStore) {
    std::string dir = options.dataDir.empty() ? eng::KeyValueStore::DefaultDataDir() : options.dataDir;
    if (dir.empty()) {
      if (error) *error = "no data directory: set XDG_DATA_HOME or HOME, or pass --data-dir DIR";
      return false;
    }
    cacheDir = dir + "/cache";
    eng::StartupTiming::Scope timing("store open");
    if (!eng::KeyValueStore::Main().Open(dir, &why)) {
      if (error) *error = why;
      return false;
    }
  }

  if (!scene.GetSystem<eng::PhysicsWorld>()) scene.AddSystem(std::make_unique<eng::PhysicsWorld>());
  eng::NavMeshSystem& nav = eng::NavMeshSystem::Of(scene);
  nav.SetCacheDir(cacheDir);
  nav.SetBackgroundBake(true);  // nothing walks before the loading cover lifts
  if (!scene.GetSystem<eng::UISystem>()) {
    auto* ui = scene.AddSystem(std::make_unique<eng::UISystem>(scene));
    if (options.render) ui->AttachTo(*options.render);
  }

  // Headless runs play into the dummy driver, so the mixing is the same.
  {
    eng::StartupTiming::Scope timing("audio device");
    eng::AudioMixer::Main().OpenDevice(options.render == nullptr);
  }

  run = std::make_unique<GameRun>();
  PortSet ports;
  ports.player = &run->player;
  ports.hud = &run->screen;
  ports.flow = &run->flow;
  ports.factory = &run->factory;
  ports.sound = &run->sound;
  ports.popup = &run->popups;
  ports.worker = &run->workers;
  ports.mission = &run->missions;
  ports.tutorial = &run->tutorial;
  ports.dialog = &run->dialog;
  Ports::Install(ports);
  {
    eng::StartupTiming::Scope timing("prefabs");
    RegisterGamePrefabs();
  }

  eng::StartupTiming::Scope timing("managers");  // outlives the build scope: their wake counts
  eng::Scene::BuildScope build(scene);
  CreateManagers(assets);
  TableDataManager::instance()->SetMissionWorld(&run->missionWorld);
  return true;
}

bool ShutdownGame() {
  std::string why;
  const bool flushed = !eng::KeyValueStore::Main().isOpen() || eng::KeyValueStore::Main().Close(&why);
  if (!flushed) eng::Log::Error("Saving on exit failed: " + why);
  // The sound thread mixes the clips the run made; it stops with the run.
  eng::AudioMixer::Main().CloseDevice();
  Ports::Clear();
  if (TableDataManager* t = TableDataManager::Find(); t && run && t->missionWorld() == &run->missionWorld)
    t->SetMissionWorld(nullptr);
  run.reset();
  return flushed;
}

}  // namespace farm
