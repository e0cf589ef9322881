#include "game/game_identity.h"

#include "core/game_layers.h"
#include "platform/physics/layers.h"
#include "ui/game_icons.h"

namespace farm {

void RegisterGameIdentity() {
  RegisterGameIcons();
  for (const GameLayer& l : kGameLayers) eng::Layers::SetLayerName(l.slot, l.name);
}

}  // namespace farm
