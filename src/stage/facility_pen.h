#pragma once
// An animal pen as the stage sees it. The animals' own pen derives from it and
// fills in the animals; on its own it is a plain building.
#include <vector>

#include "stage/facility.h"

namespace farm {

class FacilityPen : public Facility {
 public:
  void OpenPopup() {}
  void ClosePopup() {}

  // The animal kinds its boards sell (scene data), set before the stage loads.
  virtual void SetAnimalKinds(const std::vector<int>& kinds) { animalKinds_ = kinds; }
  const std::vector<int>& animalKinds() const { return animalKinds_; }
  // After every object of the stage has loaded and its worker centres are known.
  virtual void LoadPost() {}
  // Can still take `amount` more animals at the level in force.
  virtual bool CheckBuyAnimalRemain(int /*amount*/) const { return false; }
  // The kind its first board sells (0 when none).
  int GetAnimalIndex() const { return animalKinds_.empty() ? 0 : animalKinds_.front(); }

 protected:
  std::vector<int> animalKinds_;
};

}  // namespace farm
