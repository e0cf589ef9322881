#pragma once
// Decorations and pets the farmer wears or takes along. A decoration's model
// says where it goes on the farmer (its Deco component); a pet's model carries
// a Pet with its followers. PlaceDeco joins a freshly made one to the farmer.
#include "platform/core/component.h"

namespace eng {
class GameObject;
}

namespace farm {

class Player;

class Deco : public eng::Component {
 public:
  enum class AttachType { none = 0, root = 1, rhand = 2 };
  AttachType attachType = AttachType::none;
  AttachType GetAttachType() const { return attachType; }
};

// A decoration goes onto the farmer by its attach type; a pet is set down
// 1.5 units to the farmer's right, facing the camera, and starts following.
// Anything else is left where it was made.
void PlaceDeco(eng::GameObject* deco, Player* player);

// The models of the decoration table ("Prefab\Deco\<Prefab>"), once.
void RegisterDecoPrefabs();

}  // namespace farm
