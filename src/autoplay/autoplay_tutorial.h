#pragma once
// The bot during the guided first play: it goes where the floating marker
// points and does what that place asks (pick up, pay, fetch, fill, take, carry,
// sell, buy), as a new player would. It knows no step: only what the marker is
// over. While no marker shows it does the chores that spend no gold. Once the
// guide has ended the planner plays on as before.
//
// The report's part: each finished step with the game second it finished, and
// the second the guide ended.
#include <string>
#include <vector>

#include "autoplay/autoplay.h"

namespace eng {
class Scene;
}

namespace farm {
namespace bot {

// The guide is running (its marker may be hidden between two steps).
bool TutorialRunning();
// The goal the marker asks for, or the gold-free chores while it is hidden.
BotGoal NextTutorialGoal(eng::Scene& scene, const eng::Vec3& from, const std::vector<BotGoal>& avoid);

// Keeps the guide's figures for a report written after the scene is gone.
void CaptureTutorialSnapshot(eng::Scene* scene);
void ClearTutorialSnapshot();
// `"tutorial": [{"step": 0, "t": 4.2}, ...], "tutorialDoneAt": t|null` (no braces);
// `recorded` are the finished steps of the progress record, in order.
std::string TutorialReportFields(const std::vector<int>& recorded);

}  // namespace bot
}  // namespace farm
