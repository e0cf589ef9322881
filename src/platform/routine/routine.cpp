/*
 * Runs component-owned coroutines from a list of heap entries. Start takes over a routine's frame
 * and runs it at once up to its first wait; later Steps resume the entries whose wait is over. The
 * awaiters write their wait into the entry they reach through the coroutine's promise, and nested
 * routines share their root's entry, whose current field names the innermost frame to resume.
 * While a walk is in progress, a finished entry leaves a null slot, and the slots close up when
 * the outermost walk ends.
 */
#include "platform/routine/routine.h"

#include <exception>

#include "platform/core/component.h"
#include "platform/log/log.h"
#include "platform/time/time.h"

namespace eng {

// A nested routine hands control straight back to the parent that awaits it and makes the parent
// the frame to resume. A root has no continuation: it marks the entry done and stays suspended, so
// the scheduler can destroy its frame from outside.
coro::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
  promise_type& p = h.promise();
  if (p.continuation) {
    if (p.entry) p.entry->current = p.continuation;
    return p.continuation;
  }
  if (p.entry) p.entry->done = true;
  return coro::noop_coroutine();
}

// The exception goes no further than the log. The flag sits on the shared entry, so the scheduler
// ends the whole chain of nested routines, not just this frame.
void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& ex) {
    Log::Exception(std::string("routine: ") + ex.what());
  } catch (...) {
    Log::Exception("routine: unknown exception");
  }
  if (entry) entry->stopRequested = true;
}

coro::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
  promise_type& child = h_.promise();
  child.continuation = parent;
  // Start gives an entry to the root only. Without this line the child's waits would be dropped by
  // SetWait.
  child.entry = parent.promise().entry;
  if (child.entry) child.entry->current = h_;
  return h_;
}

static void SetWait(Routine::Handle h, WaitKind k, double until) {
  RoutineEntry* e = h.promise().entry;
  if (!e) return;
  e->wait.kind = k;
  e->wait.until = until;
  e->wait.pred = nullptr;
}

void NextFrame::await_suspend(Routine::Handle h) noexcept { SetWait(h, WaitKind::NextFrame, 0); }
// Stores a point in time, not a remainder: 0.5 seconds awaited at time 10 gives 10.5, and the
// first Step at or past that resumes.
void WaitSeconds::await_suspend(Routine::Handle h) noexcept { SetWait(h, WaitKind::Seconds, Time::time + seconds); }
void WaitRealtime::await_suspend(Routine::Handle h) noexcept {
  SetWait(h, WaitKind::Realtime, Time::realtimeSinceStartup + seconds);
}
void WaitUntil::await_suspend(Routine::Handle h) noexcept {
  RoutineEntry* e = h.promise().entry;
  if (!e) return;
  e->wait.kind = WaitKind::Until;
  e->wait.pred = std::move(pred);
}

RoutineScheduler::~RoutineScheduler() {
  Clear();
  for (RoutineEntry* e : pool_) delete e;
}

void RoutineScheduler::Clear() {
  for (RoutineEntry* e : entries_) {
    if (!e) continue;
    if (e->root) e->root.destroy();
    delete e;
  }
  entries_.clear();
  live_ = 0;
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine r) {
  Routine::Handle h = r.release();
  if (!h) return {};
  RoutineEntry* e;
  if (!pool_.empty()) {
    e = pool_.back();
    pool_.pop_back();
    *e = RoutineEntry{};
  } else {
    e = new RoutineEntry();
  }
  e->id = nextId_++;
  // 0 is the id of an empty handle, so it is skipped when the counter wraps.
  if (nextId_ == 0) nextId_ = 1;
  e->owner = owner;
  e->root = h;
  e->current = h;
  h.promise().entry = e;
  // Listed before the first step, so that a Stop or StopAll called from inside that step finds the
  // entry.
  entries_.push_back(e);
  ++live_;
  if (owner) owner->routineCount_++;
  RoutineHandle handle{e->id};
  Resume(e);
  if (e->done || e->stopRequested) {
    // Ends here or inside Step's compaction; either way the frame is freed once.
    if (!stepping_) {
      // Searched by pointer because the first step may have started or stopped other routines and
      // shifted the slots.
      for (size_t i = entries_.size(); i-- > 0;) {
        if (entries_[i] == e) {
          Finish(i);
          break;
        }
      }
    } else {
      needsCompact_ = true;
    }
  }
  return handle;
}

