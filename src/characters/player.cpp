#include "characters/player.h"

#include <algorithm>
#include <cmath>

#include "characters/player_collider.h"
#include "core/ports.h"
#include "core/game_config_manager.h"
#include "stage/game_play_manager.h"
#include "data/table_data_manager.h"
#include "data/user_data_manager.h"
#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/time/time.h"
#include "presentation/camera_controller.h"
#include "stage/stage.h"
#include "stage/stage_manager.h"

namespace farm {

namespace {

// The upgrade row for a saved level, the level kept within the table (an
// edited record must not index past it). Null when the table has no rows.
const TablePlayerUpgradeData* UpgradeRow(int lv) {
  const auto& rows = TableDataManager::instance()->playerUpgradeRows();
  if (rows.empty()) return nullptr;
  const int last = static_cast<int>(rows.size());
  const int clamped = std::clamp(lv, 1, last);
  return TableDataManager::instance()->GetPlayerUpgradeInfo(clamped);
}

}  // namespace

void Player::Awake() {
  PlayerBase::Awake();
  // There is one farmer and it is the user's.
  isMyPlayer = true;
  if (!controller) controller = GetComponent<eng::CharacterController>();
  if (eng::GameObject* s = shadow.get()) s->SetActive(false);
  if (!hitCollider) hitCollider = gameObject()->GetComponentInChildren<PlayerCollider>(true);
  if (PlayerCollider* hc = hitCollider.get()) {
    eng::Ref<Player> self(this);
    hc->SetCallback(
        [self](eng::Collider& other) {
          if (Player* p = self.get()) p->OnHitEnter(other);
        },
        [self](eng::Collider& other) {
          if (Player* p = self.get()) p->OnHitExit(other);
        });
  }
  if (GamePlayManager* gpm = GamePlayManager::instance())
    if (!gpm->myPlayerObject) gpm->myPlayerObject = gameObject();
}

void Player::OnDestroy() {
  if (GamePlayManager* gpm = GamePlayManager::Find())
    if (gpm->myPlayerObject.get() == gameObject()) gpm->myPlayerObject = nullptr;
}

// ---------------------------------------------------------------- upgrades

void Player::InitLoad() {
  ApplyCapacity();
  ApplySpeed();
}

void Player::ApplyCapacity() {
  const TablePlayerUpgradeData* row = UpgradeRow(UserDataManager::instance()->FeedCapLv());
  if (!row) return;
  const GameConfigManager* cfg = GameConfigManager::instance();
  // One carry level drives both stacks.
  maxFeedAmount = cfg->defaultPlayerFeedAmount + row->FeedCap;
  maxProductAmount = cfg->defaultPlayerProductAmount + row->FeedCap;
}

void Player::ApplySpeed() {
  const TablePlayerUpgradeData* row = UpgradeRow(UserDataManager::instance()->SpeedLv());
  if (row && std::isfinite(row->Speed) && row->Speed > 0) moveSpeed = row->Speed;
}

void Player::UpgradeFeedCapacity() {
  ApplyCapacity();
  if (CheckFeedAmount()) HideAlert(feedMaxAlert);
  if (CheckAnimalProductAmount()) HideAlert(productMaxAlert);
}

void Player::UpgradeSpeed() { ApplySpeed(); }

// ---------------------------------------------------------------- flags

void Player::SetMoveStop(bool enable) {
  inputStop = enable;
  if (enable) {
    SetAnimBool("StateMove", false);
    isMove = false;
  }
}

void Player::SetGoldUsing(bool enable) {
  goldUsing = enable;
  if (enable) stopTime = 0;
}

void Player::SetAnimBool(const char* name, bool v) {
  if (eng::Animator* a = animator.get()) a->SetBool(name, v);
}

void Player::OnFeedFill() { SetAnimBool("StageHandUp", true); }
void Player::OnFeedEmpty() { SetAnimBool("StageHandUp", false); }

// ---------------------------------------------------------------- movement

float Player::CameraYaw() {
  if (CameraController* cc = CameraController::Find()) return cc->GetYaw();
  if (eng::Camera* cam = eng::Camera::main()) return eng::math::Yaw(cam->transform()->rotation());
  return 0;
}

void Player::Update() {
  Move(eng::Input::joystick(), eng::Time::deltaTime);
}

void Player::Move(const eng::Vec2& axes, float dt) {
  if (inputStop) return;
  const float h = axes.x, v = axes.y;
  if (std::fabs(h) > kDeadZone || std::fabs(v) > kDeadZone) {
    const eng::Vec3 dir = eng::math::AngleAxis(CameraYaw(), eng::Vec3(0, 1, 0)) * eng::Vec3(h, 0, v);
    transform()->setRotation(eng::math::YawRotation(dir));
    // The tilt chooses the heading only; the farmer always walks at full speed.
    const eng::Vec3 step = glm::normalize(dir) * moveSpeed * dt;
    if (eng::CharacterController* c = controller.get()) c->Move(step);
    else transform()->Translate(step);
    if (!isMove) SetAnimBool("StateMove", true);
    isMove = true;
    stopTime = 0;
    if (focus) {
      focus = false;
      if (auto* found = CameraController::Find()) found->SetZoom(false);
    }
    introTutorial = false;
  } else {
    if (isMove) SetAnimBool("StateMove", false);
    isMove = false;
    if (!feedCo && !goldUsing) stopTime += dt;
  }
}

void Player::LateUpdate() {
  // The farm is flat: whatever pushed the farmer, it stands on the ground.
  eng::Transform* t = transform();
  eng::Vec3 p = t->position();
  if (p.y != 0) {
    p.y = 0;
    t->setPosition(p);
  }
  if (eng::GameObject* arrow = guideArrow.get()) {
    eng::GameObject* target = guideArrowTarget.get();
    bool show = false;
    if (target && !isIntro) {
      eng::Vec3 d = target->transform()->position() - p;
      d.y = 0;
      show = glm::length(d) >= 3.5f;
      if (show) arrow->transform()->setRotation(eng::math::YawRotation(d));
    }
    if (arrow->activeSelf() != show) arrow->SetActive(show);
  }
}

eng::Vec3 Player::GetPosition() const { return transform()->position(); }

void Player::Place(const eng::Vec3& pos, const eng::Quat& rot) { transform()->SetPositionAndRotation(pos, rot); }

void Player::ShowGuideArrow(eng::GameObject* target) { guideArrowTarget = target; }

void Player::HideGuideArrow() {
  guideArrowTarget = nullptr;
  if (eng::GameObject* a = guideArrow.get()) a->SetActive(false);
}

// ---------------------------------------------------------------- stages

void Player::RefreshProduct(int stageNo) {
  if (stageNo == currentStageNo) return;
  Stage* left = StageManager::instance()->GetStage(currentStageNo - 1);
  bool collected = false;
  if (left) collected = Ports::factory().CollectPlayerProduct(left, this);
  if (!collected) ThrowProductToFoor();
  currentStageNo = stageNo;
}

// ---------------------------------------------------------------- contacts

void Player::OnHitEnter(eng::Collider& other) {
  eng::GameObject* go = other.gameObject();
  if (!go) return;
  if (FeedReceiver* bucket = go->GetComponent<FeedReceiver>()) {
    DoFeeding(bucket);
    return;
  }
  if (ProductItem* product = go->GetComponent<ProductItem>()) {
    const bool tutorial = Ports::tutorial().IsRunning();
    if (!tutorial && CheckAnimalProductAmount() && product->Pickup()) AddAnimalProduct(product);
    return;
  }
  if (ProductSource* stack = go->GetComponent<ProductSource>()) {
    if (!CheckAnimalProductAmount()) return;
    if (getProductCo) StopRoutine(getProductCo);
    getProductCo = StartRoutine(GetProductFromStack(stack));
  }
}

void Player::OnHitExit(eng::Collider& other) {
  eng::GameObject* go = other.gameObject();
  if (!go) return;
  if (go->GetComponent<FeedReceiver>()) {
    StopFeeding();
  } else if (go->GetComponent<ProductSource>()) {
    if (getProductCo) StopRoutine(getProductCo);
    getProductCo = {};
  }
}

eng::Routine Player::GetProductFromStack(eng::Ref<ProductSource> stack) {
  while (true) {
    ProductSource* s = stack.get();
    if (!s || !CheckAnimalProductAmount()) break;
    if (ProductItem* item = s->GetItem()) {
      if (!AddAnimalProduct(item)) {
        s->Stack(item, true);
        break;
      }
    }
    co_await eng::WaitSeconds(0.05);
  }
  getProductCo = {};
}

}  // namespace farm
