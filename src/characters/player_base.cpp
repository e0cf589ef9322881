#include "characters/player_base.h"

namespace farm {

CharacterHooks PlayerBase::hooks;

void PlayerBase::Awake() {}
void PlayerBase::GetFeed(StorageFeedLevel*) {}
void PlayerBase::StopFeed() {}
void PlayerBase::AddFeed(FeedItem*) {}
void PlayerBase::DoFeeding(FeedReceiver*) {}
void PlayerBase::StopFeeding() {}
void PlayerBase::DoFeeding(eng::Transform*, Action) {}
bool PlayerBase::AddAnimalProduct(ProductItem*) { return false; }
void PlayerBase::StartThrowProduct(MaterialReceiver*, bool) {}
void PlayerBase::OnStopThrowProduct() {}
void PlayerBase::ThrowProductToFoor() {}

void FeedItem::MoveTarget(float, const eng::Vec3&, const eng::AnimationCurve*, Action finish) {
  if (finish) finish();
}
void FeedItem::Throw(float, Action, float, float) {}

}  // namespace farm
