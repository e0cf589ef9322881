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
#include "core/game_manager.h"
#include "platform/core/prefab.h"
#include "platform/random/random.h"
#include "platform/render/mesh_renderer.h"
#include "services/analytics.h"
#include "services/quillmoor_event.h"
#include "services/quillmoor_timer.h"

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
  if (!effect) effect = GetComponent<PlayerEffect>();
  if (eng::GameObject* c = character.get()) costumeModel_ = c->name();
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
  LoadCharacter(UserDataManager::instance()->CostumeNo());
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
  if (PlayerEffect* e = effect.get()) e->ShowUpgradeCarry();
  ReportUpgrade("UpgradePlayerCap", UserDataManager::instance()->FeedCapLv());
}

void Player::UpgradeSpeed() {
  ApplySpeed();
  if (PlayerEffect* e = effect.get()) e->ShowUpgradeSpeed();
  ReportUpgrade("UpgradePlayerSpeed", UserDataManager::instance()->SpeedLv());
}

void Player::ReportUpgrade(const char* name, int level) const {
  const QuillmoorTimer* timer = QuillmoorTimer::Find();
  const float played = timer ? static_cast<float>(static_cast<long long>(timer->GetGameTime())) : 0.0f;
  const GameManager* gm = GameManager::Find();
  if (Analytics* a = Analytics::Find())
    a->LogDesignEvent(std::string(name) + ":" + std::to_string(level) + ":" + (gm ? gm->GetABTypeString() : ""), played);
  if (QuillmoorEvent* q = QuillmoorEvent::Find()) q->SendEvent(name, std::to_string(level));
}

// ---------------------------------------------------------------- effects

void PlayerEffect::Awake() {
  for (const auto* r : {&upgradeCarryEffect, &upgradeSpeedEffect})
    if (eng::GameObject* e = r->get()) e->SetActive(false);
}

void PlayerEffect::Show(const eng::Ref<eng::GameObject>& ref) {
  eng::GameObject* e = ref.get();
  if (!e) return;
  e->SetActive(true);
  eng::Ref<eng::GameObject> keep = ref;
  if (GameManager* gm = GameManager::Find())
    gm->Delay(kShowTime, [keep] {
      if (eng::GameObject* g = keep.get()) g->SetActive(false);
    });
}

// ---------------------------------------------------------------- costumes and poses

Character* Player::CostumePoints() const {
  eng::GameObject* c = character.get();
  return c ? c->GetComponent<Character>() : nullptr;
}

void Player::Play(const std::string& state) {
  if (eng::Animator* a = animator.get()) a->Play(state);
}

void Player::FaceCamera(float extraYaw) {
  transform()->setRotation(eng::math::AngleAxis(CameraYaw() + extraYaw, eng::Vec3(0, 1, 0)));
}

void Player::LoadCharacter(int costumeNo) {
  const CostumeInfo* info = TableDataManager::instance()->GetCostumeInfo(costumeNo);
  if (!info) return;
  const std::string path = "Prefab\\Player\\" + info->Prefab;
  eng::GameObject* model = character.get();
  if (!model || costumeModel_ != info->Prefab) {
    eng::GameObject* fresh = eng::PrefabRegistry::Has(path) ? eng::PrefabRegistry::Instantiate(*scene(), path, transform()) : nullptr;
    // A costume without a model keeps the one worn.
    if (!fresh) return;
    if (model) {
      // What the old hand holds (a worn decoration, the hammer) moves to the new hand.
      Character* was = model->GetComponent<Character>();
      Character* now = fresh->GetComponent<Character>();
      eng::GameObject* from = was ? was->RHand.get() : nullptr;
      eng::GameObject* to = now ? now->RHand.get() : nullptr;
      if (from && to)
        while (from->transform()->childCount() > 0) from->transform()->GetChild(0)->SetParent(to->transform(), false);
      eng::Destroy(model);
    }
    fresh->set_name(info->Prefab);
    fresh->transform()->setLocalPosition(eng::Vec3(0));
    fresh->transform()->setLocalRotation(eng::math::Identity());
    model = fresh;
    character = fresh;
    costumeModel_ = info->Prefab;
  }
  model->SetActive(true);
  animator = model->GetComponentInChildren<eng::Animator>(true);
  const eng::GameObject* blob = shadow.get();
  ShowShadow(blob && blob->activeSelf());
}

void Player::ShowShadow(bool enable) {
  if (eng::GameObject* s = shadow.get()) s->SetActive(enable);
  // The model casts a real shadow only while the blob is hidden.
  if (eng::GameObject* c = character.get())
    for (eng::MeshRenderer* r : c->GetComponentsInChildren<eng::MeshRenderer>(true)) r->set_castShadows(!enable);
}

