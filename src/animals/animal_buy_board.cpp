#include "animals/animal_buy_board.h"

#include "animals/animal_house.h"
#include "animals/animal_looks.h"
#include "animals/animal_manager.h"
#include "animals/feed_bucket.h"
#include "core/common_func.h"
#include "core/game_config_manager.h"
#include "core/ports.h"
#include "data/table_data_manager.h"
#include "data/user_data_manager.h"
#include "platform/core/game_object.h"
#include "presentation/camera_controller.h"
#include "stage/gold_use_process.h"
#include "stage/looks/sign_text.h"
#include "stage/stage_manager.h"
#include "stage/stage_object_contact.h"

namespace farm {

void AnimalBuyBoard::Awake() {
  if (started_) return;
  started_ = true;
  SetGauge(1);
  if (SignText* t = textPrice.get()) priceColor = t->color;
  if (SignText* t = textAmount.get()) amountColor = t->color;
  if (eng::GameObject* m = maxAmountText.get()) m->SetActive(false);
  if (StageObjectContact* c = contact.get()) {
    eng::Ref<AnimalBuyBoard> self(this);
    c->SetCallback(
        [self] {
          if (AnimalBuyBoard* b = self.get()) b->OnContact();
        },
        [self] {
          if (AnimalBuyBoard* b = self.get()) b->OnContactFinish();
        });
  }
}

void AnimalBuyBoard::SetGauge(float g) {
  currentGauge = targetGauge = g;
  if (StageObjectContact* c = contact.get()) c->SetGauge(g);
}

void AnimalBuyBoard::SetInfo() {
  const TableDataManager* tdm = TableDataManager::instance();
  const UserDataManager* udm = UserDataManager::instance();
  auto show = [](const eng::Ref<eng::GameObject>& r, bool on) {
    if (eng::GameObject* g = r.get()) g->SetActive(on);
  };
  auto label = [](const eng::Ref<SignText>& r, const std::string& s) {
    if (SignText* t = r.get()) t->Set(s);
  };
  // Like a lock's sign, the face is read from the camera side, not the fence's.
  if (eng::GameObject* sg = sign.get()) sg->transform()->setRotation(eng::math::Identity());
  if (const TableAnimalInfo* kind = tdm->GetAnimalInfo(animalIndex))
    if (eng::GameObject* image = animalImage.get()) looks::DrawAnimalPicture(*image, kind->Name);
  const TableAnimalAmountInfo* amountRow = tdm->GetAnimalAmountInfo(animalIndex, udm->Lv());
  if (amountRow) {
    show(lockState, false);
    show(unlockState, true);
    const auto saved = udm->GetAnimalInfo(animalIndex);
    const int owned = saved ? saved->amount : 0;
    const int paid = saved ? saved->buyGoldAmount : 0;
    if (const TableAnimalCostInfo* cost = tdm->GetAnimalCostInfo(animalIndex, owned)) {
      label(textAmount, std::to_string(owned) + "/" + std::to_string(amountRow->Amount));
      buyPrice = cost->Price;
      label(textPrice, CommonFunc::GetResouceAmount(buyPrice - paid));
      if (owned >= amountRow->Amount) {
        if (SignText* t = textAmount.get()) t->SetColor(GameConfigManager::instance()->amountTextDisableColor);
        show(maxAmountText, true);
        // The tag reads in the language chosen now, not the one at build.
        if (eng::GameObject* m = maxAmountText.get())
          if (SignText* t = m->GetComponentInChildren<SignText>(true)) t->Set(AnimalManager::Text(FeedBucket::kMaxTextId, "MAX"));
        show(unlockState, false);
        SetGauge(1);
      } else {
        if (SignText* t = textAmount.get()) t->SetColor(amountColor);
        show(maxAmountText, false);
        show(unlockState, true);
        remainPrice = buyPrice - paid;
        SetGauge(buyPrice > 0 ? static_cast<float>(buyPrice - paid) / static_cast<float>(buyPrice) : 0.0f);
      }
    }
    open = true;
    return;
  }
  show(lockState, true);
  show(unlockState, false);
  show(maxAmountText, false);
  const TableAnimalAmountInfo* first = tdm->GetAnimalAmountInfoFirst(animalIndex);
  label(textLv, "Lv." + std::to_string(first ? first->PlayerLv : 0));
  label(textAmount, "");
  label(textPrice, "");
  open = false;
}

void AnimalBuyBoard::OnContact() {
  if (open) CheckStartContact();
}

void AnimalBuyBoard::CheckStartContact() {
  const TableDataManager* tdm = TableDataManager::instance();
  const UserDataManager* udm = UserDataManager::instance();
  const int owned = udm->GetAnimalAmount(animalIndex);
  const TableAnimalAmountInfo* amountRow = tdm->GetAnimalAmountInfo(animalIndex, udm->Lv());
  if (amountRow && tdm->GetAnimalCostInfo(animalIndex, owned) && owned < amountRow->Amount) OnBuyStart();
}

void AnimalBuyBoard::OnBuyStart() {
  const auto saved = UserDataManager::instance()->GetAnimalInfo(animalIndex);
  GoldUseRequest req;
  req.price = buyPrice;
  req.priceAlready = saved ? saved->buyGoldAmount : 0;
  req.owner = this;
  eng::Ref<AnimalBuyBoard> self(this);
  req.onPaid = [self](int amount) {
    AnimalBuyBoard* b = self.get();
    if (!b) return;
    UserDataManager* udm = UserDataManager::instance();
    const float prevExp = udm->Exp();
    const int prevLv = udm->Lv();
    const AnimalHouse* h = b->house.get();
    udm->AddExp((h ? h->expRateAnimal : 1.0f) * static_cast<float>(amount));
    if (StageManager* sm = StageManager::Find()) sm->HudSetExp(prevExp, prevLv);
    udm->AddAnimalBuyGold(b->animalIndex, amount);
    const auto now = udm->GetAnimalInfo(b->animalIndex);
    const int paid = now ? now->buyGoldAmount : 0;
    b->remainPrice = b->buyPrice - paid;
    if (SignText* t = b->textPrice.get()) t->Set(CommonFunc::GetResouceAmount(b->remainPrice));
    b->SetGauge(b->buyPrice > 0 ? static_cast<float>(b->remainPrice) / static_cast<float>(b->buyPrice) : 0.0f);
  };
  req.onComplete = [self] {
    AnimalBuyBoard* b = self.get();
    if (!b) return;
    b->paymentId_ = 0;
    if (b->buyCallback) b->buyCallback(b, b->animalIndex);
    if (b->buyNextCo) b->StopRoutine(b->buyNextCo);
    b->buyNextCo = b->StartRoutine(b->BuyNext());
  };
  paymentId_ = GoldUseProcess::instance()->StartGoldUse(std::move(req));
}

eng::Routine AnimalBuyBoard::BuyNext() {
  co_await eng::WaitSeconds(0.5);
  while (true) {
    CameraController* cc = CameraController::Find();
    const bool gliding = cc && cc->IsTargetChange();
    if (!gliding && !GoldUseProcess::instance()->GoldUseLock()) break;
    co_await eng::WaitSeconds(1.0);
  }
  co_await eng::WaitSeconds(0.5);
  Ports::player().SetGoldUsing(false);
  buyNextCo = {};
  CheckStartContact();
}

void AnimalBuyBoard::OnContactFinish() {
  if (!open) return;
  if (buyNextCo) StopRoutine(buyNextCo);
  buyNextCo = {};
  if (paymentId_) GoldUseProcess::instance()->FinishGoldUse(paymentId_);
  paymentId_ = 0;
}

}  // namespace farm
