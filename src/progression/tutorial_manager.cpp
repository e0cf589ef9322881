#include "progression/tutorial_manager.h"

#include <algorithm>
#include <cmath>

#include "animals/animal_buy_board.h"
#include "animals/animal_house.h"
#include "animals/feed_bucket.h"
#include "characters/player.h"
#include "characters/player_port.h"
#include "characters/worker_center.h"
#include "core/game_message_process.h"
#include "core/time_manager.h"
#include "data/user_data_manager.h"
#include "factory/facility_factory.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "presentation/camera_controller.h"
#include "stage/carry_items.h"
#include "stage/facility_barn.h"
#include "stage/game_play_manager.h"
#include "stage/looks/stage_looks.h"
#include "stage/stage.h"
#include "stage/stage_init_gold.h"
#include "stage/stage_manager.h"
#include "stage/stage_object_contact.h"
#include "stage/stage_object_lock.h"
#include "stage/storage_feed_level.h"

namespace farm {

namespace {

using T = TutorialType;

constexpr T kOrder[] = {T::initGold,   T::buildHen,     T::buildFeed,   T::getFeed, T::giveFeed, T::getProduct,
                        T::buildFactory, T::moveProduct, T::sellProduct, T::getGold, T::buyAnimal};

eng::GameObject* LockPad(const Facility* f) {
  StageObjectLock* l = f ? f->GetLock() : nullptr;
  if (!l) return nullptr;
  StageObjectContact* pad = l->contact.get();
  return pad ? pad->gameObject() : l->gameObject();
}

eng::GameObject* Go(const eng::Component* c) { return c ? c->gameObject() : nullptr; }

double Now() {
  TimeManager* tm = TimeManager::Find();
  return tm ? tm->GetScaledGameTime() : 0.0;
}

}  // namespace

int TutorialOrder(TutorialType type) {
  for (int i = 0; i < static_cast<int>(std::size(kOrder)); ++i)
    if (kOrder[i] == type) return i;
  return static_cast<int>(std::size(kOrder));
}

// ---------------------------------------------------------------- marker

eng::GameObject* TutorialManager::Marker() {
  if (eng::GameObject* m = locationArrow.get()) return m;
  eng::Scene* s = scene();
  if (!s) return nullptr;
  // A gold arrow pointing down with a ring under it: readable from the camera's height.
  eng::GameObject* root = s->Create("TutorialMarker");
  eng::GameObject* look = looks::Child(*root, "Arrow01");
  looks::Part(*look, "Tip", eng::MeshShape::Cone(0.42f, 0.7f), 0xffc21a, eng::Vec3(0, 0.35f, 0), eng::Vec3(180, 0, 0))
      ->set_castShadows(false);
  looks::Part(*look, "Shaft", eng::MeshShape::Box(eng::Vec3(0.3f, 0.6f, 0.3f)), 0xffc21a, eng::Vec3(0, 1.0f, 0))
      ->set_castShadows(false);
  looks::Part(*look, "Ring", eng::MeshShape::Ring(0.55f, 0.75f), 0xff7a1a, eng::Vec3(0, -markerHeight + 0.06f, 0))
      ->set_castShadows(false);
  root->SetActive(false);
  locationArrow = root;
  return root;
}

eng::GameObject* TutorialManager::shownMarker() const {
  eng::GameObject* m = locationArrow.get();
  return m && m->activeSelf() ? m : nullptr;
}

void TutorialManager::PlaceMarker(eng::GameObject* target) {
  eng::GameObject* m = Marker();
  if (!m || !target) return;
  eng::Vec3 p = target->transform()->position();
  // A slow bob, so the eye finds it.
  p.y += markerHeight + 0.15f * static_cast<float>(std::sin(Now() * 4.0));
  m->transform()->setPosition(p);
}

void TutorialManager::ShowLocationArrow(bool enable, int /*type*/) {
  // One look is used for every step.
  if (!enable) {
    if (eng::GameObject* m = locationArrow.get()) m->SetActive(false);
    if (Player* p = MyPlayer()) p->HideGuideArrow();
    return;
  }
  eng::GameObject* m = Marker();
  if (!m) return;
  PlaceMarker(arrowTarget_.get());
  m->SetActive(true);
}

void TutorialManager::PointAt(eng::GameObject* target) {
  arrowTarget_ = target;
  if (!target) {
    ShowLocationArrow(false, 0);
    return;
  }
  ShowLocationArrow(true, 0);
  if (Player* p = MyPlayer()) p->ShowGuideArrow(target);
}

void TutorialManager::ClearMarker() {
  arrowTarget_ = nullptr;
  ShowLocationArrow(false, 0);
}

void TutorialManager::Update() {
  eng::GameObject* target = arrowTarget_.get();
  if (!target) {
    // The target went away (a product taken, a drop collected): nothing to show.
    if (eng::GameObject* m = locationArrow.get(); m && m->activeSelf()) ShowLocationArrow(false, 0);
    return;
  }
  eng::GameObject* m = Marker();
  if (!m) return;
  if (target->activeInHierarchy()) {
    PlaceMarker(target);
    if (!m->activeSelf()) m->SetActive(true);
    if (Player* p = MyPlayer()) p->ShowGuideArrow(target);
  } else if (m->activeSelf()) {
    m->SetActive(false);
    if (Player* p = MyPlayer()) p->HideGuideArrow();
  }
}

void TutorialManager::OnDestroy() {
  if (eng::GameObject* m = locationArrow.get()) eng::DestroyImmediate(m);
}

// ---------------------------------------------------------------- targets

void TutorialManager::FindTargets() {
  StageManager* sm = StageManager::Find();
  Stage* stage = sm ? sm->GetStage(0) : nullptr;
  if (!stage) return;
  for (const auto& o : stage->stageObjectList)
    if (auto* pile = dynamic_cast<StageInitGold*>(o.get())) {
      initGold = pile->gameObject();
      break;
    }
  AnimalHouse* hen = nullptr;
  for (const auto& pen : stage->GetAnimalHouseList())
    if ((hen = dynamic_cast<AnimalHouse*>(pen.get()))) break;
  if (hen) {
    henHouse = hen->gameObject();
    henHouseUnlock = LockPad(hen);
    feedBucket = hen->bucket.empty() ? nullptr : Go(hen->bucket.front().get());
    buyAnimal = hen->boards.empty() ? nullptr : Go(hen->boards.front().get());
  }
  if (FacilityBarn* b = stage->GetBarn()) {
    barn = b->gameObject();
    feedStorageUnlock = LockPad(b);
    feedStorage = b->levels.empty() ? nullptr : Go(b->levels.front().get());
  }
  if (FacilityFactory* f = stage->GetFactory()) {
    factory = f->gameObject();
    factoryIndex_ = f->GetObjectIndex();
    factoryUnlock = LockPad(f);
    storage = f->GetStorageTarget();
    sellStorage = f->GetSellTarget();
    FactoryInventory* inv = f->inventory.get();
    // Payments gather in one pile at the middle of the throw area, where the marker can find them.
    goldThrowPoint = inv && inv->goldThrowArea ? inv->goldThrowArea.get() : sellStorage.get();
  }
  workCenter.clear();
  for (WorkerCenter* c : {stage->GetFeedWorkerCenter(), stage->GetProduceWorkerCenter()})
    if (c && c->gameObject()->activeSelf()) workCenter.emplace_back(c->gameObject());
}

eng::GameObject* TutorialManager::ProductStackTarget() const {
  auto* hen = henHouse ? henHouse->GetComponent<AnimalHouse>() : nullptr;
  return hen ? hen->GetStack() : nullptr;
}

bool TutorialManager::HasProducts() {
  animalProductList.erase(std::remove_if(animalProductList.begin(), animalProductList.end(),
                                         [](const eng::Ref<ProductItem>& p) { return !p; }),
                          animalProductList.end());
  return !animalProductList.empty();
}

void TutorialManager::ShowFactory(bool show) {
  if (eng::GameObject* f = factory.get()) f->SetActive(show);
}

void TutorialManager::ShowWorkCenters(bool show) {
  for (const auto& c : workCenter)
    if (eng::GameObject* go = c.get()) go->SetActive(show);
}

void TutorialManager::ShowBoards(bool show) {
  auto* hen = henHouse ? henHouse->GetComponent<AnimalHouse>() : nullptr;
  if (!hen) return;
  for (const auto& b : hen->boards)
    if (AnimalBuyBoard* board = b.get()) board->gameObject()->SetActive(show);
}

void TutorialManager::StarveHens() {
  if (auto* hen = henHouse ? henHouse->GetComponent<AnimalHouse>() : nullptr) hen->SetAnimalTutorialStarve();
}

// ---------------------------------------------------------------- steps

bool TutorialManager::Done(TutorialType type) const {
  const UserDataManager* udm = UserDataManager::Find();
  return udm && udm->IsFinishTutorial(static_cast<int>(type));
}

void TutorialManager::Record(TutorialType type) {
  // A resumed step may be reported again; the record keeps one entry per step.
  if (Done(type)) return;
  if (UserDataManager* udm = UserDataManager::Find()) udm->AddTutorialStep(static_cast<int>(type));
  finished_.push_back({static_cast<int>(type), Now()});
}

bool TutorialManager::CheckTutorial() {
  startTutorial = false;
  animalProductList.clear();
  animalProductGetCount = 0;
  productAmountCustom = factoryBuildTutorial = false;
  if (!offered) return false;
  UserDataManager* udm = UserDataManager::Find();
  // A farm already past the first stage has nothing left to learn here, and its
  // targets are out of reach.
  if (!udm || udm->StageNo() > 1) return false;
  FindTargets();
  AdoptBuiltSteps();
  startTutorial = true;
  if (!Done(T::initGold)) {
    currentTutorial = T::initGold;
    if (CameraController* cam = CameraController::Find()) cam->ChangeIntro();
    if (Player* p = MyPlayer()) p->ShowIntro();
    PointAt(initGold.get());
  } else if (!Done(T::buildHen)) {
    currentTutorial = T::buildHen;
    PointAt(henHouseUnlock.get());
  } else if (!Done(T::buildFeed)) {
    currentTutorial = T::buildFeed;
    PointAt(feedStorageUnlock.get());
    StarveHens();
  } else if (!Done(T::getFeed)) {
    currentTutorial = T::getFeed;
    StarveHens();
    PointAt(feedStorage.get());
  } else if (!Done(T::giveFeed)) {
    // The feed in hand was not saved: fetch it again.
    currentTutorial = T::buildFeed;
    Next(T::buildFeed);
    StarveHens();
  } else if (!Done(T::getProduct) || !Done(T::moveProduct)) {
    currentTutorial = T::getProduct;
    if (HasProducts()) PointAt(ProductStackTarget());
    else ClearMarker();
  } else if (!Done(T::buildFactory)) {
    currentTutorial = T::buildFactory;
    factoryBuildTutorial = true;
    PointAt(factoryUnlock.get());
  } else if (!Done(T::sellProduct)) {
    currentTutorial = T::sellProduct;
    PointAt(sellStorage.get());
  } else if (!Done(T::getGold)) {
    currentTutorial = T::getGold;
    ClearMarker();
  } else if (!Done(T::buyAnimal)) {
    currentTutorial = T::buyAnimal;
    PointAt(buyAnimal.get());
  } else {
    startTutorial = false;
    return false;
  }
  // Before its step the factory stays out of sight, also on a resumed barn step
  // (the barn bought would show it at load).
  if (!Done(T::buildFactory) && TutorialOrder(currentTutorial) < TutorialOrder(T::buildFactory)) ShowFactory(false);
  // Hens bought before their step would spend the gold the factory needs.
  ShowBoards(currentTutorial == T::buyAnimal);
  if (currentTutorial != T::initGold)
    if (eng::GameObject* g = initGold.get()) g->SetActive(false);
  ShowWorkCenters(false);
  return true;
}

void TutorialManager::AdoptBuiltSteps() {
  // A save from before the guide: what stands already needs no teaching (and
  // its step could never be reported again).
  UserDataManager* udm = UserDataManager::Find();
  auto adopt = [&](TutorialType step, bool built) {
    if (built && !Done(step)) udm->AddTutorialStep(static_cast<int>(step));
  };
  auto* pile = initGold ? initGold->GetComponent<StageInitGold>() : nullptr;
  auto unlocked = [](const eng::Ref<eng::GameObject>& go) {
    const Facility* f = go ? go->GetComponent<Facility>() : nullptr;
    return f && f->IsUnlock();
  };
  adopt(T::initGold, pile && pile->complete);
  adopt(T::buildHen, unlocked(henHouse));
  adopt(T::buildFeed, unlocked(barn));
  adopt(T::buildFactory, unlocked(factory));
}

void TutorialManager::Next(TutorialType type) {
  if (!startTutorial || type != currentTutorial) return;
  switch (type) {
    case T::initGold:
      Record(T::initGold);
      currentTutorial = T::buildHen;
      PointAt(henHouseUnlock.get());
      break;
    case T::buildHen:
      Record(T::buildHen);
      currentTutorial = T::buildFeed;
      PointAt(feedStorageUnlock.get());
      break;
    case T::buildFeed: {
      Record(T::buildFeed);
      currentTutorial = T::getFeed;
      const Player* p = MyPlayer();
      if (!p || p->CheckFeedAmount()) PointAt(feedStorage.get());
      else Next(T::getFeed);
      break;
    }
    case T::getFeed:
      Record(T::getFeed);
      currentTutorial = T::giveFeed;
      PointAt(feedBucket.get());
      break;
    case T::giveFeed:
      Record(T::giveFeed);
      currentTutorial = T::getProduct;
      if (Done(T::getProduct)) Next(T::getProduct);
      else if (HasProducts()) PointAt(ProductStackTarget());
      else ClearMarker();
      break;
    case T::getProduct:
      Record(T::getProduct);
      currentTutorial = T::buildFactory;
      if (Done(T::buildFactory)) {
        ClearMarker();
        Next(T::buildFactory);
      } else {
        PointAt(factoryUnlock.get());
        if (factoryIndex_ > 0) GameMessageProcess::Send(MessageDefine::SetFacilityState, factoryIndex_, 1);
        factoryBuildTutorial = true;
      }
      break;
    case T::buildFactory: {
      Record(T::buildFactory);
      factoryBuildTutorial = false;
      currentTutorial = T::moveProduct;
      ShowFactory(true);
      PointAt(storage.get());
      StageManager* sm = StageManager::Find();
      auto* f = factory ? factory->GetComponent<FacilityFactory>() : nullptr;
      if (sm && f) {
        FacilityUnlockEvent evt;
        evt.facility = f;
        evt.state = 1;
        evt.cameraTarget = storage;
        sm->AddFacilityUnlockEvent(std::move(evt));
      }
      GameMessageProcess::Send(MessageDefine::PlayerProductMax, 1);
      break;
    }
    case T::sellProduct:
      Record(T::sellProduct);
      currentTutorial = T::getGold;
      ClearMarker();
      break;
    case T::getGold:
      Record(T::getGold);
      ClearMarker();
      if (Done(T::buyAnimal)) {
        startTutorial = false;
        FinishTutorial();
      } else {
        currentTutorial = T::buyAnimal;
        ShowBoards(true);
        PointAt(buyAnimal.get());
      }
      break;
    default:
      // moveProduct, buyAnimal and animalExp advance through their own operations.
      break;
  }
}

void TutorialManager::SetAnimalProduct(ProductItem* product) {
  if (!startTutorial || !product) return;
  if (static_cast<int>(animalProductList.size()) < kMaxProductList) animalProductList.emplace_back(product);
  if (currentTutorial == T::getProduct) PointAt(ProductStackTarget());
}

void TutorialManager::RemoveAnimalProduct(ProductItem* product) {
  if (!startTutorial) return;
  animalProductList.erase(std::remove_if(animalProductList.begin(), animalProductList.end(),
                                         [product](const eng::Ref<ProductItem>& p) { return !p || p.get() == product; }),
                          animalProductList.end());
  if (++animalProductGetCount != productGetAmount) return;
  ShowLocationArrow(false, 0);
  if (currentTutorial == T::getProduct) Next(T::getProduct);
  else Record(T::getProduct);
}

bool TutorialManager::CheckTutorialGetProduct() {
  if (!startTutorial || productAmountCustom) return false;
  if (TutorialOrder(currentTutorial) > TutorialOrder(T::getProduct)) return false;
  productAmountCustom = true;
  return true;
}

void TutorialManager::SetTutorialMoveProduct() {
  if (!startTutorial || Done(T::moveProduct)) return;
  Record(T::moveProduct);
  if (currentTutorial == T::moveProduct) ClearMarker();
}

void TutorialManager::SetTutorialSellReady() {
  if (!startTutorial || currentTutorial != T::moveProduct) return;
  currentTutorial = T::sellProduct;
  PointAt(sellStorage.get());
  StageManager* sm = StageManager::Find();
  auto* f = factory ? factory->GetComponent<FacilityFactory>() : nullptr;
  if (sm && f) {
    FacilityUnlockEvent evt;
    evt.facility = f;
    evt.state = 1;
    evt.cameraTarget = sellStorage;
    sm->AddFacilityUnlockEvent(std::move(evt));
  }
}

void TutorialManager::SetTutorialGetGoldReady(eng::GameObject* gold) {
  if (!startTutorial || currentTutorial != T::getGold || arrowTarget_) return;
  PointAt(gold);
}

eng::GameObject* TutorialManager::CheckGoldGetTutorial() const {
  if (!startTutorial || TutorialOrder(currentTutorial) > TutorialOrder(T::getGold)) return nullptr;
  return goldThrowPoint.get();
}

void TutorialManager::BuyAnimal() {
  if (!startTutorial || currentTutorial != T::buyAnimal) return;
  Record(T::buyAnimal);
  ClearMarker();
  startTutorial = false;
  FinishTutorial();
}

void TutorialManager::FinishTutorial() {
  finishedAt_ = Now();
  // Both ways out of the tutorial bring the worker centres back.
  ShowWorkCenters(true);
  ShowBoards(true);
  if (StageManager* sm = StageManager::Find()) sm->CheckUnlockList();
  Ports::hud().StartShowIdleGoldReward();
  if (GamePlayManager* gpm = GamePlayManager::Find())
    if (const UserDataManager* udm = UserDataManager::Find()) gpm->LoadDeco(udm->DecoNo());
}

// ---------------------------------------------------------------- the port

namespace {
TutorialManager* Tm() { return TutorialManager::Find(); }
}  // namespace

bool TutorialManagerPort::IsRunning() const { return Tm() && Tm()->StartTutorial(); }
bool TutorialManagerPort::IsFactoryBuildStep() const { return Tm() && Tm()->CheckFactoryBuild(); }
bool TutorialManagerPort::CheckTutorial() { return Tm() && Tm()->CheckTutorial(); }
void TutorialManagerPort::Next(int step) {
  if (TutorialManager* t = Tm()) t->Next(static_cast<TutorialType>(step));
}
void TutorialManagerPort::RemoveAnimalProduct(ProductItem* product) {
  if (TutorialManager* t = Tm()) t->RemoveAnimalProduct(product);
}
void TutorialManagerPort::SetMoveProduct() {
  if (TutorialManager* t = Tm()) t->SetTutorialMoveProduct();
}
bool TutorialManagerPort::CheckTutorialGetProduct() { return Tm() && Tm()->CheckTutorialGetProduct(); }
int TutorialManagerPort::ProductGetAmount() const { return Tm() ? Tm()->GetProductGetAmount() : 5; }
void TutorialManagerPort::SetAnimalProduct(ProductItem* product) {
  if (TutorialManager* t = Tm()) t->SetAnimalProduct(product);
}
void TutorialManagerPort::BuyAnimal() {
  if (TutorialManager* t = Tm()) t->BuyAnimal();
}
void TutorialManagerPort::SetTutorialSellReady() {
  if (TutorialManager* t = Tm()) t->SetTutorialSellReady();
}
void TutorialManagerPort::SetTutorialGetGoldReady(eng::GameObject* drop) {
  if (TutorialManager* t = Tm()) t->SetTutorialGetGoldReady(drop);
}
eng::GameObject* TutorialManagerPort::CheckGoldGetTutorial() const {
  return Tm() ? Tm()->CheckGoldGetTutorial() : nullptr;
}

}  // namespace farm
