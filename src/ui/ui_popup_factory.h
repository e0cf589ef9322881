#pragma once
// The factory's panel, opened by standing on its mat: one row per recipe
// (product, price, materials on hand against needed, duration, a start button
// and the gauge of a running run) and a second tab with the storage's next
// level and the next manager, both bought with gold.
#include <string>
#include <vector>

#include "platform/core/ref.h"
#include "ui/ui_popup_manager.h"

namespace eng {
class GameObject;
class Image;
class RectTransform;
class Text;
}  // namespace eng

namespace farm {

class FacilityFactory;
class UIPopupFacilityFactory;
struct TableAssemlyInfo;

// The picture of an item: its own icon when the screen has one, else a crate
// (goods) or a round piece (products) in the item's colour, as on the farm.
std::string ItemIconSprite(int itemIndex);
// The item's name in the language in force.
std::string ItemName(int itemIndex);

// One recipe row.
class UIItemFactoryAssemble : public eng::Component {
 public:
  struct MaterialSlot {
    eng::Ref<eng::GameObject> root;
    eng::Ref<eng::Image> icon;
    eng::Ref<eng::Text> amount;  // "on hand/needed"
  };
  eng::Ref<eng::Text> textProductName, textDuration, textPrice, textUnlockLv;
  eng::Ref<eng::Image> imageIcon, gauge;
  eng::Ref<eng::GameObject> lockState, unlockState, gaugeRoot;
  MaterialSlot materials[3];
  eng::Ref<eng::GameObject> buttonAssemble, buttonAssembleDisable;
  eng::Ref<UIPopupFacilityFactory> factoryUI;
  int factoryIndex = 0;
  int assemblyIndex = 0;
  bool enableAssemble = false;
  bool locked = true;

  void SetInfo(UIPopupFacilityFactory* ui, int factoryIndex, int assemblyIndex);
  void RefreshInfo();
  // The start button: false (nothing happens) while locked, short of a
  // material or already running.
  bool OnAssemble();
  // The fill of the gauge, 0..1, or a negative value while nothing runs.
  float GaugeFill() const;
  void Update() override;

 private:
  const TableAssemlyInfo* Info() const;
  bool wasRunning_ = false;
};

class UIPopupFacilityFactory : public UIPopup {
 public:
  static constexpr int kRows = 10;
  eng::Ref<eng::GameObject> producePart, upgradePart;
  eng::Ref<eng::Image> tabProduce, tabUpgrade;
  std::vector<eng::Ref<UIItemFactoryAssemble>> itemList;
  eng::Ref<eng::Text> textCapacityLv, textCapacityInfo, textCapacityPrice, textManagerInfo, textManagerPrice;
  eng::Ref<eng::GameObject> capacityPriceInfo, managerPriceInfo, buttonCapacity, buttonManager;
  eng::Ref<eng::GameObject> capacityMax, managerMax;  // "MAX" where the button was
  eng::Ref<FacilityFactory> factory;
  int factoryIndex = 0;
  int currentTab = -1;  // 0 production, 1 upgrade
  bool upgradeEnableCapacity = false, addEnableManager = false;
  // Recipes past the rows are left out (and logged once per opening).
  int hiddenRows = 0;

  void OpenPopup() override;
  void OpenPopup(FacilityFactory* factory, int factoryIndex);
  void PopupClose() override;
  void OnSelectProduce();
  void OnSelectUpgrade();
  void RefreshProduceInfo();
  void RefreshUpgradeInfo();
  bool OnUpgradeCapacity();
  bool OnHireManager();
  int shownRows() const;

 private:
  void ShowTab(int tab);
};

UIPopupFacilityFactory* BuildFactoryPopup(eng::RectTransform* layer);
// The open factory panel of the screen, or null.
UIPopupFacilityFactory* FindFactoryPopup();

}  // namespace farm
