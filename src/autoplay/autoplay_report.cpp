/*
 * Builds the JSON report of a run and writes it to a file, from live managers or from a snapshot
 * kept after the scene is gone. A recorder component samples progress into a timeline while the
 * game runs and captures the snapshot when the application quits. The report takes the live user
 * data if its manager can still be found, and that same check decides whether the other parts are
 * read live. The snapshot is one static object, so a new capture replaces the last one.
 */
#include "autoplay/autoplay_report.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "autoplay/autoplay.h"
#include "autoplay/autoplay_animals.h"
#include "autoplay/kept_lookup.h"
#include "autoplay/run_timeline.h"
#include "core/time_manager.h"
#include "autoplay/autoplay_tutorial.h"
#include "autoplay/autoplay_upgrades.h"
#include "data/user_data_manager.h"
#include "factory/gold_drop.h"
#include "platform/app/frame_stats.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"

namespace farm {

namespace {

// Shortest text that reads back as the same number; never NaN or Inf in JSON.
std::string Num(double v, int digits = 6) {
  // JSON has no spelling for NaN or infinity, so both become 0. The digits are significant digits:
  // 1234567 at the default 6 prints as 1.23457e+06, which is why callers with larger values ask
  // for more.
  if (!std::isfinite(v)) return "0";
  char buf[64];
  std::snprintf(buf, sizeof(buf), "%.*g", digits, v);
  return buf;
}

std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (char ch : s) {
    // Without the cast, bytes above 0x7f could be negative where char is signed and would pass the
    // control character test below. As it is, UTF-8 text goes through unchanged.
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof(buf), "\\u%04x", c);
      out += buf;
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

// fn writes one element's text into its second argument and returns false to leave the element
// out. The comma depends on what was written, not on the position, so skipped elements leave no
// gap: states 1, 0, 1 at indexes 4, 5, 6 give [4, 6].
template <class List, class Fn>
std::string Array(const List& list, Fn fn) {
  std::string out = "[";
  bool first = true;
  for (const auto& e : list) {
    std::string item;
    if (!fn(e, item)) continue;
    if (!first) out += ", ";
    out += item;
    first = false;
  }
  return out + "]";
}

// The factory's trade over the run, on every stage: goods made, customers
// served, truck sales, gold paid in. The report's top line and its timeline
// both read it here, so they count the same sales.
struct Trade {
  bool have = false;
  int goodsMade = 0, sales = 0, carSales = 0;
  int64_t goldEarned = 0;
};

// No manager gives a Trade with have false, which lets the report tell missing figures from a run
// that sold nothing.
Trade ReadTrade(const GoldThrowManager* m) {
  if (!m) return {};
  return {true, m->goodsMade, m->sales, m->carSales, m->goldEarned};
}

// The three flags stand for parts that can be absent independently: user data, bot and timeline.
// The copies are held by value, so they outlive the scene.
struct Snapshot {
  bool have = false;
  UserData data;
  bool bot = false;
  int goalsDone = 0, goalsGivenUp = 0;
  std::vector<Autoplay::LogEntry> log;
  Trade trade;
  bool timed = false;
  RunTimeline timeline;
};

Snapshot& Saved() {
  static Snapshot s;
  return s;
}

// Follows the run's progress and takes the snapshot when the game quits,
// while every manager is still there.
class RunRecorder : public eng::Component {
 public:
  RunTimeline timeline;

  void Update() override {
    const TimeManager* clock = TimeManager::Find();
    const UserDataManager* udm = UserDataManager::Find();
    if (!clock || !udm) return;
    const double t = clock->GetScaledGameTime();
    // Once a game second is plenty for minute samples and stuck spans.
    if (t < nextLook_) return;
    // The next look is counted from this one, not from a fixed grid: a look at 12.4 puts the next
    // at 13.4 or the first frame after it.
    nextLook_ = t + 1.0;
    ProgressFigures f = ReadProgress(udm->userData());
    // Sales are filled in separately because ReadProgress is given only the user data, while the
    // sales count lives in the gold manager.
    f.sales = ReadTrade(GoldThrowManager::Find()).sales;
    timeline.Observe(t, f);
  }
  void OnApplicationQuit() override { CaptureRunSnapshot(scene()); }

