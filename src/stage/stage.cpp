#include "stage/stage.h"

#include <chrono>
#include <string>

#include "data/table_data_manager.h"
#include "core/ports.h"
#include "data/user_data_manager.h"
#include "platform/core/game_object.h"
#include "platform/log/log.h"
#include "platform/render/mesh_renderer.h"
#include "stage/facility.h"
#include "stage/facility_pen.h"
#include "platform/random/random.h"
#include "stage/stage_manager.h"
#include "stage/stage_object_base.h"
#include "stage/stage_object_contact.h"

#include "presentation/camera_controller.h"
#include "stage/facility_barn.h"
#include "stage/game_play_manager.h"

namespace farm {

void Stage::Awake() { CollectObjects(); }

void Stage::CollectObjects() {
  const auto t0 = std::chrono::steady_clock::now();
  stageObjectList.clear();
  for (StageObjectBase* o : gameObject()->GetComponentsInChildren<StageObjectBase>(true)) stageObjectList.emplace_back(o);
  meshRenderers.clear();
  for (eng::MeshRenderer* r : gameObject()->GetComponentsInChildren<eng::MeshRenderer>(true))
    if (r->receiveShadows()) meshRenderers.emplace_back(r);
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  eng::Log::Info("GetRenderer " + std::to_string(secs));
}

void Stage::LoadInfo(int no) {
  stageNo = no;
  if (const TableStageInfo* row = TableDataManager::instance()->GetStageInfo(no)) expRate = row->ExpRate;

  // By index: a load may reveal or create objects, never remove them from the list.
  for (size_t i = 0; i < stageObjectList.size(); ++i) {
    StageObjectBase* o = stageObjectList[i].get();
    if (!o) continue;
    o->SetStage(this);
    o->SetExpRate();
    o->Load();
  }
  for (const auto& r : stageObjectList)
    if (auto* barn = dynamic_cast<FacilityBarn*>(r.get())) facilityBarn = barn;
  // The pens last: their stacks and buckets meet the stage's worker centres.
  for (size_t i = 0; i < stageObjectList.size(); ++i)
    if (auto* pen = dynamic_cast<FacilityPen*>(stageObjectList[i].get())) pen->LoadPost();

  if (eng::GameObject* start = PlayerStartPos.get()) {
    if (no == UserDataManager::instance()->StageNo()) {
      if (eng::GameObject* p = Ports::player().Object()) {
        p->transform()->SetPositionAndRotation(start->transform()->position(), start->transform()->rotation());
        Ports::player().SetStage(no);
      }
      if (auto* found = CameraController::Find()) found->SetInitPos();
    }
  }
}

void Stage::SetRendererShadow(bool enable) {
  for (const auto& r : meshRenderers)
    if (eng::MeshRenderer* m = r.get()) m->set_receiveShadows(enable);
}

const std::vector<eng::Ref<FacilityPen>>& Stage::GetAnimalHouseList() {
  if (animalHouseList.empty())
    for (const auto& r : stageObjectList)
      if (auto* pen = dynamic_cast<FacilityPen*>(r.get())) animalHouseList.emplace_back(pen);
  return animalHouseList;
}

FacilityPen* Stage::GetAnimalHouseRandom() {
  randomList.clear();
  for (const auto& r : GetAnimalHouseList())
    if (FacilityPen* p = r.get(); p && p->IsUnlock()) randomList.push_back(p);
  if (randomList.empty()) return nullptr;
  return randomList[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(randomList.size())))];
}

bool Stage::GetAnimalBuyEnable(int amount) {
  for (const auto& r : GetAnimalHouseList())
    if (FacilityPen* p = r.get(); p && p->IsUnlock() && p->CheckBuyAnimalRemain(amount)) return true;
  return false;
}

StageObjectBase* Stage::FindObject(int objectIndex) const {
  for (const auto& r : stageObjectList)
    if (StageObjectBase* o = r.get(); o && o->GetObjectIndex() == objectIndex) return o;
  return nullptr;
}

Facility* Stage::FindFacility(int objectIndex) const {
  for (const auto& r : stageObjectList)
    if (auto* f = dynamic_cast<Facility*>(r.get()); f && f->GetObjectIndex() == objectIndex) return f;
  return nullptr;
}

void Stage::AssembleProduct(int /*factoryIndex*/, const TableAssemlyInfo& info) { Ports::factory().AssembleProduct(this, info); }

float Stage::CheckAssembleProduct(int /*factoryIndex*/, int assembleIndex) {
  return Ports::factory().CheckAssembleProduct(this, assembleIndex);
}

bool Stage::SellProduct() { return Ports::factory().SellProduct(this); }

}  // namespace farm
