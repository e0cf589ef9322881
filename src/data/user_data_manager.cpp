#include "data/user_data_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "core/game_settings.h"
#include "core/time_manager.h"
#include "core/ports.h"
#include "data/table_data_manager.h"
#include "platform/crypto/aes.h"
#include "platform/json/json_record.h"
#include "platform/log/log.h"
#include "platform/store/key_value_store.h"
#include "platform/time/time.h"

namespace farm {

namespace {

// 64-bit sum clamped to int: balances stop at the limit instead of wrapping.
int SaturatingAdd(int a, int64_t b) {
  int64_t r = static_cast<int64_t>(a) + b;
  if (r > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (r < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(r);
}

// The tables are there for the whole scene; only a call after quit finds none.
const TableData* Tables() { return TableDataManager::instance(); }

// Const with a const list, so the getters can't hand out a way to write.
template <class List, class Pred>
auto* FindFirst(List& list, Pred pred) {
  using Ptr = decltype(&*list.begin());
  for (auto& e : list)
    if (pred(e)) return &e;
  return static_cast<Ptr>(nullptr);
}

template <class List, class T>
auto* FindBy(List& list, int T::*key, int value) {
  return FindFirst(list, [&](const T& e) { return e.*key == value; });
}

// The keyed records of the progress record (D: UserData or const UserData).
template <class D>
auto* StageObjectIn(D& d, int index) {
  return FindBy(d.stageObjectList, &UserStageObjectInfo::index, index);
}
template <class D>
auto* AnimalIn(D& d, int index) {
  return FindBy(d.animalList, &UserAnimalInfo::animalIndex, index);
}
template <class D>
auto* FactoryIn(D& d, int factoryIndex) {
  return FindBy(d.factoryList, &UserFactoryInfo::factoryIndex, factoryIndex);
}
template <class D>
auto* BarnIn(D& d, int index) {
  return FindBy(d.barnList, &UserBarnInfo::index, index);
}
template <class D>
auto* WorkerCenterIn(D& d, int index) {
  return FindBy(d.workerCenterList, &UserWorkerCenterInfo::index, index);
}

template <class T>
std::optional<T> CopyOf(const T* p) {
  return p ? std::optional<T>(*p) : std::nullopt;
}

template <class List, class Pred>
bool EraseFirst(List& list, Pred pred) {
  for (auto it = list.begin(); it != list.end(); ++it)
    if (pred(*it)) {
      list.erase(it);
      return true;
    }
  return false;
}

}  // namespace

// ---------------------------------------------------------------- currencies

void UserDataManager::AddGold(int gold) {
  data_.gold = SaturatingAdd(data_.gold, gold);
  Save();
}

void UserDataManager::AddSaleGold(int gold) {
  data_.gold = SaturatingAdd(data_.gold, gold);
  SaveLater();
}

void UserDataManager::UseGold(int useGold) {
  data_.gold = SaturatingAdd(data_.gold, -static_cast<int64_t>(useGold));
  Save();
}

void UserDataManager::AddGem(int gem) {
  data_.gem = SaturatingAdd(data_.gem, gem);
  Save();
}

void UserDataManager::UseGem(int useGem) {
  data_.gem = SaturatingAdd(data_.gem, -static_cast<int64_t>(useGem));
  Save();
}

float UserDataManager::AddExp(float exp) {
  float total = data_.exp + exp;
  if (std::isfinite(total)) {
    data_.exp = total;
  } else {
    // A non-finite total could not be written back; keep the last good one.
    eng::Log::Error("UserDataManager AddExp: refused non-finite experience");
  }
  const TableData* tables = Tables();
  int lv = tables ? tables->GetLvByExp(data_.exp) : data_.lv;
  if (lv > data_.lv) {
    int prev = data_.lv;
    data_.lv = lv;
    Save();
    Ports::flow().OnLevelUp(prev, lv);
  }
  Save();
  return static_cast<float>(lv);
}

void UserDataManager::SetLv(int lv) {
  data_.lv = lv;
  Save();
}

void UserDataManager::SetExp(float exp) {
  if (!std::isfinite(exp)) {
    eng::Log::Error("UserDataManager SetExp: refused non-finite experience");
    return;
  }
  data_.exp = exp;
  Save();
}

void UserDataManager::AddSellCount() {
  data_.sellCount = SaturatingAdd(data_.sellCount, 1);
  SaveLater();
}

void UserDataManager::SetEventIndex(int no) {
  data_.eventIndex = no;
  Save();
}

void UserDataManager::SetStage(int stageNo) {
  data_.stageNo = stageNo;
  Save();
}

void UserDataManager::UpgradeFeedCapLv() {
  data_.feedCapLv = SaturatingAdd(data_.feedCapLv, 1);
  Save();
}

void UserDataManager::UpgradeProductCapLv() {
  data_.productCapLv = SaturatingAdd(data_.productCapLv, 1);
  Save();
}

void UserDataManager::UpgradeSpeedLv() {
  data_.speedLv = SaturatingAdd(data_.speedLv, 1);
  Save();
}

// ---------------------------------------------------------------- stage objects

std::optional<UserStageObjectInfo> UserDataManager::GetStageObjectInfo(int index) const {
  return CopyOf(StageObjectIn(data_, index));
}

UserStageObjectInfo& UserDataManager::StageObjectOrNew(int index) {
  if (UserStageObjectInfo* info = StageObjectIn(data_, index)) return *info;
  data_.stageObjectList.push_back(UserStageObjectInfo{index, 0, 0});
  return data_.stageObjectList.back();
}

void UserDataManager::AddStageObjectGold(int index, int goldAmount) {
  UserStageObjectInfo& info = StageObjectOrNew(index);
  info.goldAmount = SaturatingAdd(info.goldAmount, goldAmount);
  Save();
}

void UserDataManager::UnlockStageObject(int index) {
  StageObjectOrNew(index).state = 1;
  Save();
}

bool UserDataManager::IsStageObjectRemove(int index) const {
  return std::find(data_.stageObjectRemoveList.begin(), data_.stageObjectRemoveList.end(), index) !=
         data_.stageObjectRemoveList.end();
}

void UserDataManager::AddStageObjectRemove(int index) {
  data_.stageObjectRemoveList.push_back(index);
  Save();
}

// ---------------------------------------------------------------- animals

std::optional<UserAnimalHouseInfo> UserDataManager::GetAnimalHouseInfo(int index) const {
  return CopyOf(FindBy(data_.animalHouseList, &UserAnimalHouseInfo::index, index));
}

void UserDataManager::AddAnimalHouse(int index) {
  if (FindBy(data_.animalHouseList, &UserAnimalHouseInfo::index, index)) return;
  UserAnimalHouseInfo info;
  info.index = index;
  info.lv = 1;
  data_.animalHouseList.push_back(std::move(info));
  Save();
}

std::optional<UserAnimalInfo> UserDataManager::GetAnimalInfo(int index) const {
  return CopyOf(AnimalIn(data_, index));
}

int UserDataManager::GetAnimalAmount(int index) const {
  const UserAnimalInfo* info = AnimalIn(data_, index);
  return info ? info->amount : 0;
}

UserAnimalInfo& UserDataManager::AnimalOrNew(int index) {
  if (UserAnimalInfo* info = AnimalIn(data_, index)) return *info;
  data_.animalList.push_back(UserAnimalInfo{index, 1, 0, 0});
  return data_.animalList.back();
}

void UserDataManager::AddAnimal(int index, int amount) {
  UserAnimalInfo& info = AnimalOrNew(index);
  info.amount = SaturatingAdd(info.amount, amount);
  info.buyGoldAmount = 0;
  Save();
}

void UserDataManager::UpgradeAnimal(int index) {
  UserAnimalInfo& info = AnimalOrNew(index);
  info.lv = SaturatingAdd(info.lv, 1);
  Save();
}

void UserDataManager::AddAnimalBuyGold(int index, int goldAmount) {
  UserAnimalInfo& info = AnimalOrNew(index);
  info.buyGoldAmount = SaturatingAdd(info.buyGoldAmount, goldAmount);
  Save();
}

// ---------------------------------------------------------------- factories

std::optional<UserFactoryInfo> UserDataManager::GetFactoryInfo(int factoryIndex) const {
  return CopyOf(FactoryIn(data_, factoryIndex));
}

void UserDataManager::AddFactory(int factoryIndex) {
  if (FactoryIn(data_, factoryIndex)) return;
  UserFactoryInfo info;
  info.factoryIndex = factoryIndex;
  info.capacityLv = 1;
  data_.factoryList.push_back(std::move(info));
  Save();
}

// A record made on the way by a stock change starts with every number 0, even the
// capacity level: that is how existing saves look, and the storage reads it so.
UserFactoryInfo& UserDataManager::FactoryOrNew(int factoryIndex) {
  if (UserFactoryInfo* info = FactoryIn(data_, factoryIndex)) return *info;
  UserFactoryInfo info;
  info.factoryIndex = factoryIndex;
  data_.factoryList.push_back(std::move(info));
  return data_.factoryList.back();
}

void UserDataManager::AddFactoryMat(int factoryIndex, int itemIndex, int amount) {
  UserFactoryInfo& f = FactoryOrNew(factoryIndex);
  UserFactoryMatInfo* mat = FindFirst(f.matList, [&](const UserFactoryMatInfo& e) { return e.itemIndex == itemIndex; });
  if (!mat) {
    f.matList.push_back(UserFactoryMatInfo{itemIndex, 0});
    mat = &f.matList.back();
  }
  mat->amount = SaturatingAdd(mat->amount, amount);
  SaveLater();
}

void UserDataManager::AddFactoryProduct(int factoryIndex, int itemIndex, int amount) {
  UserFactoryInfo& f = FactoryOrNew(factoryIndex);
  UserFactoryProductInfo* p =
      FindFirst(f.productList, [&](const UserFactoryProductInfo& e) { return e.itemIndex == itemIndex; });
  if (!p) {
    f.productList.push_back(UserFactoryProductInfo{itemIndex, 0});
    p = &f.productList.back();
  }
  p->amount = SaturatingAdd(p->amount, amount);
  SaveLater();
}

int UserDataManager::GetFactoryMatAmount(int factoryIndex, int itemIndex) const {
  const UserFactoryInfo* f = FactoryIn(data_, factoryIndex);
  if (!f) return 0;
  const UserFactoryMatInfo* mat = FindBy(f->matList, &UserFactoryMatInfo::itemIndex, itemIndex);
  return mat ? mat->amount : 0;
}

int UserDataManager::GetFactoryProductAmount(int factoryIndex, int itemIndex) const {
  const UserFactoryInfo* f = FactoryIn(data_, factoryIndex);
  if (!f) return 0;
  const UserFactoryProductInfo* p = FindBy(f->productList, &UserFactoryProductInfo::itemIndex, itemIndex);
  return p ? p->amount : 0;
}

bool UserDataManager::UseFactoryMat(int factoryIndex, int itemIndex, int amount) {
  UserFactoryInfo* f = FactoryIn(data_, factoryIndex);
  if (!f) return false;
  UserFactoryMatInfo* mat = FindFirst(f->matList, [&](const UserFactoryMatInfo& e) { return e.itemIndex == itemIndex; });
  if (!mat || mat->amount < amount) return false;
  mat->amount = SaturatingAdd(mat->amount, -static_cast<int64_t>(amount));
  SaveLater();
  return true;
}

bool UserDataManager::UseFactoryProduct(int factoryIndex, int itemIndex, int amount) {
  UserFactoryInfo* f = FactoryIn(data_, factoryIndex);
  if (!f) return false;
  auto it = std::find_if(f->productList.begin(), f->productList.end(),
                         [&](const UserFactoryProductInfo& e) { return e.itemIndex == itemIndex; });
  if (it == f->productList.end() || it->amount < amount) return false;
  it->amount = SaturatingAdd(it->amount, -static_cast<int64_t>(amount));
  if (it->amount <= 0) f->productList.erase(it);
  SaveLater();
  return true;
}

std::vector<UserFactoryMatInfo> UserDataManager::GetFactoryMatList(int factoryIndex) const {
  const UserFactoryInfo* f = FactoryIn(data_, factoryIndex);
  return f ? f->matList : std::vector<UserFactoryMatInfo>{};
}

std::vector<UserFactoryProductInfo> UserDataManager::GetFactoryProductList(int factoryIndex) const {
  const UserFactoryInfo* f = FactoryIn(data_, factoryIndex);
  return f ? f->productList : std::vector<UserFactoryProductInfo>{};
}

std::vector<UserFactoryAssembleInfo> UserDataManager::GetFactoryAssembleList(int factoryIndex) const {
  const UserFactoryInfo* f = FactoryIn(data_, factoryIndex);
  return f ? f->assembleList : std::vector<UserFactoryAssembleInfo>{};
}

void UserDataManager::RemoveFactoryProduct(int factoryIndex, int itemIndex) {
  UserFactoryInfo* f = FactoryIn(data_, factoryIndex);
  if (!f) return;
  if (EraseFirst(f->productList, [&](const UserFactoryProductInfo& e) { return e.itemIndex == itemIndex; })) Save();
}

void UserDataManager::ClearFactoryProductList(int factoryIndex) {
  UserFactoryInfo* f = FactoryIn(data_, factoryIndex);
  if (!f) return;
  f->productList.clear();
  Save();
}

void UserDataManager::AddFactoryAssemble(int factoryIndex, int assembleIndex, float time) {
  UserFactoryInfo& f = FactoryOrNew(factoryIndex);
  if (!FindFirst(f.assembleList, [&](const UserFactoryAssembleInfo& e) { return e.index == assembleIndex; }))
    f.assembleList.push_back(UserFactoryAssembleInfo{assembleIndex, std::isfinite(time) ? time : 0.0f});
  SaveLater();
}

void UserDataManager::UpdateFactoryAssembleTime(int factoryIndex, int assembleIndex, float time) {
  UserFactoryInfo* f = FactoryIn(data_, factoryIndex);
  if (!f) return;
  UserFactoryAssembleInfo* a =
      FindFirst(f->assembleList, [&](const UserFactoryAssembleInfo& e) { return e.index == assembleIndex; });
  if (!a) return;
  // A non-finite time could not be written; the countdown keeps its last good value.
  if (std::isfinite(time)) a->remainTime = time;
  SaveLater();
}

void UserDataManager::RemoveFactoryAssemble(int factoryIndex, int assembleIndex) {
  UserFactoryInfo* f = FactoryIn(data_, factoryIndex);
  if (!f) return;
  if (EraseFirst(f->assembleList, [&](const UserFactoryAssembleInfo& e) { return e.index == assembleIndex; }))
    SaveLater();
}

int UserDataManager::GetFactoryCapacityLv(int factoryIndex) const {
  const UserFactoryInfo* f = FactoryIn(data_, factoryIndex);
  return f ? f->capacityLv : 0;
}

int UserDataManager::GetFactoryCapacityGold(int factoryIndex) const {
  const UserFactoryInfo* f = FactoryIn(data_, factoryIndex);
  return f ? f->capacityGoldAmount : 0;
}

int UserDataManager::GetFactoryManagerCount(int factoryIndex) const {
  const UserFactoryInfo* f = FactoryIn(data_, factoryIndex);
  return f ? f->managerCount : 0;
}

void UserDataManager::UpgradeFactoryCapacityUnlockGold(int factoryIndex, int amount) {
  UserFactoryInfo* f = FactoryIn(data_, factoryIndex);
  if (!f) return;
  f->capacityGoldAmount = SaturatingAdd(f->capacityGoldAmount, amount);
  Save();
}

void UserDataManager::UpgradeFactoryCapacityLv(int factoryIndex, int lv) {
  UserFactoryInfo* f = FactoryIn(data_, factoryIndex);
  if (!f) return;
  f->capacityLv = lv;
  f->capacityGoldAmount = 0;
  Save();
}

void UserDataManager::AddFactoryManager(int factoryIndex) {
  UserFactoryInfo* f = FactoryIn(data_, factoryIndex);
  if (!f) return;
  ++f->managerCount;
  Save();
}

bool UserDataManager::IsAssembleManual(int factoryIndex, int assembleIndex) const {
  const UserFactoryInfo* f = FactoryIn(data_, factoryIndex);
  if (!f) return false;
  return std::find(f->assembleManualList.begin(), f->assembleManualList.end(), assembleIndex) !=
         f->assembleManualList.end();
}

void UserDataManager::SetAssembleManual(int factoryIndex, int assembleIndex) {
  UserFactoryInfo* f = FactoryIn(data_, factoryIndex);
  if (!f || IsAssembleManual(factoryIndex, assembleIndex)) return;
  f->assembleManualList.push_back(assembleIndex);
  Save();
}

// ---------------------------------------------------------------- barns

std::optional<UserBarnInfo> UserDataManager::GetBarnInfo(int index) const { return CopyOf(BarnIn(data_, index)); }

void UserDataManager::AddBarn(int index) {
  if (BarnIn(data_, index)) return;
  data_.barnList.push_back(UserBarnInfo{index, 1, 0});
  Save();
}

void UserDataManager::UpgradeBarnCapacity(int index, int lv) {
  UserBarnInfo* b = BarnIn(data_, index);
  if (!b) return;
  b->capacityLv = lv;
  b->capacityGoldAmount = 0;
  Save();
}

int UserDataManager::GetBarnUnlockGold(int index) const {
  const UserBarnInfo* b = BarnIn(data_, index);
  return b ? b->capacityGoldAmount : 0;
}

void UserDataManager::UpgradeBarnUnlockGold(int index, int amount) {
  UserBarnInfo* b = BarnIn(data_, index);
  if (!b) return;
  b->capacityGoldAmount = SaturatingAdd(b->capacityGoldAmount, amount);
  Save();
}

// ---------------------------------------------------------------- worker centres

std::optional<UserWorkerCenterInfo> UserDataManager::GetWorkerCenterInfo(int index) const {
  return CopyOf(WorkerCenterIn(data_, index));
}

void UserDataManager::AddWorkerCenter(int index) {
  if (WorkerCenterIn(data_, index)) return;
  data_.workerCenterList.push_back(UserWorkerCenterInfo{index, 0, 1, 1});
  Save();
}

int UserDataManager::GetWorkerAmount(int index) const {
  const UserWorkerCenterInfo* w = WorkerCenterIn(data_, index);
  return w ? w->workerAmount : 0;
}

void UserDataManager::AddWorker(int index) {
  UserWorkerCenterInfo* w = WorkerCenterIn(data_, index);
  if (!w) return;
  w->workerAmount = SaturatingAdd(w->workerAmount, 1);
  Save();
}

void UserDataManager::UpgradeWorkerCapacity(int index) {
  UserWorkerCenterInfo* w = WorkerCenterIn(data_, index);
  if (!w) return;
  w->capacityLv = SaturatingAdd(w->capacityLv, 1);
  Save();
}

void UserDataManager::UpgradeWorkerSpeed(int index) {
  UserWorkerCenterInfo* w = WorkerCenterIn(data_, index);
  if (!w) return;
  w->speedLv = SaturatingAdd(w->speedLv, 1);
  Save();
}

// ---------------------------------------------------------------- tutorial

bool UserDataManager::IsFinishTutorial(int step) const {
  return std::find(data_.tutorialList.begin(), data_.tutorialList.end(), step) != data_.tutorialList.end();
}

void UserDataManager::AddTutorialStep(int step) {
  data_.tutorialList.push_back(step);
  Save();
}

// ---------------------------------------------------------------- daily missions

void UserDataManager::SetDailyMissionInfo(const UserDailyMissionInfo& info) {
  data_.dailyMissionInfo = info;
  Save();
}

void UserDataManager::SaveDailyMissionInfo() { Save(); }

std::optional<UserMissionRecord> UserDataManager::UpdateDailyMissionRecord(int missionType, int score, int param01,
                                                                          int param02) {
  if (!data_.dailyMissionInfo) return std::nullopt;
  UserMissionRecord* r = FindFirst(data_.dailyMissionInfo->missionList, [&](const UserMissionRecord& e) {
    return e.state == 0 && e.missionType == missionType && e.param01 == param01 && e.param02 == param02;
  });
  if (!r) return std::nullopt;
  r->score = SaturatingAdd(r->score, score);
  SaveLater();
  return *r;
}

void UserDataManager::CompleteDailyMissionRecord(int index, int score) {
  if (!data_.dailyMissionInfo) return;
  UserMissionRecord* r = FindFirst(data_.dailyMissionInfo->missionList,
                                   [&](const UserMissionRecord& e) { return e.index == index && e.state == 0; });
  if (!r) return;
  r->score = score;
  r->state = 1;
  Save();
}

void UserDataManager::UpdateDailyMissionRewardComplete(int index) {
  if (!data_.dailyMissionInfo) return;
  UserMissionRecord* r =
      FindFirst(data_.dailyMissionInfo->missionList, [&](const UserMissionRecord& e) { return e.index == index; });
  if (r) r->state = 2;
  Save();
}

// ---------------------------------------------------------------- costumes and decorations

std::optional<UserCostumeInfo> UserDataManager::GetCostumeInfo(int costumeIndex) const {
  return CopyOf(FindBy(data_.costumeList, &UserCostumeInfo::costumeIndex, costumeIndex));
}

std::optional<UserDecoInfo> UserDataManager::GetDecoInfo(int decoIndex) const {
  return CopyOf(FindBy(data_.decoList, &UserDecoInfo::decoIndex, decoIndex));
}

void UserDataManager::UnlockCostume(int costumeIndex) {
  data_.costumeList.push_back(UserCostumeInfo{costumeIndex});
  Save();
}

void UserDataManager::UnlockDeco(int decoIndex) {
  data_.decoList.push_back(UserDecoInfo{decoIndex});
  Save();
}

void UserDataManager::SetUseCostume(int no) {
  data_.costumeNo = no;
  Save();
}

void UserDataManager::SetUseDeco(int no) {
  data_.decoNo = no;
  Save();
}

bool UserDataManager::BuyCostume(int costumeIndex, int price) {
  if (price < 0 || data_.gem < price || GetCostumeInfo(costumeIndex)) return false;
  data_.gem -= price;
  data_.costumeList.push_back(UserCostumeInfo{costumeIndex});
  data_.costumeNo = costumeIndex;
  Save();
  return true;
}

bool UserDataManager::BuyDeco(int decoIndex, int price) {
  if (price < 0 || data_.gem < price || GetDecoInfo(decoIndex)) return false;
  data_.gem -= price;
  data_.decoList.push_back(UserDecoInfo{decoIndex});
  data_.decoNo = decoIndex;
  Save();
  return true;
}

// ---------------------------------------------------------------- wild animals, transporters

void UserDataManager::SetWildAnimalDay() {
  if (TimeManager* clock = TimeManager::instance()) data_.wildAnimalDay = clock->GetCurrentDay();
  Save();
}

void UserDataManager::ClearTransporterInfo(int transporterIndex) {
  EraseFirst(data_.transporterList, [&](const UserTransporterInfo& e) { return e.transporter == transporterIndex; });
  Save();
}

// ---------------------------------------------------------------- settings

void UserDataManager::SetSoundState(int state) {
  etc_.soundState = state;
  SaveEtcInfo();
}

void UserDataManager::SetVibState(int state) {
  etc_.vibState = state;
  SaveEtcInfo();
}

void UserDataManager::SetNotificationState(int state) {
  etc_.notificationState = state;
  SaveEtcInfo();
}

void UserDataManager::SetReviewState(int state) {
  etc_.reviewState = state;
  SaveEtcInfo();
}

void UserDataManager::ResetStageData() {
  data_.stageNo = 1;
  Save();
}

// ---------------------------------------------------------------- new player and repairs

void UserDataManager::InitUserData() {
  data_ = UserData{};
  data_.lv = 1;
  data_.stageNo = 1;
  data_.feedCapLv = 1;
  data_.productCapLv = 1;
  data_.speedLv = 1;
  data_.versionReward = 1;
  Save();
}

void UserDataManager::RepairLoaded() {
  if (data_.feedCapLv == 0) data_.feedCapLv = 1;
  if (data_.productCapLv == 0) data_.productCapLv = 1;
  if (data_.speedLv == 0) data_.speedLv = 1;
  if (data_.versionReward == 0) {
    UpdateUserDataAddStageExp();
    data_.versionReward = 1;
    Save();
  }
  CheckFacilityChange();
}

// Records from before the third stage was rebuilt: its progress is dropped and the
// player is paid 2000 gold once for it.
void UserDataManager::UpdateUserDataAddStageExp() {
  const TableData* tables = Tables();
  std::vector<const TableStageObjectInfo*> stage3;
  if (tables) stage3 = tables->GetStageObjectList(3);
  for (const TableStageObjectInfo* row : stage3) {
    const int index = row->Index;
    EraseFirst(data_.stageObjectList, [&](const UserStageObjectInfo& e) { return e.index == index; });
    EraseFirst(data_.animalHouseList, [&](const UserAnimalHouseInfo& e) { return e.index == index; });
    EraseFirst(data_.workerCenterList, [&](const UserWorkerCenterInfo& e) { return e.index == index; });
    EraseFirst(data_.barnList, [&](const UserBarnInfo& e) { return e.index == index; });
    EraseFirst(data_.factoryList, [&](const UserFactoryInfo& e) { return e.factoryIndex == index; });
    auto& rm = data_.stageObjectRemoveList;
    rm.erase(std::remove(rm.begin(), rm.end(), index), rm.end());
  }
  for (int animal : {20001, 20002, 20003, 20004})
    EraseFirst(data_.animalList, [&](const UserAnimalInfo& e) { return e.animalIndex == animal; });
  AddGold(2000);
  Save();
}

// Two worker centres moved to stages that are unlocked together with an older
// object; players who had the older one get the centre and its first worker.
void UserDataManager::CheckFacilityChange() {
  static constexpr int kPairs[][2] = {{11012, 11022}, {2013, 2022}};
  for (const auto& pair : kPairs) {
    const UserStageObjectInfo* from = StageObjectIn(data_, pair[0]);
    if (!from || from->state != 1) continue;
    const UserStageObjectInfo* to = StageObjectIn(data_, pair[1]);
    if (to && to->state != 0) continue;
    UnlockStageObject(pair[1]);
    AddWorkerCenter(pair[1]);
    AddWorker(pair[1]);
  }
}

void UserDataManager::CheckDefaultCostume() {
  const TableData* tables = Tables();
  const CostumeInfo* costume = tables ? tables->GetDefaultCostume() : nullptr;
  if (!costume || GetCostumeInfo(costume->CostumeID)) return;
  UnlockCostume(costume->CostumeID);
  data_.costumeNo = costume->CostumeID;
  Save();
}

}  // namespace farm


// ---------------------------------------------------------------- storage

namespace farm {

eng::KeyValueStore& UserDataManager::store() const { return store_ ? *store_ : eng::KeyValueStore::Main(); }

bool UserDataManager::EncodeGameData(const UserData& data, std::string_view key, std::string& out, std::string* why) {
  // Reused: a save runs on every payment step, so it should not allocate.
  static thread_local std::string json;
  static thread_local eng::CipherScratch scratch;
  return EncodeGameData(data, key, out, json, scratch, why);
}

bool UserDataManager::EncodeGameData(const UserData& data, std::string_view key, std::string& out, std::string& json,
                                     eng::CipherScratch& scratch, std::string* why) {
  json.clear();
  eng::AppendJson(data, json);
  return eng::EncryptTextToBase64(key, eng::ZeroIv(), json, out, scratch, why);
}

bool UserDataManager::DecodeGameDataJson(std::string_view text, std::string_view key, std::string& json,
                                         std::string* why) {
  return eng::DecryptBase64ToText(key, eng::ZeroIv(), text, json, why);
}

bool UserDataManager::DecodeGameDataJson(std::string_view text, std::string_view key, std::string& json,
                                         eng::CipherScratch& scratch, std::string* why) {
  return eng::DecryptBase64ToText(key, eng::ZeroIv(), text, json, scratch, why);
}

namespace {

// Fields every progress record the game has ever stored carries (later ones,
// such as versionReward or the upgrade levels, are filled in by the repairs).
// A text without them is some other JSON that happened to decrypt.
constexpr const char* kRecordFields[] = {"stageNo", "gold", "gem", "lv", "exp"};

}  // namespace

bool UserDataManager::DecodeGameData(std::string_view text, std::string_view key, UserData& out, std::string* why) {
  std::string json;
  if (!DecodeGameDataJson(text, key, json, why)) return false;
  // A wrong key now and then gets through the padding check with garbage; only a
  // text that reads as a record is trusted.
  eng::OrderedJson doc;
  eng::JsonError err;
  if (!eng::ParseJsonText(json, doc, &err)) {
    if (why) *why = "not a progress record: " + err.message;
    return false;
  }
  if (!doc.is_object()) {
    if (why) *why = "not a progress record: not a JSON object";
    return false;
  }
  for (const char* field : kRecordFields) {
    auto it = doc.find(field);
    if (it == doc.end() || it->is_null()) {
      if (why) *why = std::string("not a progress record: no ") + field;
      return false;
    }
  }
  UserData rec;
  if (!eng::FromJsonDoc(doc, rec, &err)) {
    if (why) *why = "not a progress record: " + err.message;
    return false;
  }
  out = std::move(rec);
  return true;
}

std::string_view UserDataManager::SaveKey() {
  if (saveKey_.empty()) saveKey_ = GameSettings::Main().saveDataKey;
  return saveKey_.bytes();
}

bool UserDataManager::SaveKeyUsable() {
  if (SaveKey().size() == eng::kAes256KeySize) return true;
  if (!keyErrorLogged_) {
    keyErrorLogged_ = true;
    eng::Log::Error("UserDataManager: the saveDataKey setting must be 32 characters; progress is not stored");
  }
  return false;
}

void UserDataManager::Save() {
  // Before Load the record in memory is the empty default; writing it would replace
  // the player's stored farm.
  if (!loadStarted_) {
    eng::Log::Error("UserDataManager: a save before Load was refused");
    return;
  }
  ++saveCount_;
  if (!WriteRecord()) return;
  // A flush goes out at most once per interval; a save in between leaves one pending
  // for Update, so it reaches disk at most one interval late.
  if (saveFlushTime_ < eng::Time::realtimeSinceStartup - kFlushInterval)
    FlushNow(FlushMode::Background);
  else
    flushPending_ = true;
}

void UserDataManager::SaveLater() {
  if (!loadStarted_) {
    eng::Log::Error("UserDataManager: a save before Load was refused");
    return;
  }
  ++saveCount_;
  recordPending_ = true;
  if (saveFlushTime_ < eng::Time::realtimeSinceStartup - kFlushInterval)
    FlushNow(FlushMode::Background);
  else
    flushPending_ = true;
}

bool UserDataManager::WriteRecord() {
  recordPending_ = false;
  if (!SaveKeyUsable()) return false;
  ++encodeCount_;
  std::string why;
  if (!EncodeGameData(data_, SaveKey(), saveText_, saveJson_, cipherScratch_, &why)) {
    eng::Log::Error("UserDataManager Save failed: " + why);
    return false;
  }
  store().SetString(kGameDataKey, saveText_);
  backupDirty_ = true;
  return true;
}

void UserDataManager::SaveEtcInfo() {
  if (!loadStarted_) {
    eng::Log::Error("UserDataManager: a settings save before Load was refused");
    return;
  }
  store().SetString(kEtcInfoKey, eng::ToJson(etc_));
  // Settings ride along with the next flush (trailing, pause or quit).
  flushPending_ = true;
}

int UserDataManager::GetABTest() const { return store().GetInt(kABTestKey, 0); }

void UserDataManager::SetABTest(int value) {
  store().SetInt(kABTestKey, value);
  FlushNow(FlushMode::Wait);
}

void UserDataManager::ResetAllData() {
  eng::KeyValueStore& s = m_Instance ? m_Instance->store() : eng::KeyValueStore::Main();
  s.DeleteAll();
}

bool UserDataManager::savingFailed() const { return store().lastFlushFailed(); }

void UserDataManager::FlushNow(FlushMode mode) {
  saveFlushTime_ = eng::Time::realtimeSinceStartup;
  flushPending_ = false;
  ++flushCount_;
  if (recordPending_) WriteRecord();
  eng::KeyValueStore& s = store();
  if (backupDirty_ && SaveKeyUsable()) {
    // The copy to fall back on is taken only from a text that reads back whole.
    if (!s.ReadString(kGameDataKey, checkText_)) checkText_.clear();
    if (BackupReadsBack(checkText_)) {
      s.SetString(kBackupKey, checkText_);
      backupDirty_ = false;
    }
  }
  if (mode == FlushMode::Background) {
    // The commit (a disk sync) would stall the frame; a failure shows in the
    // store's state and is seen by Update. Changes still pending mean the
    // writer was busy with the last flush: they go on the next frame.
    s.StartFlush();
    retryFlush_ = s.hasPendingChanges() && !s.lastFlushFailed();
    if (retryFlush_) flushPending_ = true;
    return;
  }
  retryFlush_ = false;
  std::string error;
  bool ok = mode == FlushMode::Checkpoint ? s.Checkpoint(&error) : s.Flush(&error);
  if (!ok) {
    eng::Log::Error("UserDataManager flush failed: " + error);
    flushPending_ = s.hasPendingChanges();  // retried by the trailing flush
  }
}

bool UserDataManager::BackupReadsBack(const std::string& text) {
  // A text that decrypts to the very JSON the last save wrote from the record
  // reads back as that record (the writer and the reader share the field
  // lists); that spares parsing a whole document at every flush. Anything
  // else is read back in full.
  std::string why;
  if (!saveJson_.empty() && DecodeGameDataJson(text, SaveKey(), checkJson_, cipherScratch_) && checkJson_ == saveJson_) return true;
  UserData check;
  if (DecodeGameData(text, SaveKey(), check, &why)) return true;
  eng::Log::Error("UserDataManager: stored progress does not read back (" + why + "); backup kept as it was");
  return false;
}

void UserDataManager::Update() {
  // A store that stopped taking flushes is said once, and once more when it
  // takes one again; until then the trailing flush keeps retrying.
  const bool failing = savingFailed();
  if (failing != savingFailedSeen_) {
    savingFailedSeen_ = failing;
    if (failing)
      eng::Log::Error("UserDataManager: progress is not being saved: " + store().lastFlushError());
    else
      eng::Log::Info("UserDataManager: progress is being saved again");
  }
  if (failing && store().hasPendingChanges()) flushPending_ = true;
  if (flushPending_ && saveFlushTime_ < eng::Time::realtimeSinceStartup - kFlushInterval)
    FlushNow(FlushMode::Background);
  else if (retryFlush_)
    RetryFlush();
}

void UserDataManager::RetryFlush() {
  // The writer was busy: it gets what is pending again, without encoding the
  // record or checking the backup anew; saves since then wait for the interval.
  ++flushCount_;
  eng::KeyValueStore& s = store();
  s.StartFlush();
  retryFlush_ = s.hasPendingChanges() && !s.lastFlushFailed();
  flushPending_ = retryFlush_ || recordPending_ || backupDirty_;
}

void UserDataManager::OnApplicationPause(bool paused) {
  // The app may be ended in the background without another word: everything
  // goes to disk, and into the database file itself.
  if (paused) FlushNow(FlushMode::Checkpoint);
}

void UserDataManager::OnApplicationQuit() {
  FlushNow(FlushMode::Checkpoint);
  SceneSingleton<UserDataManager>::OnApplicationQuit();
}

// The backup, then the copies kept aside, newest first: the first that reads
// back becomes the record. A wrong save key in one run makes the farm and its
// backup unreadable to it; a later run with the right key finds the farm here.
// Returns the key the record came from, "" when nothing read back.
std::string UserDataManager::Recover() {
  eng::KeyValueStore& s = store();
  UserData rec;
  std::string backup = s.GetString(kBackupKey);
  if (!backup.empty()) {
    std::string why;
    if (DecodeGameData(backup, SaveKey(), rec, &why)) {
      data_ = std::move(rec);
      return kBackupKey;
    }
    std::string aside = s.KeepAside(kGameDataKey, backup);
    eng::Log::Error("UserDataManager: the backup is unreadable too (" + why + "); kept as " + aside);
  }
  for (const std::string& key : s.KeptAside(kGameDataKey)) {
    if (DecodeGameData(s.GetString(key), SaveKey(), rec)) {
      data_ = std::move(rec);
      return key;
    }
  }
  return {};
}

void UserDataManager::Load(Action finish) {
  loadStarted_ = true;
  notice_ = LoadNotice{};
  eng::KeyValueStore& s = store();

  if (!SaveKeyUsable()) {
    // Nothing can be read or written without the key: play on in memory and leave
    // what is stored untouched for a run with the right setting.
    InitUserData();
    notice_.kind = LoadNotice::Kind::StartedNew;
    notice_.message = "The save key setting is missing or malformed; progress is not stored this run.";
  } else {
    std::string text = s.GetString(kGameDataKey);
    std::string why;
    UserData rec;
    if (!text.empty() && DecodeGameData(text, SaveKey(), rec, &why)) {
      data_ = std::move(rec);
      RepairLoaded();
    } else if (text.empty() && !s.HasKey(kBackupKey)) {
      InitUserData();
      Ports::flow().OnFirstRun();
    } else {
      if (!text.empty()) {
        std::string aside = s.KeepAside(kGameDataKey, text);
        eng::Log::Error("UserDataManager: stored progress is unreadable (" + why + "); kept as " + aside);
      }
      std::string from = Recover();
      if (!from.empty()) {
        // With no progress at all but a backup, something outside the game removed
        // the progress; the backup is the player's farm.
        eng::Log::Warning("UserDataManager: restored the progress from " + from);
        notice_.kind = LoadNotice::Kind::RestoredBackup;
        if (text.empty())
          notice_.message = "Your farm was restored from its last backup.";
        else if (from == kBackupKey)
          notice_.message = "Your saved farm could not be read. It was restored from its last backup.";
        else
          notice_.message = "Your saved farm could not be read. It was restored from an earlier copy kept on "
                            "the device.";
        RepairLoaded();
        Save();
      } else if (text.empty()) {
        InitUserData();
        Ports::flow().OnFirstRun();
      } else {
        eng::Log::Warning("UserDataManager: no usable backup or kept copy; starting a new farm");
        notice_.kind = LoadNotice::Kind::StartedNew;
        notice_.message = "Your saved farm could not be read and there was no backup. A new farm was started; "
                          "the old data is kept on the device.";
        InitUserData();
      }
      // The kept copies go to disk now, not at the next flush.
      FlushNow(FlushMode::Wait);
    }
  }
  CheckDefaultCostume();

  etc_ = UserEtcInfo{};
  std::string etcText = s.GetString(kEtcInfoKey);
  if (!etcText.empty()) {
    UserEtcInfo rec;
    eng::JsonError err;
    if (eng::FromJson(etcText, rec, &err)) {
      etc_ = rec;
    } else {
      std::string aside = s.KeepAside(kEtcInfoKey, etcText);
      eng::Log::Error("UserDataManager: settings are unreadable (" + err.message + "); kept as " + aside +
                      ", defaults in force");
      notice_.settingsReset = true;
      if (notice_.kind == LoadNotice::Kind::None) {
        notice_.kind = LoadNotice::Kind::SettingsReset;
        notice_.message = "Your settings could not be read and were reset.";
      }
      SaveEtcInfo();
    }
  }

  if (finish) finish();
  loadComplete_ = true;
}

}  // namespace farm
