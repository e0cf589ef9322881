#pragma once
// Notices that hide themselves, and the burst of gold or gem icons that fly
// from a point into the HUD counter.
#include <functional>
#include <vector>

#include "core/scene_singleton.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace eng {
class GameObject;
class RectTransform;
}  // namespace eng

namespace farm {

class UINotify : public eng::Component {
 public:
  static constexpr float kShowSeconds = 2.5f;
  eng::Ref<eng::GameObject> notifyAdsFail, notifyInternetFail, notifyNotEnoughGold;

  void Build(eng::RectTransform* root);
  void ShowInternetFail() { Show(0); }
  void ShowNotEnoughGold() { Show(1); }
  void ShowAdsFail() { Show(2); }
  void Update() override;

 private:
  void Show(int which);
  eng::GameObject* Node(int which) const;
  double hideAt_[3] = {0, 0, 0};
};

class UIGoldGemThrow : public eng::Component {
 public:
  enum class ResIconType { gold = 0, gem = 1 };

  int countPerAmount = 5;
  int minCount = 5;
  int maxCount = 30;
  float throwDistanceRatio = 0.2f;
  float burstSeconds = 0.35f;
  float flightSeconds = 0.55f;

  void Build(eng::RectTransform* root);
  // Icons burst out around `start` and fly to `target` (screen pixels);
  // `finish` runs once, when the last one arrives.
  void StartThrow(ResIconType type, int amount, eng::Vec2 start, eng::Vec2 target, Action finish);
  // Icons for `amount`: amount / countPerAmount, within [minCount, maxCount] (never 0).
  int IconCount(int amount) const;
  int flyingCount() const;

  void Update() override;

 private:
  struct Flight {
    eng::Ref<eng::GameObject> icon;
    int type = 0;
    int throwId = 0;
    eng::Vec2 start, burst, target;
    float t = 0, wait = 0;
    bool active = false;
  };
  struct Throw {
    int id = 0;
    int pending = 0;
    Action finish;
  };
  eng::GameObject* TakeIcon(int type);
  void Land(Flight& f);
  eng::Ref<eng::RectTransform> root_;
  std::vector<eng::Ref<eng::GameObject>> free_[2];
  std::vector<Flight> flights_;
  std::vector<Throw> throws_;
  int nextThrow_ = 1;
};

}  // namespace farm
