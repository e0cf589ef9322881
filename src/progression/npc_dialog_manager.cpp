#include "progression/npc_dialog_manager.h"

#include "data/table_data_manager.h"
#include "data/table_enums.h"
#include "data/table_rows.h"
#include "platform/random/random.h"

namespace farm {

const NPCDialogInfo* NPCDialogManager::DrawLine(int target, int category) const {
  TableDataManager* tdm = TableDataManager::Find();
  const NPCDialogInfo* row =
      tdm ? tdm->GetNPCDialog(static_cast<DialogTargetType>(target), static_cast<DialogCategory>(category)) : nullptr;
  if (!row || eng::Random::Range(0, 100) >= row->Rate) return nullptr;
  return row;
}

float NPCDialogManager::CustomerWaitInterval() const {
  return eng::Random::Range(customerWaitIntervalMin, customerWaitIntervalMax);
}

float NPCDialogManager::WorkerIdleInterval() const {
  return eng::Random::Range(workerIdleIntervalMin, workerIdleIntervalMax);
}

const NPCDialogInfo* NPCDialogPort::DrawLine(int target, int category) {
  const NPCDialogManager* m = NPCDialogManager::Find();
  return m ? m->DrawLine(target, category) : nullptr;
}

float NPCDialogPort::CustomerWaitInterval() {
  const NPCDialogManager* m = NPCDialogManager::Find();
  return m ? m->CustomerWaitInterval() : DialogPort::CustomerWaitInterval();
}

float NPCDialogPort::WorkerIdleInterval() {
  const NPCDialogManager* m = NPCDialogManager::Find();
  return m ? m->WorkerIdleInterval() : DialogPort::WorkerIdleInterval();
}

}  // namespace farm
