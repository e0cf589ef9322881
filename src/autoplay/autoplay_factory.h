#pragma once
// The bot's factory goals: carry products into the factory's storage, stand at
// the counter until the goods are sold, pick up the gold that was paid.
#include <vector>

#include "autoplay/autoplay.h"

namespace eng {
class Scene;
}

namespace farm {

class FactoryStorage;

namespace bot {

// Where to stand inside the storage's zone to unload.
eng::Vec3 StorageDropPoint(const FactoryStorage& storage);

// The current farm's factory can be paid for but is not bought yet.
bool FactoryOnOffer(eng::Scene& scene);

// The most pressing factory goal for a farmer at `from`, or none: a bag of
// gold on the ground first (nearest), then unloading what is carried, then a
// counter whose goods can be sold now.
BotGoal NextFactoryGoal(eng::Scene& scene, const eng::Vec3& from, const std::vector<BotGoal>& avoid);
bool FactoryGoalDone(const BotGoal& goal);
bool FactoryGoalOpen(const BotGoal& goal);

}  // namespace bot
}  // namespace farm
