#pragma once
// One stage of the farm: the root of a fenced area with its stage objects. It
// loads their saved state in scene order and knows its special buildings.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace eng {
class GameObject;
class MeshRenderer;
}

namespace farm {

class StageObjectBase;
class Facility;
class FacilityBarn;
class FacilityFactory;
class WorkerCenter;
class FacilityPen;
struct TableAssemlyInfo;

class Stage : public eng::Component {
 public:
  eng::Ref<eng::GameObject> PlayerStartPos;  // where the player stands on this stage
  eng::Ref<FacilityBarn> facilityBarn;
  eng::Ref<FacilityFactory> facilityFactory;
  int stageNo = 0;    // 1-based, set at load
  float expRate = 1;  // the stage table's ExpRate
  std::vector<eng::Ref<StageObjectBase>> stageObjectList;  // scene order, collected at creation
  eng::Ref<WorkerCenter> feedWorkerCenter, produceWorkerCenter;
  std::vector<eng::Ref<eng::MeshRenderer>> meshRenderers;  // shadow receivers
  std::vector<eng::Ref<FacilityPen>> animalHouseList;    // filled on first request
  std::vector<FacilityPen*> randomList;                   // scratch of the random pick

  void Awake() override;

  FacilityBarn* GetBarn() const { return facilityBarn.get(); }
  FacilityFactory* GetFactory() const { return facilityFactory.get(); }
  int GetStageNo() const { return stageNo; }
  float GetExpRate() const { return expRate; }
  WorkerCenter* GetFeedWorkerCenter() const { return feedWorkerCenter.get(); }
  WorkerCenter* GetProduceWorkerCenter() const { return produceWorkerCenter.get(); }

  // Collects the stage objects and shadow receivers under this stage again
  // (the scene builder calls it once the stage's tree is complete).
  void CollectObjects();
  void LoadInfo(int stageNo);
  // Forwards to the stage's one factory (`factoryIndex` is not used).
  void AssembleProduct(int factoryIndex, const TableAssemlyInfo& info);
  float CheckAssembleProduct(int factoryIndex, int assembleIndex);
  bool SellProduct();
  void SetRendererShadow(bool enable);

  // The stage's pens in scene order (collected once).
  const std::vector<eng::Ref<FacilityPen>>& GetAnimalHouseList();
  // A random unlocked pen, or null.
  FacilityPen* GetAnimalHouseRandom();
  // Some unlocked pen can still take `amount` animals.
  bool GetAnimalBuyEnable(int amount);

  // The stage's facility with this index, or null.
  Facility* FindFacility(int objectIndex) const;
  StageObjectBase* FindObject(int objectIndex) const;
};

}  // namespace farm
