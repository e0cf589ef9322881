#pragma once
// The round pad in front of a lock. Standing still on it for 0.1 s starts the
// payment; leaving stops it. Its ring gauge shows the unpaid fraction and eases
// down towards it.
#include <functional>

#include "core/scene_singleton.h"
#include "platform/core/ref.h"

namespace eng {
class GameObject;
class MeshRenderer;
}

namespace farm {

class StageObjectContact : public eng::Component {
 public:
  static constexpr float kStillTime = 0.1f;  // standing still this long starts the payment

  eng::Ref<eng::MeshRenderer> circleGauge;  // ring; its "_Arc2" is the drawn fraction
  Action callbackInfo, callbackInfoFinish;  // not used
  Action callbackStart, callbackFinish;
  bool contact = false;        // counting down to start
  float contactTime = 0;       // seconds left of the countdown
  bool playerContact = false;  // the player is on the pad but not yet still
  float currentGauge = 1;      // drawn fraction
  float targetGauge = 1;       // unpaid fraction

  void SetCallback(Action start, Action finish);
  // Sets current and target and draws at once.
  void SetGauge(float g);
  // Sets only the target; the drawn gauge eases down to it.
  void SetGauge2(float g);

  void Awake() override;
  void Update() override;
  void OnTriggerEnter(eng::Collider& other) override;
  void OnTriggerExit(eng::Collider& other) override;

 private:
  void Draw();
};


}  // namespace farm
