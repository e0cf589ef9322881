#pragma once
// The pens' part of the bot and of its report. The bot's goals at the pens:
// fetch feed at the barn, pour it into the bucket of a pen that needs it, buy
// animals at the boards (taking the products is the factory part's). Like the rest of the
// bot, it only reads what a person would see and acts through the joystick.
//
// The report's part: live animals per kind, products laid and taken, feed
// poured. Captured with the run's snapshot at quit.
#include <string>
#include <vector>

#include "autoplay/autoplay.h"

namespace eng {
class Scene;
}

namespace farm {

class AnimalHouse;

// The next pen goal for a farmer at `from` holding `gold`, skipping `avoid`;
// none when the pens need nothing.
BotGoal NextAnimalGoal(eng::Scene& scene, const eng::Vec3& from, int gold, const std::vector<BotGoal>& avoid);
// The cheapest animal `gold` covers at a pen with room, the nearer on a tie; none without one.
BotGoal NextAnimalPurchase(eng::Scene& scene, const eng::Vec3& from, int gold, const std::vector<BotGoal>& avoid);
bool IsAnimalGoal(const BotGoal& goal);
// Where to stand to fill `bucket` of the pen `house` (or to reach what sits at its fence).
eng::Vec3 PenFrontPoint(const AnimalHouse* house, const eng::Component* at);
bool AnimalGoalDone(const BotGoal& goal);
bool AnimalGoalOpen(const BotGoal& goal);
std::string DescribeAnimalGoal(const BotGoal& goal);

// Remembers the pens' figures of `scene` (at quit, while the pens still exist).
void CaptureAnimalSnapshot(eng::Scene* scene);
void ClearAnimalSnapshot();
// `"animals": {...}, "productsLaid": n, "productsTaken": n, "feedPoured": n` (no braces).
std::string AnimalReportFields();

}  // namespace farm
