#pragma once
// The HUD: level and experience gauge, gold and gem counters that roll, the
// daily-mission, costume and settings buttons, and the idle free-gold bubble.
#include <functional>

#include "core/scene_singleton.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace eng {
class GameObject;
class Image;
class RectTransform;
class Text;
}  // namespace eng

namespace farm {

class RollingNumber;

// The bubble offering free gold for an ad.
class UIFreeGoldInfo : public eng::Component {
 public:
  eng::Ref<eng::Text> textGoldAmount;
  eng::Ref<eng::Image> imageGauge;
  int goldAmount = 0;

  void SetInfo(int amount);
  void SetGauge(float value);
  void Show();
  void Hide();
  void OnSelect();
};

class UIFront : public eng::Component {
 public:
  eng::Ref<eng::Text> text_Lv;
  eng::Ref<eng::Image> expGauge;
  eng::Ref<eng::GameObject> gold, gem;
  eng::Ref<eng::Text> goldAmount, gemAmount;
  eng::Ref<eng::GameObject> goldIcon, gemIcon;
  eng::Ref<UIFreeGoldInfo> freeGold;
  eng::Ref<eng::GameObject> buttonMission, buttonCostume, buttonSetting;
  eng::Ref<eng::GameObject> costumeOpenArrow, missionClearNoti, missionRefreshNoti;

  // How far down from the top the level panel and the gold and gem counters
  // reach, in canvas units.
  static constexpr float kTopBand = 260;

  // The nodes under `root` (once).
  void Build(eng::RectTransform* root);

  void InitUI();
  void SetGoldAmount(int amount);
  void SetGemAmount(int amount);
  void SetExp(float prevExp, int prevLv);
  void ShowGoldNotEnough();
  void ShowGemNotEnough();
  void ShowGem();
  void ShowMissionButton();
  void ShowCostumeButton();
  void ShowMissionButtonFirst(Action finish);
  void ShowCostumeButtonFirst(Action finish);
  void ShowMissionClearNoti(bool show);
  void ShowMissionRefreshNoti(bool show);
  void StartShowIdleGoldReward();
  void ShowFreeGold() { StartShowIdleGoldReward(); }

  void OnDailyMission();
  void OnCostume();
  void OnOpenSetting();

  bool expAnimating() const { return exp_.running; }
  int shownLevel() const { return exp_.shownLv; }
  bool freeGoldShowing() const { return idle_.showing; }
  bool freeGoldRunning() const { return idle_.running; }

  void Update() override;

  // Fill of level `lv` at experience `exp`; a level whose next threshold is
  // not above its own counts as full.
  static float ExpRatio(int lv, float exp);

 private:
  void StepExp();
  void StepIdleGold();
  void StepShake();
  void SetLevelText(int lv);
  struct ExpAnim {
    bool running = false;
    int shownLv = 1;
    int currentLv = 1;
    float total = 0, added = 0, speed = 0, finalRatio = 0;
    double last = 0;
  } exp_;
  struct IdleGold {
    bool running = false;
    bool showing = false;
    double elapsed = 0;
    double last = 0;
  } idle_;
  float goldShake_ = 0, gemShake_ = 0;
  eng::Vec2 goldHome_{0, 0}, gemHome_{0, 0};
};

}  // namespace farm
