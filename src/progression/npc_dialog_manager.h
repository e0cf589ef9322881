#pragma once
// Who says what: customers, workers and visitors now and then show a short
// line over their heads. The lines come from the dialogue table; this manager
// draws them and keeps the timing. A drawn line is also its own chance: its
// Rate, in percent, decides whether it is spoken. Each kind of speaker decides
// when to try and shows the bubble through the play screen's bubble pool.
#include "core/ports.h"
#include "core/scene_singleton.h"

namespace farm {

struct NPCDialogInfo;

class NPCDialogManager : public SceneSingleton<NPCDialogManager> {
 public:
  float duration = 2.5f;  // seconds a bubble stays
  float customerWaitIntervalMin = 5, customerWaitIntervalMax = 12;
  float workerIdleIntervalMin = 12, workerIdleIntervalMax = 25;

  // A line of the target's category that won its chance, or null.
  const NPCDialogInfo* DrawLine(int target, int category) const;
  float CustomerWaitInterval() const;
  float WorkerIdleInterval() const;
};

class NPCDialogPort : public DialogPort {
 public:
  const NPCDialogInfo* DrawLine(int target, int category) override;
  float CustomerWaitInterval() override;
  float WorkerIdleInterval() override;
};

}  // namespace farm
