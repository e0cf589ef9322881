#pragma once
// Owner of the stages and their shared machinery: the queue of facility events
// (the camera flies to a building that became available or opened, one at a
// time, under holds), the build-enable pointer the HUD shows, and the list of
// facilities whose unlock check waits for the end of the tutorial.
#include <deque>
#include <string>
#include <vector>

#include "core/scene_singleton.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace eng {
class GameObject;
class MeshRenderer;
}

namespace farm {

class Stage;
class Facility;

// A queued camera flight to a facility.
struct FacilityUnlockEvent {
  eng::Ref<Facility> facility;
  eng::Ref<eng::GameObject> cameraTarget;
  int state = 0;  // 0: became available to build, 1: unlocked
  Action callback, callback2, callbackFinish;
};

struct FacilityBuildEnableInfo {
  eng::Ref<Facility> facility;
  int price = 0;  // the full gold price
};

class StageManager : public SceneSingleton<StageManager> {
 public:
  static constexpr float kBuildEnableInterval = 0.5f;
  static constexpr int kBuildEnableCeiling = 100000;

  std::vector<eng::Ref<Stage>> stageList;  // position i holds stage number i + 1
  bool EnableCameraChange = true;
  std::deque<FacilityUnlockEvent> eventList;
  bool processEvt = false;
  int processEvtWait = 0;
  std::vector<FacilityBuildEnableInfo> buildEnableList;  // insertion order
  float buildEnableCheckTime = 0;
  std::vector<eng::Ref<eng::MeshRenderer>> meshRenderers;
  std::vector<eng::Ref<Facility>> unlockCheckList;  // insertion order, no repeats

  void Start() override;
  void Update() override;
  void LateUpdate() override;

  void LoadInfo();
  Stage* GetStage(int index) const;
  int GetStageIndex(const Stage* stage) const;
  int stageCount() const { return static_cast<int>(stageList.size()); }
  // The stage that is current in the save (null when there is none).
  Stage* GetCurrentStage() const;

  void AddFacilityUnlockEvent(FacilityUnlockEvent evt);
  void SetProcessEvtWait(bool wait);
  // The camera is free: no hold, no event shown, nothing queued.
  bool IsEventWait() const;
  int eventsShown() const { return eventsShown_; }
  const FacilityUnlockEvent* currentEvent() const { return processEvt ? &current_ : nullptr; }

  void AddUnlockCheckList(Facility* facility);
  void CheckUnlockList();

  void AddBuildEnableFacility(const FacilityBuildEnableInfo& info);
  void RemoveBuildEnableFacility(Facility* facility);
  bool IsBuildEnable(const Facility* facility) const;
  // One update of the pointer now (the frame loop runs it every 0.5 s).
  void UpdateBuildEnable();
  // The HUD's build target: the chosen facility's camera target, or null.
  eng::GameObject* buildEnableTarget() const { return buildEnableTarget_.get(); }
  Facility* buildEnableFacility() const { return buildEnableFacility_.get(); }

  void SetRendererShadow(bool enable);
  void ShowAllFacility(bool) {}

  void AddStage(Stage* stage);

  // The HUD's gold shake, counted (the bot and tests read the count).
  void HudGoldNotEnough();
  // The HUD's experience gauge; without one a level gained is announced here.
  void HudSetExp(float prevExp, int prevLv) const;
  // A coin flying from the farmer to a pad: the factory's flights when they
  // exist, else the stage's own simple coin.
  void ThrowCoin(const eng::Vec3& from, const eng::Vec3& to);
  int goldNotEnoughCount() const { return goldNotEnough_; }

 private:
  void ShowEvent();
  void OnEventArrive();
  void OnEventFinish();
  FacilityUnlockEvent current_;
  eng::Ref<eng::GameObject> buildEnableTarget_;
  eng::Ref<Facility> buildEnableFacility_;
  int eventsShown_ = 0;
  int goldNotEnough_ = 0;
  int eventSerial_ = 0;
};

}  // namespace farm
