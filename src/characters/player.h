#pragma once
// The farmer the user steers: joystick movement relative to the camera through
// the character mover, capacities and speed from the player-upgrade levels,
// the flags the locks and zones read (moving, attacking, paying gold, input
// stopped) and the stage its carried products belong to.
#include <string>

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

// The attachment points of a costume model.
class Character : public eng::Component {
 public:
  eng::Ref<eng::GameObject> RHand, LThumb;
};

// The flashes a character shows when its carry or speed goes up.
class PlayerEffect : public eng::Component {
 public:
  static constexpr float kShowTime = 1.2f;
  eng::Ref<eng::GameObject> upgradeCarryEffect, upgradeSpeedEffect;
  void Awake() override;
  void ShowUpgradeCarry() { Show(upgradeCarryEffect); }
  void ShowUpgradeSpeed() { Show(upgradeSpeedEffect); }

 private:
  void Show(const eng::Ref<eng::GameObject>& effect);
};

class Player : public PlayerBase {
 public:
  static constexpr float kDeadZone = 0.001f;
  static constexpr float kIdleZoomTime = 5.0f;   // standing still before the camera closes in
  static constexpr float kIdleAnimTime = 5.0f;   // between idle animations while zoomed
  static constexpr float kFightTime = 3.0f;      // the swing; as long again before input returns
  static constexpr float kBellTime = 1.0f;
  static constexpr float kIntroTime = 3.5f;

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

  eng::Ref<PlayerEffect> effect;
  std::string lastIdleAnim;  // the idle animation played last (read by the looks)

  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  void LateUpdate() override;
  // The body meeting a raider starts the hammer fight.
  void OnTriggerEnter(eng::Collider& other) override;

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

  // ---- costumes and poses ----
  // Wears the costume's model (the one worn stays when it is the same); an
  // unknown costume changes nothing.
  void LoadCharacter(int costumeNo);
  void SetCostumeMode(bool enable);
  void ShowShadow(bool enable);
  void AttachRHand(eng::GameObject* obj);
  const std::string& CostumeModel() const { return costumeModel_; }
  void RingBell(Action finish);
  void ShowIntro();

  // ---- idle zoom ----
  void UpdateIdle(float dt);
  void SetZoom(bool enable);

  // ---- hammer fight ----
  void StartAttack(eng::GameObject* raider);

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
  eng::Routine AttackWildAnimal(eng::Ref<eng::GameObject> raider);
  void SetAnimBool(const char* name, bool v);
  void Play(const std::string& state);
  void FaceCamera(float extraYaw);
  Character* CostumePoints() const;
  void ReportUpgrade(const char* name, int level) const;
  std::string costumeModel_;
};

}  // namespace farm
