#include "core/time_manager.h"

#include <climits>

#include "platform/core/game_object.h"
#include "platform/physics/physics_world.h"
#include "platform/time/time.h"

namespace farm {

namespace {

// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

const int64_t kEpochDays = DaysFromCivil(2019, 1, 1);

int ToIntOrLowest(int64_t v) { return (v < INT_MIN || v > INT_MAX) ? INT_MIN : static_cast<int>(v); }

}  // namespace

// ---- physics gravity ----
namespace {
// A scene without physics has nothing to scale; it reads the usual gravity.
eng::Vec3 ReadPhysicsGravity(eng::Scene* s) {
  eng::PhysicsWorld* w = eng::PhysicsWorld::Of(s);
  return w ? w->gravity : eng::Vec3(0, -9.81f, 0);
}
void WritePhysicsGravity(eng::Scene* s, const eng::Vec3& g) {
  if (eng::PhysicsWorld* w = eng::PhysicsWorld::Of(s)) w->gravity = g;
}
}  // namespace

// ---- lifecycle ----

void TimeManager::Awake() {
  SceneSingleton<TimeManager>::Awake();
  if (m_Instance != this) return;
  eng::Scene* s = scene();
  GameClockSystem* sys = s->GetSystem<GameClockSystem>();
  if (!sys) sys = s->AddSystem(std::make_unique<GameClockSystem>());
  sys->Attach(this);
}

void TimeManager::Start() { RecordGravity(); }

void TimeManager::RecordGravity() {
  if (gravityRecorded_) return;
  gravity = ReadPhysicsGravity(scene());
  gravityRecorded_ = true;
}

void TimeManager::OnApplicationPause(bool paused) {
  if (paused) {
    pauseTime = GetCurrentTime();
    inBackground_ = true;
  } else if (inBackground_) {
    // A resume with no pause before it (some hosts send one at start) measures nothing.
    pausedTime = GetCurrentTime() - pauseTime;
    inBackground_ = false;
  }
}

// ---- clocks ----

void TimeManager::Advance(float unscaledDt, float scaledDt) {
  gameTime += unscaledDt;
  scaledGameTime += scaledDt;
  myGameTime = scaledDt * timeScale;

  runningControls_ = true;
  for (size_t i = 0; i < timeControlList_.size(); ++i) {
    TimeControl& c = timeControlList_[i];
    if (!c.removed && c.callback) c.callback();
  }
  runningControls_ = false;
  // Entries removed during the run are dropped now; entries added join the list
  // and first run next frame.
  size_t w = 0;
  for (size_t r = 0; r < timeControlList_.size(); ++r)
    if (!timeControlList_[r].removed) {
      if (w != r) timeControlList_[w] = std::move(timeControlList_[r]);
      ++w;
    }
  timeControlList_.resize(w);
  if (!pendingControls_.empty()) {
    for (auto& p : pendingControls_) timeControlList_.push_back(std::move(p));
    pendingControls_.clear();
  }
}

int TimeManager::AddTimeControlAction(Action callback) {
  int token = nextToken_++;
  // Appending while the list runs could move the callback that is running.
  (runningControls_ ? pendingControls_ : timeControlList_).push_back({token, false, std::move(callback)});
  return token;
}

void TimeManager::RemoveTimeControlAction(int token) {
  for (auto* list : {&timeControlList_, &pendingControls_}) {
    for (size_t i = 0; i < list->size(); ++i) {
      TimeControl& c = (*list)[i];
      if (c.token != token || c.removed) continue;
      if (runningControls_ && list == &timeControlList_) {
        c.removed = true;  // erased after the run; the callback may be the one running
      } else {
        list->erase(list->begin() + static_cast<std::ptrdiff_t>(i));
      }
      return;
    }
  }
}

size_t TimeManager::timeControlCount() const {
  size_t n = pendingControls_.size();
  for (const auto& c : timeControlList_)
    if (!c.removed) ++n;
  return n;
}

void TimeManager::SetTimeScale(float scale) {
  RecordGravity();
  timeScale = scale;
  WritePhysicsGravity(scene(), gravity * scale);
}

// ---- calendar ----

int64_t TimeManager::CalendarSeconds(const eng::DateTime& t) {
  int64_t days = DaysFromCivil(t.year, t.month, t.day) - kEpochDays;
  return days * 86400 + static_cast<int64_t>(t.hour) * 3600 + t.minute * 60 + t.second;
}

int TimeManager::DayNumber(int64_t calendarSeconds) {
  // Truncation towards zero: the day before the epoch is day 0 as well.
  return ToIntOrLowest(calendarSeconds / 86400);
}

int TimeManager::RemainToMidnight(int64_t calendarSeconds) {
  int64_t intoDay = calendarSeconds % 86400;
  if (intoDay < 0) intoDay += 86400;  // before the epoch too, the real time to midnight
  return static_cast<int>(86400 - intoDay);
}

int TimeManager::GetCurrentDay() const { return DayNumber(CalendarSeconds(eng::Device::LocalNow())); }

int TimeManager::GetCurrentTime() const { return ToIntOrLowest(CalendarSeconds(eng::Device::LocalNow())); }

int TimeManager::GetNextDayRemainTime() const { return RemainToMidnight(CalendarSeconds(eng::Device::LocalNow())); }

// ---- frame hook ----

void GameClockSystem::FrameBegin() {
  TimeManager* tm = target_.get();
  if (tm && tm->isActiveAndEnabled()) tm->Advance(eng::Time::unscaledDeltaTime, eng::Time::deltaTime);
}

}  // namespace farm
