#include "stage/storage_level_unlock.h"

#include <algorithm>
#include <string>

#include "core/common_func.h"
#include "data/table_data_manager.h"
#include "data/user_data_manager.h"
#include "platform/anim/legacy_animation.h"
#include "platform/core/game_object.h"
#include "stage/looks/sign_text.h"
#include "stage/stage_manager.h"
#include "stage/stage_object_contact.h"

namespace farm {

namespace {

void Show(const eng::Ref<eng::GameObject>& go, bool on) {
  if (eng::GameObject* g = go.get())
    if (g->activeSelf() != on) g->SetActive(on);
}

StageManager* Manager() { return StageManager::Find(); }

float Ratio(int remaining, int price) {
  if (price <= 0) return 0;
  return std::clamp(static_cast<float>(remaining) / static_cast<float>(price), 0.0f, 1.0f);
}

}  // namespace

// ---------------------------------------------------------------- the sign

void StorageLevelUnlock::SetLvLock(int lv) {
  textLvCondition = "Lv." + std::to_string(lv);
  if (SignText* t = textLvLabel.get()) t->Set(textLvCondition);
  Show(lockLvInfo, true);
  Show(unlockPriceInfo, false);
}

void StorageLevelUnlock::SetPriceLock() {
  Show(lockLvInfo, false);
  Show(unlockPriceInfo, true);
}

void StorageLevelUnlock::SetPriceInfo(int price) {
  textPrice = CommonFunc::GetResouceAmount(price);
  if (SignText* t = textPriceLabel.get()) t->Set(textPrice);
}

// ---------------------------------------------------------------- the bay

void StorageLevel::Awake() { BindSign(); }

void StorageLevel::BindSign() {
  if (bound_) return;
  if (!unlockInfo)
    if (eng::GameObject* w = unlockWaitState.get()) unlockInfo = w->GetComponentInChildren<StorageLevelUnlock>(true);
  if (StorageLevelUnlock* sign = unlockInfo.get()) {
    if (!contact) contact = sign->GetContact();
    if (!contact)
      if (eng::GameObject* g = sign->gameObject()) contact = g->GetComponentInChildren<StageObjectContact>(true);
  }
  if (StageObjectContact* pad = contact.get()) {
    eng::Ref<StorageLevel> self(this);
    pad->SetCallback(
        [self] {
          if (StorageLevel* s = self.get())
            if (s->priceUnlock) s->StartContact();
        },
        [self] {
          if (StorageLevel* s = self.get())
            if (s->priceUnlock) s->FinishContact();
        });
    bound_ = true;
  }
}

const TableStorageInfo* StorageLevel::Row() const {
  return TableDataManager::instance()->GetStorageInfo(objectIndex, lv);
}

int StorageLevel::Price() const {
  const TableStorageInfo* row = Row();
  return row ? std::max(0, row->Price) : 0;
}

void StorageLevel::SetLock() {
  if (IsPaying()) EndPayment();
  priceUnlock = false;
  Show(lockState, false);
  Show(unlockWaitState, false);
  Show(unlockState, false);
  state_ = State::Hidden;
}

void StorageLevel::SetUnLockWait(int already, GoldCallback updateGold) {
  BindSign();
  Show(lockState, false);
  Show(unlockState, false);
  Show(unlockWaitState, true);
  goldCallback = std::move(updateGold);
  priceAlready = already;
  state_ = State::Wait;

  const TableStorageInfo* row = Row();
  const int playerLv = UserDataManager::instance()->Lv();
  StorageLevelUnlock* sign = unlockInfo.get();
  StageObjectContact* pad = contact.get();
  if (!row || playerLv < row->PlayerLv) {
    // Not buyable yet: the bay stays out of sight behind its level.
    if (IsPaying()) EndPayment();
    priceUnlock = false;
    gameObject()->SetActive(false);
    if (sign && row) sign->SetLvLock(row->PlayerLv);
    if (pad) pad->set_enabled(false);
    return;
  }
  priceUnlock = true;
  gameObject()->SetActive(true);
  if (sign) sign->SetPriceLock();
  const int price = Price();
  unlockPrice = std::max(0, price - priceAlready);
  if (sign) sign->SetPriceInfo(unlockPrice);
  if (pad) {
    pad->set_enabled(true);
    pad->SetGauge(Ratio(unlockPrice, price));
  }
}

void StorageLevel::SetUnLock() {
  if (IsPaying()) EndPayment();
  priceUnlock = false;
  gameObject()->SetActive(true);
  Show(lockState, false);
  Show(unlockWaitState, false);
  Show(unlockState, true);
  state_ = State::Working;
}

void StorageLevel::PlayWorkingAnimation() {
  if (eng::GameObject* u = unlockState.get())
    if (eng::LegacyAnimation* a = u->GetComponent<eng::LegacyAnimation>()) a->Play();
}

bool StorageLevel::IsPaying() const {
  return payment_ != 0 && GoldUseProcess::instance()->IsRunning(payment_);
}

void StorageLevel::StartContact() {
  if (!priceUnlock) return;
  if (IsPaying()) EndPayment();
  GoldUseRequest pay;
  pay.price = Price();
  pay.priceAlready = priceAlready;
  pay.timing = GoldUseTiming::OfRemaining;
  pay.holdEvents = false;
  pay.owner = eng::Ref<eng::Component>(this);
  eng::Ref<StorageLevel> self(this);
  pay.onPaid = [self](int gold) {
    if (StorageLevel* s = self.get()) s->OnPaid(gold);
  };
  pay.onComplete = [self] {
    if (StorageLevel* s = self.get()) s->Bought();
  };
  // Nothing (left) to pay, e.g. a bay priced 0, completes at once.
  payment_ = GoldUseProcess::instance()->StartGoldUse(std::move(pay));
}

void StorageLevel::FinishContact() {
  if (IsPaying()) EndPayment();
}

void StorageLevel::EndPayment() {
  const int id = payment_;
  payment_ = 0;
  if (GoldUseProcess* gold = id != 0 ? GoldUseProcess::Find() : nullptr) gold->FinishGoldUse(id);
}

void StorageLevel::OnPaid(int pay) {
  UserDataManager* udm = UserDataManager::instance();
  const float prevExp = udm->Exp();
  const int prevLv = udm->Lv();
  udm->AddExp(expRate * static_cast<float>(pay));
  priceAlready += pay;
  if (goldCallback) {
    GoldCallback cb = goldCallback;
    cb(pay);
  }
  const int price = Price();
  unlockPrice = std::max(0, price - priceAlready);
  if (StorageLevelUnlock* sign = unlockInfo.get()) sign->SetPriceInfo(unlockPrice);
  if (StageObjectContact* pad = contact.get()) pad->SetGauge2(Ratio(unlockPrice, price));
  // Last: a level reached may make the barn lay its bays out again.
  if (StageManager* sm = Manager()) sm->HudSetExp(prevExp, prevLv);
}

void StorageLevel::Bought() {
  EndPayment();
  SetUnLock();
  PlayWorkingAnimation();
  if (unlockCallback) {
    LevelCallback cb = unlockCallback;
    cb(lv);
  }
}

}  // namespace farm
