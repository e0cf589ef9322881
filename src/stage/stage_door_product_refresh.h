#pragma once
// A trigger at a passage between stages: carried products belong to the stage
// the player walks into.
#include "platform/core/component.h"

namespace farm {

class StageDoorProductRefresh : public eng::Component {
 public:
  int stageNo = 0;  // the stage behind the passage
  void OnTriggerEnter(eng::Collider& other) override;
};

}  // namespace farm
