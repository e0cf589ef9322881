#include "stage/stage_object_lock.h"

#include <string>
#include <vector>

#include "core/common_func.h"
#include "data/table_data_manager.h"
#include "platform/anim/legacy_animation.h"
#include "platform/core/game_object.h"
#include "stage/facility.h"
#include "stage/looks/sign_text.h"
#include "stage/stage_object_contact.h"
#include "stage/stage_object_info_collider.h"

namespace farm {

namespace {
void Show(const eng::Ref<eng::GameObject>& go, bool on) {
  if (eng::GameObject* g = go.get()) g->SetActive(on);
}
bool Shown(const eng::Ref<eng::GameObject>& go) {
  eng::GameObject* g = go.get();
  return g && g->activeSelf();
}
void SetLabel(const eng::Ref<SignText>& label, const std::string& text) {
  if (SignText* l = label.get()) l->Set(text);
}
}  // namespace

void StageObjectLock::Awake() {
  textLv.clear();
  textPrice.clear();
  SetLabel(textLvLabel, textLv);
  SetLabel(textPriceLabel, textPrice);
  if (SignText* l = textPriceLabel.get()) priceColor = l->color;
  if (!contact) contact = gameObject()->GetComponentInChildren<StageObjectContact>(true);
  eng::Ref<StageObjectLock> self(this);
  if (StageObjectContact* pad = contact.get()) {
    pad->SetCallback(
        [self] {
          if (self) self->OnUnlockStart();
        },
        [self] {
          if (self) self->OnUnlockFinish();
        });
  }
  for (StageObjectInfoCollider* zone : gameObject()->GetComponentsInChildren<StageObjectInfoCollider>(true)) {
    zone->SetCallback(
        [self](const eng::Vec3& pos) {
          if (self) self->OnInfoStart(pos);
        },
        [self] {
          if (self) self->OnInfoFinish();
        });
  }
  ShowPanels(false, false, false);
}

void StageObjectLock::ShowPanels(bool lv, bool price, bool animal) {
  Show(lockLv, lv);
  Show(lockPrice, price);
  Show(lockAnimal, animal);
}

void StageObjectLock::SetFacility(Facility* f) { facility = f; }

void StageObjectLock::SetLvLock(int lv) {
  textLv = "Lv" + std::to_string(lv);
  SetLabel(textLvLabel, textLv);
  Show(sign, false);
  ShowPanels(false, false, false);
  Show(lockCollider, true);
  if (StageObjectContact* pad = contact.get()) pad->set_enabled(false);
  unlock = false;
  state_ = State::Level;
}

void StageObjectLock::SetPriceInfo(int remainPrice) {
  textPrice = CommonFunc::GetResouceAmount(remainPrice < 0 ? 0 : remainPrice);
  SetLabel(textPriceLabel, textPrice);
  unlockPrice = remainPrice;
  Show(sign, true);
  ShowPanels(false, true, false);
  Show(lockCollider, false);
  if (StageObjectContact* pad = contact.get()) pad->set_enabled(true);
  unlock = true;
  state_ = State::Price;
}

void StageObjectLock::SetAnimalInfo(int animalIndex, int amount, int needAmount) {
  if (const TableAnimalInfo* row = TableDataManager::instance()->GetAnimalInfo(animalIndex))
      lockAnimalIcon = row->UIImage;
  textAnimalAmount = std::to_string(amount) + "/" + std::to_string(needAmount);
  SetLabel(textAnimalLabel, textAnimalAmount);
  Show(sign, false);
  ShowPanels(false, false, true);
  Show(lockCollider, true);
  if (StageObjectContact* pad = contact.get()) pad->set_enabled(true);
  unlock = false;
  state_ = State::Animal;
}

void StageObjectLock::SetGuage(float ratio) {
  if (StageObjectContact* pad = contact.get()) pad->SetGauge(ratio);
}

void StageObjectLock::SetGuage2(float ratio) {
  if (StageObjectContact* pad = contact.get()) pad->SetGauge2(ratio);
}

bool StageObjectLock::IsLockPriceState() const { return Shown(lockPrice); }

void StageObjectLock::PlayOpen() {
  const char* clip = nullptr;
  if (Shown(lockLv) || Shown(lockAnimal)) clip = "Lock_ScaleUp";
  else if (Shown(lockPrice)) clip = "Lock_SignAction";
  if (!clip) return;
  lastOpenClip_ = clip;
  if (eng::LegacyAnimation* a = animation.get()) a->Play(clip);
}

eng::Vec3 StageObjectLock::GetInfoPos() const {
  if (auto* zone = gameObject()->GetComponentInChildren<StageObjectInfoCollider>(true)) return zone->transform()->position();
  return transform()->position();
}

void StageObjectLock::OnInfoStart(const eng::Vec3& pos) {
  if (Facility* f = facility.get()) f->OnInfoStart(pos);
}
void StageObjectLock::OnInfoFinish() {
  if (Facility* f = facility.get()) f->OnInfoFinish();
}
void StageObjectLock::OnUnlockStart() {
  if (Facility* f = facility.get()) f->OnUnlockStart();
}
void StageObjectLock::OnUnlockFinish() {
  if (Facility* f = facility.get()) f->OnContactFinish();
}

}  // namespace farm
