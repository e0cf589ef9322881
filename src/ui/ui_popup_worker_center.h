#pragma once
// The worker centre's panel, one for both kinds of centre (keepers and
// gatherers): workers hired and the next hire's price, the workers' carry and
// speed levels with the next prices. Each purchase is for gold or for a
// rewarded ad. The panel checks prices and limits, charges the gold, gives the
// experience and reports the purchase; the centre and the record do the rest.
#include <string>

#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "ui/ui_popup_manager.h"

namespace eng {
class GameObject;
class RectTransform;
class Text;
}  // namespace eng

namespace farm {

class WorkerCenter;

// One purchase block of a panel: its labels, the gold button with its price,
// the ad button and the cover shown while the purchase is not offered.
struct UpgradeBlock {
  eng::Ref<eng::Text> textLv, textInfo, textPrice;
  eng::Ref<eng::GameObject> priceInfo, buttonAds, cover, iconFeed, iconGather;
};

class UIPopupWorkerCenter : public UIPopup {
 public:
  eng::Ref<WorkerCenter> center;
  int facilityIndex = 0;
  bool enableHire = false, enableCapacity = false, enableSpeed = false;

  eng::Ref<eng::Text> textTitle;
  UpgradeBlock hire, capacity, speed;

  // Stand-alone open (the --popup aid): the first worker centre of the scene.
  void OpenPopup() override;
  void OpenPopup(WorkerCenter* c, int index);
  void PopupClose() override;
  void RefreshInfo();

  // Gold purchases.
  void OnHire();
  void OnUpgradeCapacity();
  void OnUpgradeSpeed();
  // Rewarded-ad purchases (no gold, no experience).
  void OnHireADS();
  void OnUpgradeCapacityADS();
  void OnUpgradeSpeedADS();
  void InitUI() {}

 private:
  enum class What { Hire, Capacity, Speed };
  void Buy(What what);
  void BuyWithAd(What what);
  // The record and the centre after a paid step; false when the hire failed.
  bool Apply(What what);
  void Report(What what, int level) const;
  bool Enabled(What what) const;
};

UIPopupWorkerCenter* BuildWorkerCenterPopup(eng::RectTransform* layer);


// A purchase row of a panel: icon, name, level and value labels, the gold
// button (price) and the ad button, all under a node called `name`; the gold
// button is "<name>/Buy", the ad button "<name>/Ads".
UpgradeBlock BuildUpgradeBlock(eng::RectTransform* panel, const char* name, float y, int captionId,
                               const char* caption, const char* iconFeed, const char* iconGather,
                               std::function<void()> onBuy, std::function<void()> onAds);

// "1.5", "4": the value as the panel writes it (general number format).
std::string GeneralNumber(float v);

}  // namespace farm
