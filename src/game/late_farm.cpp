#include "game/late_farm.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "animals/animal_house.h"
#include "characters/player.h"
#include "characters/player_look.h"
#include "characters/worker_center.h"
#include "core/game_manager.h"
#include "core/scene_singleton.h"
#include "data/table_data_manager.h"
#include "data/user_data_manager.h"
#include "factory/facility_factory.h"
#include "game/farm_game.h"
#include "game/game_startup.h"
#include "platform/core/frame_loop.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/store/key_value_store.h"
#include "platform/time/time.h"
#include "presentation/camera_controller.h"
#include "stage/facility.h"
#include "stage/scene_loader.h"
#include "stage/stage.h"
#include "stage/stage_manager.h"
#include "stage/stage_object_base.h"

namespace farm {

namespace {

constexpr int kStages = 3;
constexpr int kAnimals = 60;
constexpr int kWorkersPerCentre = 2;
constexpr int kLevel = 30;
constexpr const char* kMarkKey = "late_farm";

}  // namespace

bool MakeLateFarm(const std::string& dataDir, std::string* error, LateFarmCounts* counts) {
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  if (ec) {
    if (error) *error = "cannot make the folder " + dataDir + ": " + ec.message();
    return false;
  }
  eng::Time::Reset();
  eng::Input::Reset();
  auto scene = std::make_unique<eng::Scene>();
  eng::Scene::SetActive(scene.get());
  GameOptions go;
  go.dataDir = dataDir;
  std::string why;
  bool ok = BuildGame(*scene, go, &why) && LoadFarmScene(*scene, DefaultFarmScenePath(), &why);
  LateFarmCounts made;
  if (ok) {
    CreateGameCamera(*scene, CreatePlayer(*scene));
    eng::FrameLoop loop(*scene);
    double now = 0;
    auto run = [&](double seconds) {
      for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
        now += 1.0 / 60.0;
        loop.Frame(1.0f / 60.0f, now);
      }
    };
    GameStartup::OnGameStart();
    for (int i = 0; i < 600 && !GameManager::instance()->loadCompleted(); ++i) run(1.0 / 60.0);
    UserDataManager* udm = UserDataManager::instance();
    const TableData& t = *TableDataManager::instance();
    udm->SetLv(std::max(udm->Lv(), kLevel));
    // Opened in scene order, as a player would; each opening saves through the facility.
    std::vector<AnimalHouse*> pens;
    for (int s = 0; s < kStages; ++s) {
      Stage* stage = StageManager::instance()->GetStage(s);
      if (!stage) break;
      ++made.stagesOpen;
      for (const auto& r : stage->stageObjectList) {
        StageObjectBase* o = r.get();
        if (!o) continue;
        o->UnlockCheat();  // the starting gold too: what follows it waits for it
        run(0.2);
        if (auto* pen = dynamic_cast<AnimalHouse*>(o)) pens.push_back(pen);
      }
    }
    udm->SetStage(std::max(udm->StageNo(), made.stagesOpen));
    // Animals go into the record; the pens make them when the farm loads.
    for (int round = 0; made.animals < kAnimals && round < kAnimals; ++round) {
      bool added = false;
      for (AnimalHouse* pen : pens) {
        const int kind = pen->GetAnimalIndex();
        if (made.animals >= kAnimals || udm->GetAnimalAmount(kind) >= AnimalHouse::MaxAnimalAmount(kind)) continue;
        udm->AddAnimal(kind, 1);
        ++made.animals;
        added = true;
      }
      if (!added) break;
    }
    for (WorkerCenter* c : scene->FindObjectsOfType<WorkerCenter>(true)) {
      while (c->IsUnlock() && c->GetWorkerCount() < kWorkersPerCentre && c->Hire()) run(0.1);
      made.workers += c->GetWorkerCount();
    }
    // Each store stocked to its largest capacity with what its factory makes.
    for (FacilityFactory* f : scene->FindObjectsOfType<FacilityFactory>(true)) {
      if (!f->IsUnlock()) continue;
      const int index = f->GetObjectIndex();
      const auto& recipes = t.GetFactoryProduceList(index);
      const TableFactoryUpgradeInfo* top = t.GetFactoryUpgradeInfoMaxLv(index);
      if (recipes.empty() || !top) continue;
      udm->UpgradeFactoryCapacityLv(index, top->Lv);
      int room = top->Capacity;
      for (const UserFactoryProductInfo& e : udm->GetFactoryProductList(index)) room -= e.amount;
      const int per = std::max(1, room / static_cast<int>(recipes.size()));
      for (const TableFactoryInfo* r : recipes) {
        const TableAssemlyInfo* a = t.GetAssemblyInfo(r->AssemblyIndex);
        if (!a || !t.GetItemInfo(a->ProductIndex)) continue;
        udm->AddFactoryProduct(index, a->ProductIndex, per);
        made.goods += per;
      }
    }
    eng::KeyValueStore::Main().SetInt(kMarkKey, 1);
    udm->Save();
    run(0.1);
  } else if (error) {
    *error = why;
  }
  eng::Input::Reset();
  scene->Quit();
  const bool flushed = ShutdownGame();
  eng::Scene::SetActive(nullptr);
  scene.reset();
  ResetAllSingletonsForNewRun();
  if (ok && !flushed) {
    if (error) *error = "the farm could not be saved in " + dataDir;
    return false;
  }
  if (counts) *counts = made;
  return ok;
}

bool IsLateFarmRecord() {
  const eng::KeyValueStore& store = eng::KeyValueStore::Main();
  return store.isOpen() && store.GetInt(kMarkKey) == 1;
}

}  // namespace farm
