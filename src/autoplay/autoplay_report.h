#pragma once
// The summary a run writes at exit (`--report FILE`): where the farm got to
// and how long frames took. JSON, one object:
//   gameSeconds, frames, level, exp, gold, gem, stageNo,
//   unlocked (stage-object indexes with state 1), tutorial (finished steps),
//   frameMs {median, p99, max} (CPU milliseconds of a frame),
//   bot {goalsDone, goalsGivenUp, log [{t, what}]} when the bot played.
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

std::string AutoplayReportJson(const RunSummary& run);
// False with the reason in `error` when the file can't be written.
bool WriteAutoplayReport(const std::string& path, const RunSummary& run, std::string* error = nullptr);

}  // namespace farm
