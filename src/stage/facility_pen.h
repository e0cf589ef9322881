#pragma once
// A plain animal pen (the animals themselves come with the pens' own behaviour).
#include "stage/facility.h"

namespace farm {

class FacilityPen : public Facility {
 public:
  void OpenPopup() {}
  void ClosePopup() {}
};

}  // namespace farm
