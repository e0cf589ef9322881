#include "factory/factory_store.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/game_config_manager.h"
#include "core/game_manager.h"
#include "core/ports.h"
#include "data/table_data_manager.h"
#include "data/table_enums.h"
#include "data/user_data_manager.h"
#include "factory/commerce_math.h"
#include "factory/factory_goods.h"
#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/core/prefab.h"
#include "platform/time/time.h"
#include "platform/random/random.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/model_motion.h"
#include "services/analytics.h"
#include "services/quillmoor_event.h"
#include "stage/stage_manager.h"

namespace farm {

namespace {
constexpr float kContactTime = 0.5f;
constexpr float kRequestInterval = 0.5f;
constexpr int kTutorialSellProduct = 8;

float Ground(const eng::Vec3& a, const eng::Vec3& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}
eng::Vec3 At(const eng::Ref<eng::GameObject>& g, const eng::Vec3& fallback) {
  eng::GameObject* go = g.get();
  return go ? go->transform()->position() : fallback;
}
}  // namespace

// ================================================================ a customer

// Drawn once: a customer keeps its pace of chatter.
void Customer::Awake() { dialogRefreshTime = Ports::dialog().CustomerWaitInterval(); }

void Customer::OnDestroy() {
  if (speaking) Ports::hud().HideSpeech(gameObject());
}

void Customer::ShowDialog(int category) {
  const NPCDialogInfo* row = Ports::dialog().DrawLine(static_cast<int>(DialogTargetType::Customer), category);
  if (!row) return;
  eng::Ref<Customer> self(this);
  speaking = Ports::hud().ShowSpeech(gameObject(), row->DialogLocalize, "", [self] {
    if (Customer* c = self.get()) c->speaking = false;
  });
}

void Customer::Play(const char* state) {
  if (eng::Animator* a = gameObject()->GetComponent<eng::Animator>()) a->Play(state);
}

void Customer::PlayIdle() {
  static const char* kIdle[] = {"Idle0", "Idle1", "Idle2", "Idle3", "Idle4"};
  Play(kIdle[eng::Random::Range(0, 5)]);
}

void Customer::SetInfo(FactoryInventory* inv, int /*index*/, int count, const CustomerSetting& setting) {
  inventory = inv;
  buyCount = count;
  initPos = transform()->position();
  moveSpeedWait = setting.moveSpeedWait;
  moveSpeedBuy = setting.moveSpeedBuy;
}

void Customer::Face(const eng::Vec3& p) {
  const eng::Vec3 here = transform()->position();
  const eng::Vec3 d(p.x - here.x, 0, p.z - here.z);
  if (d.x * d.x + d.z * d.z > 1e-6f) transform()->setRotation(eng::math::YawRotation(d));
}

void Customer::MoveStart(bool enter, const eng::Vec3& target, Action arrive) {
  moveTarget = target;
  currentMoveSpeed = moveSpeedWait;
  currentState = enter ? State::enterMove : State::waitMove;
  arriveCallback = std::move(arrive);
  isMove = true;
  Play("Run");
}

void Customer::StartBuy(const eng::Vec3& target, const eng::Vec3& goldPoint, const std::vector<eng::Vec3>& pass,
                        std::function<void(Customer*)> finish) {
  moveTarget = target;
  currentMoveSpeed = moveSpeedBuy;
  Face(target);
  currentState = State::buyMove;
  goldTarget = goldPoint;
  for (const eng::Vec3& p : pass) passPoint.push_back(p);
  buyFinish = std::move(finish);
  isMove = true;
  Play("Run");
}

void Customer::SetProduct(std::span<const eng::Ref<Product>> list) {
  buyList.clear();
  for (const auto& r : list) buyList.push_back(r);
  int64_t total = 0;
  for (const auto& r : buyList)
    if (Product* p = r.get()) total += p->GetPrice();
  owed_ = commerce::SaturatedTotal(total);
  if (owed_ > 0)
    if (GoldThrowManager* m = GoldThrowManager::Find()) m->Track(this, this);
}

int Customer::TakeUnpaid() {
  const int o = owed_;
  owed_ = 0;
  return o;
}

void Customer::Update() {
  if (currentState == State::wait || currentState == State::waitMove) {
    dialogCheckTime += eng::Time::deltaTime;
    if (dialogCheckTime >= dialogRefreshTime) {
      dialogCheckTime = 0;
      ShowDialog(static_cast<int>(DialogCategory::Idle));
    }
  }
  if (!isMove) return;
  const eng::Vec3 here = transform()->position();
  const eng::Vec3 d(moveTarget.x - here.x, 0, moveTarget.z - here.z);
  const float dist = std::sqrt(d.x * d.x + d.z * d.z);
  if (dist < 0.1f) {
    Arrive();
    return;
  }
  const float step = std::min(dist, currentMoveSpeed * eng::Time::deltaTime);
  transform()->setPosition(here + d / dist * step);
}

void Customer::Arrive() {
  switch (currentState) {
    case State::enterMove:
    case State::waitMove: {
      currentState = State::wait;
      isMove = false;
      PlayIdle();
      if (arriveCallback) {
        Action a = arriveCallback;
        a();
      }
      break;
    }
    case State::buyMove:
      isMove = false;
      Play("Stand_Pickup");
      currentState = State::buyWait;
      BuyFinish();
      break;
    case State::exit: NextExit(); break;
    default: isMove = false; break;
  }
}

void Customer::NextExit() {
  if (passPoint.empty()) {
    // Each good on its own, so it goes back to its pool rather than down with its customer.
    for (const auto& r : buyList)
      if (Product* p = r.get()) eng::Destroy(p->gameObject());
    eng::Destroy(gameObject());
    return;
  }
  moveTarget = passPoint.front();
  passPoint.erase(passPoint.begin());
  currentState = State::exit;
  currentMoveSpeed = moveSpeedBuy;
  Face(moveTarget);
  isMove = true;
  Play("Run_Pickup");
}

void Customer::BuyFinish() {
  const GameConfigManager* cfg = GameConfigManager::instance();
  eng::GameObject* h = hand.get();
  eng::Ref<Customer> self(this);
  landed_ = 0;
  const int n = static_cast<int>(buyList.size());
  auto paid = [self, n] {
    Customer* c = self.get();
    if (!c) return;
    const int total = c->TakeUnpaid();
    const eng::Vec3 from = c->transform()->position() + eng::Vec3(0, 1.2f, 0);
    if (GoldThrowManager* m = GoldThrowManager::Find()) {
      m->ThrowGold(from, c->goldTarget, total);
      ++m->sales;
    }
    Ports::mission().UpdateMissionRecord(static_cast<int>(MissionType::SELL), n, 0, 0);
    c->ShowDialog(static_cast<int>(DialogCategory::Buy));
    GameManager::instance()->Delay(c->buyWaitTime, [self] {
      Customer* me = self.get();
      if (!me) return;
      std::function<void(Customer*)> done = std::move(me->buyFinish);
      me->buyFinish = nullptr;
      me->NextExit();
      if (done) done(me);
    });
  };
  if (n == 0 || !h) {
    paid();
    return;
  }
  for (int i = 0; i < n; ++i) {
    Product* p = buyList[static_cast<size_t>(i)].get();
    if (!p) {
      if (++landed_ == n) paid();
      continue;
    }
    p->transform()->SetParent(h->transform(), true);
    p->Throw(eng::Vec3(0, 0.3f * i, 0), cfg->productToCustumerDuration, [self, n, paid] {
      Customer* c = self.get();
      if (c && ++c->landed_ == n) paid();
    });
  }
}

// ================================================================ the store

void FactoryStorePeople::BuildPlaces() {
  customerWaitPosList.clear();
  eng::GameObject* w = customerWaitPos.get();
  const eng::Vec3 head = w ? w->transform()->position() : transform()->position();
  eng::Vec3 fwd = w ? w->transform()->forward() : eng::Vec3(0, 0, -1);
  fwd.y = 0;
  const int n = std::max(1, customerSetting.customerMaxAmount);
  for (int i = 0; i < n; ++i) customerWaitPosList.push_back(head + fwd * (queueSpacing * static_cast<float>(i)));
  customerExitPosList = {At(customerExitPos1, head), At(customerExitPos2, head)};
}

eng::Vec3 FactoryStorePeople::QueuePlace(int i) const {
  if (customerWaitPosList.empty()) return transform()->position();
  return customerWaitPosList[static_cast<size_t>(commerce::QueuePlace(i, static_cast<int>(customerWaitPosList.size())))];
}

void FactoryStorePeople::Prune() {
  auto dead = [](const eng::Ref<Customer>& c) { return !c; };
  customerList.erase(std::remove_if(customerList.begin(), customerList.end(), dead), customerList.end());
  customerBuyCompleteList.erase(std::remove_if(customerBuyCompleteList.begin(), customerBuyCompleteList.end(), dead),
                                customerBuyCompleteList.end());
}

void FactoryStorePeople::Load(FacilityFactory* f, int index) {
  customerSetting = GameConfigManager::instance()->customerSetting;
  // The largest counter of any store at any level: customers are pooled
  // across the stores.
  handRoom_ = 0;
  if (const TableDataManager* tdm = TableDataManager::Find())
    for (const TableFactoryUpgradeInfo& row : tdm->factoryUpgradeRows())
      handRoom_ = std::max(handRoom_, static_cast<size_t>(std::max(0, row.Capacity)));
  BuildPlaces();
  FactoryInventory::Load(f, index);
  const int goods = static_cast<int>(productAllocList.size());
  for (int i = 0; i < goods; ++i) CheckCreateCustomer();
  if (gameObject()->activeInHierarchy() && !createCo_) createCo_ = StartRoutine(StartCreateCustomer());
}

void FactoryStorePeople::CheckCreateCustomer() {
  if (selling) return;
  const int goods = static_cast<int>(productAllocList.size());
  const int wanted = commerce::WantedCustomers(goods, GameConfigManager::instance()->productAmountPerCustomer);
  const int q = queueLength();
  if (q < wanted && q < customerSetting.customerMaxAmount && (wanted < 10 || eng::Random::Range(0, 100) <= 79))
    CreateCustomer();
}

eng::Routine FactoryStorePeople::StartCreateCustomer() {
  while (true) {
    co_await eng::WaitSeconds(createInterval);
    Prune();
    const int q = queueLength();
    if (customerSetting.customerMaxAmount * 0.5 > q && (eng::Random::Range(0, 100) < 30 || q <= 2)) CreateCustomer();
  }
}

Customer* FactoryStorePeople::CreateCustomer() {
  Prune();
  if (customerWaitPosList.empty()) BuildPlaces();
  eng::GameObject* w = customerWaitPos.get();
  eng::Vec3 fwd = w ? w->transform()->forward() : eng::Vec3(0, 0, -1);
  fwd.y = 0;
  eng::Vec3 spawn = customerWaitPosList.back() + fwd * queueSpacing;
  if (!customerList.empty())
    if (Customer* last = customerList.back().get())
      if (Ground(last->transform()->position(), spawn) < 1.0f) spawn = last->transform()->position() + fwd * queueSpacing;
  Customer* c = people::MakeCustomer(*gameObject(), eng::Random::Range(0, 4));
  if (!c) return nullptr;
  c->transform()->setPosition(spawn);
  c->transform()->setRotation(eng::math::YawRotation(-fwd));
  c->SetInfo(this, linkFactoryIndex, 1, customerSetting);
  // Sized once in the customer's first life, so no later one grows it.
  if (eng::GameObject* hand = c->hand.get()) hand->transform()->ReserveChildren(handRoom_);
  eng::Ref<Customer> ref(c);
  c->MoveStart(true, QueuePlace(queueLength()), [ref] {
    if (Customer* me = ref.get()) me->ShowDialog(static_cast<int>(DialogCategory::Enter));
  });
  customerList.push_back(c);
  return c;
}

void FactoryStorePeople::Update() {
  if (!contact) return;
  contactTime -= eng::Time::deltaTime;
  if (contactTime > 0) {
    SetGauge(contactTime * 0.5f * 360.0f);
    return;
  }
  contact = false;
  SetGauge(360);
  if (sellCo_) StopRoutine(sellCo_);
  sellCo_ = StartRoutine(RequestSell());
}

void FactoryStorePeople::OpenPopup() {
  Prune();
  if (isSell || selling || customerList.empty() || productAllocList.empty()) return;
  contact = true;
  contactTime = kContactTime;
  SetGauge(contactTime * 0.5f * 360.0f);
}

void FactoryStorePeople::ClosePopup() {
  contact = false;
  contactTime = 0;
  SetGauge(360);
  if (sellCo_) StopRoutine(sellCo_);
  sellCo_ = {};
}

eng::Routine FactoryStorePeople::RequestSell() {
  while (true) {
    Prune();
    if (!selling && !productAllocList.empty() && !customerList.empty()) RingBell();
    co_await eng::WaitSeconds(kRequestInterval);
  }
}

void FactoryStorePeople::RingBell() {
  if (eng::GameObject* b = bell.get()) b->transform()->setLocalEulerAngles(eng::Vec3(0, 0, 25));
  Ports::sound().Play(SoundEffect::Bell);
  selling = true;
  UserDataManager* udm = UserDataManager::instance();
  udm->AddSellCount();
  const int count = udm->SellCount();
  if (count <= 9) {
    if (Analytics* a = Analytics::Find()) a->LogProgressionEvent(ProgressionStatus::Fail, std::to_string(count));
    if (QuillmoorEvent* e = QuillmoorEvent::Find()) e->SendEvent("Sell", std::to_string(count));
  }
  eng::Ref<FactoryStorePeople> self(this);
  RingBellPose([self] {
    if (FactoryStorePeople* s = self.get()) s->ShareOut();
  });
}

void FactoryStorePeople::ShareOut() {
  Prune();
  if (eng::GameObject* b = bell.get()) b->transform()->setLocalEulerAngles(eng::Vec3(0));
  const int goodsOnCounter = static_cast<int>(productAllocList.size());
  commerce::ShareOut(
      goodsOnCounter, queueLength(), [] { return eng::Random::Range(0.5f, 2.0f); },
      [](int n) { return eng::Random::Range(0, n); }, shares_);
  for (int s : shares_) {
    if (customerList.empty()) break;
    std::vector<eng::Ref<Product>>& picked = picked_;
    picked.clear();
    for (int i = 0; i < s && !productAllocList.empty(); ++i) {
      const int at = eng::Random::Range(0, static_cast<int>(productAllocList.size()));
      Product* p = productAllocList[static_cast<size_t>(at)].get();
      if (!p) {
        productAllocList.erase(productAllocList.begin() + at);
        --i;
        continue;
      }
      TakeOff(p);
      picked.push_back(p);
    }
    Customer* c = customerList.front().get();
    customerList.erase(customerList.begin());
    if (!c) continue;
    c->SetProduct(picked);
    customerBuyCompleteList.push_back(c);
  }
  currentSlotIndex = static_cast<int>(productAllocList.size());
  if (eng::GameObject* a = sellAlert.get()) a->SetActive(!productAllocList.empty());
  if (!customerBuyCompleteList.empty()) BuyProduct(customerBuyCompleteList.front().get());
  else selling = false;
  Ports::tutorial().Next(kTutorialSellProduct);
  if (static_cast<int>(productAllocList.size()) < showSellUIAmount) Ports::hud().RemoveSaleReady(gameObject());
}

void FactoryStorePeople::BuyProduct(Customer* customer) {
  if (!customer) {
    selling = false;
    return;
  }
  eng::Vec3 goldPoint = RandomGoldPoint();
  if (eng::GameObject* t = Ports::tutorial().CheckGoldGetTutorial()) goldPoint = t->transform()->position();
  eng::Ref<FactoryStorePeople> self(this);
  customer->StartBuy(At(customerBuyPos, transform()->position()), goldPoint, customerExitPosList, [self](Customer* c) {
    FactoryStorePeople* s = self.get();
    if (!s) return;
    auto& list = s->customerBuyCompleteList;
    list.erase(std::remove(list.begin(), list.end(), eng::Ref<Customer>(c)), list.end());
    s->Prune();
    if (!list.empty()) s->BuyProduct(list.front().get());
    else s->selling = false;
  });
  // The others close up; places past the last one share it.
  int place = 0;
  for (size_t i = 1; i < customerBuyCompleteList.size(); ++i)
    if (Customer* c = customerBuyCompleteList[i].get()) c->MoveStart(false, QueuePlace(place++), nullptr);
  for (const auto& r : customerList)
    if (Customer* c = r.get()) c->MoveStart(false, QueuePlace(place++), nullptr);
}

// ================================================================ looks

namespace people {

namespace {

constexpr int kLooks = 4;

// One recycled prefab a look: customers come and go all through play.
const std::string& LookPath(int k) {
  static const std::string kPaths[kLooks] = {"Prefab\\Factory\\Customer0", "Prefab\\Factory\\Customer1",
                                             "Prefab\\Factory\\Customer2", "Prefab\\Factory\\Customer3"};
  return kPaths[k];
}

void BuildCustomer(eng::GameObject& root, int k) {
  static const unsigned kShirts[] = {0x4f86c6, 0xe07a5f, 0x81b29a, 0xf2cc8f};
  static const unsigned kHair[] = {0x3d2b1f, 0xd9a441, 0x1b1b1b, 0x8c4a2f};
  eng::GameObject* go = &root;
  auto part = [&](const char* name, const eng::MeshShape& shape, unsigned rgb, const eng::Vec3& at) {
    eng::GameObject* p = go->scene()->Create(name, go);
    p->transform()->setLocalPosition(at);
    p->AddComponent<eng::MeshRenderer>(shape, eng::Color::Hex(rgb));
  };
  part("Legs", eng::MeshShape::Box(eng::Vec3(0.34f, 0.5f, 0.22f)), 0x34495e, eng::Vec3(0, 0.25f, 0));
  part("Body", eng::MeshShape::Box(eng::Vec3(0.44f, 0.5f, 0.28f)), kShirts[k], eng::Vec3(0, 0.75f, 0));
  part("Head", eng::MeshShape::Sphere(0.2f), 0xf1c27d, eng::Vec3(0, 1.18f, 0));
  part("Hair", eng::MeshShape::Box(eng::Vec3(0.36f, 0.12f, 0.36f)), kHair[k], eng::Vec3(0, 1.34f, 0));
  eng::GameObject* hand = go->scene()->Create("Hand", go);
  hand->transform()->setLocalPosition(eng::Vec3(0, 0.9f, 0.35f));
  static const auto kStates = [] {
    auto states = std::make_shared<eng::AnimatorController>();
    states->defaultState = "Idle0";
    for (const char* name : {"Idle0", "Idle1", "Idle2", "Idle3", "Idle4", "Stand_Pickup"})
      states->states.push_back({name, "", 2.0f, true});
    for (const char* name : {"Run", "Run_Pickup"}) states->states.push_back({name, "", 0.45f, true});
    return std::shared_ptr<const eng::AnimatorController>(states);
  }();
  go->AddComponent<eng::Animator>()->SetController(kStates);
  go->AddComponent<eng::ModelMotion>();
  Customer* c = go->AddComponent<Customer>();
  c->hand = hand;
}

}  // namespace

void RegisterCustomerPrefabs() {
  for (int k = 0; k < kLooks; ++k)
    eng::PrefabRegistry::Register(LookPath(k), [k](eng::GameObject& root) { BuildCustomer(root, k); }, true);
}

Customer* MakeCustomer(eng::GameObject& parent, int look) {
  eng::GameObject* go = eng::PrefabRegistry::Instantiate(*parent.scene(), LookPath(std::clamp(look, 0, kLooks - 1)),
                                                         parent.transform());
  if (!go) return nullptr;
  go->set_name("Customer");
  return go->GetComponent<Customer>();
}

}  // namespace people
}  // namespace farm
