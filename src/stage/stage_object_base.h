#pragma once
// Base of everything on a stage that carries a stage-object index: the key of its
// table row and of its saved record.
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace farm {

class Stage;
struct TableStageObjectInfo;

class StageObjectBase : public eng::Component {
 public:
  int ObjectIndex = 0;       // scene setting
  bool tutorialHide = true;  // may be hidden while the tutorial runs
  eng::Ref<Stage> stage;     // set at load
  float expRate = 1;         // experience per gold spent on it
  float expRateAnimal = 1;   // animals bought in it, its storage bays
  const TableStageObjectInfo* tableInfo = nullptr;  // set at load

  int GetObjectIndex() const { return ObjectIndex; }
  Stage* GetStage() const { return stage.get(); }
  float GetExpRate() const { return expRate; }
  float GetExpRateAnimal() const { return expRateAnimal; }
  void SetStage(Stage* s);
  // Rates from the row: its ExpRate when 0 or more, else the stage's.
  void SetExpRate();

  // Restores the object from the tables and the save; the base reads the row.
  virtual void Load();
  // Debug shortcut: unlock at once.
  virtual void UnlockCheat() {}
};

}  // namespace farm
