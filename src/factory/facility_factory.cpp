#include "factory/facility_factory.h"

#include <algorithm>
#include <string>

#include "characters/player.h"
#include "core/game_config_manager.h"
#include "core/game_manager.h"
#include "core/game_message_process.h"
#include "core/ports.h"
#include "core/time_manager.h"
#include "data/table_data_manager.h"
#include "data/localize_manager.h"
#include "data/user_data_manager.h"
#include "factory/commerce_math.h"
#include "factory/factory_figures.h"
#include "factory/factory_goods.h"
#include "factory/factory_storage.h"
#include "factory/gold_drop.h"
#include "platform/anim/animator.h"
#include "platform/anim/legacy_animation.h"
#include "platform/core/game_object.h"
#include "platform/core/small_vector.h"
#include "platform/time/time.h"
#include "platform/random/random.h"
#include "stage/looks/sign_text.h"
#include "stage/stage.h"

namespace farm {

namespace {
constexpr float kAutoStartInterval = 0.2f;
constexpr float kCountdownStep = 1.0f;
constexpr float kRepairedTime = 10.0f;   // a saved time past 1000 s was an absolute end time

void Show(const eng::Ref<eng::GameObject>& go, bool on) {
  if (eng::GameObject* g = go.get())
    if (g->activeSelf() != on) g->SetActive(on);
}
UserDataManager* Udm() { return UserDataManager::instance(); }
std::string Text(int id, const char* fallback) {
  const LocalizeManager* lm = LocalizeManager::Find();
  const LanguageType lang = lm ? lm->GetLanguageType() : LanguageType::ENG;
  const TableDataManager* tdm = TableDataManager::Find();
  const LocalizeInfo* row = tdm ? tdm->GetLanguageText(id, lang) : nullptr;
  return row ? row->text : fallback;
}
TableDataManager* Tdm() { return TableDataManager::instance(); }
}  // namespace

// ================================================================ the counter

void FactoryInventory::OnDestroy() {}

Stage* FactoryInventory::GetStage() const {
  FacilityFactory* f = factory.get();
  return f ? f->GetStage() : nullptr;
}

void FactoryInventory::SetGauge(float degrees) {
  gaugeArc = std::clamp(degrees, 0.0f, 360.0f);
  if (eng::GameObject* g = circleGauge.get()) {
    const float s = 0.25f + 0.75f * gaugeArc / 360.0f;
    g->transform()->setLocalScale(eng::Vec3(s, 1, s));
  }
}

void FactoryInventory::RefreshLabels() {
  if (SignText* t = textAmount.get()) t->Set(IsCreateEnable() ? std::string() : Text(kMaxText, "MAX"));
  if (SignText* t = textGoldAmount.get()) {
    t->Set(totalPrice > 0 ? "+" + std::to_string(totalPrice) : std::string());
  }
  Show(sellAlert, !productAllocList.empty());
}

void FactoryInventory::ClearGoods() {
  for (auto* list : {&productAllocList, &assembleCompleteList})
    for (const auto& r : *list)
      if (Product* p = r.get()) eng::Destroy(p->gameObject());
  productAllocList.clear();
  assembleCompleteList.clear();
  currentSlotIndex = 0;
  totalPrice = 0;
}

void FactoryInventory::Load(FacilityFactory* f, int index) {
  factory = f;
  linkFactoryIndex = index;
  const TableFactoryUpgradeInfo* row = Tdm()->GetFactoryUpgradeInfo(index, 1);
  maxAmount = row ? row->Capacity : 0;
  ClearGoods();
  StackInfoNormal* stack = stackInfo.get();
  for (const UserFactoryProductInfo& e : Udm()->GetFactoryProductList(index)) {
    if (!Tdm()->GetItemInfo(e.itemIndex)) continue;
    for (int i = 0; i < e.amount; ++i) {
      const eng::Vec3 at = stack ? stack->GetLocalSlot(static_cast<int>(productAllocList.size())) : eng::Vec3(0);
      Product* p = goods::MakeGood(*gameObject(), e.itemIndex, at);
      if (!p) return;
      productAllocList.push_back(p);
      totalPrice += p->GetPrice();
      ++currentSlotIndex;
    }
  }
  if (static_cast<int>(productAllocList.size()) >= showSellUIAmount) Ports::hud().AddSaleReady(gameObject(), index);
  RefreshLabels();
  if (gameObject()->activeInHierarchy() && !produceCo_) produceCo_ = StartRoutine(ProcessProduce());
  SetGauge(360);
  loaded_ = true;
}

void FactoryInventory::CreateProduct(int productIndex, int amount, const eng::Vec3& pos) {
  if (!Tdm()->GetItemInfo(productIndex)) return;
  const eng::Vec3 local = transform()->InverseTransformPoint(pos);
  for (int i = 0; i < amount; ++i)
    if (Product* p = goods::MakeGood(*gameObject(), productIndex, local)) assembleCompleteList.push_back(p);
}

void FactoryInventory::AddProduct(Product* product) {
  arriving_ = std::max(0, arriving_ - 1);
  if (!product) return;
  product->transform()->SetParent(transform(), true);
  assembleCompleteList.push_back(product);
}

eng::Routine FactoryInventory::ProcessProduce() {
  const GameConfigManager* cfg = GameConfigManager::instance();
  const double start = TimeManager::instance()->GetScaledGameTime();
  while (TimeManager::instance()->GetScaledGameTime() - start < cfg->productToInventoryInterval) co_await eng::NextFrame{};
  eng::Ref<FactoryInventory> self(this);
  while (true) {
    if (!assembleCompleteList.empty()) {
      eng::Ref<Product> ref = assembleCompleteList.front();
      assembleCompleteList.erase(assembleCompleteList.begin());
      if (Product* p = ref.get()) {
        StackInfoNormal* stack = stackInfo.get();
        const eng::Vec3 to = stack ? stack->GetLocalSlot(currentSlotIndex) : eng::Vec3(0, 0.3f * currentSlotIndex, 0);
        ++currentSlotIndex;
        ++flying_;
        p->Throw(to, cfg->productToInventoryDuration, [self, ref] {
          FactoryInventory* inv = self.get();
          if (!inv) return;
          --inv->flying_;
          Product* q = ref.get();
          if (!q) return;
          inv->productAllocList.push_back(ref);
          inv->totalPrice += q->GetPrice();
          inv->RefreshLabels();
          Ports::tutorial().SetTutorialSellReady();
          if (static_cast<int>(inv->productAllocList.size()) >= inv->showSellUIAmount)
            Ports::hud().AddSaleReady(inv->gameObject(), inv->linkFactoryIndex);
          inv->AddProductComplete();
        });
      }
    }
    co_await eng::NextFrame{};
  }
}

void FactoryInventory::TakeOff(Product* product) {
  auto it = std::find(productAllocList.begin(), productAllocList.end(), eng::Ref<Product>(product));
  if (it == productAllocList.end()) return;
  productAllocList.erase(it);
  totalPrice = std::max<int64_t>(0, totalPrice - product->GetPrice());
  // Taken one by one: the save loses one good, never the whole item's entry.
  Udm()->UseFactoryProduct(linkFactoryIndex, product->GetIndex(), 1);
  RefreshLabels();
}

eng::Vec3 FactoryInventory::RandomGoldPoint() const {
  eng::GameObject* area = goldThrowArea.get();
  if (!area) return transform()->position();
  const eng::Vec3 c = area->transform()->position();
  const eng::Vec3 s = area->transform()->localScale();
  return c + eng::Vec3(eng::Random::Range(-s.x * 0.5f, s.x * 0.5f), 0, eng::Random::Range(-s.z * 0.5f, s.z * 0.5f));
}

void FactoryInventory::RingBellPose(Action finish) {
  constexpr float kPose = 1.0f;
  eng::GameObject* go = Ports::player().Object();
  Player* p = go ? go->GetComponent<Player>() : nullptr;
  eng::Ref<Player> ref(p);
  if (p) {
    p->SetMoveStop(true);
    if (eng::Animator* a = p->animator.get()) {
      a->SetBool("StateMove", false);
      a->Play("Sell");
    }
  }
  GameManager::instance()->Delay(kPose, [ref, finish = std::move(finish)] {
    if (Player* me = ref.get()) {
      me->SetMoveStop(false);
      if (eng::Animator* a = me->animator.get()) a->Play("Stand");
    }
    if (finish) finish();
  });
}

// ================================================================ the factory

void FacilityFactory::Awake() {
  Facility::Awake();
  eng::Ref<FacilityFactory> self(this);
  factoryListener_ = GameMessageProcess::instance()->AddListener(
      [self](const GameMessage& m) {
        if (FacilityFactory* f = self.get()) f->OnFactoryMessage(m);
      },
      this);
}

void FacilityFactory::OnDestroy() {
  if (GameMessageProcess* bus = factoryListener_ ? GameMessageProcess::Find() : nullptr) bus->RemoveListener(factoryListener_);
  factoryListener_ = 0;
  Facility::OnDestroy();
}

void FacilityFactory::ShowParts(int lv) {
  for (size_t i = 0; i < factoryParts.size(); ++i) Show(factoryParts[i], static_cast<int>(i) < lv);
}

void FacilityFactory::CheckUpdateLevel() {
  factoryLv = Tdm()->GetFactoryLv(ObjectIndex, Udm()->Lv());
  ShowParts(std::max(1, factoryLv));
}

void FacilityFactory::Load() {
  if (Stage* s = GetStage()) s->facilityFactory = this;
  Facility::Load();
  assemblyList.clear();
  for (const UserFactoryAssembleInfo& a : Udm()->GetFactoryAssembleList(ObjectIndex)) {
    if (!Tdm()->GetAssemblyInfo(a.index)) continue;
    assemblyList.push_back({a.index, a.remainTime > 1000.0f ? kRepairedTime : std::max(0.0f, a.remainTime)});
  }
  managerCount_ = Udm()->GetFactoryManagerCount(ObjectIndex);
  if (FactoryActivation* a = activation.get()) a->SetManagers(managerCount_);
  if (!IsUnlock()) {
    ShowParts(1);
    return;
  }
  CheckUpdateLevel();
  if (FactoryInventory* inv = inventory.get()) inv->Load(this, ObjectIndex);
  if (FactoryStorage* st = storage.get()) st->Load(this, ObjectIndex);
  SetWorking(running());
}

void FacilityFactory::UnlockComplete() {
  Facility::UnlockComplete();
  Udm()->AddFactory(ObjectIndex);
  if (FactoryInventory* inv = inventory.get()) inv->Load(this, ObjectIndex);
  if (FactoryStorage* st = storage.get()) st->Load(this, ObjectIndex);
  CheckUpdateLevel();
  Ports::tutorial().Next(kTutorialBuildFactory);
  if (eng::GameObject* u = unlockState.get())
    if (eng::LegacyAnimation* a = u->GetComponent<eng::LegacyAnimation>()) a->Play();
  unlockFlag = true;
  eng::Ref<FacilityFactory> self(this);
  GameManager::instance()->Delay(1.0f, [self] {
    if (FacilityFactory* f = self.get()) f->unlockFlag = false;
  });
}

void FacilityFactory::OnFactoryMessage(const GameMessage& message) {
  if (message.messageID == MessageDefine::UpgradePlayerLv && IsUnlock()) CheckUpdateLevel();
}

float FacilityFactory::CheckAssembleProduct(int assembleIndex) const {
  for (const FactoryAssemblyInfo& a : assemblyList)
    if (a.assemblyIndex == assembleIndex) return a.remainTime;
  return -1;
}

bool FacilityFactory::HasMaterials(const TableAssemlyInfo& info) const {
  for (const auto& [item, amount] : commerce::NeedsPerItem(info))
    if (Udm()->GetFactoryMatAmount(ObjectIndex, item) < amount) return false;
  return true;
}

bool FacilityFactory::AssembleProduct(const TableAssemlyInfo& info) {
  // One run of a recipe at a time, and never without its materials.
  if (CheckAssembleProduct(info.Index) >= 0 || !HasMaterials(info)) return false;
  assemblyList.push_back({info.Index, static_cast<float>(info.Duration)});
  Udm()->AddFactoryAssemble(ObjectIndex, info.Index, static_cast<float>(info.Duration));
  for (const auto& [item, amount] : commerce::NeedsPerItem(info)) Udm()->UseFactoryMat(ObjectIndex, item, amount);
  if (FactoryStorage* st = storage.get()) {
    eng::GameObject* enter = materialEnterPos.get();
    st->GetMaterial(enter ? enter->transform()->position() : transform()->position(), info);
  }
  SetWorking(true);
  return true;
}

void FacilityFactory::AutoStart() {
  FactoryStorage* st = storage.get();
  if (!st || !st->IsIdle()) return;
  const TableAssemlyInfo* best = nullptr;
  int bestPrice = -1;
  for (const TableFactoryInfo* row : Tdm()->GetFactoryProduceList(ObjectIndex)) {
    const std::optional<UserStageObjectInfo> opener = Udm()->GetStageObjectInfo(row->UnlockFacility);
    if (!opener || opener->state != 1) continue;
    if (Udm()->IsAssembleManual(ObjectIndex, row->AssemblyIndex)) continue;
    const TableAssemlyInfo* info = Tdm()->GetAssemblyInfo(row->AssemblyIndex);
    if (!info || CheckAssembleProduct(info->Index) >= 0 || !HasMaterials(*info)) continue;
    const TableItemInfo* item = Tdm()->GetItemInfo(info->ProductIndex);
    if (!item) continue;
    if (item->Price > bestPrice) {
      bestPrice = item->Price;
      best = info;
    }
  }
  if (!best) return;
  AssembleProduct(*best);
  Ports::popup().UpdateFacilityFactory(ObjectIndex);
}

void FacilityFactory::Countdown(float step) {
  FactoryInventory* inv = inventory.get();
  eng::SmallVector<int, 8> finished;  // in place: runs finish all through play
  for (FactoryAssemblyInfo& a : assemblyList) {
    a.remainTime = std::max(0.0f, a.remainTime - step);
    Udm()->UpdateFactoryAssembleTime(ObjectIndex, a.assemblyIndex, a.remainTime);
    if (a.remainTime <= 0 && inv && inv->IsCreateEnable()) finished.push_back(a.assemblyIndex);
  }
  // Finished runs leave the list after the walk, never during it.
  for (int index : finished) {
    auto it = std::find_if(assemblyList.begin(), assemblyList.end(),
                           [&](const FactoryAssemblyInfo& a) { return a.assemblyIndex == index; });
    if (it == assemblyList.end()) continue;
    const FactoryAssemblyInfo done = *it;
    assemblyList.erase(it);
    Udm()->RemoveFactoryAssemble(ObjectIndex, index);
    Produce(done);
  }
  if (!finished.empty() && assemblyList.empty()) SetWorking(false);
}

void FacilityFactory::Produce(const FactoryAssemblyInfo& assembly) {
  const TableAssemlyInfo* info = Tdm()->GetAssemblyInfo(assembly.assemblyIndex);
  if (!info) return;
  Udm()->AddFactoryProduct(ObjectIndex, info->ProductIndex, info->ProductAmount);
  if (GoldThrowManager* m = GoldThrowManager::Find()) m->goodsMade += info->ProductAmount;
  FactoryInventory* inv = inventory.get();
  if (!inv || !Tdm()->GetItemInfo(info->ProductIndex)) return;
  if (FactoryConveyor* belt = conveyor.get()) {
    eng::Ref<FactoryInventory> counter(inv);
    for (int i = 0; i < info->ProductAmount; ++i) {
      Product* p = goods::MakeGood(*gameObject(), info->ProductIndex, eng::Vec3(0));
      if (!p) break;
      inv->ExpectProduct();
      eng::Ref<Product> ref(p);
      belt->StartMove(p, [counter, ref] {
        if (FactoryInventory* c = counter.get()) c->AddProduct(ref.get());
      });
    }
    return;
  }
  eng::GameObject* at = productCompletePos.get();
  inv->CreateProduct(info->ProductIndex, info->ProductAmount, at ? at->transform()->position() : transform()->position());
}

void FacilityFactory::SetWorking(bool on) {
  if (!on) spin_ = 0;
  if (FactoryActivation* a = activation.get()) a->Active(on);
  for (const auto& r : movingParts)
    if (eng::GameObject* g = r.get())
      if (eng::LegacyAnimation* a = g->GetComponent<eng::LegacyAnimation>()) {
        if (on) a->Play();
        else a->Stop();
      }
}

void FacilityFactory::Update() {
  if (!IsUnlock()) return;
  const float dt = eng::Time::deltaTime;
  updateTime += dt;
  if (updateTime >= kAutoStartInterval) {
    updateTime = 0;
    AutoStart();
  }
  updateTimeAssemble += dt;
  if (updateTimeAssemble >= kCountdownStep) {
    updateTimeAssemble -= kCountdownStep;
    Countdown(kCountdownStep);
  }
  // The lines turn while something runs; the gauge shows the first run's progress.
  if (running()) {
    spin_ += dt * 180.0f;
    const eng::Quat turn = eng::math::Euler(eng::Vec3(spin_, 0, 0));  // one turn for all its parts
    for (const auto& r : movingParts)
      if (eng::GameObject* g = r.get()) g->transform()->setLocalRotation(turn);
  }
  if (eng::GameObject* g = timerGauge.get()) {
    float fill = 0;
    if (running()) {
      const TableAssemlyInfo* info = Tdm()->GetAssemblyInfo(assemblyList.front().assemblyIndex);
      const float total = info && info->Duration > 0 ? static_cast<float>(info->Duration) : 1.0f;
      fill = std::clamp(1.0f - (assemblyList.front().remainTime - updateTimeAssemble) / total, 0.0f, 1.0f);
    }
    g->transform()->setLocalScale(eng::Vec3(std::max(0.02f, fill), 1, 1));
  }
}

void FacilityFactory::OpenPopup() {
  if (!unlockFlag) Ports::popup().OpenFacilityFactory(this, ObjectIndex);
}

void FacilityFactory::ClosePopup() { Ports::popup().CloseFacilityFactory(); }

void FacilityFactory::UpgradeCapacity() {
  if (FactoryStorage* st = storage.get()) st->UpgradeCapacity();
}

FactoryOffer FacilityFactory::GetCapacityOffer() const {
  FactoryOffer o;
  const int lv = Udm()->GetFactoryCapacityLv(ObjectIndex);
  o.level = lv;
  // What the storage holds now (it keeps an edited level within its bays).
  if (FactoryStorage* st = storage.get(); st && st->loaded()) o.value = st->maxAmount;
  else if (const TableStorageInfo* now = Tdm()->GetStorageInfo(ObjectIndex, lv)) o.value = now->Amount;
  if (!IsUnlock()) return o;
  // The storage must have that bay, and its player level must be reached, as on its pad.
  const TableFactoryUpgradeInfo* next = Tdm()->GetFactoryUpgradeInfo(ObjectIndex, lv + 1);
  const TableStorageInfo* bay = Tdm()->GetStorageInfo(ObjectIndex, lv + 1);
  if (next && bay && bay->PlayerLv <= Udm()->Lv()) {
    o.available = true;
    o.price = std::max(0, next->CapacityPrice);
  }
  return o;
}

FactoryOffer FacilityFactory::GetManagerOffer() const {
  FactoryOffer o;
  const int m = Udm()->GetFactoryManagerCount(ObjectIndex);
  o.level = m;
  o.value = m;
  if (!IsUnlock()) return o;
  const TableFactoryUpgradeInfo* next = Tdm()->GetFactoryUpgradeInfo(ObjectIndex, m + 1);
  if (next && next->HirePrice > 0) {
    o.available = true;
    o.price = next->HirePrice;
  }
  return o;
}

namespace {
// Charges `price` when the purse holds it; the HUD shakes otherwise.
bool Charge(int price) {
  UserDataManager* udm = Udm();
  if (udm->Gold() < price) {
    Ports::hud().GoldNotEnough();
    return false;
  }
  udm->UseGold(price);
  Ports::hud().SetGold(udm->Gold());
  return true;
}
}  // namespace

bool FacilityFactory::BuyCapacity() {
  const FactoryOffer o = GetCapacityOffer();
  FactoryStorage* st = storage.get();
  if (!o.available || !st || !Charge(o.price)) return false;
  st->UpgradeStorage(o.level + 1);
  UpgradeCapacity();
  return true;
}

bool FacilityFactory::HireManager() {
  const FactoryOffer o = GetManagerOffer();
  if (!o.available || !Charge(o.price)) return false;
  Udm()->AddFactoryManager(ObjectIndex);
  managerCount_ = Udm()->GetFactoryManagerCount(ObjectIndex);
  if (FactoryActivation* a = activation.get()) a->SetManagers(managerCount_);
  return true;
}

eng::GameObject* FacilityFactory::GetStorageTarget() const {
  FactoryStorage* st = storage.get();
  return st ? st->GetTutorialTarget() : nullptr;
}

eng::GameObject* FacilityFactory::GetSellTarget() const {
  FactoryInventory* inv = inventory.get();
  return inv ? inv->sellPoint.get() : nullptr;
}

}  // namespace farm
