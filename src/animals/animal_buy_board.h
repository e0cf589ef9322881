#pragma once
// A board at a pen's fence that sells one animal kind: it shows the kind, how
// many are owned of how many the level allows, and the next price. Standing
// still on its pad pays gold into it (saved as it goes); at the price the pen
// throws the animal in, and a farmer who stays buys the next after a pause.
#include <functional>
#include <string>

#include "core/scene_singleton.h"
#include "platform/core/ref.h"
#include "platform/render/material.h"

namespace eng {
class GameObject;
}

namespace farm {

class AnimalHouse;
class SignText;
class StageObjectContact;

class AnimalBuyBoard : public eng::Component {
 public:
  eng::Ref<eng::GameObject> lockState, unlockState;
  eng::Ref<SignText> textPrice, textAmount, textLv;
  eng::Ref<eng::GameObject> animalImage;
  eng::Ref<eng::GameObject> maxAmountText;
  eng::Ref<StageObjectContact> contact;
  eng::Ref<eng::GameObject> sign;  // turned to the camera, whichever way the pen faces
  eng::Ref<AnimalHouse> house;
  int objectIndex = 0;
  int animalIndex = 0;
  int step = 0;
  bool open = false;
  eng::RoutineHandle buyNextCo;
  std::function<void(AnimalBuyBoard*, int)> buyCallback;
  int buyPrice = 0;
  eng::Color priceColor, amountColor;
  int remainPrice = 0;
  float currentGauge = 1, targetGauge = 1;

  void Awake() override;
  void SetInfo();
  bool IsOpen() const { return open; }
  void SetGauge(float g);
  void OnContact();
  void OnContactFinish();
  bool buying() const { return paymentId_ != 0; }

 private:
  void CheckStartContact();
  void OnBuyStart();
  eng::Routine BuyNext();
  int paymentId_ = 0;
  bool started_ = false;
};

}  // namespace farm
