#pragma once
// The building where the player buys carrying capacity and walking speed.
// Once bought, standing still in its zone opens the upgrade panel and walking
// out closes it (not in the first second after the unlock, so finishing the
// payment there does not pop it up).
#include <functional>

#include "stage/facility.h"

namespace farm {

class PlayerFacilityContact;

// One upgrade as the panel shows it (the purchases are the panel's).
struct PlayerUpgradeOffer {
  bool available = false;  // below the centre's maximum and the next row exists
  int level = 0;           // the current level
  int price = 0;           // gold for the next level (0 when not available)
  float value = 0;         // capacity or speed after the next level (current when maxed)
};

class PlayerUpgradeCenter : public Facility {
 public:
  static constexpr float kUnlockQuietTime = 1.0f;
  static constexpr int kNoMaxLv = 99999;  // a centre without a row

  bool unlockFlag = false;  // the first second after the unlock
  eng::Ref<PlayerFacilityContact> contactZone;  // first one under the centre when unset

  void Start() override;
  void Load() override;
  void UnlockComplete() override;
  void OpenPopup();
  void ClosePopup();
  void UpgradeCapacity() {}
  void UpgradeSpeed() {}
  bool popupOpen() const { return popupOpen_; }

  // What the panel needs.
  int GetMaxLv() const;
  PlayerUpgradeOffer GetFeedCapacityOffer() const;
  PlayerUpgradeOffer GetSpeedOffer() const;

 private:
  bool popupOpen_ = false;
};

}  // namespace farm
