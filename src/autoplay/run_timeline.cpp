/*
 * Condenses the progress record into a few figures and follows them over time. ReadProgress adds
 * up levels, unlocks, animals and workers into one progress number; Observe compares that number
 * between calls to time the stretches without change, and also takes samples and notes stage
 * arrivals. ReportFields writes it all as JSON members.
 */
#include "autoplay/run_timeline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "data/user_data.h"

namespace farm {

namespace {

std::string Num(double v, int digits) {
  // JSON has no NaN or infinity, so such a value is written as 0.
  if (!std::isfinite(v)) return "0";
  char buf[64];
  std::snprintf(buf, sizeof(buf), "%.*g", digits, v);
  return buf;
}

}  // namespace

ProgressFigures ReadProgress(const UserData& d) {
  ProgressFigures f;
  f.level = d.lv;
  f.exp = d.exp;
  f.gold = d.gold;
  f.gem = d.gem;
  f.stageNo = d.stageNo;
  int64_t levels = d.lv + d.feedCapLv + d.productCapLv + d.speedLv + d.stageNo;
  for (const UserStageObjectInfo& o : d.stageObjectList)
    if (o.state == 1) ++f.unlockedCount;
  for (const UserAnimalInfo& a : d.animalList) f.animals += std::max(0, a.amount);
  for (const UserAnimalHouseInfo& h : d.animalHouseList) levels += h.lv;
  for (const UserWorkerCenterInfo& c : d.workerCenterList) {
    f.workers += std::max(0, c.workerAmount);
    levels += c.capacityLv + c.speedLv;
  }
  for (const UserFactoryInfo& fi : d.factoryList) levels += fi.capacityLv + fi.managerCount;
  for (const UserBarnInfo& b : d.barnList) levels += b.capacityLv;
  // Each owned costume or decoration counts as one level, so buying one also ends a stuck stretch.
  levels += static_cast<int64_t>(d.costumeList.size() + d.decoList.size());
  f.progress = levels + f.unlockedCount + f.animals + f.workers;
  return f;
}

void RunTimeline::Observe(double t, const ProgressFigures& f) {
  if (!observed_) {
    observed_ = true;
    progressAt_ = t;
    progress_ = f.progress;
    nextSample_ = t;
  }
  // A time that runs backwards is held at the last one, so no stretch comes out negative.
  if (t < last_) t = last_;
  last_ = t;
  if (f.progress != progress_) {
    // The stretch that just ended is measured before progressAt_ moves to the new start.
    longest_ = std::max(longest_, t - progressAt_);
    progress_ = f.progress;
    progressAt_ = t;
  }
  if (f.stageNo > 0 && !stageAt_.count(f.stageNo)) stageAt_[f.stageNo] = t;
  // With a first sample at 5 and an interval of 60 the next is due at 65. If the next call comes
  // at 190, one sample is taken and the due time moves on to 245, so a long gap gives no burst of
  // samples.
  if (t >= nextSample_) {
    samples_.push_back({t, f});
    // Whole minutes from the first sample, however the frames fall.
    while (nextSample_ <= t) nextSample_ += sampleInterval > 0 ? sampleInterval : 60;
  }
}

// longest_ holds finished stretches only, so the running one is compared here.
double RunTimeline::longestStuck() const { return std::max(longest_, stuckFor()); }

std::string RunTimeline::ReportFields() const {
  std::string j = "\"timeline\": [";
  for (size_t i = 0; i < samples_.size(); ++i) {
    const TimelineSample& s = samples_[i];
    const ProgressFigures& f = s.f;
    if (i) j += ", ";
    j += "{\"t\": " + Num(s.t, 8) + ", \"level\": " + std::to_string(f.level) + ", \"exp\": " + Num(f.exp, 9) +
         ", \"gold\": " + std::to_string(f.gold) + ", \"gem\": " + std::to_string(f.gem) +
         ", \"stageNo\": " + std::to_string(f.stageNo) + ", \"unlockedCount\": " + std::to_string(f.unlockedCount) +
         ", \"animals\": " + std::to_string(f.animals) + ", \"workers\": " + std::to_string(f.workers) +
         ", \"sales\": " + std::to_string(f.sales) + "}";
  }
  j += "], \"stageReachedAt\": {";
  bool first = true;
  for (const auto& [stage, t] : stageAt_) {
    if (!first) j += ", ";
    j += "\"" + std::to_string(stage) + "\": " + Num(t, 8);
    first = false;
  }
  j += "}, \"longestStuck\": " + Num(longestStuck(), 8);
  return j;
}

}  // namespace farm
