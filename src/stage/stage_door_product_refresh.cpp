#include "stage/stage_door_product_refresh.h"

#include "stage/stage_object_contact.h"

namespace farm {

void StageDoorProductRefresh::OnTriggerEnter(eng::Collider& other) {
  if (Player* p = PlayerOfCollider(other)) stage_player::RefreshProduct(p, stageNo);
}

}  // namespace farm
