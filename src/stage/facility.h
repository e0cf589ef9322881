#pragma once
// A building bought with gold: hidden until the building that opens it is
// unlocked, then shown locked (level, animal or price state of its lock), then
// unlocked. Reveals itself with a camera event, takes gold through its lock and
// on unlock records the progress and opens the next building.
#include <string>

#include "core/game_message.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "stage/stage_object_base.h"

namespace eng {
class GameObject;
}

namespace farm {

class SignText;
class StageObjectLock;

// What the HUD's name panel over a lock shows. The facility keeps it current;
// until the HUD has its own panel a world-space label draws it.
struct FacilityInfoPanel {
  bool held = false;        // taken for this facility (from the HUD's pool)
  bool shown = false;       // visible now
  eng::Vec3 worldPoint{0};  // followed point: the lock's information zone
  std::string name;         // row Name
  int nameLocalize = 0;     // row NameLocalize
  std::string text;         // the name as shown (language table, else Name)
  std::string icon;         // row Icon
};

class Facility : public StageObjectBase {
 public:
  eng::Ref<eng::GameObject> lockState;    // the locked look; holds the lock
  eng::Ref<eng::GameObject> unlockState;  // the unlocked look
  eng::Ref<StageObjectLock> lock;         // found under lockState when unset
  bool unlockReady = false;               // the price lock has been set up
  eng::Vec3 facilityinfoUIPos{0};         // world point the name panel follows
  bool isUnlockShow = false;              // always false
  bool contactPlayer = false;             // the player stands in the information zone

  void Awake() override;
  // Gives the first stand-still zone under the facility this facility.
  void Start() override;
  void OnDestroy() override;

  void Load() override;
  void UnlockCheat() override;
  virtual void UnlockComplete();
  virtual void UnlockReady() {}

  void CheckUnlock();
  void OnMessage(const GameMessage& message);

  void OnInfoStart(const eng::Vec3& pos);
  void OnInfoFinish();
  void OnUnlockStart();
  void OnContactFinish();

  void ShowFacilityInfo();
  void HideFacilityInfo();
  const FacilityInfoPanel& facilityInfo() const { return info_; }

  eng::GameObject* GetCameraTarget() const;
  // The unlocked look is shown.
  bool IsUnlock() const;
  void TempEmpty() {}

  StageObjectLock* GetLock() const { return lock.get(); }
  // Full price of the row (0 without a row).
  int UnlockPrice() const;

 protected:
  // The shared locked-state set-up of Load (steps 4 and 5), used by doors too.
  // `addBuildEnable`: put the price lock on the build-enable list.
  // `hideOnLevelLock`: a level-locked facility hides (doors stay in view).
  void LoadLockState(int paid, bool addBuildEnable, bool hideOnLevelLock);
  // A gate's lock as its save and row give it, at load and live alike, so a
  // reload never shows it otherwise: no build-enable entry, no hiding.
  void ShowGateLock();
  void SetUpPriceLock(int paid, bool addBuildEnable);
  // Unlocks now: record, lock hidden, unlocked look shown, UnlockComplete().
  void UnlockNow();
  void UnlockReadyAction();
  int PaidAmount() const;
  bool OpenerLocked() const;
  bool TutorialRunning() const;
  virtual bool IsDoor() const { return false; }

 private:
  void ReturnFacilityInfo();
  void UpdateLabel();
  FacilityInfoPanel info_;
  eng::Ref<SignText> label_;
  int listenerToken_ = 0;
  int goldUseId_ = 0;  // the payment this lock's pad started
};

}  // namespace farm
