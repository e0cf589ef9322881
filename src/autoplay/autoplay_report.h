#pragma once
// The summary a run writes at exit (`--report FILE`): where the farm got to
// and how long frames took. JSON, one object:
//   gameSeconds, frames, level, exp, gold, gem, stageNo,
//   unlocked (stage-object indexes with state 1), tutorial (finished steps
//   [{step, t}], t null for a step of an earlier run), tutorialDoneAt,
//   timeline [{t, level, exp, gold, gem, stageNo, unlockedCount, animals,
//   workers, sales}] one a game minute, stageReachedAt {"1": 0, ...},
//   longestStuck (seconds without progress),
//   frameMs {median, p99, max} (CPU milliseconds of a frame),
//   bot {goalsDone, goalsGivenUp, hires, upgrades (bought in the panels),
//   log [{t, what}]} when the bot played.
#include <cstdint>
#include <string>

namespace eng {
class FrameStats;
class Scene;
}

namespace farm {

struct RunSummary {
  double gameSeconds = 0;
  int64_t frames = 0;
  const eng::FrameStats* frameStats = nullptr;  // optional
  eng::Scene* scene = nullptr;                  // optional: the bot's part
};

// The game's numbers come from the live progress record, or, once the scene
// has been torn down, from the snapshot taken when the game quit.
std::string AutoplayReportJson(const RunSummary& run);
// False with the reason in `error` when the file can't be written.
bool WriteAutoplayReport(const std::string& path, const RunSummary& run, std::string* error = nullptr);

// Keeps the progress record and the bot's numbers for a report written after
// the scene is gone. The run recorder takes it when the game quits.
void CaptureRunSnapshot(eng::Scene* scene);
void ClearRunSnapshot();
// Adds the recorder that takes the snapshot at quit (once per scene).
void AddRunRecorder(eng::Scene& scene);
class RunTimeline;
// The recorder's timeline of `scene`; null without a recorder.
const RunTimeline* FindRunTimeline(eng::Scene* scene);

}  // namespace farm
