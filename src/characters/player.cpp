#include "characters/player.h"

namespace farm {

void Player::Awake() { PlayerBase::Awake(); }
void Player::OnDestroy() {}
void Player::Update() {}
void Player::LateUpdate() {}
void Player::InitLoad() {}
void Player::UpgradeFeedCapacity() {}
void Player::UpgradeSpeed() {}
void Player::ApplyCapacity() {}
void Player::ApplySpeed() {}
void Player::SetMoveStop(bool enable) { inputStop = enable; }
void Player::SetGoldUsing(bool enable) { goldUsing = enable; }
void Player::RefreshProduct(int stageNo) { currentStageNo = stageNo; }
eng::Vec3 Player::GetPosition() const { return eng::Vec3(0); }
void Player::Place(const eng::Vec3&, const eng::Quat&) {}
void Player::ShowGuideArrow(eng::GameObject* t) { guideArrowTarget = t; }
void Player::HideGuideArrow() { guideArrowTarget = nullptr; }
void Player::Move(const eng::Vec2&, float) {}
float Player::CameraYaw() { return 0; }
void Player::OnFeedFill() {}
void Player::OnFeedEmpty() {}
void Player::OnHitEnter(eng::Collider&) {}
void Player::OnHitExit(eng::Collider&) {}
void Player::SetAnimBool(const char*, bool) {}

}  // namespace farm
