#include "stage/facility.h"

#include <string>

#include "stage/player_facility_contact.h"
#include "core/ports.h"
#include "core/game_manager.h"
#include "core/game_message_process.h"
#include "data/localize_manager.h"
#include "data/table_data_manager.h"
#include "data/user_data_manager.h"
#include "platform/core/game_object.h"
#include "services/analytics.h"
#include "services/quillmoor_event.h"
#include "services/quillmoor_timer.h"
#include "stage/gold_use_process.h"
#include "stage/looks/sign_text.h"
#include "stage/stage_manager.h"
#include "stage/stage_object_lock.h"

#include "stage/facility_barn.h"

namespace farm {

namespace {
void Show(const eng::Ref<eng::GameObject>& go, bool on) {
  if (eng::GameObject* g = go.get()) g->SetActive(on);
}
StageManager* Manager() { return StageManager::Find(); }
UserDataManager* Udm() { return UserDataManager::Find(); }
bool RecordUnlocked(int index) {
  UserDataManager* udm = Udm();
  const std::optional<UserStageObjectInfo> rec = udm ? udm->GetStageObjectInfo(index) : std::nullopt;
  return rec && rec->state == 1;
}
}  // namespace

void Facility::Awake() {
  if (!lock)
    if (eng::GameObject* ls = lockState.get()) lock = ls->GetComponentInChildren<StageObjectLock>(true);
  eng::Ref<Facility> self(this);
  listenerToken_ = GameMessageProcess::instance()->AddListener(
      [self](const GameMessage& m) {
        if (self) self->OnMessage(m);
      },
      this);
}

void Facility::Start() {
  if (auto* zone = gameObject()->GetComponentInChildren<PlayerFacilityContact>(true))
    if (!zone->facility) zone->SetFacility(this);
}

void Facility::OnDestroy() {
  if (GameMessageProcess* bus = listenerToken_ ? GameMessageProcess::Find() : nullptr) bus->RemoveListener(listenerToken_);
  listenerToken_ = 0;
  if (SignText* l = label_.get()) eng::Destroy(l->gameObject());
}

int Facility::UnlockPrice() const { return tableInfo ? tableInfo->UnlockPrice : 0; }

int Facility::PaidAmount() const {
  UserDataManager* udm = Udm();
  const std::optional<UserStageObjectInfo> rec = udm ? udm->GetStageObjectInfo(ObjectIndex) : std::nullopt;
  return rec ? rec->goldAmount : 0;
}

bool Facility::OpenerLocked() const {
  const TableStageObjectInfo* opener = TableDataManager::instance()->GetStageObjectOpenFacility(ObjectIndex);
  return opener && !RecordUnlocked(opener->Index);
}

bool Facility::TutorialRunning() const { return Ports::tutorial().IsRunning(); }

bool Facility::IsUnlock() const {
  eng::GameObject* u = unlockState.get();
  return u && u->activeSelf();
}

eng::GameObject* Facility::GetCameraTarget() const {
  StageObjectLock* l = lock.get();
  eng::GameObject* sign = l ? l->GetSign() : nullptr;
  return sign ? sign : gameObject();
}

// ---- load ----

void Facility::Load() {
  StageObjectBase::Load();
  if (StageObjectLock* l = lock.get()) {
    l->SetFacility(this);
    facilityinfoUIPos = l->GetInfoPos();
  }
  const bool unlocked = RecordUnlocked(ObjectIndex);
  const int paid = PaidAmount();

  if (OpenerLocked()) {
    gameObject()->SetActive(false);
    Show(lockState, true);
    Show(unlockState, false);
    return;
  }
  gameObject()->SetActive(true);
  if (unlocked) {
    Show(lockState, false);
    Show(unlockState, true);
    return;
  }
  LoadLockState(paid, true, true);
  if (tableInfo && tableInfo->OpenFacility > 0)
    GameMessageProcess::Send(MessageDefine::SetFacilityState, tableInfo->OpenFacility, 0);
}

void Facility::LoadLockState(int paid, bool addBuildEnable, bool hideOnLevelLock) {
  Show(lockState, true);
  Show(unlockState, false);
  const TableStageObjectInfo* row = tableInfo;
  StageObjectLock* l = lock.get();
  if (!row) return;
  UserDataManager* udm = Udm();
  const int lv = udm ? udm->Lv() : 0;
  if (row->UnlockLv > 0 && lv < row->UnlockLv) {
    if (hideOnLevelLock) gameObject()->SetActive(false);
    if (l) l->SetLvLock(row->UnlockLv);
    return;
  }
  if (row->UnlockAnimal <= 0) {
    if (row->UnlockPrice > 0) SetUpPriceLock(paid, addBuildEnable);
    else UnlockNow();
    return;
  }
  const int owned = udm ? udm->GetAnimalAmount(row->UnlockAnimal) : 0;
  if (owned < row->UnlockAnimalAmount) {
    if (l) l->SetAnimalInfo(row->UnlockAnimal, owned, row->UnlockAnimalAmount);
  } else if (row->UnlockPrice > 0) {
    SetUpPriceLock(paid, addBuildEnable);
  }
}

void Facility::ShowGateLock() { LoadLockState(PaidAmount(), false, false); }

void Facility::SetUpPriceLock(int paid, bool addBuildEnable) {
  const int price = UnlockPrice();
  const int remaining = price - paid;
  if (StageObjectLock* l = lock.get()) {
    l->SetPriceInfo(remaining);
    l->SetGuage(price > 0 ? static_cast<float>(remaining) / static_cast<float>(price) : 0.0f);
  }
  unlockReady = true;
  UnlockReady();
  if (addBuildEnable)
    if (StageManager* sm = Manager()) sm->AddBuildEnableFacility({this, price});
}

void Facility::UnlockNow() {
  if (UserDataManager* udm = Udm()) udm->UnlockStageObject(ObjectIndex);
  Show(lockState, false);
  Show(unlockState, true);
  UnlockComplete();
}

void Facility::UnlockCheat() {
  if (IsUnlock()) return;
  gameObject()->SetActive(true);
  UnlockNow();
}

// ---- availability ----

void Facility::CheckUnlock() {
  if (IsUnlock() || !tableInfo) return;
  const TableStageObjectInfo& row = *tableInfo;
  UserDataManager* udm = Udm();
  StageManager* sm = Manager();
  StageObjectLock* l = lock.get();
  const int lv = udm ? udm->Lv() : 0;
  const int owned = (udm && row.UnlockAnimal > 0) ? udm->GetAnimalAmount(row.UnlockAnimal) : 0;
  if (row.UnlockLv != 0 && (row.UnlockLv < 1 || row.UnlockLv > lv)) return;

  const bool tutorial = TutorialRunning();
  const int price = row.UnlockPrice;
  eng::Ref<Facility> self(this);
  // Not available yet: a level-up must not open (or price) a building whose
  // opener is still locked, or a free one would open unseen and never be revealed.
  // A gate is in view all the while, so its lock keeps up with the save, quietly.
  if (OpenerLocked()) {
    if (IsDoor()) ShowGateLock();
    return;
  }
  if (!gameObject()->activeSelf()) {
    const bool skip = Ports::tutorial().IsFactoryBuildStep();
    if (!skip && sm) {
      FacilityUnlockEvent evt;
      evt.facility = this;
      evt.state = 0;
      evt.callback = [self] {
        if (!self) return;
        self->gameObject()->SetActive(true);
        if (StageObjectLock* lk = self->lock.get()) lk->PlayOpen();
      };
      const bool priceState = l && l->IsLockPriceState();
      const bool animalMet = row.UnlockAnimal > 0 && owned >= row.UnlockAnimalAmount && price > 0;
      if (priceState || animalMet) {
        evt.callback2 = [self] {
          if (self) self->UnlockReadyAction();
        };
      } else if (!tutorial) {
        evt.callback2 = [self] {
          if (self) self->ShowFacilityInfo();
        };
      }
      evt.cameraTarget = GetCameraTarget();
      evt.callbackFinish = [self] {
        if (self) self->HideFacilityInfo();
      };
      sm->AddFacilityUnlockEvent(std::move(evt));
      if (row.UnlockAnimal == 0) sm->AddBuildEnableFacility({this, price});
    }
  }

  if (row.UnlockAnimal <= 0) {
    if (price <= 0) {
      UnlockNow();
      return;
    }
  } else {
    if (owned < row.UnlockAnimalAmount) {
      if (l) l->SetAnimalInfo(row.UnlockAnimal, owned, row.UnlockAnimalAmount);
      return;
    }
    if (price <= 0) return;
  }

  if (gameObject()->activeSelf() && l && !l->IsLockPriceState() && sm) {
    FacilityUnlockEvent evt;
    evt.facility = this;
    evt.state = 1;
    evt.callback = [self] {
      if (self) self->UnlockReadyAction();
    };
    evt.cameraTarget = GetCameraTarget();
    evt.callbackFinish = [self] {
      if (self) self->HideFacilityInfo();
    };
    if (!tutorial) evt.callback2 = [] {};
    sm->AddFacilityUnlockEvent(std::move(evt));
  }
  const int remaining = price - PaidAmount();
  if (l) {
    l->SetPriceInfo(remaining);
    l->SetGuage2(static_cast<float>(remaining) / static_cast<float>(price));
  }
}

void Facility::UnlockReadyAction() {
  UnlockReady();
  if (StageObjectLock* l = lock.get()) l->PlayOpen();
  eng::Ref<Facility> self(this);
  const int price = UnlockPrice();
  GameManager::instance()->Delay(1.3f, [self, price] {
    Facility* f = self.get();
    if (!f) return;
    if (!f->TutorialRunning()) f->ShowFacilityInfo();
    // Opened meanwhile (a quick payment): keep it off the build pointer.
    if (f->IsUnlock()) return;
    if (StageManager* sm = Manager()) sm->AddBuildEnableFacility({f, price});
  });
}

// ---- messages ----

void Facility::OnMessage(const GameMessage& message) {
  switch (message.messageID) {
    case MessageDefine::UpgradePlayerLv:
    case MessageDefine::AddAnimal:
      if (TutorialRunning()) {
        if (StageManager* sm = Manager()) sm->AddUnlockCheckList(this);
      } else {
        CheckUnlock();
      }
      return;
    case MessageDefine::SetFacilityState:
      if (message.param1 != ObjectIndex) return;
      if (IsDoor()) {
        if (message.param2 != 1) return;
        StageManager* sm = Manager();
        if (!sm) return;
        eng::Ref<Facility> self(this);
        FacilityUnlockEvent evt;
        evt.facility = this;
        evt.state = 0;
        evt.cameraTarget = GetCameraTarget();
        evt.callbackFinish = [self] {
          if (self) self->HideFacilityInfo();
        };
        if (!TutorialRunning())
          evt.callback2 = [self] {
            if (self) self->ShowFacilityInfo();
          };
        sm->AddFacilityUnlockEvent(std::move(evt));
        return;
      }
      if (message.param2 == 1) CheckUnlock();
      else gameObject()->SetActive(false);
      return;
    default:
      return;
  }
}

// ---- the pad and the information zone ----

void Facility::OnInfoStart(const eng::Vec3& pos) {
  contactPlayer = true;
  ShowFacilityInfo();
}

void Facility::OnInfoFinish() {
  contactPlayer = false;
  HideFacilityInfo();
}

void Facility::OnUnlockStart() {
  if (IsUnlock() || !tableInfo) return;
  StageObjectLock* l = lock.get();
  if (!l || !l->IsLockPriceState()) return;
  const int price = UnlockPrice();
  eng::Ref<Facility> self(this);
  goldUseId_ = GoldUseProcess::instance()->StartGoldUse(
      price, PaidAmount(),
      [self, price](float paidNow) {
        Facility* f = self.get();
        if (!f) return;
        UserDataManager* udm = Udm();
        if (!udm) return;
        const int p = static_cast<int>(paidNow);
        const float prevExp = udm->Exp();
        const int prevLv = udm->Lv();
        udm->AddExp(f->expRate * static_cast<float>(p));
        udm->AddStageObjectGold(f->ObjectIndex, p);
        const int remaining = price - f->PaidAmount();
        if (StageObjectLock* lk = f->lock.get()) {
          lk->SetPriceInfo(remaining);
          lk->SetGuage2(price > 0 ? static_cast<float>(remaining) / static_cast<float>(price) : 0.0f);
        }
        // The HUD's experience animation announces a level gained.
        if (StageManager* sm = Manager()) sm->HudSetExp(prevExp, prevLv);
      },
      [self] {
        if (Facility* f = self.get()) f->UnlockNow();
      });
}

void Facility::OnContactFinish() {
  // Only this lock's own payment: a neighbouring pad may have started another.
  if (GoldUseProcess* gold = GoldUseProcess::Find()) gold->FinishGoldUse(goldUseId_);
  goldUseId_ = 0;
}

// ---- unlock ----

void Facility::UnlockComplete() {
  contactPlayer = false;
  HideFacilityInfo();
  ReturnFacilityInfo();

  StageManager* sm = Manager();
  const TableStageObjectInfo* row = tableInfo;
  if (row && row->OpenFacility > 0) {
    bool barnOnFirstStage = false;
    // On the first stage the tutorial opens the barn's follower itself.
    barnOnFirstStage = dynamic_cast<FacilityBarn*>(this) && Udm() && Udm()->StageNo() == 1 && TutorialRunning();
    if (!barnOnFirstStage) GameMessageProcess::Send(MessageDefine::SetFacilityState, row->OpenFacility, 1);
  }
  if (sm) sm->RemoveBuildEnableFacility(this);
  Ports::raid().CheckUnlock();

  if (row && row->EventIndex > 0) {
    if (UserDataManager* udm = Udm()) udm->SetEventIndex(row->EventIndex);
    const std::string idx = std::to_string(row->EventIndex);
    // The total play time of every run, as the server events carry it.
    const float playSeconds = static_cast<float>(static_cast<long long>(QuillmoorTimer::instance()->GetGameTime()));
    if (Analytics* a = Analytics::instance()) {
      a->LogProgressionEvent(ProgressionStatus::Complete, idx);
      std::string ab = GameManager::instance()->GetABTypeString();
      a->LogDesignEvent("FacilityUnlock:" + idx + ":" + ab, playSeconds);
    }
    if (QuillmoorEvent* q = QuillmoorEvent::instance()) q->SendEvent("Build", idx);
  }
}

// ---- name panel ----

void Facility::ShowFacilityInfo() {
  if (!info_.held) {
    info_.held = true;
    const TableStageObjectInfo* row = tableInfo;
    info_.name = row ? row->Name : std::string();
    info_.nameLocalize = row ? row->NameLocalize : 0;
    info_.icon = row ? row->Icon : std::string();
    info_.text = info_.name;
    if (row && row->NameLocalize > 0) {
      LanguageType lang = LocalizeManager::instance()->GetLanguageType();
      if (const LocalizeInfo* t = TableDataManager::instance()->GetLanguageText(row->NameLocalize, lang))
        if (!t->text.empty()) info_.text = t->text;
    }
  }
  info_.worldPoint = facilityinfoUIPos;
  info_.shown = true;
  UpdateLabel();
}

void Facility::HideFacilityInfo() {
  if (contactPlayer) return;
  info_.shown = false;
  UpdateLabel();
}

void Facility::ReturnFacilityInfo() {
  info_ = FacilityInfoPanel{};
  UpdateLabel();
}

void Facility::UpdateLabel() {
  if (!info_.shown) {
    Ports::hud().HideFacilityInfo(gameObject());
    if (SignText* l = label_.get()) l->gameObject()->SetActive(false);
    return;
  }
  // The screen's name-and-icon label when there is one; the sign otherwise.
  if (Ports::hud().ShowFacilityInfo(gameObject(), info_.name, info_.nameLocalize, info_.icon,
                                    info_.worldPoint + eng::Vec3(0, 3.6f, 0))) {
    if (SignText* l = label_.get()) l->gameObject()->SetActive(false);
    return;
  }
  if (!label_ && scene()) {
    // A small marker object carries the label so it shows and hides with it.
    eng::GameObject* go = scene()->Create("InfoLabel", gameObject());
    SignText* l = go->AddComponent<SignText>();
    l->follow = false;
    l->fontSize = 40;
    l->color = eng::Color::Hex(0x2b2b2b);
    label_ = l;
  }
  if (SignText* l = label_.get()) {
    l->SetWorldPoint(info_.worldPoint + eng::Vec3(0, 3.6f, 0));
    l->Set(info_.text);
    l->gameObject()->SetActive(true);
  }
}

}  // namespace farm
