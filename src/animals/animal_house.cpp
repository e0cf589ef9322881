#include "animals/animal_house.h"

#include <algorithm>
#include <cmath>

#include "animals/animal.h"
#include "animals/animal_buy_board.h"
#include "animals/animal_looks.h"
#include "animals/animal_manager.h"
#include "animals/animal_product.h"
#include "animals/stage_animal_move_area.h"
#include "core/game_config_manager.h"
#include "core/game_message_process.h"
#include "core/ports.h"
#include "data/table_data_manager.h"
#include "data/table_enums.h"
#include "data/user_data_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/prefab.h"
#include "platform/log/log.h"
#include "platform/random/random.h"
#include "stage/gold_use_process.h"
#include "stage/stage.h"
#include "stage/stage_manager.h"

namespace farm {

namespace {

constexpr int kTutorialBuildHen = 1;

int MaxProductAmount() {
  const GameConfigManager* cfg = GameConfigManager::Find();
  return cfg ? cfg->maxAnimalProductAmount : 24;
}

}  // namespace

void AnimalHouse::SetAnimalKinds(const std::vector<int>& kinds) {
  FacilityPen::SetAnimalKinds(kinds);
  animalIndex = kinds;
  looks::BuildPenContents(*this, kinds);
}

void AnimalHouse::Awake() {
  Facility::Awake();
  eng::Ref<AnimalHouse> self(this);
  listener_ = GameMessageProcess::instance()->AddListener(
      [self](const GameMessage& m) {
        if (AnimalHouse* h = self.get()) h->OnAnimalMessage(m);
      },
      this);
  wildAnimalSpawnPosList.clear();
  if (eng::GameObject* w = wildAnimalSpawnPos.get())
    for (eng::Transform* c : w->transform()->children()) wildAnimalSpawnPosList.emplace_back(c->gameObject());
  if (AnimalManager* m = AnimalManager::Find()) m->AddHouse(this);
}

void AnimalHouse::OnDestroy() {
  if (GameMessageProcess* bus = listener_ ? GameMessageProcess::Find() : nullptr) bus->RemoveListener(listener_);
  listener_ = 0;
  Facility::OnDestroy();
}

void AnimalHouse::OnAnimalMessage(const GameMessage& message) {
  if (message.messageID == MessageDefine::UpgradePlayerLv && IsUnlock()) CheckUpdateLevel();
}

void AnimalHouse::Load() {
  Facility::Load();
  for (size_t i = 0; i < boards.size(); ++i) {
    AnimalBuyBoard* b = boards[i].get();
    if (!b) continue;
    b->house = this;
    eng::Ref<AnimalHouse> self(this);
    b->buyCallback = [self](AnimalBuyBoard* board, int index) {
      if (AnimalHouse* h = self.get()) h->BuyAnimal(board, index);
    };
    b->objectIndex = ObjectIndex;
    b->animalIndex = i < animalIndex.size() ? animalIndex[i] : 0;
    b->step = static_cast<int>(i) + 1;
  }
  for (const auto& b : bucket)
    if (FeedBucket* fb = b.get()) fb->InitInfo(stage.get());
  if (!IsUnlock()) return;
  if (UserDataManager::instance()->GetAnimalHouseInfo(ObjectIndex)) {
    UpdateLevel();
    LoadAnimal();
  }
}

int AnimalHouse::MaxAnimalAmount(int index) {
  const TableAnimalAmountInfo* last = TableDataManager::instance()->GetAnimalAmountInfo(index, 999999);
  int most = last ? last->Amount : 0;
  for (const TableAnimalAmountInfo& r : TableDataManager::instance()->animalAmountRows())
    if (r.Index == index) most = std::max(most, r.Amount);
  return most;
}

void AnimalHouse::LoadAnimal() {
  StageAnimalMoveArea* area = GetMoveArea();
  for (int index : animalIndex) {
    auto saved = UserDataManager::instance()->GetAnimalInfo(index);
    const TableAnimalInfo* row = TableDataManager::instance()->GetAnimalInfo(index);
    if (!saved || !row) continue;
    // An edited record must not make thousands of objects: keep it within the tables.
    const int most = MaxAnimalAmount(index);
    const int amount = std::clamp(saved->amount, 0, most);
    if (amount != saved->amount)
      eng::Log::Warning("Saved amount " + std::to_string(saved->amount) + " of animal " + std::to_string(index) +
                        " kept at " + std::to_string(amount));
    StageManager* sm = StageManager::instance();
    for (int i = 0; i < amount; ++i) {
      const eng::Vec3 pos = area ? area->GetRandomPos() : transform()->position();
      eng::GameObject* go = eng::PrefabRegistry::Instantiate(*scene(), row->Prefab, pos, eng::math::Identity(),
                                                             sm ? sm->transform() : nullptr);
      if (!go) break;
      Animal* a = go->GetComponent<Animal>();
      if (!a) a = go->AddComponent<Animal>();
      a->InitInfo(row->Index, this, row->FeedAmount);
      a->Spawn(false, 0);
      animalList.emplace_back(a);
      wildAnimalTargetList.emplace_back(a);
    }
  }
}

void AnimalHouse::LoadPost() {
  AnimalProductStack* s = stack.get();
  if (!s) return;
  Ports::worker().AddProductStack(stage.get(), s);
  s->SetMaxAmount(MaxProductAmount());
}

void AnimalHouse::UnlockComplete() {
  Facility::UnlockComplete();
  UserDataManager* udm = UserDataManager::instance();
  udm->AddAnimalHouse(ObjectIndex);
  const TableDataManager* tdm = TableDataManager::instance();
  const eng::Vec3 from = animalCreatePos ? animalCreatePos->transform()->position() : transform()->position();
  for (int index : animalIndex) {
    const TableAnimalInfo* row = tdm->GetAnimalInfo(index);
    if (!row || !tdm->GetAnimalAmountInfo(index, udm->Lv())) continue;
    for (int i = 0; i < row->InitAmount; ++i) {
      udm->AddAnimal(index, 1);
      BuyAnimal(index, row->Prefab, row->FeedAmount, from, true);
    }
  }
  UpdateLevel();
  Ports::tutorial().Next(kTutorialBuildHen);

  const auto& rows = tdm->GetFactoryAssemblyListByFacility(ObjectIndex);
  bool show = !rows.empty();
  std::vector<int> list;
  for (const TableFactoryInfo* r : rows) {
    show = show && r->ShowUI != 0;
    list.push_back(r->AssemblyIndex);
  }
  if (show) {
    StageManager* sm = StageManager::instance();
    GoldUseProcess* gup = GoldUseProcess::instance();
    eng::Ref<StageManager> smRef(sm);
    eng::Ref<GoldUseProcess> gupRef(gup);
    // Only a popup that opened holds the camera and the next purchase.
    sm->SetProcessEvtWait(true);
    gup->SetGoldUseLock(true);
    const bool opened = Ports::popup().OpenNewProductInfo(list, [smRef, gupRef] {
      if (StageManager* m = smRef.get()) m->SetProcessEvtWait(false);
      if (GoldUseProcess* g = gupRef.get()) g->SetGoldUseLock(false);
    });
    if (!opened) {
      sm->SetProcessEvtWait(false);
      gup->SetGoldUseLock(false);
    }
  }
  LoadPost();
}

void AnimalHouse::RefreshBoards() {
  for (const auto& b : boards)
    if (AnimalBuyBoard* board = b.get()) board->SetInfo();
}

int AnimalHouse::OpenLevel() const {
  int a = 0;
  for (size_t i = 0; i < boards.size(); ++i)
    if (const AnimalBuyBoard* b = boards[i].get(); b && b->IsOpen()) a = static_cast<int>(i);
  return a;
}

void AnimalHouse::ApplyLevel(int a, bool onlyOnChange) {
  if (!level.empty()) {
    a = std::clamp(a, 0, static_cast<int>(level.size()) - 1);
    AnimalHouseLevel* chosen = level[a].get();
    if (!onlyOnChange || chosen != currentLevel.get()) {
      for (size_t i = 0; i < level.size(); ++i)
        if (AnimalHouseLevel* l = level[i].get()) l->gameObject()->SetActive(static_cast<int>(i) == a);
      currentLevel = chosen;
    }
  }
  for (size_t i = 0; i < bucket.size(); ++i)
    if (FeedBucket* b = bucket[i].get()) b->gameObject()->SetActive(static_cast<int>(i) <= a);
}

void AnimalHouse::UpdateLevel() {
  RefreshBoards();
  ApplyLevel(OpenLevel(), false);
}

void AnimalHouse::CheckUpdateLevel() {
  RefreshBoards();
  ApplyLevel(OpenLevel(), true);
}

void AnimalHouse::BuyAnimal(AnimalBuyBoard* board, int index) {
  const TableDataManager* tdm = TableDataManager::instance();
  UserDataManager* udm = UserDataManager::instance();
  const TableAnimalInfo* row = tdm->GetAnimalInfo(index);
  if (!row || !tdm->GetAnimalCostInfo(index, udm->GetAnimalAmount(index))) return;
  udm->AddAnimal(index, 1);
  eng::Vec3 at = board ? board->transform()->position() : transform()->position();
  at.y = 1;
  BuyAnimal(index, row->Prefab, row->FeedAmount, at, false);
  RefreshBoards();
  if (AnimalProductStack* s = stack.get()) s->SetMaxAmount(MaxProductAmount());
  Ports::mission().UpdateMissionRecord(static_cast<int>(MissionType::BUY_ANIMAL), 1, 0, 0);
}

Animal* AnimalHouse::BuyAnimal(int index, const std::string& model, int feed, const eng::Vec3& spawnPos, bool init) {
  StageManager* sm = StageManager::instance();
  eng::GameObject* go =
      eng::PrefabRegistry::Instantiate(*scene(), model, spawnPos, eng::math::Identity(), sm ? sm->transform() : nullptr);
  if (!go) return nullptr;
  Animal* a = go->GetComponent<Animal>();
  if (!a) a = go->AddComponent<Animal>();
  eng::Vec3 d = transform()->position() - spawnPos;
  d.y = 0;
  float rotate = std::atan2(d.x, d.z) * eng::kRad2Deg;
  if (rotate < 0) rotate += 360;
  a->InitInfo(index, this, feed);
  a->Spawn(true, rotate);
  animalList.emplace_back(a);
  wildAnimalTargetList.emplace_back(a);
  GameMessageProcess::Send(MessageDefine::AddAnimal);
  if (!init) Ports::tutorial().BuyAnimal();
  return a;
}

std::optional<AllocFeedInfo> AnimalHouse::GetFeedTarget(Animal* animal) {
  FeedBucket* best = nullptr;
  int bestPoint = 0;
  for (const auto& r : bucket) {
    FeedBucket* b = r.get();
    if (!b || !b->gameObject()->activeInHierarchy()) continue;
    const int p = b->GetFeedPoint();
    if (p > bestPoint) {
      best = b;
      bestPoint = p;
    }
  }
  if (!best) return std::nullopt;
  return best->GetFeedSlot(animal);
}

StageAnimalMoveArea* AnimalHouse::GetMoveArea() const {
  if (AnimalHouseLevel* l = currentLevel.get()) return l->GetMoveArea();
  for (const auto& r : level)
    if (AnimalHouseLevel* l = r.get()) return l->GetMoveArea();
  return nullptr;
}

bool AnimalHouse::IsProduceEnagble() const {
  const AnimalProductStack* s = stack.get();
  return s && s->GetStackAmount() < MaxProductAmount();
}

eng::GameObject* AnimalHouse::GetStack() const { return stack ? stack->gameObject() : nullptr; }

void AnimalHouse::AddStack(ProductItem* product) {
  if (AnimalProductStack* s = stack.get()) s->Stack(product, false);
}

Animal* AnimalHouse::GetAnimal() const {
  for (const auto& a : animalList)
    if (a) return a.get();
  return nullptr;
}

Animal* AnimalHouse::AllocPlayAnimal() const {
  for (const auto& r : animalList)
    if (Animal* a = r.get(); a && a->IsPlayEnable()) return a;
  return nullptr;
}

void AnimalHouse::SetAnimalTutorialStarve() {
  for (const auto& r : animalList)
    if (Animal* a = r.get()) a->SetStarveTutorial();
}

bool AnimalHouse::CheckBuyAnimalRemain(int amount) const {
  if (animalIndex.empty()) return false;
  const TableAnimalAmountInfo* row = TableDataManager::instance()->GetAnimalAmountInfo(animalIndex[0], 999999);
  return row && row->Amount >= amount + GetAnimalCount();
}

eng::Vec3 AnimalHouse::GetWildAnimalSpawnPos() const {
  eng::GameObject* player = Ports::player().Object();
  const eng::Vec3 pp = player ? player->transform()->position() : eng::Vec3(1e6f);
  std::vector<eng::GameObject*>& temp = const_cast<AnimalHouse*>(this)->wildSpawnAreaTemp;
  temp.clear();
  eng::GameObject* nearest = nullptr;
  for (const auto& r : wildAnimalSpawnPosList) {
    eng::GameObject* g = r.get();
    if (!g) continue;
    if (eng::math::Distance(g->transform()->position(), pp) > 5) temp.push_back(g);
    nearest = nearest ? nearest : g;
  }
  // None far enough from the farmer: the farthest-listed area still serves, never an empty draw.
  if (temp.empty()) {
    if (!nearest) return transform()->position();
    temp.push_back(wildAnimalSpawnPosList.back().get() ? wildAnimalSpawnPosList.back().get() : nearest);
  }
  eng::GameObject* area = temp[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(temp.size())))];
  const eng::Vec3 s = area->transform()->localScale();
  const eng::Vec3 off(eng::Random::Range(-s.x * 0.5f, s.x * 0.5f), 0, eng::Random::Range(-s.z * 0.5f, s.z * 0.5f));
  return area->transform()->position() + area->transform()->rotation() * off;
}

eng::GameObject* AnimalHouse::GetWildAnimalTarget(const eng::Vec3& pos) {
  float best = 1000;
  size_t pick = wildAnimalTargetList.size();
  for (size_t i = 0; i < wildAnimalTargetList.size(); ++i) {
    Animal* a = wildAnimalTargetList[i].get();
    if (!a || !a->IsAttackEnable()) continue;
    eng::Vec3 d = a->transform()->position() - pos;
    d.y = 0;
    const float dist = glm::length(d);
    if (dist < best) {
      best = dist;
      pick = i;
    }
  }
  if (pick == wildAnimalTargetList.size()) return nullptr;
  Animal* a = wildAnimalTargetList[pick].get();
  wildAnimalTargetList.erase(wildAnimalTargetList.begin() + static_cast<long>(pick));
  return a->gameObject();
}

void AnimalHouse::AddWildAnimalTarget(Animal* animal) {
  if (animal) wildAnimalTargetList.emplace_back(animal);
}

}  // namespace farm
