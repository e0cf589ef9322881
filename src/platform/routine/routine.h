#pragma once
// Step routines: coroutines owned by a component, resumed once per frame after
// Update. A routine is a function returning Routine that co_awaits the waits below
// or another Routine (which then runs inline to its end).
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/block_pool.h"
#include "platform/routine/coro.h"

namespace eng {

class Component;
struct RoutineEntry;

enum class WaitKind : uint8_t { None, NextFrame, Seconds, Realtime, Until };

struct WaitState {
  WaitKind kind = WaitKind::None;
  double until = 0;
  std::function<bool()> pred;
};

class Routine {
 public:
  struct promise_type;
  using Handle = coro::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    coro::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() noexcept {}
  };

  struct promise_type {
    RoutineEntry* entry = nullptr;
    coro::coroutine_handle<> continuation;
    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
    // Routines start and end all through play: their frames are reused.
    static void* operator new(std::size_t n) { return BlockPool::Allocate(n); }
    static void operator delete(void* p, std::size_t n) noexcept { BlockPool::Free(p, n); }
  };

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = o.h_;
      o.h_ = {};
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }
  Handle release() {
    Handle h = h_;
    h_ = {};
    return h;
  }
  bool valid() const { return static_cast<bool>(h_); }

  // Awaiting a routine runs it inline as a sub-step of the caller.
  bool await_ready() const noexcept { return !h_ || h_.done(); }
  coro::coroutine_handle<> await_suspend(Handle parent) noexcept;
  void await_resume() noexcept {}

 private:
  Handle h_;
};

// Resume on the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept;
  void await_resume() const noexcept {}
};
// Resume on the first frame on which at least `seconds` of scaled game time have
// passed; never while the time scale is 0.
struct WaitSeconds {
  double seconds;
  explicit WaitSeconds(double s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept;
  void await_resume() const noexcept {}
};
// Same with real (unscaled) time.
struct WaitRealtime {
  double seconds;
  explicit WaitRealtime(double s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept;
  void await_resume() const noexcept {}
};
// Resume on the first frame on which pred() is true (checked once a frame).
struct WaitUntil {
  std::function<bool()> pred;
  explicit WaitUntil(std::function<bool()> p) : pred(std::move(p)) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept;
  void await_resume() const noexcept {}
};

// A handle stays "set" after its routine ended; only StopRoutine and the owner use it.
struct RoutineHandle {
  uint32_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const RoutineHandle& o) const { return id == o.id; }
};

struct RoutineEntry {
  uint32_t id = 0;
  Component* owner = nullptr;
  Routine::Handle root;
  coro::coroutine_handle<> current;  // innermost running frame
  WaitState wait;
  int64_t lastStepFrame = -1;
  bool running = false;
  bool stopRequested = false;
  bool done = false;
};

class RoutineScheduler {
 public:
  ~RoutineScheduler();
  // Runs the routine's first step at once; returns an empty handle if it ends in it.
  RoutineHandle Start(Component* owner, Routine r);
  void Stop(RoutineHandle h);
  void StopAll(Component* owner);
  bool IsRunning(RoutineHandle h) const;
  // One step for every routine whose wait is over; none twice in a frame.
  void Step();
  size_t count() const { return live_; }
  void Clear();

 private:
  void Resume(RoutineEntry* e);
  void Finish(size_t index);
  void Compact();  // drops finished slots once no walk is running
  std::vector<RoutineEntry*> entries_;
  std::vector<RoutineEntry*> pool_;
  uint32_t nextId_ = 1;
  size_t live_ = 0;
  int stepping_ = 0;
  bool needsCompact_ = false;
};

}  // namespace eng
