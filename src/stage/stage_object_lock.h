#pragma once
// The lock in front of a building: a sign over a pad, in one of three states
// (level, animal count, price), and a solid blocker around the building.
#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/render/material.h"

namespace eng {
class GameObject;
class LegacyAnimation;
}

namespace farm {

class Facility;
class SignText;
class StageObjectContact;
class StageObjectInfoCollider;

class StageObjectLock : public eng::Component {
 public:
  enum class State { None, Level, Animal, Price };

  // Scene references.
  eng::Ref<eng::GameObject> sign;        // above the lock; the camera target
  eng::Ref<eng::GameObject> lockLv;      // level panel
  eng::Ref<eng::GameObject> lockPrice;   // price panel
  eng::Ref<eng::GameObject> lockAnimal;  // animal-count panel
  eng::Ref<eng::GameObject> lockCollider;  // solid blocker around the building
  eng::Ref<StageObjectContact> contact;  // the pad
  eng::Ref<eng::LegacyAnimation> animation;  // Lock_ScaleUp, Lock_SignAction (optional)

  // Labels of the panels (optional; the strings below are what they show).
  eng::Ref<SignText> textLvLabel, textPriceLabel, textAnimalLabel;
  // What the panels show.
  std::string textLv;
  std::string textPrice;
  std::string textAnimalAmount;
  std::string lockAnimalIcon;  // sprite name of the needed animal
  eng::Color priceColor;       // remembered at set-up

  eng::Ref<Facility> facility;  // set at load
  bool unlock = false;          // the price state is active
  int unlockPrice = 0;          // remaining price shown

  eng::GameObject* GetSign() const { return sign.get(); }
  void SetFacility(Facility* f);
  void SetLvLock(int lv);
  void SetPriceInfo(int remainPrice);
  void SetAnimalInfo(int animalIndex, int amount, int needAmount);
  void SetGuage(float ratio);   // jumps
  void SetGuage2(float ratio);  // eases
  bool IsLockPriceState() const;
  State state() const { return state_; }
  // Plays "Lock_ScaleUp" (level or animal panel) or "Lock_SignAction" (price panel).
  void PlayOpen();
  // The first information zone's position, else the lock's own.
  eng::Vec3 GetInfoPos() const;
  // The last animation PlayOpen asked for ("" when none), for tests and looks.
  const std::string& lastOpenClip() const { return lastOpenClip_; }

  // Trigger callbacks, forwarded to the facility when one is set.
  void OnInfoStart(const eng::Vec3& pos);
  void OnInfoFinish();
  void OnUnlockStart();
  void OnUnlockFinish();

  void Awake() override;

 private:
  void ShowPanels(bool lv, bool price, bool animal);
  State state_ = State::None;
  std::string lastOpenClip_;
};

}  // namespace farm
