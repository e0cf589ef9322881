#include "stage/storage_level_unlock.h"

#include <algorithm>
#include <string>

#include "core/ports.h"
#include "core/common_func.h"
#include "core/game_config_manager.h"
#include "stage/game_play_manager.h"
#include "core/time_manager.h"
#include "data/table_data_manager.h"
#include "data/user_data_manager.h"
#include "platform/anim/legacy_animation.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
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
  if (paying_) EndPayment();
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
    if (paying_) EndPayment();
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
  if (paying_) EndPayment();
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

void StorageLevel::StartContact() {
  if (!priceUnlock) return;
  if (paying_) EndPayment();
  const int price = Price();
  if (price - priceAlready <= 0) {
    // Nothing (left) to pay, e.g. a bay priced 0: it is bought at once.
    Bought();
    return;
  }
  paying_ = true;
  ++paySerial_;
  unlockCo = StartRoutine(Payment());
  if (!unlockCo) paying_ = false;
}

void StorageLevel::FinishContact() {
  if (paying_) EndPayment();
}

void StorageLevel::EndPayment() {
  if (unlockCo) StopRoutine(unlockCo);
  unlockCo = {};
  paying_ = false;
  Ports::player().SetGoldUsing(false);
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

eng::Routine StorageLevel::Payment() {
  const int price = Price();
  int remaining = price - priceAlready;
  // The bay's time comes from its remaining amount alone.
  const double duration =
      GameConfigManager::instance()->GetGoldUseTime(remaining);
  stepper_.Reset(GoldUseCurve::Make(remaining, duration));

  PlayerPort& player = Ports::player();
  eng::GameObject* po = player.Object();
  eng::Vec3 base = po ? po->transform()->position() : transform()->position();
  float yaw = 0;
  if (eng::Camera* cam = eng::Camera::main()) yaw = eng::math::Yaw(cam->transform()->rotation());
  const eng::Vec3 coinTarget = base + eng::math::AngleAxis(yaw, eng::Vec3(0, 1, 0)) * eng::Vec3(0, 0, -1);
  player.SetGoldUsing(true);

  double last = TimeManager::instance()->GetScaledGameTime();
  double coinTime = 0;
  co_await eng::NextFrame{};
  while (true) {
    const double now = TimeManager::instance()->GetScaledGameTime();
    const double dt = now - last;
    last = now;
    const int due = stepper_.Step(dt);
    UserDataManager* udm = UserDataManager::instance();
    StageManager* sm = Manager();
    if (udm->Gold() <= 0) {
      if (sm) sm->HudGoldNotEnough();
      break;
    }
    if (player.IsAttacking()) break;
    if (due > 0) {
      const int pay = std::min({due, remaining, udm->Gold()});
      udm->UseGold(pay);
      Ports::hud().SetGold(udm->Gold());
      const float prevExp = udm->Exp();
      const int prevLv = udm->Lv();
      udm->AddExp(expRate * static_cast<float>(pay));
      priceAlready += pay;
      remaining = price - priceAlready;
      if (goldCallback) {
        GoldCallback cb = goldCallback;
        cb(pay);
      }
      unlockPrice = std::max(0, remaining);
      if (StorageLevelUnlock* sign = unlockInfo.get()) sign->SetPriceInfo(unlockPrice);
      if (StageObjectContact* pad = contact.get()) pad->SetGauge2(Ratio(unlockPrice, price));
      if (auto* found = GamePlayManager::Find()) found->HapticTick();
      // Last: a level reached may make the barn lay its bays out again.
      if (sm) sm->HudSetExp(prevExp, prevLv);
      if (priceAlready >= price) {
        unlockCo = {};
        Bought();
        co_return;
      }
    }
    coinTime += dt;
    if (coinTime > GoldUseProcess::kCoinInterval) {
      coinTime -= GoldUseProcess::kCoinInterval;
      po = player.Object();
      if (sm && po) sm->ThrowCoin(po->transform()->position() + eng::Vec3(0, 1, 0), coinTarget);
    }
    co_await eng::NextFrame{};
  }
  unlockCo = {};
  paying_ = false;
  Ports::player().SetGoldUsing(false);
}

}  // namespace farm