void RoutineScheduler::Resume(RoutineEntry* e) {
  // Step appends nothing itself, but a routine started during its walk lands in the same list;
  // this mark keeps it from a second step in that frame.
  e->lastStepFrame = Time::frameCount;
  e->wait.kind = WaitKind::None;
  e->running = true;
  e->current.resume();
  e->running = false;
}

// Call only for a suspended routine, since destroying a running coroutine is undefined. Outside a
// walk this compacts at once, so indexes held by the caller go stale.
void RoutineScheduler::Finish(size_t index) {
  RoutineEntry* e = entries_[index];
  if (!e) return;
  if (e->root) e->root.destroy();
  if (e->owner) e->owner->routineCount_--;
  --live_;
  entries_[index] = nullptr;
  e->root = {};
  pool_.push_back(e);
  needsCompact_ = true;
  if (!stepping_) Compact();
}

void RoutineScheduler::Compact() {
  size_t w = 0;
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i]) entries_[w++] = entries_[i];
  entries_.resize(w);
  needsCompact_ = false;
}

void RoutineScheduler::Stop(RoutineHandle h) {
  if (!h) return;
  for (size_t i = 0; i < entries_.size(); ++i) {
    RoutineEntry* e = entries_[i];
    if (e && e->id == h.id) {
      // A routine stopping itself is still executing, so it is only flagged; whoever resumed it
      // finishes it after it suspends.
      if (e->running) {
        e->stopRequested = true;
      } else {
        Finish(i);
      }
      return;
    }
  }
}

void RoutineScheduler::StopAll(Component* owner) {
  if (!owner || owner->routineCount_ == 0) return;
  ++stepping_;  // defer compaction while we walk
  for (size_t i = 0; i < entries_.size(); ++i) {
    RoutineEntry* e = entries_[i];
    if (e && e->owner == owner) {
      if (e->running) {
        e->stopRequested = true;
        // Counted off now; with the owner cleared, the later Finish does not count it off again.
        e->owner->routineCount_--;
        e->owner = nullptr;  // the owner may be gone before the frame suspends
      } else {
        Finish(i);
      }
    }
  }
  --stepping_;
  if (!stepping_ && needsCompact_) Compact();
}

bool RoutineScheduler::IsRunning(RoutineHandle h) const {
  for (RoutineEntry* e : entries_)
    if (e && e->id == h.id) return !e->done && !e->stopRequested;
  return false;
}

void RoutineScheduler::Step() {
  ++stepping_;
  const int64_t frame = Time::frameCount;
  for (size_t i = 0; i < entries_.size(); ++i) {
    RoutineEntry* e = entries_[i];
    if (!e) continue;
    // Tested before the frame check, so a routine that was started and ended during this walk is
    // removed in the same pass.
    if (e->stopRequested || e->done) {
      Finish(i);
      continue;
    }
    if (e->lastStepFrame == frame) continue;
    bool ready = false;
    switch (e->wait.kind) {
      case WaitKind::None:
      case WaitKind::NextFrame: ready = true; break;
      case WaitKind::Seconds: ready = Time::time >= e->wait.until; break;
      case WaitKind::Realtime: ready = Time::realtimeSinceStartup >= e->wait.until; break;
      case WaitKind::Until: ready = !e->wait.pred || e->wait.pred(); break;
    }
    if (!ready) continue;
    Resume(e);
    // entries_ may have grown; e stays valid (entries are heap nodes).
    if (e->done || e->stopRequested) Finish(i);
  }
  --stepping_;
  if (!stepping_ && needsCompact_) Compact();
}

}  // namespace eng
