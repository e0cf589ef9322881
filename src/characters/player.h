#pragma once
// The farmer the user steers: joystick movement relative to the camera through
// the character mover, capacities and speed from the player-upgrade levels,
// the flags the locks and zones read (moving, attacking, paying gold, input
// stopped) and the stage its carried products belong to.
#include "characters/player_base.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace eng {
class CharacterController;
class Collider;
class GameObject;
}

namespace farm {

class PlayerCollider;

class Player : public PlayerBase {
 public:
  static constexpr float kDeadZone = 0.001f;

  eng::Ref<eng::GameObject> guideArrow;  // at the feet, pointing at guideArrowTarget
  eng::Ref<eng::GameObject> character;   // the costume model
  eng::Ref<eng::GameObject> shadow;      // blob shadow
  eng::Ref<eng::CharacterController> controller;
  eng::Ref<PlayerCollider> hitCollider;  // child zone for buckets, products, stacks
  eng::Ref<eng::GameObject> guideArrowTarget;
  bool isMove = false;     // moved this frame
  bool inputStop = false;  // joystick ignored
  bool goldUsing = false;  // paying gold into a lock
  bool focus = false;      // idle zoom active
  float stopTime = 0;      // seconds standing still
  float focusTime = 0;
  bool attack = false;  // hammer fight in progress
  bool isIntro = false, introTutorial = false;
  eng::RoutineHandle getProductCo, attackCo;
  int currentStageNo = 1;  // stage the carried products belong to

  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  void LateUpdate() override;

  bool IsMove() const { return isMove; }
  bool IsAttack() const { return attack; }
  // Standing still and not attacking: what the pads and stand-still zones wait for.
  bool IsContact() const { return !isMove && !attack; }
  bool IsGoldUsing() const { return goldUsing; }
  bool IsInputStop() const { return inputStop; }

  // Capacities and speed from the saved upgrade levels.
  void InitLoad();
  void UpgradeFeedCapacity();
  void UpgradeSpeed();
  // Carry level -> both capacities; speed level -> move speed. A missing row
  // leaves the values as they are; out-of-range saved levels are clamped.
  void ApplyCapacity();
  void ApplySpeed();

  void SetMoveStop(bool enable);
  void SetGoldUsing(bool enable);
  // Fight flag; the hammer fight sets it (and tests).
  void SetAttack(bool enable) { attack = enable; }

  void SetStage(int stageNo) { currentStageNo = stageNo; }
  int GetStageNo() const { return currentStageNo; }
  // Walking through a passage into stage `stageNo`: products of the stage left
  // behind go into its factory's storage, or home when it has none.
  void RefreshProduct(int stageNo);

  eng::Vec3 GetPosition() const;
  // Teleport (stage start): position and heading stick.
  void Place(const eng::Vec3& pos, const eng::Quat& rot);

  void ShowGuideArrow(eng::GameObject* target);
  void HideGuideArrow();

  // One movement step with stick axes (x right, y away from the viewer).
  void Move(const eng::Vec2& axes, float dt);
  // The camera's heading used for the stick, degrees 0..360.
  static float CameraYaw();

  void OnFeedFill() override;
  void OnFeedEmpty() override;

  // Contacts of the child zone.
  void OnHitEnter(eng::Collider& other);
  void OnHitExit(eng::Collider& other);

 private:
  eng::Routine GetProductFromStack(eng::Ref<ProductSource> stack);
  void SetAnimBool(const char* name, bool v);
};

}  // namespace farm