void Player::AttachRHand(eng::GameObject* obj) {
  if (!obj) return;
  Character* points = CostumePoints();
  eng::GameObject* hand = points ? points->RHand.get() : nullptr;
  obj->transform()->SetParent(hand ? hand->transform() : transform(), false);
}

void Player::SetCostumeMode(bool enable) {
  if (enable) {
    FaceCamera(180);
    if (eng::GameObject* h = Rhand.get()) h->SetActive(false);
    if (eng::GameObject* b = Back.get()) b->SetActive(false);
    Play("Idle" + std::to_string(eng::Random::Range(0, 4)));
  } else {
    if (eng::GameObject* h = Rhand.get()) h->SetActive(true);
    if (eng::GameObject* b = Back.get()) b->SetActive(true);
    Play("Stand");
    SetAnimBool("StageHandUp", GetFeedAmount() > 0);
  }
  SetMoveStop(enable);
}

void Player::RingBell(Action finish) {
  SetMoveStop(true);
  FaceCamera(0);
  Play("Sell");
  eng::Ref<Player> self(this);
  GameManager::instance()->Delay(kBellTime, [self, finish = std::move(finish)] {
    Player* p = self.get();
    if (!p) return;
    p->SetMoveStop(false);
    p->Play("Stand");
    if (finish) finish();
  });
}

void Player::ShowIntro() {
  Play("Intro");
  inputStop = isIntro = introTutorial = true;
  eng::Ref<Player> self(this);
  GameManager::instance()->Delay(kIntroTime, [self] {
    Player* p = self.get();
    if (!p) return;
    p->inputStop = p->isIntro = false;
    p->Play("Stand");
    Ports::hud().ShowTutorialUI(true);
  });
}

// ---------------------------------------------------------------- idle zoom

void Player::SetZoom(bool enable) {
  if (enable) {
    stopTime = 0;
    CameraController* cc = CameraController::Find();
    if (!cc || !cc->SetZoom(true)) return;
    // The first idle animation starts at once.
    focusTime = kIdleAnimTime;
    focus = true;
    if (eng::GameObject* h = Rhand.get()) h->SetActive(false);
  } else {
    focus = false;
    if (CameraController* cc = CameraController::Find()) cc->SetZoom(false);
    if (eng::GameObject* h = Rhand.get()) h->SetActive(true);
    Play("Stand");
  }
}

void Player::UpdateIdle(float dt) {
  if (!focus) {
    if (stopTime > kIdleZoomTime && !inputStop) SetZoom(true);
    if (!focus) return;
  }
  focusTime += dt;
  if (focusTime <= kIdleAnimTime) return;
  focusTime = 0;
  const int r = eng::Random::Range(0, 10);
  lastIdleAnim = r <= 6 ? "Idle" + std::to_string(eng::Random::Range(0, 4)) : "Stand";
  Play(lastIdleAnim);
}

// ---------------------------------------------------------------- hammer fight

void Player::OnTriggerEnter(eng::Collider& other) {
  eng::GameObject* go = other.gameObject();
  if (go && !attack && !inputStop && Ports::raid().IsWildAnimal(go)) StartAttack(go);
}

void Player::StartAttack(eng::GameObject* raider) {
  if (!raider || attack || inputStop) return;
  attack = true;
  if (attackCo) StopRoutine(attackCo);
  attackCo = StartRoutine(AttackWildAnimal(raider));
}

eng::Routine Player::AttackWildAnimal(eng::Ref<eng::GameObject> raider) {
  if (eng::GameObject* hammer = Ports::raid().GetHammer()) {
    AttachRHand(hammer);
    hammer->transform()->setLocalPosition(eng::Vec3(0));
    hammer->transform()->setLocalRotation(eng::math::AngleAxis(90, eng::Vec3(0, 0, 1)));
  }
  inputStop = true;
  stopTime = 0;
  if (eng::GameObject* r = raider.get()) {
    // The raider is held one step to the farmer's left on screen, the two face to face.
    const eng::Vec3 left = eng::math::AngleAxis(CameraYaw(), eng::Vec3(0, 1, 0)) * eng::Vec3(-1, 0, 0);
    const eng::Vec3 me = transform()->position();
    r->transform()->setPosition(me + left);
    transform()->setRotation(eng::math::YawRotation(left));
    r->transform()->setRotation(eng::math::YawRotation(-left));
    Play("Attack");
    Ports::raid().Attacked(r);
  }
  co_await eng::WaitSeconds(kFightTime);
  SetAnimBool("StateMove", false);
  isMove = false;
  Play("Stand");
  attack = false;
  Ports::raid().ReturnHammer();
  co_await eng::WaitSeconds(kFightTime);
  Ports::raid().ReleaseStun();
  inputStop = false;
  attackCo = {};
}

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
  UpdateIdle(eng::Time::deltaTime);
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
    if (focus) SetZoom(false);
    if (introTutorial) {
      introTutorial = false;
      Ports::hud().ShowTutorialUI(false);
    }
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
