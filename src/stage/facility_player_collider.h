#pragma once
// Marks the solid body of a facility that the player bumps into.
#include "platform/core/component.h"

namespace farm {

class FacilityPlayerCollider : public eng::Component {};

}  // namespace farm
