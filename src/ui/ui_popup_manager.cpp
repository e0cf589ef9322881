/*
 * Builds the frame popups share, keeps a registry of popups by name, and runs the list of open
 * ones. Opening closes whatever is open, adds the new popup to the list and calls its OpenPopup;
 * openers with arguments then pass them in a second call. Closing ends in CloseEntry, which
 * notifies and hides the popup, frees a lock it held and runs the opener's callback. popupLock
 * makes OpenChecked refuse, while OpenIgnoringLock opens regardless and can set the lock itself.
 */
#include "ui/ui_popup_manager.h"

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "ui/ui_widgets.h"
#include "ui/ui_manager.h"
#include "characters/worker_center.h"
#include "stage/player_upgrade_center.h"
#include "ui/ui_popup_player_upgrade.h"
#include "ui/ui_popup_worker_center.h"
#include "ui/ui_popup_factory.h"
#include "ui/ui_popup_new_product.h"
#include "ui/ui_popup_daily_mission.h"
#include "ui/ui_popup_costume.h"
#include "ui/ui_popups.h"

namespace farm {

using eng::Color;
using eng::Vec2;

// Returns the panel, not the root, because content is placed on the panel; PopupFrameRoot leads
// back to the root. The close button is only drawn here and does nothing until WirePopupFrame
// hooks it up.
eng::RectTransform* BuildPopupFrame(eng::RectTransform* layer, const PopupFrame& f, eng::Text** titleOut) {
  eng::Scene& scene = *layer->gameObject()->scene();
  eng::RectTransform* root = eng::NewUINode(scene, f.name, layer);
  root->Stretch();
  // Created before the panel so that it lies behind it, covering the whole layer.
  eng::RectTransform* dim = eng::NewUINode(scene, "Dim", root);
  dim->Stretch();
  dim->gameObject()->AddComponent<eng::Image>()->color = Color(0, 0, 0, f.dim);
  eng::Image* panelImg = ui::Img(root, "Panel", f.anchor, f.pos, f.size, "panel", Color::Hex(0xfff8e7));
  eng::RectTransform* panel = ui::Rect(panelImg->gameObject());
  if (f.title) {
    ui::Img(panel, "TitleBand", Vec2(0.5f, 1), Vec2(0, -70), Vec2(f.size.x - 40, 110), "panel", f.band)->raycastTarget =
        false;
    eng::Text* t = ui::Label(panel, "Title", Vec2(0.5f, 1), Vec2(0, -70), Vec2(f.size.x - 200, 100), 58);
    t->bold = true;
    ui::Localize(t, f.titleId, f.title);
    // Written only when the frame has a title, so callers should start their pointer at null.
    if (titleOut) *titleOut = t;
  }
  if (f.close) {
    eng::Image* close = ui::Img(panel, "Close", Vec2(1, 1), Vec2(-20, -20), Vec2(110, 110), "circle", Color::Hex(0xe5533d));
    ui::Img(ui::Rect(close->gameObject()), "X", Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(70, 70), "close")->raycastTarget = false;
  }
  return panel;
}

eng::GameObject* PopupFrameRoot(eng::RectTransform* panel) {
  eng::Transform* parent = panel->transform()->parent();
  return parent ? parent->gameObject() : panel->gameObject();
}

// Finds the close button by the name "Close" among the panel's direct children, so that name must
// match BuildPopupFrame. A frame built without one is simply left without a handler.
void WirePopupFrame(UIPopup* popup, eng::RectTransform* panel) {
  popup->SetPanel(panel);
  eng::Ref<UIPopup> self(popup);
  for (eng::Transform* c : panel->transform()->children())
    if (c->gameObject()->name() == "Close")
      ui::OnClick(c->gameObject(), [self] {
        if (UIPopup* p = self.get()) p->OnClosePopup();
      });
}

eng::RectTransform* UIPopup::panel() const { return panel_.get(); }

void UIPopup::SetPanel(eng::RectTransform* panel) { panel_ = panel; }

UIPopupManager* UIPopup::Manager() const {
  UIManager* m = UIManager::Find();
  return m ? m->GetPopupManager() : nullptr;
}

void UIPopup::OnClosePopup() {
  // Without a UI manager there is no list to leave, and nothing happens.
  if (UIPopupManager* m = Manager()) m->Close(this);
}

void UIPopupManager::Build(eng::RectTransform* root) {
  Pop_FreeGold = BuildFreeGoldPopup(root);
  Pop_Setting = BuildSettingPopup(root);
  Register("freegold", Pop_FreeGold.get());
  Register("setting", Pop_Setting.get());
  Pop_WorkerCenter = BuildWorkerCenterPopup(root);
  Pop_PlayerUpgrade = BuildPlayerUpgradePopup(root);
  Register("WorkerCenter", Pop_WorkerCenter.get());
  Register("PlayerUpgrade", Pop_PlayerUpgrade.get());
  // This popup and NewProduct are held only by the registry, so here they are reached by name.
  Register("Factory", BuildFactoryPopup(root));
  Register("NewProduct", BuildNewProductPopup(root));
  Pop_DailyMission = BuildDailyMissionPopup(root);
  Pop_DailyMissionClear = BuildDailyMissionClearPopup(root);
  Register("DailyMission", Pop_DailyMission.get());
  Register("DailyMissionClear", Pop_DailyMissionClear.get());
  Pop_Costume = BuildCostumePopup(root);
  Register("Costume", Pop_Costume.get());
}

// Hides the popup as it is added, so registered popups start closed. A name used again replaces
// the earlier entry, and a null popup adds nothing.
void UIPopupManager::Register(const std::string& name, UIPopup* popup) {
  if (!popup) return;
  popup->gameObject()->SetActive(false);
  for (Named& n : named_)
    if (n.name == name) {
      n.popup = popup;
      return;
    }
  named_.push_back({name, popup});
}

UIPopup* UIPopupManager::FindPopup(const std::string& name) const {
  for (const Named& n : named_)
    if (n.name == name) return n.popup.get();
  return nullptr;
}

std::vector<std::string> UIPopupManager::PopupNames() const {
  std::vector<std::string> names;
  for (const Named& n : named_) names.push_back(n.name);
  return names;
}

bool UIPopupManager::OpenByName(const std::string& name) {
  UIPopup* p = FindPopup(name);
  if (!p) return false;
  if (p == Pop_FreeGold.get())
    Open_FreeGold(100);
  else if (p == Pop_Setting.get())
    Open_Setting();
  else if (p == Pop_DailyMission.get())
    Open_DailyMission(false, nullptr, nullptr);
  else if (p == Pop_DailyMissionClear.get())
    Open_DailyMissionClear(PreviewMissionIndex());
  else
    OpenChecked(p);
  return true;
}

void UIPopupManager::InitUI() {
  ClosePopupAll();
  // Cleared after closing, so a lock set by a close callback does not survive the reset.
  popupLock = false;
  gameObject()->SetActive(true);
  if (UIPopupCostume* c = Pop_Costume.get()) c->InitUI();
}

// Needs a non-null popup, which its callers check. A popup that is already open is closed first
// and then opened afresh.
void UIPopupManager::OpenPopup(UIPopup* popup) {
  ClosePopupAll();
  eng::GameObject* go = popup->gameObject();
  go->SetActive(true);
  go->transform()->setLocalPosition(eng::Vec3(0, 0, -100.0f * static_cast<float>(openCount())));
  // Listed before its OpenPopup runs, so IsOpen is already true for code called from there.
  currentPopup.push_back(popup);
  go->transform()->SetAsLastSibling();
  popup->OpenPopup();
}

bool UIPopupManager::OpenChecked(UIPopup* popup) {
  if (!popup || popupLock) return false;
  OpenPopup(popup);
  return true;
}

void UIPopupManager::OpenIgnoringLock(UIPopup* popup, bool lock, Action closed) {
  if (!popup) return;
  OpenPopup(popup);
  // Set after the open: the replaced popup's close must not clear the new lock.
  closeOwner_ = popup;
  ownerClosed_ = std::move(closed);
  ownerLocked_ = lock;
  // Passing false leaves an existing lock as it is rather than clearing it.
  if (lock) popupLock = true;
}

void UIPopupManager::Open_FreeGold(int amount) {
  UIPopupFreeGold* p = Pop_FreeGold.get();
  // Covers both a missing popup and a lock, so the amount is passed only to a popup that has
  // opened.
  if (!OpenChecked(p)) return;
  p->OpenPopup(amount);
}

void UIPopupManager::Open_Setting() { OpenChecked(Pop_Setting.get()); }

void UIPopupManager::Open_WorkerCenterInfo(WorkerCenter* center, int index) {
  UIPopupWorkerCenter* p = Pop_WorkerCenter.get();
  if (!p) return;
  // The centre is known before the generic open, which refreshes the panel.
  p->center = center;
  p->facilityIndex = index;
  if (!OpenChecked(p)) return;
  p->OpenPopup(center, index);
}

void UIPopupManager::Close_WorkerCenterInfo() { Close(Pop_WorkerCenter.get()); }

void UIPopupManager::Open_PlayerUpgradeCenterInfo(PlayerUpgradeCenter* center, int index) {
  UIPopupPlayerUpgradeCenter* p = Pop_PlayerUpgrade.get();
  if (!p) return;
  // Set before the generic open, whose OpenPopup call comes before the one with arguments.
  p->facility = center;
  p->facilityIndex = index;
  if (!OpenChecked(p)) return;
  p->OpenPopup(center, index);
}

void UIPopupManager::Close_PlayerUpgradeCenterInfo() { Close(Pop_PlayerUpgrade.get()); }

void UIPopupManager::Open_DailyMission(bool isFirst, Action openPopup, Action closePopup) {
  UIPopupDailyMission* p = Pop_DailyMission.get();
  if (!p) return;
  // closePopup is kept by the manager and runs when the popup closes; openPopup goes to the popup
  // itself. On a first showing, other checked opens are refused until it closes.
  OpenIgnoringLock(p, isFirst, std::move(closePopup));
  p->OpenPopup(isFirst, std::move(openPopup));
}

void UIPopupManager::Open_DailyMissionClear(int index) {
  UIPopupDailyMissionClear* p = Pop_DailyMissionClear.get();
  if (!p) return;
  OpenIgnoringLock(p, false, nullptr);
  p->OpenPopup(index);
}

void UIPopupManager::UpdateDailyMissionInfo(int missionIndex) {
  if (UIPopupDailyMission* p = Pop_DailyMission.get(); p && IsOpen(p)) p->UpdateRecord(missionIndex);
}

void UIPopupManager::Open_Costume() { OpenChecked(Pop_Costume.get()); }

void UIPopupManager::CloseEntry(size_t i) {
  UIPopup* p = currentPopup[i].get();
  // Taken off the list before PopupClose or a callback runs, so both see the popup as closed and
  // may open or close others. An entry whose popup is gone is just dropped.
  currentPopup.erase(currentPopup.begin() + static_cast<std::ptrdiff_t>(i));
  if (!p) return;
  p->PopupClose();
  p->gameObject()->SetActive(false);
  if (closeOwner_.get() == p) {
    // Every close path releases the lock its popup set, and tells the opener once.
    closeOwner_ = nullptr;
    if (ownerLocked_) popupLock = false;
    ownerLocked_ = false;
    // Moved out and cleared before the call, so the callback can open a popup with a callback of
    // its own without losing it.
    Action closed = std::move(ownerClosed_);
    ownerClosed_ = nullptr;
    if (closed) closed();
  }
}

// The result tells whether there was a popup to ask, not whether it closed.
bool UIPopupManager::ClosePopup(bool /*backButton*/) {
  UIPopup* top = Top();
  if (!top) return false;
  // Through the popup's own close path, so a paying-out popup can refuse.
  top->OnClosePopup();
  return true;
}

void UIPopupManager::ClosePopupAll() {
  // Popups closed by a close callback are simply gone from the list.
  while (!currentPopup.empty()) CloseEntry(0);
}

// Only the bottom popup is asked; if it wants to stay, nothing is closed.
void UIPopupManager::ClosePopupWildAnimal() {
  if (!currentPopup.empty())
    if (UIPopup* bottom = currentPopup.front().get(); bottom && bottom->KeepOnRaid()) return;
  ClosePopupAll();
}

void UIPopupManager::Close(UIPopup* popup) {
  for (size_t i = 0; i < currentPopup.size(); ++i)
    if (currentPopup[i].get() == popup) {
      CloseEntry(i);
      // Must return at once, since callbacks inside CloseEntry may have changed the list being
      // walked.
      return;
    }
}

bool UIPopupManager::IsOpen(const UIPopup* popup) const {
  for (const auto& p : currentPopup)
    if (p.get() == popup) return true;
  return false;
}

UIPopup* UIPopupManager::Top() const {
  // Counts down without going below zero: with two entries it visits 1, then 0. Entries whose
  // popup is gone are passed over.
  for (size_t i = currentPopup.size(); i-- > 0;)
    if (UIPopup* p = currentPopup[i].get()) return p;
  return nullptr;
}

// Includes entries whose popup no longer exists, until they are closed.
size_t UIPopupManager::openCount() const { return currentPopup.size(); }

}  // namespace farm
