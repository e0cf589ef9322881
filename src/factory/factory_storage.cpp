#include "factory/factory_storage.h"

#include <algorithm>
#include <string>

#include "characters/player_base.h"
#include "core/animation_curve_manager.h"
#include "core/game_config_manager.h"
#include "core/game_message_process.h"
#include "core/ports.h"
#include "data/table_data_manager.h"
#include "data/user_data_manager.h"
#include "factory/commerce_math.h"
#include "factory/facility_factory.h"
#include "factory/factory_goods.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "stage/looks/sign_text.h"
#include "stage/stage.h"
#include "stage/storage_factory_level.h"

namespace farm {

void FactoryStorage::Awake() { CollectLevels(); }

void FactoryStorage::OnDestroy() {
  if (GameMessageProcess* bus = listener_ ? GameMessageProcess::Find() : nullptr) bus->RemoveListener(listener_);
  listener_ = 0;
}

void FactoryStorage::CollectLevels() {
  if (!levels.empty()) return;
  std::vector<StorageFactoryLevel*> found;
  gameObject()->GetComponentsInChildren<StorageFactoryLevel>(found, true);
  for (StorageFactoryLevel* l : found) levels.push_back(l);
}

int FactoryStorage::CapacityLv() const {
  const int bays = std::max(1, static_cast<int>(levels.size()));
  return std::clamp(UserDataManager::instance()->GetFactoryCapacityLv(linkFactoryIndex), 1, bays);
}

int FactoryStorage::AmountAt(int lv) const {
  for (int l = lv; l >= 1; --l)
    if (const TableStorageInfo* row = TableDataManager::instance()->GetStorageInfo(linkFactoryIndex, l)) return row->Amount;
  return 0;
}

eng::Vec3 FactoryStorage::LocalSlot(int index) const {
  StorageFactoryLevel* l = currentLevel.get();
  if (!l) return eng::Vec3(0, 0.2f * index, 0);
  return transform()->InverseTransformPoint(l->GetSlotWorld(index));
}

void FactoryStorage::UpdateLabel() {
  if (SignText* t = textAmount.get()) t->Set(std::to_string(count()) + "/" + std::to_string(maxAmount));
}

void FactoryStorage::Load(FacilityFactory* f, int index) {
  CollectLevels();
  factory = f;
  linkFactoryIndex = index;
  if (!listener_) {
    eng::Ref<FactoryStorage> self(this);
    listener_ = GameMessageProcess::instance()->AddListener(
        [self](const GameMessage& m) {
          if (FactoryStorage* s = self.get()) s->OnMessage(m);
        },
        this);
  }
  const int lv = CapacityLv();
  maxAmount = AmountAt(lv);
  eng::Ref<FactoryStorage> self(this);
  const float rate = f ? f->GetExpRateAnimal() : 1.0f;
  for (size_t b = 0; b < levels.size(); ++b)
    if (StorageFactoryLevel* l = levels[b].get()) {
      // A pallet holds a wider, lower pile than the default layout, so a full bay stays in view.
      l->stackInfo.rows = 3;
      l->stackInfo.columns = 3;
      l->stackInfo.rowGap = l->stackInfo.columnGap = 0.42f;
      l->stackInfo.layerGap = 0.32f;
      l->SetInfo(index, static_cast<int>(b) + 1,
                 [self](int bought) {
                   if (FactoryStorage* s = self.get()) s->UpgradeStorage(bought);
                 },
                 rate);
    }
  LayBays(lv);
  // A second load (the purchase after a load) must not pile the save twice.
  for (const auto& r : materialAllocList)
    if (ProductItem* p = r.get()) eng::Destroy(p->gameObject());
  materialAllocList.clear();
  TableDataManager* tdm = TableDataManager::instance();
  Stage* stage = f ? f->GetStage() : nullptr;
  for (const UserFactoryMatInfo& m : UserDataManager::instance()->GetFactoryMatList(index)) {
    if (!tdm->GetItemInfo(m.itemIndex)) continue;
    for (int i = 0; i < m.amount; ++i) {
      StoredMaterial* s = goods::MakeMaterial(*gameObject(), m.itemIndex, stage, LocalSlot(count()));
      materialAllocList.push_back(s);
    }
  }
  for (const auto& r : rangeUI)
    if (eng::GameObject* g = r.get()) g->SetActive(false);
  UpdateLabel();
  loaded_ = true;
}

void FactoryStorage::LayBays(int lv) {
  const int paid = UserDataManager::instance()->GetFactoryCapacityGold(linkFactoryIndex);
  eng::Ref<FactoryStorage> self(this);
  for (size_t i = 0; i < levels.size(); ++i) {
    StorageFactoryLevel* l = levels[i].get();
    if (!l) continue;
    const int b = static_cast<int>(i);
    if (b < lv) {
      l->SetUnLock();
      currentLevel = l;
    } else if (b == lv) {
      if (!l->IsPaying())
        l->SetUnLockWait(paid, [self](int gold) {
          if (FactoryStorage* s = self.get()) s->UpdateUnlockGold(gold);
        });
    } else {
      l->SetLock();
    }
  }
}

void FactoryStorage::Relay() {
  for (size_t i = 0; i < materialAllocList.size(); ++i)
    if (ProductItem* p = materialAllocList[i].get()) p->transform()->setLocalPosition(LocalSlot(static_cast<int>(i)));
}

void FactoryStorage::UpgradeCapacity() {
  maxAmount = AmountAt(CapacityLv());
  UpdateLabel();
}

bool FactoryStorage::CheckStage(const Stage* stage) const {
  FacilityFactory* f = factory.get();
  return f && stage && f->GetStage() == stage;
}

bool FactoryStorage::AddMaterial(ProductItem* item, Action finish) {
  if (!item || !loaded_ || count() >= maxAmount) return false;
  UserDataManager::instance()->AddFactoryMat(linkFactoryIndex, item->GetItemIndex(), 1);
  materialAllocList.push_back(item);
  UpdateLabel();
  goods::CollidersOff(*item->gameObject());
  eng::Transform* t = item->transform();
  t->SetParent(transform(), true);
  CarryFlight flight(t->localPosition(), LocalSlot(count() - 1), GameConfigManager::instance()->productPutDuration,
                     &AnimationCurveManager::instance()->playerToFactory);
  eng::Ref<FactoryStorage> self(this);
  eng::Ref<ProductItem> product(item);
  // Only while it is still in the pile (an assembly may take it on the way).
  auto mine = [self, product] {
    FactoryStorage* s = self.get();
    return s && std::find(s->materialAllocList.begin(), s->materialAllocList.end(), product) != s->materialAllocList.end();
  };
  StartRoutine(FlyCarried(product, std::move(flight), mine, [self, finish = std::move(finish)] {
    if (FactoryStorage* s = self.get())
      if (FacilityFactory* f = s->factory.get()) Ports::popup().UpdateFacilityFactory(f->GetObjectIndex());
    if (finish) finish();
  }));
  return true;
}

void FactoryStorage::GetMaterial(const eng::Vec3& targetPoint, const TableAssemlyInfo& info) {
  std::pair<int, int> need[] = {{info.Material01, info.Material01Amount},
                                {info.Material02, info.Material02Amount},
                                {info.Material03, info.Material03Amount}};
  const GameConfigManager* cfg = GameConfigManager::instance();
  eng::GameObject* machineSpace = transform()->parent() ? transform()->parent()->gameObject() : gameObject();
  int k = 0;
  for (int i = count() - 1; i >= 0; --i) {
    ProductItem* p = materialAllocList[static_cast<size_t>(i)].get();
    if (!p) {
      materialAllocList.erase(materialAllocList.begin() + i);
      continue;
    }
    auto n = std::find_if(std::begin(need), std::end(need),
                          [&](const auto& e) { return e.first > 0 && e.second > 0 && e.first == p->GetItemIndex(); });
    if (n == std::end(need)) continue;
    --n->second;
    materialAllocList.erase(materialAllocList.begin() + i);
    eng::Transform* t = p->transform();
    t->SetParent(machineSpace->transform(), true);
    const eng::Vec3 to = machineSpace->transform()->InverseTransformPoint(targetPoint);
    CarryFlight flight(t->localPosition(), to, cfg->materialToFactoryDuration,
                       &AnimationCurveManager::instance()->storageToFactoryHeight);
    eng::Ref<ProductItem> item(p);
    const double wait = cfg->materialToFactoryInterval * k++;
    StartRoutine([](eng::Ref<ProductItem> item, CarryFlight flight, double wait) -> eng::Routine {
      if (wait > 0) co_await eng::WaitSeconds(wait);
      co_await FlyCarried(item, std::move(flight), KeepAlways{}, [item] {
        if (ProductItem* q = item.get()) eng::Destroy(q->gameObject());
      });
    }(item, std::move(flight), wait));
  }
  Relay();
  UpdateLabel();
}

bool FactoryStorage::IsIdle() const {
  if (count() >= maxAmount) return true;
  for (const auto& r : contactPlayer)
    if (PlayerBase* p = r.get())
      if (p->GetAnimalProductAmount() > 0) return false;
  return true;
}

void FactoryStorage::CollectPlayerProduct(PlayerBase* carrier) {
  if (carrier) carrier->StartThrowProduct(this, true);
}

void FactoryStorage::UpgradeStorage(int lv) {
  UserDataManager::instance()->UpgradeFactoryCapacityLv(linkFactoryIndex, lv);
  const int saved = CapacityLv();
  maxAmount = AmountAt(saved);
  UpdateLabel();
  LayBays(saved);
  Relay();
}

void FactoryStorage::UpdateUnlockGold(int gold) {
  UserDataManager::instance()->UpgradeFactoryCapacityUnlockGold(linkFactoryIndex, gold);
}

void FactoryStorage::OnMessage(const GameMessage& message) {
  if (message.messageID == MessageDefine::PlayerProductMax) {
    for (const auto& r : rangeUI)
      if (eng::GameObject* g = r.get()) g->SetActive(message.param1 != 0);
  } else if (message.messageID == MessageDefine::UpgradePlayerLv && loaded_) {
    LayBays(CapacityLv());
  }
}

eng::GameObject* FactoryStorage::GetTutorialTarget() const {
  StorageFactoryLevel* l = levels.empty() ? nullptr : levels.front().get();
  return l ? l->gameObject() : gameObject();
}

void FactoryStorage::OnTriggerEnter(eng::Collider& other) {
  eng::GameObject* go = other.gameObject();
  PlayerBase* carrier = go ? go->GetComponent<PlayerBase>() : nullptr;
  if (!carrier || !loaded_) return;
  eng::Ref<PlayerBase> ref(carrier);
  if (std::find(contactPlayer.begin(), contactPlayer.end(), ref) == contactPlayer.end()) contactPlayer.push_back(ref);
  carrier->StartThrowProduct(this, false);
}

void FactoryStorage::OnTriggerExit(eng::Collider& other) {
  eng::GameObject* go = other.gameObject();
  PlayerBase* carrier = go ? go->GetComponent<PlayerBase>() : nullptr;
  if (!carrier) return;
  carrier->OnStopThrowProduct();
  contactPlayer.erase(std::remove(contactPlayer.begin(), contactPlayer.end(), eng::Ref<PlayerBase>(carrier)),
                      contactPlayer.end());
}

}  // namespace farm
