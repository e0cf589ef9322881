#pragma once
// The free-gold offer (gold for a rewarded ad, paid out with flying coins) and
// the settings (sound and vibration switches, the hidden developer sequence).
#include "platform/core/ref.h"
#include "ui/ui_popup_manager.h"

namespace eng {
class GameObject;
class RectTransform;
class Text;
}  // namespace eng

namespace farm {

class UIPopupFreeGold : public UIPopup {
 public:
  eng::Ref<eng::Text> textGoldAmount;
  eng::Ref<eng::GameObject> buttonWatch;
  int goldAmount = 0;
  bool complete = false;  // a reward is being paid out

  using UIPopup::OpenPopup;
  void OpenPopup(int amount);
  void OnGetReward();
  // The close button: refused while the reward flies to the counter.
  void OnClosePopup() override;
};

class UIPopupSetting : public UIPopup {
 public:
  // [0] the "on" look, [1] the "off" look.
  eng::Ref<eng::GameObject> button_Sound[2];
  eng::Ref<eng::GameObject> button_Haptic[2];
  eng::Ref<eng::Text> versionInfo, abType;
  eng::Ref<eng::RectTransform> grid;
  double startTime = 0;
  int debugState = 0;   // taps on the first hidden area
  int debugState2 = 0;  // 1 after the second area was tapped in time

  // The hidden sequence: this many taps on the first area, then one on the
  // second and one on the third, all within the time limit (real seconds).
  int debugTaps = 5;
  double debugTimeLimit = 5;

  void OpenPopup() override;
  void OnSoundEnable();
  void OnSoundDisable();
  void OnHapticEnable();
  void OnHapticDisable();
  void OnShowPrivacy() {}
  void OnDebugTouch();
  void OnDebugTouch2();
  void OnDebugTouch3();
  // Cell size of the button grid for its visible children.
  void ResizeGrid();

  bool developerShown() const;

 private:
  void ResetDebug();
  void ShowSound(bool off);
  void ShowHaptic(bool off);
};

UIPopupFreeGold* BuildFreeGoldPopup(eng::RectTransform* layer);
UIPopupSetting* BuildSettingPopup(eng::RectTransform* layer);

}  // namespace farm
