#pragma once
// Pointers at the screen edge towards the sale counters that hold goods
// ready to sell, while the counter is off screen: the farm's name and three of
// the factory's products on each. Hidden while a raid is being pointed at.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace eng {
class GameObject;
class Image;
class RectTransform;
class Text;
}  // namespace eng

namespace farm {

class FacilityFactory;

class UISaleInfo : public eng::Component {
 public:
  eng::Ref<eng::Text> textName;
  eng::Ref<eng::GameObject> arrow;
  eng::Ref<eng::Image> image01, image02, image03;
  // "Farm" and the stage's number; the 1st, 3rd and 5th products' icons.
  void SetInfo(FacilityFactory* factory);
};

class UISaleReadyList : public eng::Component {
 public:
  struct SalerReadyInfo {
    eng::Ref<eng::GameObject> inven;  // the counter
    eng::Ref<eng::GameObject> sellPoint;
    eng::Ref<UISaleInfo> arrow;
  };
  eng::Ref<eng::RectTransform> parent;
  std::vector<eng::Ref<UISaleInfo>> arrowList;  // free pointers
  std::vector<SalerReadyInfo> readyArrowList;   // in the order they came
  bool hideUI = false;

  void InitUI(eng::RectTransform* parent);
  // `counter` is a factory's sale counter; a second add of it is ignored.
  void Add(eng::GameObject* counter);
  void Remove(eng::GameObject* counter);
  void SetHide(bool hide) { hideUI = hide; }
  bool Has(const eng::GameObject* counter) const;
  UISaleInfo* PointerOf(const eng::GameObject* counter) const;
  void UpdateArrowPos();
  void LateUpdate() override;
  size_t made() const { return made_; }

 private:
  UISaleInfo* MakePointer();
  // Where a badge of `size` centred at `centre` goes so that it covers none
  // placed before it this frame: stepped along its edge (`axis` 0 along x).
  eng::Vec2 StepPastPlaced(eng::Vec2 centre, eng::Vec2 size, int axis, eng::Vec2 canvas) const;
  size_t made_ = 0;
  std::vector<eng::Vec2> placed_;  // this frame's badge centres, kept between frames
};

// The play layer's list (built with it), or null.
UISaleReadyList* BuildSaleReadyList(eng::RectTransform* playRoot);
UISaleReadyList* FindSaleReadyList();

}  // namespace farm
