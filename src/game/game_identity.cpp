#include "game/game_identity.h"

#include "ui/game_icons.h"

namespace farm {

void RegisterGameIdentity() { RegisterGameIcons(); }

}  // namespace farm
