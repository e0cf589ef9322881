#include "game/game_identity.h"

#include "core/game_layers.h"
#include "platform/device/app_info.h"
#include "platform/physics/layers.h"
#include "ui/game_icons.h"

namespace farm {

void RegisterGameIdentity() {
  eng::AppIdentity id;
  id.name = "farm";
  id.title = "Farm";
  id.version = FARM_VERSION;
  id.sourceAssetsDir = FARM_SOURCE_DIR "/assets";
  eng::AppInfo::SetIdentity(id);
  RegisterGameIcons();
  for (const GameLayer& l : kGameLayers) eng::Layers::SetLayerName(l.slot, l.name);
}

}  // namespace farm
