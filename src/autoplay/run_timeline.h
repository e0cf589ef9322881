#pragma once
// How a run progressed: one sample of the farm's figures per game minute, the
// second each stage became current, and the longest stretch with no progress
// (no new level, unlock, purchase or hire). The figures come from the progress
// record, so the same run reads the same whether a person or the bot played;
// only the sales are the run's own count, the same as the report's.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace farm {

struct UserData;

struct ProgressFigures {
  int level = 0;
  float exp = 0;
  int64_t gold = 0;
  int gem = 0;
  int stageNo = 0;
  int unlockedCount = 0;
  int animals = 0;
  int workers = 0;
  int sales = 0;  // customers served this run, every stage (the recorder fills it in)
  // Grows with every level, unlock, purchase and hire; never shrinks in play.
  int64_t progress = 0;
};

ProgressFigures ReadProgress(const UserData& d);

struct TimelineSample {
  double t = 0;
  ProgressFigures f;
};

class RunTimeline {
 public:
  double sampleInterval = 60;  // game seconds between samples

  // Feeds the figures at game second `t` (called every frame or less often;
  // times must not go back).
  void Observe(double t, const ProgressFigures& f);

  const std::vector<TimelineSample>& samples() const { return samples_; }
  // Stage number -> the game second it first became current.
  const std::map<int, double>& stageReachedAt() const { return stageAt_; }
  // Seconds since the last progress, and the longest such stretch so far
  // (the running one included).
  double stuckFor() const { return observed_ ? last_ - progressAt_ : 0; }
  double longestStuck() const;

  // `"timeline": [...], "stageReachedAt": {...}, "longestStuck": s` (no braces).
  std::string ReportFields() const;

 private:
  std::vector<TimelineSample> samples_;
  std::map<int, double> stageAt_;
  bool observed_ = false;
  double nextSample_ = 0;
  double last_ = 0;
  double progressAt_ = 0;
  int64_t progress_ = 0;
  double longest_ = 0;
};

}  // namespace farm
