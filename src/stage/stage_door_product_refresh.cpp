#include "stage/stage_door_product_refresh.h"

#include "stage/stage_object_contact.h"
#include "core/ports.h"

namespace farm {

void StageDoorProductRefresh::OnTriggerEnter(eng::Collider& other) {
  if (Ports::player().IsBody(other)) Ports::player().RefreshProduct(stageNo);
}

}  // namespace farm
