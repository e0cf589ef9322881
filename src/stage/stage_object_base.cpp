#include "stage/stage_object_base.h"

#include "data/table_data_manager.h"
#include "stage/stage.h"

namespace farm {

void StageObjectBase::SetStage(Stage* s) { stage = s; }

void StageObjectBase::SetExpRate() {
  // Stages set the rates before Load has read the row, so look it up here too:
  // otherwise every object of a later stage would earn at the default rate.
  const TableStageObjectInfo* row = tableInfo;
  if (!row) row = TableDataManager::instance()->GetStageObjectInfo(ObjectIndex);
  if (!row) return;
  expRate = row->ExpRate >= 0 ? row->ExpRate : (stage ? stage->GetExpRate() : 1.0f);
  expRateAnimal = row->ExpRateAnimal;
}

void StageObjectBase::Load() {
  tableInfo = TableDataManager::instance()->GetStageObjectInfo(ObjectIndex);
}

}  // namespace farm
