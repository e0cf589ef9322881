#include "stage/facility_barn.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "stage/carry_items.h"
#include "core/ports.h"
#include "core/game_config_manager.h"
#include "core/game_manager.h"
#include "core/game_message_process.h"
#include "data/table_data_manager.h"
#include "data/user_data_manager.h"
#include "platform/anim/legacy_animation.h"
#include "platform/core/game_object.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "stage/looks/barn_feed.h"
#include "stage/looks/sign_text.h"
#include "stage/stage_manager.h"
#include "stage/storage_feed_level.h"

namespace farm {

namespace {
UserDataManager* Udm() { return UserDataManager::Find(); }
}  // namespace

void FacilityBarn::Awake() {
  Facility::Awake();
  looks::RegisterFeedLook();
  CollectLevels();
  if (!trigger) {
    // The barn's own zone: a trigger on the barn's object.
    std::vector<eng::Collider*> cols;
    gameObject()->GetComponents<eng::Collider>(cols);
    for (eng::Collider* c : cols)
      if (c->isTrigger()) {
        trigger = c;
        break;
      }
  }
  eng::Ref<FacilityBarn> self(this);
  barnListener_ = GameMessageProcess::instance()->AddListener(
      [self](const GameMessage& m) {
        if (FacilityBarn* b = self.get()) b->OnBarnMessage(m);
      },
      this);
}

void FacilityBarn::OnDestroy() {
  if (GameMessageProcess* bus = barnListener_ ? GameMessageProcess::Find() : nullptr) bus->RemoveListener(barnListener_);
  barnListener_ = 0;
  Facility::OnDestroy();
}

void FacilityBarn::CollectLevels() {
  if (!levels.empty()) return;
  std::vector<StorageFeedLevel*> found;
  gameObject()->GetComponentsInChildren<StorageFeedLevel>(found, true);
  for (StorageFeedLevel* l : found) levels.push_back(l);
}

int FacilityBarn::CapacityLv() const {
  UserDataManager* udm = Udm();
  const std::optional<UserBarnInfo> rec = udm ? udm->GetBarnInfo(ObjectIndex) : std::nullopt;
  if (!rec) return 0;
  // An edited record must not reach past the bays (or below the first).
  const int bays = std::max(1, static_cast<int>(levels.size()));
  return std::clamp(rec->capacityLv, 1, bays);
}

int FacilityBarn::AmountAt(int lv) const {
  for (int l = lv; l >= 1; --l)
    if (const TableStorageInfo* row = TableDataManager::instance()->GetStorageInfo(ObjectIndex, l)) return row->Amount;
  return 0;
}

float FacilityBarn::RefillTime() const {
  const float base = GameConfigManager::instance()->feedProduceDuration;
  const TableFeedInfo* row =
      TableDataManager::instance()->GetFeedInfo(ObjectIndex, 1);
  return std::max(0.0f, base - (row ? row->RefillTimeReduce : 0.0f));
}

void FacilityBarn::UpdateLabel() {
  textAmount = std::to_string(currentAmount) + "/" + std::to_string(maxAmount);
  if (SignText* t = textAmountLabel.get()) t->Set(textAmount);
}

void FacilityBarn::SetTriggerEnabled(bool on) {
  if (eng::Collider* c = trigger.get()) c->set_enabled(on);
}

// ---------------------------------------------------------------- load and unlock

void FacilityBarn::Load() {
  CollectLevels();
  // The bays know their barn before the base load, which may unlock a free barn at once.
  eng::Ref<FacilityBarn> self(this);
  for (size_t i = 0; i < levels.size(); ++i)
    if (StorageFeedLevel* l = levels[i].get())
      l->SetInfo(this, ObjectIndex, static_cast<int>(i) + 1, feedPrefab,
                 [self](int lv) {
                   if (FacilityBarn* b = self.get()) b->UpgradeStorage(lv);
                 },
                 expRateAnimal);
  Facility::Load();
  SetTriggerEnabled(false);
  if (IsUnlock()) {
    SetInfo();
    SetTriggerEnabled(true);
  }
}

void FacilityBarn::UnlockComplete() {
  Facility::UnlockComplete();
  if (UserDataManager* udm = Udm()) udm->AddBarn(ObjectIndex);
  maxAmount = AmountAt(1);
  UpdateLabel();
  SetInfo();
  Ports::tutorial().Next(kBuildFeedStep);
  if (eng::GameObject* u = unlockState.get())
    if (eng::LegacyAnimation* a = u->GetComponent<eng::LegacyAnimation>()) a->Play();
  eng::Ref<FacilityBarn> self(this);
  GameManager::instance()->Delay(kTriggerDelay, [self] {
    if (FacilityBarn* b = self.get()) b->SetTriggerEnabled(true);
  });
}

void FacilityBarn::SetInfo() {
  CollectLevels();
  UserDataManager* udm = Udm();
  const int capLv = CapacityLv();
  const int paid = udm ? udm->GetBarnUnlockGold(ObjectIndex) : 0;
  maxAmount = AmountAt(capLv);
  if (capLv > 0 && maxAmount <= 0) eng::Log::Warning("Barn " + std::to_string(ObjectIndex) + ": no storage row");
  const float refill = RefillTime();
  UpdateLabel();
  levelActive.clear();
  eng::Ref<FacilityBarn> self(this);
  for (size_t i = 0; i < levels.size(); ++i) {
    StorageFeedLevel* l = levels[i].get();
    if (!l) continue;
    const int idx = static_cast<int>(i);
    if (idx < capLv) {
      l->SetUnLock();
      l->SetFeedInfo(maxAmount, refill);
      levelActive.push_back(l);
    } else if (idx == capLv) {
      l->SetUnLockWait(paid, [self](int gold) {
        if (FacilityBarn* b = self.get()) b->UpdateUnlockGold(gold);
      });
    } else {
      l->SetLock();
    }
  }
}

void FacilityBarn::CheckStorageUnlock() {
  const int capLv = CapacityLv();
  if (capLv <= 0 || capLv >= static_cast<int>(levels.size())) return;
  StorageFeedLevel* l = levels[static_cast<size_t>(capLv)].get();
  if (!l) return;
  // A bay being paid for stays as it is: its own payment keeps it current.
  if (l->IsPaying()) return;
  UserDataManager* udm = Udm();
  eng::Ref<FacilityBarn> self(this);
  l->SetUnLockWait(udm ? udm->GetBarnUnlockGold(ObjectIndex) : 0, [self](int gold) {
    if (FacilityBarn* b = self.get()) b->UpdateUnlockGold(gold);
  });
}

void FacilityBarn::UpgradeStorage(int lv) {
  if (UserDataManager* udm = Udm()) udm->UpgradeBarnCapacity(ObjectIndex, lv);
  SetInfo();
}

void FacilityBarn::UpdateUnlockGold(int gold) {
  if (UserDataManager* udm = Udm()) udm->UpgradeBarnUnlockGold(ObjectIndex, gold);
}

void FacilityBarn::AddAmount(int amount) {
  currentAmount += amount;
  UpdateLabel();
}

void FacilityBarn::UpgradeCapacity() {
  const TableFeedInfo* row =
      TableDataManager::instance()->GetFeedInfo(ObjectIndex, CapacityLv());
  if (row) maxAmount = row->Capacity;
  UpdateLabel();
}

void FacilityBarn::OnBarnMessage(const GameMessage& message) {
  if (message.messageID == MessageDefine::UpgradePlayerLv && IsUnlock()) CheckStorageUnlock();
}

// ---------------------------------------------------------------- carriers

eng::GameObject* FacilityBarn::GetWorkerTarget() const {
  StorageFeedLevel* best = nullptr;
  int most = -1;
  for (const auto& r : levelActive) {
    StorageFeedLevel* l = r.get();
    if (!l) continue;
    const int n = l->GetFeedAmount();
    if (n > most) {
      most = n;
      best = l;
    }
  }
  return best ? best->gameObject() : nullptr;
}

StorageFeedLevel* FacilityBarn::GetNearestFeed(const eng::Vec3& pos) const {
  StorageFeedLevel* best = nullptr;
  float bestD = 1000.0f;
  for (const auto& r : levelActive) {
    StorageFeedLevel* l = r.get();
    if (!l) continue;
    const eng::Vec3 p = l->transform()->position();
    const float dx = p.x - pos.x, dz = p.z - pos.z;
    const float d = std::sqrt(dx * dx + dz * dz);
    if (d < bestD) {
      bestD = d;
      best = l;
    }
  }
  return best;
}

StorageFeedLevel* FacilityBarn::GetNextFeedLevel(const StorageFeedLevel* level) const {
  for (const auto& r : levelActive) {
    StorageFeedLevel* l = r.get();
    if (l && l != level && l->GetFeedAmount() > 0) return l;
  }
  return nullptr;
}

void FacilityBarn::OnTriggerEnter(eng::Collider& other) {
  if (!IsUnlock()) return;
  eng::GameObject* go = other.gameObject();
  FeedCarrier* carrier = go ? go->GetComponent<FeedCarrier>() : nullptr;
  if (!carrier) return;
  if (StorageFeedLevel* bay = GetNearestFeed(carrier->transform()->position())) carrier->GetFeed(bay);
}

void FacilityBarn::OnTriggerExit(eng::Collider& other) {
  eng::GameObject* go = other.gameObject();
  if (FeedCarrier* carrier = go ? go->GetComponent<FeedCarrier>() : nullptr) carrier->StopFeed();
}

}  // namespace farm
