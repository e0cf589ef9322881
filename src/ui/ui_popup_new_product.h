#pragma once
// The announcement after a pen opens: up to two goods the factory can now
// make, each with its picture, price and materials. Its close (on any path)
// lets the pen's opening sequence go on.
#include <functional>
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

class UIItemProductNew : public eng::Component {
 public:
  eng::Ref<eng::Text> textName, textGoldAmount;
  eng::Ref<eng::Image> imgProduct;
  eng::Ref<eng::GameObject> material[2];
  eng::Ref<eng::Image> materialIcon[2];
  eng::Ref<eng::Text> materialAmount[2];
  int assemblyIndex = 0;
  void SetInfo(int assemblyIndex);
};

class UIPopupNewProduct : public UIPopup {
 public:
  eng::Ref<UIItemProductNew> items[2];
  std::function<void()> closeCallback;

  // Recipe indexes of the new goods; cell 0 shows the first, cell 1 the second.
  void OpenPopup(const std::vector<int>& assemblyIndexes, std::function<void()> close);
  // Opened by name: the goods of the farm's first announced pen.
  void OpenPopup() override;
  void PopupClose() override;
  int shownCells() const;
};

UIPopupNewProduct* BuildNewProductPopup(eng::RectTransform* layer);

}  // namespace farm
