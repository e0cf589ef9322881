#include "ui/screen_port.h"

#include "characters/worker_center.h"
#include "ui/game_sound.h"
#include "ui/ui_floating.h"
#include "ui/ui_front.h"
#include "ui/ui_manager.h"
#include "ui/ui_play.h"
#include "ui/ui_popup_factory.h"
#include "ui/ui_popup_manager.h"
#include "ui/ui_popup_new_product.h"
#include "ui/ui_sale_ready_list.h"
#include "ui/ui_widgets.h"

namespace farm {

namespace {
UIFront* Front() {
  UIManager* ui = UIManager::Find();
  return ui ? ui->GetFrontUI() : nullptr;
}
}  // namespace

void ScreenPort::SetGold(int gold) {
  // Gold paid away ticks; gold coming in chimes.
  if (lastGold_ >= 0 && gold != lastGold_) Ports::sound().Play(gold < lastGold_ ? SoundEffect::PayTick : SoundEffect::Coin);
  lastGold_ = gold;
  if (UIFront* f = Front()) f->SetGoldAmount(gold);
}

void ScreenPort::SetGem(int gem) {
  if (UIFront* f = Front()) f->SetGemAmount(gem);
}

void ScreenPort::GemNotEnough() {
  if (UIFront* f = Front()) f->ShowGemNotEnough();
}

void ScreenPort::ShowGem() {
  if (UIFront* f = Front()) f->ShowGem();
}

void ScreenPort::ShowMissionButton(bool first, std::function<void()> finish) {
  UIFront* f = Front();
  if (!f) {
    if (finish) finish();
  } else if (first) {
    f->ShowMissionButtonFirst(std::move(finish));
  } else {
    f->ShowMissionButton();
    if (finish) finish();
  }
}

void ScreenPort::ShowCostumeButton(bool first, std::function<void()> finish) {
  UIFront* f = Front();
  if (!f) {
    if (finish) finish();
  } else if (first) {
    f->ShowCostumeButtonFirst(std::move(finish));
  } else {
    f->ShowCostumeButton();
    if (finish) finish();
  }
}

void ScreenPort::ShowMissionNotices(bool rewardReady, bool refreshReady) {
  if (UIFront* f = Front()) {
    f->ShowMissionClearNoti(rewardReady);
    f->ShowMissionRefreshNoti(refreshReady);
  }
}

void ScreenPort::StartShowIdleGoldReward() {
  if (UIFront* f = Front()) f->StartShowIdleGoldReward();
}

void ScreenPort::GoldNotEnough() {
  if (UIFront* f = Front()) f->ShowGoldNotEnough();
}

bool ScreenPort::SetExp(float prevExp, int prevLv) {
  UIFront* f = Front();
  if (!f) return false;
  f->SetExp(prevExp, prevLv);
  return true;
}

bool ScreenPort::ShowLoadingAdsReward(bool show) {
  UIManager* ui = UIManager::Find();
  if (!ui) return false;
  ui->ShowLoadingAdsReward(show);
  return true;
}

bool ScreenPort::ShowInternetFail() {
  UIManager* ui = UIManager::Find();
  if (!ui || !ui->GetNotify()) return false;
  ui->GetNotify()->ShowInternetFail();
  return true;
}

bool ScreenPort::ShowFacilityInfo(eng::GameObject* owner, const std::string& name, int nameId, const std::string& icon,
                                  const eng::Vec3& worldPoint) {
  UIManager* ui = UIManager::Find();
  return ui && ui->GetPlayUI() && ui->GetPlayUI()->ShowFacilityInfo(owner, name, nameId, icon, worldPoint);
}

void ScreenPort::HideFacilityInfo(eng::GameObject* owner) {
  UIManager* ui = UIManager::Find();
  if (ui && ui->GetPlayUI()) ui->GetPlayUI()->HideFacilityInfo(owner);
}

namespace {
UIPlay* Play() {
  UIManager* ui = UIManager::Find();
  return ui ? ui->GetPlayUI() : nullptr;
}
}  // namespace

void ScreenPort::ShowStateBadge(eng::GameObject* owner, Badge badge) {
  if (UIPlay* p = Play()) p->ShowStateBadge(owner, badge == Badge::None ? 0 : (badge == Badge::Hungry ? 1 : 2));
}

void ScreenPort::ShowRecoverGauge(eng::GameObject* owner, float value) {
  if (UIPlay* p = Play()) p->ShowRecoverGauge(owner, value);
}

void ScreenPort::ShowRaiderBadge(eng::GameObject* raider, bool show) {
  if (UIPlay* p = Play()) p->ShowRaiderBadge(raider, show);
}

void ScreenPort::AddWildAnimal(eng::GameObject* raider) {
  if (UIPlay* p = Play()) p->AddWildAnimal(raider);
}

void ScreenPort::RemoveWildAnimal(eng::GameObject* raider) {
  if (UIPlay* p = Play()) p->RemoveWildAnimal(raider);
}

bool ScreenPort::ShowSpeech(eng::GameObject* speaker, int textId, const std::string& emoji,
                            std::function<void()> finish) {
  UIPlay* p = Play();
  return p && p->ShowSpeech(speaker, textId, emoji, std::move(finish));
}

void ScreenPopupPort::ClosePopupWildAnimal() {
  if (UIManager* ui = UIManager::Find())
    if (UIPopupManager* pm = ui->GetPopupManager()) pm->ClosePopupWildAnimal();
}

namespace {
UIPopupManager* Popups() {
  UIManager* ui = UIManager::Find();
  return ui ? ui->GetPopupManager() : nullptr;
}
}  // namespace

void ScreenPopupPort::OpenWorkerCenter(eng::Component* center, int index) {
  auto* c = dynamic_cast<WorkerCenter*>(center);
  if (UIPopupManager* pm = Popups(); pm && c) pm->Open_WorkerCenterInfo(c, index);
}

void ScreenPopupPort::CloseWorkerCenter() {
  if (UIPopupManager* pm = Popups()) pm->Close_WorkerCenterInfo();
}

void ScreenPopupPort::OpenPlayerUpgrade(PlayerUpgradeCenter* center, int index) {
  if (UIPopupManager* pm = Popups()) pm->Open_PlayerUpgradeCenterInfo(center, index);
}

void ScreenPopupPort::ClosePlayerUpgrade() {
  if (UIPopupManager* pm = Popups()) pm->Close_PlayerUpgradeCenterInfo();
}

void ScreenPort::ThrowGems(int amount, std::function<void()> arrived) {
  UIManager* ui = UIManager::Find();
  UIFront* f = Front();
  if (!ui || !f || !ui->GetGoldGemThrow()) {
    if (arrived) arrived();
    return;
  }
  // From the middle of the screen, where the mission list stands.
  eng::GameObject* to = f->gemIcon.get();
  eng::GameObject* from = ui->GetPopupManager() ? ui->GetPopupManager()->gameObject() : nullptr;
  ui->GetGoldGemThrow()->StartThrow(UIGoldGemThrow::ResIconType::gem, amount,
                                    from ? ui::ScreenCentre(ui::Rect(from)) : eng::Vec2(0),
                                    to ? ui::ScreenCentre(ui::Rect(to)) : eng::Vec2(0), std::move(arrived));
}

void ScreenPopupPort::OpenDailyMission(bool isFirst, std::function<void()> opened, std::function<void()> closed) {
  UIPopupManager* pm = Popups();
  if (!pm) return PopupPort::OpenDailyMission(isFirst, std::move(opened), std::move(closed));
  pm->Open_DailyMission(isFirst, std::move(opened), std::move(closed));
}

void ScreenPopupPort::OpenDailyMissionClear(int index) {
  if (UIPopupManager* pm = Popups()) pm->Open_DailyMissionClear(index);
}

void ScreenPopupPort::UpdateDailyMissionInfo(int index) {
  if (UIPopupManager* pm = Popups()) pm->UpdateDailyMissionInfo(index);
}

void ScreenSoundPort::Play(SoundEffect effect) {
  if (GameSound* s = GameSound::Find()) s->Play(effect);
}

// ---- the factory's screens ----

void ScreenPort::AddSaleReady(eng::GameObject* counter, int /*factoryIndex*/) {
  if (UISaleReadyList* l = FindSaleReadyList()) l->Add(counter);
}

void ScreenPort::RemoveSaleReady(eng::GameObject* counter) {
  if (UISaleReadyList* l = FindSaleReadyList()) l->Remove(counter);
}


bool ScreenPopupPort::OpenNewProductInfo(const std::vector<int>& assemblyIndexes, std::function<void()> close) {
  UIPopupManager* pm = Popups();
  auto* p = pm ? dynamic_cast<UIPopupNewProduct*>(pm->FindPopup("NewProduct")) : nullptr;
  if (!p || !pm->OpenChecked(p)) return false;
  p->OpenPopup(assemblyIndexes, std::move(close));
  return true;
}

void ScreenPopupPort::OpenFacilityFactory(FacilityFactory* factory, int index) {
  UIPopupManager* pm = Popups();
  UIPopupFacilityFactory* p = FindFactoryPopup();
  if (!p || !factory || !pm->OpenChecked(p)) return;
  p->OpenPopup(factory, index);
}

void ScreenPopupPort::CloseFacilityFactory() {
  UIPopupManager* pm = Popups();
  UIPopupFacilityFactory* p = FindFactoryPopup();
  if (pm && p && pm->IsOpen(p)) p->OnClosePopup();
}

void ScreenPopupPort::UpdateFacilityFactory(int index) {
  UIPopupManager* pm = Popups();
  UIPopupFacilityFactory* p = FindFactoryPopup();
  if (pm && p && pm->IsOpen(p) && p->factoryIndex == index && p->currentTab == 0) p->RefreshProduceInfo();
}

}  // namespace farm