 private:
  double nextLook_ = 0;
};

RunRecorder* FindRecorder(eng::Scene* scene) {
  static eng::Ref<RunRecorder> kept;
  return scene ? bot::FindKept(*scene, kept, true) : nullptr;
}

}  // namespace

const RunTimeline* FindRunTimeline(eng::Scene* scene) {
  RunRecorder* r = FindRecorder(scene);
  return r ? &r->timeline : nullptr;
}

void CaptureRunSnapshot(eng::Scene* scene) {
  Snapshot& s = Saved();
  // Starting from an empty snapshot keeps figures of an earlier run from showing up where a
  // manager is not found this time.
  s = Snapshot{};
  // At quit the managers may have signed off already; the object is still there.
  const UserDataManager* udm = UserDataManager::Find();
  if (!udm && scene) udm = scene->FindObjectOfType<UserDataManager>(true);
  if (udm) {
    s.have = true;
    s.data = udm->userData();
  }
  CaptureAnimalSnapshot(scene);
  bot::CaptureTutorialSnapshot(scene);
  bot::CaptureUpgradeSnapshot(scene);
  const GoldThrowManager* gtm = GoldThrowManager::Find();
  if (!gtm && scene) gtm = scene->FindObjectOfType<GoldThrowManager>(true);
  s.trade = ReadTrade(gtm);
  if (Autoplay* bot = scene ? Autoplay::Find(*scene) : nullptr) {
    s.bot = true;
    s.goalsDone = bot->goalsDone();
    s.goalsGivenUp = bot->goalsGivenUp();
    s.log = bot->log();
  }
  if (const RunTimeline* tl = FindRunTimeline(scene)) {
    s.timed = true;
    // Copies the whole timeline, since the recorder that owns it goes away with the scene.
    s.timeline = *tl;
  }
}

void ClearRunSnapshot() {
  Saved() = Snapshot{};
  ClearAnimalSnapshot();
  bot::ClearTutorialSnapshot();
  bot::CaptureUpgradeSnapshot(nullptr);
}

void AddRunRecorder(eng::Scene& scene) {
  // The search first makes repeated calls harmless: a second recorder would sample the same run
  // again.
  if (!scene.FindObjectOfType<RunRecorder>(true)) scene.Create("RunRecorder")->AddComponent<RunRecorder>();
}

std::string AutoplayReportJson(const RunSummary& run) {
  const UserDataManager* udm = UserDataManager::Find();
  const Snapshot& snap = Saved();
  const UserData empty;
  // Live data wins over the snapshot. With neither, a default UserData is used, so the basic
  // fields are still written.
  const UserData& d = udm ? udm->userData() : (snap.have ? snap.data : empty);
  std::string j = "{\n";
  j += "  \"gameSeconds\": " + Num(run.gameSeconds, 10) + ",\n";
  j += "  \"frames\": " + std::to_string(run.frames) + ",\n";
  j += "  \"level\": " + std::to_string(d.lv) + ",\n";
  j += "  \"exp\": " + Num(d.exp, 9) + ",\n";
  j += "  \"gold\": " + std::to_string(d.gold) + ",\n";
  j += "  \"gem\": " + std::to_string(d.gem) + ",\n";
  j += "  \"stageNo\": " + std::to_string(d.stageNo) + ",\n";
  j += "  \"unlocked\": " + Array(d.stageObjectList, [](const UserStageObjectInfo& o, std::string& out) {
         if (o.state != 1) return false;
         out = std::to_string(o.index);
         return true;
       }) + ",\n";
  j += "  " + bot::TutorialReportFields(d.tutorialList) + ",\n";
  j += "  " + AnimalReportFields() + ",\n";
  {
    std::string w = "{";
    // The opening brace alone has length 1, so the first entry gets no comma and later ones do:
    // centres 2 and 5 with 3 and 1 workers give {"2": 3, "5": 1}.
    for (const UserWorkerCenterInfo& c : d.workerCenterList)
      w += (w.size() > 1 ? ", \"" : "\"") + std::to_string(c.index) + "\": " + std::to_string(c.workerAmount);
    j += "  \"workers\": " + w + "},\n";
  }
  j += "  \"playerUpgrades\": {\"carry\": " + std::to_string(d.feedCapLv) + ", \"speed\": " + std::to_string(d.speedLv) +
       "},\n";
  j += "  \"costume\": " + std::to_string(d.costumeNo) + ",\n";
  const eng::FrameStats* st = run.frameStats;
  {
    const RunTimeline* tl = udm ? FindRunTimeline(run.scene) : nullptr;
    if (!tl && snap.timed) tl = &snap.timeline;
    if (tl) j += "  " + tl->ReportFields() + ",\n";
  }
  // This is the last field that is always written, so it ends without a comma. The optional parts
  // after it each begin with their own comma, which keeps the JSON valid whichever of them are
  // present.
  j += "  \"frameMs\": {\"median\": " + Num(st ? st->median() : 0) + ", \"p99\": " + Num(st ? st->p99() : 0) +
       ", \"max\": " + Num(st ? st->max() : 0) + "}";
  Trade trade = udm ? ReadTrade(GoldThrowManager::Find()) : Trade{};
  // The snapshot also fills in when the user data is live but the gold manager is not found.
  if (!trade.have) trade = snap.trade;
  if (trade.have) {
    j += ",\n  \"goodsMade\": " + std::to_string(trade.goodsMade);
    j += ",\n  \"sales\": " + std::to_string(trade.sales);
    j += ",\n  \"carSales\": " + std::to_string(trade.carSales);
    j += ",\n  \"goldEarned\": " + std::to_string(trade.goldEarned);
  }
  Autoplay* bot = run.scene && udm ? Autoplay::Find(*run.scene) : nullptr;
  // The snapshot's bot part is used only once the user data manager is gone. In a live run without
  // a bot the section is left out, even if an older snapshot has one.
  if (bot || (!udm && snap.bot)) {
    const std::vector<Autoplay::LogEntry>& log = bot ? bot->log() : snap.log;
    j += ",\n  \"bot\": {\"goalsDone\": " + std::to_string(bot ? bot->goalsDone() : snap.goalsDone) +
         ", \"goalsGivenUp\": " + std::to_string(bot ? bot->goalsGivenUp() : snap.goalsGivenUp) + ", " +
         bot::UpgradeReportFields(bot ? run.scene : nullptr) + ", \"log\": " +
         Array(log, [](const Autoplay::LogEntry& e, std::string& out) {
           out = "{\"t\": " + Num(e.t, 7) + ", \"what\": " + Quote(e.what) + "}";
           return true;
         }) +
         "}";
  }
  j += "\n}\n";
  return j;
}

bool WriteAutoplayReport(const std::string& path, const RunSummary& run, std::string* error) {
  const std::string text = AutoplayReportJson(run);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    if (error) *error = "cannot open " + path + " for writing";
    return false;
  }
  const bool wrote = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // The file is closed even after a short write, and the result matters: buffered bytes may reach
  // the disk only here, so a full disk can first show up at the close.
  const bool closed = std::fclose(f) == 0;
  if (!wrote || !closed) {
    if (error) *error = "could not write " + path;
    return false;
  }
  return true;
}

}  // namespace farm
