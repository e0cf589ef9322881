#pragma once
// The bot's hires and upgrades, bought in the centres' panels like a person
// buys them: walk onto the centre's mat, wait for the panel, tap the price
// button, see the record change, tap the close button. Nothing is bought by
// calling game code; the panel does the buying.
//
// The policy, simple on purpose:
//   1. the first hire at the keepers' and the gatherers' centre as soon as
//      the gold covers it (workers pay for themselves early);
//   2. after that, hires and upgrades are paid from the gold left over once
//      the next lock is covered (opening the farm comes first), and compete
//      with the locks: the cheapest affordable thing wins. Worker upgrades
//      count only at a centre that has workers; the farmer's carry and speed
//      always count.
#include <string>
#include <vector>

#include "autoplay/autoplay.h"

namespace eng {
class Scene;
}

namespace farm {
namespace bot {

// What a hire or upgrade goal buys (its BotGoal::level).
enum class Purchase { Hire = 0, WorkerCapacity = 1, WorkerSpeed = 2, PlayerCarry = 3, PlayerSpeed = 4 };

// The first paid hire of a centre on the farmer's stage that `gold` covers, nearest first.
BotGoal NextFirstHire(eng::Scene& scene, const eng::Vec3& from, int gold, const std::vector<BotGoal>& avoid);
// The cheapest hire or upgrade that `gold` covers on top of the next lock's
// price; none when nothing is affordable.
BotGoal NextUpgradeGoal(eng::Scene& scene, const eng::Vec3& from, int gold, const std::vector<BotGoal>& avoid);

bool IsUpgradeGoal(const BotGoal& goal);
// Bought and the panel closed again.
bool UpgradeGoalDone(const BotGoal& goal);
// Still worth standing there: bought already, or still on offer and affordable.
bool UpgradeGoalOpen(const BotGoal& goal);
std::string DescribeUpgradeGoal(const BotGoal& goal);
// One step while the bot stands at the goal: taps through the panel. It may
// move the goal's point (a step off the mat and back when the panel stayed
// shut, as a person would).
void UpgradeGoalWait(eng::Scene& scene, BotGoal& goal);
// The goal's panel is open: the bot is buying in it, so it is not one to
// read and close like any other popup.
bool UpgradeGoalUsesPanel(const BotGoal& goal);

// The report's part: `"hires": n, "upgrades": n` (no braces), from the live
// bot or from the snapshot taken at quit.
std::string UpgradeReportFields(eng::Scene* scene);
void CaptureUpgradeSnapshot(eng::Scene* scene);

}  // namespace bot
}  // namespace farm
