#pragma once
// The popup layer: every modal panel is a hidden child opened only through the
// manager, at most one at a time (opening replaces the open one). Closing runs
// the popup's own close path whether it comes from its button, the back key or
// a raid; `popupLock` keeps the lock-checking popups out while set.
#include <string>
#include <vector>

#include "core/scene_singleton.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/ui/ui_types.h"

namespace eng {
class RectTransform;
class Text;
}

namespace farm {

class UIPopupManager;
class UIPopup;
class UIPopupFreeGold;
// The frame's root object (the dimmer's and panel's parent).
eng::GameObject* PopupFrameRoot(eng::RectTransform* panel);
class UIPopupSetting;
class UIPopupWorkerCenter;
class UIPopupPlayerUpgradeCenter;
class WorkerCenter;
class PlayerUpgradeCenter;
class UIPopupDailyMission;
class UIPopupDailyMissionClear;
class UIPopupCostume;

class UIPopup : public eng::Component {
 public:
  // The last step of opening.
  virtual void OpenPopup() {}
  // The close button and the back key: closes this popup (by identity).
  virtual void OnClosePopup();
  // Just before the manager hides it (every close path).
  virtual void PopupClose() {}
  // A raid leaves this popup open (it is bottom of the list).
  virtual bool KeepOnRaid() const { return false; }

  // The full-screen dimmer under the panel takes every press, so the farmer
  // stands still while the popup is read.
  eng::RectTransform* panel() const;
  void SetPanel(eng::RectTransform* panel);

 protected:
  UIPopupManager* Manager() const;
  eng::Ref<eng::RectTransform> panel_;
  friend class UIPopupManager;
};

// Every popup's frame: a full-screen dimmer (it takes every press), the panel,
// an optional title band and a close button that runs the popup's own close.
struct PopupFrame {
  const char* name = "Pop";
  eng::Vec2 size{900, 900};
  int titleId = 0;
  const char* title = nullptr;  // no title band without one
  eng::Color band = eng::Color::Hex(0x6cbf4b);
  float dim = 0.55f;            // the dimmer's darkness; it takes presses even when clear
  bool close = true;
  eng::Vec2 anchor{0.5f, 0.5f};  // where the panel sits on the screen
  eng::Vec2 pos{0, 0};
};

// The frame's nodes under `layer` (root > Dim, Panel > TitleBand, Title, Close);
// returns the panel. `titleOut` receives the title text when there is one.
eng::RectTransform* BuildPopupFrame(eng::RectTransform* layer, const PopupFrame& frame, eng::Text** titleOut = nullptr);
// Makes `popup` the owner of `panel` and wires the panel's close button to it.
void WirePopupFrame(UIPopup* popup, eng::RectTransform* panel);

// The usual way to make a popup: the frame, the popup component on its root, the close wired.
template <class P>
P* BuildPopup(eng::RectTransform* layer, const PopupFrame& frame, eng::RectTransform** panelOut = nullptr,
              eng::Text** titleOut = nullptr) {
  eng::RectTransform* panel = BuildPopupFrame(layer, frame, titleOut);
  P* p = PopupFrameRoot(panel)->template AddComponent<P>();
  WirePopupFrame(p, panel);
  if (panelOut) *panelOut = panel;
  return p;
}

class UIPopupManager : public eng::Component {
 public:
  eng::Ref<UIPopupFreeGold> Pop_FreeGold;
  eng::Ref<UIPopupSetting> Pop_Setting;
  eng::Ref<UIPopupWorkerCenter> Pop_WorkerCenter;
  eng::Ref<UIPopupPlayerUpgradeCenter> Pop_PlayerUpgrade;
  eng::Ref<UIPopupDailyMission> Pop_DailyMission;
  eng::Ref<UIPopupDailyMissionClear> Pop_DailyMissionClear;
  eng::Ref<UIPopupCostume> Pop_Costume;
  std::vector<eng::Ref<UIPopup>> currentPopup;  // bottom first
  bool popupLock = false;

  // The popups' nodes under `root` (once), all hidden.
  void Build(eng::RectTransform* root);
  // A popup built elsewhere joins the layer under `name` (the --popup names).
  void Register(const std::string& name, UIPopup* popup);
  UIPopup* FindPopup(const std::string& name) const;
  std::vector<std::string> PopupNames() const;
  // Opens a registered popup by name the way the player would reach it;
  // false for an unknown name.
  bool OpenByName(const std::string& name);

  void InitUI();
  void Open_FreeGold(int amount);
  void Open_Setting();
  void Open_WorkerCenterInfo(WorkerCenter* center, int index);
  void Close_WorkerCenterInfo();
  void Open_PlayerUpgradeCenterInfo(PlayerUpgradeCenter* center, int index);
  void Close_PlayerUpgradeCenterInfo();
  // Both ignore the lock. With `isFirst` the list sets it until it closes;
  // `openPopup` runs after its intro, `closePopup` once it closes on any path.
  void Open_DailyMission(bool isFirst, Action openPopup, Action closePopup);
  void Open_DailyMissionClear(int index);
  // Redraws that mission's row while the list is shown.
  void UpdateDailyMissionInfo(int missionIndex);
  void Open_Costume();
  // Opens ignoring the lock; with `lock` the lock is set until this popup
  // closes on any path, and `closed` runs once when it does.
  void OpenIgnoringLock(UIPopup* popup, bool lock, Action closed);
  // The generic open of the lock-checking popups; false while locked.
  bool OpenChecked(UIPopup* popup);

  // Closes the topmost popup through its own close path; false with none open.
  bool ClosePopup(bool backButton);
  void ClosePopupAll();
  void OnClosePopup() { ClosePopup(false); }
  // A raid closes every popup.
  void ClosePopupWildAnimal();
  // Closes exactly `popup` when it is open (the popups' own close).
  void Close(UIPopup* popup);

  bool IsOpen(const UIPopup* popup) const;
  UIPopup* Top() const;
  size_t openCount() const;

 private:
  void OpenPopup(UIPopup* popup);
  void CloseEntry(size_t i);
  struct Named {
    std::string name;
    eng::Ref<UIPopup> popup;
  };
  std::vector<Named> named_;
  // The closing action of the open popup that set the lock (run once).
  eng::Ref<UIPopup> closeOwner_;
  Action ownerClosed_;
  bool ownerLocked_ = false;
};

}  // namespace farm
