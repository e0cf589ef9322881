#pragma once
// The wardrobe: two tabs of item cells, costumes for the farmer and
// decorations or pets. A tap previews the item on the farmer; an owned one is
// worn at once, an unowned one can be bought with gems. A rewarded ad gives
// gems. While it is open the camera holds the farmer close up, the farmer
// poses for it and no raider comes.
#include <string>
#include <vector>

#include "data/table_rows.h"
#include "platform/core/ref.h"
#include "ui/ui_popup_manager.h"

namespace eng {
class GameObject;
class Image;
class RectTransform;
class ScrollRect;
class Text;
}  // namespace eng

namespace farm {

struct GameMessage;

// One cell of a wardrobe list; the costume and decoration cells differ only
// in which table and which record operations they use.
class UIItemWardrobe : public eng::Component {
 public:
  eng::Ref<eng::Image> imageIcon;
  eng::Ref<eng::GameObject> bgBuyEnable;    // not owned
  eng::Ref<eng::GameObject> bgBuyComplete;  // owned
  eng::Ref<eng::GameObject> equip;          // worn mark
  eng::Ref<eng::GameObject> select;         // selection frame
  eng::Ref<eng::GameObject> openEffect;
  eng::Ref<eng::Text> textName, textPrice;
  bool isBuyComplete = false;

  void RefreshInfo();
  // The cell's button: selects it; an owned item is worn at once.
  void OnSelect();
  void UnSelect();
  void CheckSelect();
  // Not owned (and, for decorations, for sale at all).
  virtual bool CheckBuyEnable() const = 0;
  virtual int GetPrice() const = 0;
  virtual int GetItemIndex() const = 0;
  // Pays the gems and wears it; false (and nothing changed) when owned or the
  // gems are short, which shakes the gem counter.
  bool Buy(Action finish);

 protected:
  void ShowInfo(const std::string& icon, int nameId, const std::string& name);
  virtual bool Owned() const = 0;
  virtual bool Equipped() const = 0;
  virtual void Equip() = 0;
  // Charge, own and wear in one record operation; false when refused.
  virtual bool BuyInRecord() = 0;
  virtual void SendSelect() = 0;
  virtual void SendEquip() = 0;
  virtual void SendRefresh() = 0;
  virtual void ReportBuy() = 0;
};

class UIItemCostumeInfo : public UIItemWardrobe {
 public:
  CostumeInfo costumeInfo;
  void SetInfo(const CostumeInfo& row);
  bool CheckBuyEnable() const override { return !Owned(); }
  int GetPrice() const override { return costumeInfo.Price; }
  int GetItemIndex() const override { return costumeInfo.CostumeID; }

 protected:
  bool Owned() const override;
  bool Equipped() const override;
  void Equip() override;
  bool BuyInRecord() override;
  void SendSelect() override;
  void SendEquip() override;
  void SendRefresh() override;
  void ReportBuy() override;
};

class UIItemDecoInfo : public UIItemWardrobe {
 public:
  DecoInfo decoInfo;
  eng::Ref<eng::GameObject> badge;  // stays hidden
  void SetInfo(const DecoInfo& row);
  bool CheckBuyEnable() const override;
  int GetPrice() const override { return decoInfo.Price; }
  int GetItemIndex() const override { return decoInfo.DecoID; }

 protected:
  bool Owned() const override;
  bool Equipped() const override;
  void Equip() override;
  bool BuyInRecord() override;
  void SendSelect() override;
  void SendEquip() override;
  void SendRefresh() override;
  void ReportBuy() override;
};

class UIPopupCostume : public UIPopup {
 public:
  eng::Ref<eng::GameObject> tabCostumeSelect, tabCostumeUnSelect, tabDecoSelect, tabDecoUnSelect;
  eng::Ref<eng::GameObject> costumePart, decoPart;
  eng::Ref<eng::RectTransform> costumeContent, decoContent;
  eng::Ref<eng::ScrollRect> scrollRectCostume, scrollRectDeco;
  eng::Ref<eng::GameObject> buttonBuy;
  eng::Ref<eng::Image> priceIcon;
  eng::Ref<eng::Text> textBuyPrice, textAdsRewardAmount;
  eng::Ref<eng::GameObject> buttonAds;
  eng::Ref<eng::GameObject> buyCostumeNotice;
  eng::Ref<eng::Image> imageBuyCostume;
  eng::Ref<eng::GameObject> noticeTitleCostume, noticeTitleDeco;
  bool getGem = false;  // a gem ad is in progress
  std::vector<eng::Ref<UIItemCostumeInfo>> itemListCostume;
  std::vector<eng::Ref<UIItemDecoInfo>> itemListDeco;
  eng::Ref<UIItemCostumeInfo> currentSelectItemCostume;
  eng::Ref<UIItemDecoInfo> currentSelectItemDeco;

  // Once after loading: one cell per table row, in table order.
  void InitUI();
  void OpenPopup() override;
  void PopupClose() override;
  void OnSelectCostumeTab();
  void OnSelectDecoTab();
  void OnBuy();
  void OnGetReward();
  void OnCloseBuyNotice();
  void ProcessMessage(const GameMessage& message);

  void Awake() override;
  void OnDestroy() override;
  bool costumeTabShown() const;
  bool buyShown() const;

 private:
  void ShowBuyNotice(bool costume, const std::string& image);
  void ShowBuy(bool show, int price);
  int listenerToken_ = 0;
};

UIPopupCostume* BuildCostumePopup(eng::RectTransform* layer);

}  // namespace farm
