#pragma once
// The player upgrade centre's panel: the farmer's carry capacity and move
// speed, each with its level, the value after the next level and the price,
// bought for gold or for a rewarded ad. The levels live in the record; the
// farmer applies them.
#include "platform/core/ref.h"
#include "ui/ui_popup_manager.h"
#include "ui/ui_popup_worker_center.h"

namespace farm {

class PlayerUpgradeCenter;

class UIPopupPlayerUpgradeCenter : public UIPopup {
 public:
  eng::Ref<PlayerUpgradeCenter> facility;
  int facilityIndex = 0;
  bool enableFeedCapacity = false, enableProductCapacity = false, enableSpeed = false;

  UpgradeBlock feedCapacity, speed;

  // Stand-alone open (the --popup aid): the scene's first upgrade centre.
  void OpenPopup() override;
  void OpenPopup(PlayerUpgradeCenter* center, int index);
  void RefreshInfo();

  void OnUpgradeFeedCapacity();
  void OnUpgradeSpeed();
  void OnUpgradeFeedCapacityADS();
  void OnUpgradeSpeedADS();
  // Product carry follows the carry level (one level drives both stacks), so
  // the panel has no block of its own for it; this buys the next product
  // level when a row prices it and does nothing at the last one.
  void OnUpgradeProductCapacity();
  void InitUI() {}

 private:
  enum class What { FeedCapacity, Speed };
  void Buy(What what);
  void BuyWithAd(What what);
  void Apply(What what) const;
};

UIPopupPlayerUpgradeCenter* BuildPlayerUpgradePopup(eng::RectTransform* layer);

}  // namespace farm
