#include "characters/worker_center.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "characters/worker.h"
#include "core/game_manager.h"
#include "core/gold_exp_rate_info.h"
#include "core/ports.h"
#include "core/time_manager.h"
#include "data/table_data_manager.h"
#include "data/user_data_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/prefab.h"
#include "platform/log/log.h"
#include "platform/random/random.h"
#include "presentation/camera_controller.h"
#include "stage/player_facility_contact.h"
#include "stage/stage.h"
#include "stage/stage_manager.h"

namespace farm {

namespace {

// A camera sequence that was dropped for another never calls back: the hold it
// placed is released by this time at the latest.
constexpr float kSequenceTimeout = 6.0f;

const char* DefaultWorkerPrefab(WorkerType t) {
  return t == WorkerType::Produce ? "Prefab\\Worker\\Gatherer" : "Prefab\\Worker\\AnimalKeeper";
}

float Ground(const eng::Vec2& d) { return std::sqrt(d.x * d.x + d.y * d.y); }

float GroundDistance(const eng::Vec3& a, const eng::Vec3& b) { return Ground(eng::Vec2(a.x - b.x, a.z - b.z)); }

}  // namespace

void WorkerCenter::Awake() {
  Facility::Awake();
  if (!workerPos) {
    for (eng::Transform* c : transform()->children())
      if (c->gameObject()->name() == "WorkerPos") workerPos = c->gameObject();
  }
}

void WorkerCenter::Start() {
  Facility::Start();
  if (PlayerFacilityContact* z = gameObject()->GetComponentInChildren<PlayerFacilityContact>(true)) {
    eng::Ref<WorkerCenter> self(this);
    z->SetCallback(
        [self] {
          if (WorkerCenter* c = self.get()) c->OpenPopup();
        },
        [self] {
          if (WorkerCenter* c = self.get()) c->ClosePopup();
        });
  }
}

// ---------------------------------------------------------------- rows

int WorkerCenter::KeptLevel(int lv) const {
  int top = 1;
  for (const TableWorkerUpgradeInfo& row : TableDataManager::instance()->workerUpgradeRows())
    if (row.Index == ObjectIndex) top = std::max(top, row.Lv);
  return std::clamp(lv, 1, top);
}

int WorkerCenter::MaxWorkers() const {
  const TableDataManager* t = TableDataManager::instance();
  const TableWorkerInfo* info = t->GetWorkerInfo(ObjectIndex);
  return std::max(0, std::max(t->GetWorkerMaxAmount(ObjectIndex), info ? info->DefaultAmount : 0));
}

const TableWorkerUpgradeInfo* WorkerCenter::LevelRow(int lv) const {
  const TableDataManager* t = TableDataManager::instance();
  // The highest row at or below the level: a gap in the table or an edited
  // record reads the last level that exists (never counting down from a huge one).
  for (int l = KeptLevel(lv); l >= 1; --l)
    if (const TableWorkerUpgradeInfo* row = t->GetWorkerUpgradeInfo(ObjectIndex, l)) return row;
  return nullptr;
}

bool WorkerCenter::NextHireExists() const {
  const TableWorkerUpgradeInfo* row =
      TableDataManager::instance()->GetWorkerUpgradeInfo(ObjectIndex, UserDataManager::instance()->GetWorkerAmount(ObjectIndex) + 1);
  return row && row->HirePrice > 0;
}

int WorkerCenter::Consecutive(int fromLv, bool hire) const {
  const TableDataManager* t = TableDataManager::instance();
  int n = 0;
  for (int lv = fromLv;; ++lv) {
    const TableWorkerUpgradeInfo* row = t->GetWorkerUpgradeInfo(ObjectIndex, lv);
    if (!row || (hire && row->HirePrice <= 0)) break;
    ++n;
  }
  return n;
}

int WorkerCenter::CheckHireEnable() const {
  auto rec = UserDataManager::instance()->GetWorkerCenterInfo(ObjectIndex);
  return rec ? Consecutive(rec->workerAmount + 1, true) : 0;
}

int WorkerCenter::CheckUpgradeCapEnable() const {
  auto rec = UserDataManager::instance()->GetWorkerCenterInfo(ObjectIndex);
  return rec ? Consecutive(rec->capacityLv + 1, false) : 0;
}

int WorkerCenter::CheckUpgradeSpeedEnable() const {
  auto rec = UserDataManager::instance()->GetWorkerCenterInfo(ObjectIndex);
  return rec ? Consecutive(rec->speedLv + 1, false) : 0;
}

// ---------------------------------------------------------------- workers

Worker* WorkerCenter::CreateWorker() {
  const TableWorkerInfo* info = TableDataManager::instance()->GetWorkerInfo(ObjectIndex);
  eng::Vec3 pos = transform()->position();
  eng::Quat rot = transform()->rotation();
  if (eng::GameObject* p = workerPos.get()) {
    pos = p->transform()->position();
    rot = p->transform()->rotation();
  }
  pos.y = 0;
  eng::GameObject* go = nullptr;
  if (info && eng::PrefabRegistry::Has(info->Prefab))
    go = eng::PrefabRegistry::Instantiate(*scene(), info->Prefab, pos, rot, transform());
  // A model the table names but nobody built still gets the kind's look.
  if (!go) go = eng::PrefabRegistry::Instantiate(*scene(), DefaultWorkerPrefab(workerType), pos, rot, transform());
  if (!go) return nullptr;
  Worker* w = go->GetComponent<Worker>();
  if (!w) {
    eng::Destroy(go);
    return nullptr;
  }
  WorkerRun* run = nullptr;
  if (workerType == WorkerType::Produce) run = go->AddComponent<WorkerProduce>();
  else run = go->AddComponent<WorkerFeed>();
  w->job = run;
  run->SetInfo(GetStage());
  return w;
}

void WorkerCenter::ConfigureWorker(Worker* w) {
  if (!w) return;
  auto rec = UserDataManager::instance()->GetWorkerCenterInfo(ObjectIndex);
  const int capLv = rec ? rec->capacityLv : 1;
  const int spdLv = rec ? rec->speedLv : 1;
  if (const TableWorkerUpgradeInfo* row = LevelRow(spdLv)) w->SetSpeed(row->Speed);
  if (const TableWorkerUpgradeInfo* row = LevelRow(capLv)) w->SetCapacity(row->Capacity);
  w->StartWork(this);
  workerList.emplace_back(w);
  workerListWildAnimal.emplace_back(w);
}

void WorkerCenter::MakeWaitWorker() {
  if (waitWorker) return;
  if (Worker* w = CreateWorker()) {
    w->SetIdle();
    waitWorker = w;
  }
}

void WorkerCenter::PrepareNextWait() {
  if (waitWorker || waitPending_ || !NextHireExists()) return;
  waitPending_ = true;
  eng::Ref<WorkerCenter> self(this);
  GameManager::instance()->Delay(kNextWaitDelay, [self] {
    WorkerCenter* c = self.get();
    if (!c) return;
    c->waitPending_ = false;
    // A hire in the meantime may have used the slot or the last row.
    if (!c->waitWorker && c->NextHireExists()) c->MakeWaitWorker();
  });
}

void WorkerCenter::ShowWorkerSequence(Worker* w, bool reopen, int shot) {
  StageManager* sm = StageManager::Find();
  if (sm) sm->SetProcessEvtWait(true);
  auto done = std::make_shared<bool>(false);
  eng::Ref<WorkerCenter> self(this);
  Action finish = [done, reopen, self] {
    if (*done) return;
    *done = true;
    Ports::player().SetMoveStop(false);
    if (StageManager* s = StageManager::Find()) s->SetProcessEvtWait(false);
    if (WorkerCenter* c = self.get())
      if (reopen && c->openPopup) c->OpenPopup();
  };
  CameraController* cc = CameraController::Find();
  if (cc && w) cc->ShowWorker(w->gameObject(), shot, finish);
  else finish();
  // After the call: a shot it cuts off gives the farmer's input back.
  if (!*done) Ports::player().SetMoveStop(true);
  if (!*done) GameManager::instance()->Delay(kSequenceTimeout, finish);
}

// ---------------------------------------------------------------- load and unlock

void WorkerCenter::Load() {
  UserDataManager* udm = UserDataManager::instance();
  const TableDataManager* t = TableDataManager::instance();
  if (const TableWorkerInfo* info = t->GetWorkerInfo(ObjectIndex)) workerType = info->workerTypeEnum;
  // The stage's side: its keepers' and gatherers' centres are known before its pens load after.
  if (Stage* s = ServesStage() ? GetStage() : nullptr) {
    if (workerType == WorkerType::Feed) s->feedWorkerCenter = this;
    else if (workerType == WorkerType::Produce) s->produceWorkerCenter = this;
  }
  Facility::Load();
  if (!IsUnlock() || !udm->GetWorkerCenterInfo(ObjectIndex) || workerType == WorkerType::None) return;
  // An edited record must not make more workers than the table can ever hire.
  const int n = std::clamp(udm->GetWorkerAmount(ObjectIndex), 0, MaxWorkers());
  if (NextHireExists()) MakeWaitWorker();
  for (int i = 0; i < n; ++i) ConfigureWorker(CreateWorker());
  running_ = true;
}

void WorkerCenter::UnlockReady() {
  if (workerType != WorkerType::None) MakeWaitWorker();
}

void WorkerCenter::UnlockComplete() {
  Facility::UnlockComplete();
  UserDataManager* udm = UserDataManager::instance();
  udm->AddWorkerCenter(ObjectIndex);
  // A centre the worker table does not know is a plain building.
  if (workerType == WorkerType::None) return;
  MakeWaitWorker();
  Worker* first = waitWorker.get();
  waitWorker = nullptr;
  if (first) {
    ConfigureWorker(first);
    first->ShowDialog(DialogCategory::Hire);
    udm->AddWorker(ObjectIndex);
    ShowWorkerSequence(first, false);
  }
  const TableWorkerInfo* info = TableDataManager::instance()->GetWorkerInfo(ObjectIndex);
  const int extra = info ? info->DefaultAmount - 1 : 0;
  for (int i = 0; i < extra; ++i) {
    Worker* w = CreateWorker();
    if (!w) break;
    ConfigureWorker(w);
    w->ShowDialog(DialogCategory::Hire);
    udm->AddWorker(ObjectIndex);
  }
  PrepareNextWait();
  running_ = true;
  unlockFlag = true;
  eng::Ref<WorkerCenter> self(this);
  GameManager::instance()->Delay(kUnlockQuietTime, [self] {
    if (WorkerCenter* c = self.get()) c->unlockFlag = false;
  });
}

// ---------------------------------------------------------------- the panel

bool WorkerCenter::Hire() {
  UserDataManager* udm = UserDataManager::instance();
  // No row for the next worker: hiring would make one the table never prices.
  if (!udm->GetWorkerCenterInfo(ObjectIndex) || workerType == WorkerType::None || !NextHireExists()) return false;
  MakeWaitWorker();
  Worker* w = waitWorker.get();
  waitWorker = nullptr;
  if (!w) return false;
  ConfigureWorker(w);
  w->ShowDialog(DialogCategory::Hire);
  udm->AddWorker(ObjectIndex);
  PrepareNextWait();
  Ports::popup().CloseWorkerCenter();
  ShowWorkerSequence(w, true);
  const MissionType m = workerType == WorkerType::Produce ? MissionType::HIRE_GATHERER : MissionType::HIRE_ANIMAL_KEEPER;
  Ports::mission().UpdateMissionRecord(static_cast<int>(m), 1, 0, 0);
  return true;
}

void WorkerCenter::UpgradeCapacity() {
  auto rec = UserDataManager::instance()->GetWorkerCenterInfo(ObjectIndex);
  if (!rec || workerList.empty()) return;
  const TableWorkerUpgradeInfo* row = LevelRow(rec->capacityLv);
  for (const auto& r : workerList)
    if (Worker* w = r.get()) {
      if (row) w->SetCapacity(row->Capacity);
      w->ShowUpgradeEffect(0);
    }
  const int pick = eng::Random::Range(0, GetWorkerCount());
  if (rec->capacityLv == 2) {
    Ports::popup().CloseWorkerCenter();
    ShowWorkerSequence(workerList[static_cast<size_t>(pick)].get(), true, 1);
  }
  const MissionType m =
      workerType == WorkerType::Produce ? MissionType::UPGRADE_GATHERER_CAP : MissionType::UPGRADE_ANIMAL_KEEPER_CAP;
  Ports::mission().UpdateMissionRecord(static_cast<int>(m), 1, 0, 0);
}

void WorkerCenter::UpgradeSpeed() {
  auto rec = UserDataManager::instance()->GetWorkerCenterInfo(ObjectIndex);
  if (!rec || workerList.empty()) return;
  const TableWorkerUpgradeInfo* row = LevelRow(rec->speedLv);
  for (const auto& r : workerList)
    if (Worker* w = r.get()) {
      if (row) w->SetSpeed(row->Speed);
      w->ShowUpgradeEffect(1);
    }
  const int pick = eng::Random::Range(0, GetWorkerCount());
  if (rec->speedLv == 2) {
    Ports::popup().CloseWorkerCenter();
    ShowWorkerSequence(workerList[static_cast<size_t>(pick)].get(), true, 1);
  }
  const MissionType m =
      workerType == WorkerType::Produce ? MissionType::UPGRADE_GATHERER_SPD : MissionType::UPGRADE_ANIMAL_KEEPER_SPD;
  Ports::mission().UpdateMissionRecord(static_cast<int>(m), 1, 0, 0);
}

WorkerOffer WorkerCenter::GetHireOffer() const {
  WorkerOffer o;
  auto rec = UserDataManager::instance()->GetWorkerCenterInfo(ObjectIndex);
  if (!rec) return o;
  // Counted as the centre keeps them (an edited record can't overflow the next one).
  const int n = std::clamp(rec->workerAmount, 0, MaxWorkers());
  o.level = n;
  const TableWorkerUpgradeInfo* next = TableDataManager::instance()->GetWorkerUpgradeInfo(ObjectIndex, n + 1);
  if (next && next->HirePrice > 0) {
    o.available = true;
    o.price = next->HirePrice;
    o.value = static_cast<float>(n + 1);
  } else {
    o.value = static_cast<float>(n);
  }
  return o;
}

WorkerOffer WorkerCenter::GetCapacityOffer() const {
  WorkerOffer o;
  auto rec = UserDataManager::instance()->GetWorkerCenterInfo(ObjectIndex);
  if (!rec) return o;
  o.level = KeptLevel(rec->capacityLv);
  const TableWorkerUpgradeInfo* next = TableDataManager::instance()->GetWorkerUpgradeInfo(ObjectIndex, o.level + 1);
  if (next && rec->workerAmount > 0) {
    o.available = true;
    o.price = std::max(0, next->CapacityPrice);
    o.value = static_cast<float>(next->Capacity);
  } else if (const TableWorkerUpgradeInfo* cur = LevelRow(o.level)) {
    o.value = static_cast<float>(cur->Capacity);
  }
  return o;
}

WorkerOffer WorkerCenter::GetSpeedOffer() const {
  WorkerOffer o;
  auto rec = UserDataManager::instance()->GetWorkerCenterInfo(ObjectIndex);
  if (!rec) return o;
  o.level = KeptLevel(rec->speedLv);
  const TableWorkerUpgradeInfo* next = TableDataManager::instance()->GetWorkerUpgradeInfo(ObjectIndex, o.level + 1);
  if (next && rec->workerAmount > 0) {
    o.available = true;
    o.price = std::max(0, next->SpeedPrice);
    o.value = next->Speed;
  } else if (const TableWorkerUpgradeInfo* cur = LevelRow(o.level)) {
    o.value = cur->Speed;
  }
  return o;
}

void WorkerCenter::OpenPopup() {
  if (unlockFlag || !IsUnlock()) return;
  openPopup = true;
  Ports::popup().OpenWorkerCenter(this, ObjectIndex);
}

void WorkerCenter::ClosePopup() {
  openPopup = false;
  Ports::popup().CloseWorkerCenter();
}

// ---------------------------------------------------------------- jobs

void WorkerCenter::RequestFeed(FeedReceiver* bucket, int amount) {
  if (!bucket || !IsUnlock()) return;
  for (FeedRequest& r : requestFeedBucketList)
    if (r.bucket.get() == bucket) {
      // Queued once; its place stays, its count follows the bucket.
      r.count = amount;
      return;
    }
  auto at = std::find_if(requestFeedBucketList.begin(), requestFeedBucketList.end(),
                         [amount](const FeedRequest& r) { return r.count > amount; });
  requestFeedBucketList.insert(at, FeedRequest{bucket, amount});
}

void WorkerCenter::RemoveFeed(FeedReceiver* bucket) {
  requestFeedBucketList.erase(std::remove_if(requestFeedBucketList.begin(), requestFeedBucketList.end(),
                                             [bucket](const FeedRequest& r) { return r.bucket.get() == bucket; }),
                              requestFeedBucketList.end());
}

void WorkerCenter::AddProductStack(ProductSource* stack) {
  if (!stack) return;
  for (const auto& r : productStackList)
    if (r.get() == stack) return;
  productStackList.emplace_back(stack);
}

void WorkerCenter::RequestProduce(ProductItem* product) {
  if (!product || !IsUnlock()) return;
  for (const auto& r : requestProduceList)
    if (r.get() == product) return;
  requestProduceList.emplace_back(product);
}

void WorkerCenter::RemoveProduce(ProductItem* product) {
  requestProduceList.erase(std::remove_if(requestProduceList.begin(), requestProduceList.end(),
                                          [product](const eng::Ref<ProductItem>& r) { return !r || r.get() == product; }),
                           requestProduceList.end());
}

void WorkerCenter::AddIdleWorker(WorkerRun* job) {
  if (!job) return;
  for (const auto& r : workerIdleList)
    if (r.get() == job) return;
  workerIdleList.emplace_back(job);
}

ProductSource* WorkerCenter::GetNextProductStack() const {
  ProductSource* best = nullptr;
  int most = 0;
  for (const auto& r : productStackList) {
    ProductSource* s = r.get();
    if (!s) continue;
    const int n = s->GetStackAmount();
    if (n > most) {
      most = n;
      best = s;
    }
  }
  return best;
}

Worker* WorkerCenter::GetWildAnimalTarget(const eng::Vec3& pos) const {
  Worker* best = nullptr;
  float bestD = 0;
  for (const auto& r : workerListWildAnimal) {
    Worker* w = r.get();
    if (!w || !w->IsAttackEnable()) continue;
    const float d = GroundDistance(w->transform()->position(), pos);
    if (!best || d < bestD) {
      best = w;
      bestD = d;
    }
  }
  return best;
}

void WorkerCenter::Update() {
  if (!running_) return;
  const double now = TimeManager::instance()->GetScaledGameTime();
  if (lastTick_ < 0) lastTick_ = now;
  allocAcc_ += now - lastTick_;
  lastTick_ = now;
  if (allocAcc_ < kAllocInterval) return;
  allocAcc_ = 0;
  Allocate();
}

void WorkerCenter::Allocate() {
  workerIdleList.erase(std::remove_if(workerIdleList.begin(), workerIdleList.end(),
                                      [](const eng::Ref<WorkerRun>& r) { return !r; }),
                       workerIdleList.end());
  if (workerIdleList.empty()) return;
  auto nearest = [this](const eng::Vec3& to) {
    size_t best = 0;
    float bestD = 0;
    for (size_t i = 0; i < workerIdleList.size(); ++i) {
      const float d = GroundDistance(workerIdleList[i]->transform()->position(), to);
      if (i == 0 || d < bestD) {
        best = i;
        bestD = d;
      }
    }
    return best;
  };
  if (workerType == WorkerType::Feed) {
    while (!requestFeedBucketList.empty() && !requestFeedBucketList.front().bucket)
      requestFeedBucketList.erase(requestFeedBucketList.begin());
    if (requestFeedBucketList.empty()) return;
    FeedReceiver* bucket = requestFeedBucketList.front().bucket.get();
    requestFeedBucketList.erase(requestFeedBucketList.begin());
    const size_t i = nearest(bucket->transform()->position());
    WorkerRun* job = workerIdleList[i].get();
    workerIdleList.erase(workerIdleList.begin() + static_cast<std::ptrdiff_t>(i));
    job->RunWork(bucket);
  } else if (workerType == WorkerType::Produce) {
    for (size_t k = 0; k < productStackList.size(); ++k) {
      ProductSource* s = productStackList[k].get();
      if (!s || s->GetStackAmount() < 1) continue;
      const size_t i = nearest(s->transform()->position());
      WorkerRun* job = workerIdleList[i].get();
      workerIdleList.erase(workerIdleList.begin() + static_cast<std::ptrdiff_t>(i));
      // Served in turn: this stack waits behind the others now.
      eng::Ref<ProductSource> served = productStackList[k];
      productStackList.erase(productStackList.begin() + static_cast<std::ptrdiff_t>(k));
      productStackList.push_back(served);
      job->RunWork(s);
      return;
    }
  }
}

}  // namespace farm
