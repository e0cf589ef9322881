// Compiled by the web-check preset only: a routine that awaits another routine
// and the waits, the shape that needs real tail calls in the browser build.
#include "platform/core/component.h"
#include "platform/routine/routine.h"

namespace eng {
namespace {

Routine Inner(int* steps) {
  ++*steps;
  co_await NextFrame{};
  co_await WaitSeconds{0.5};
  ++*steps;
}

Routine Outer(int* steps) {
  co_await Inner(steps);
  co_await WaitUntil([steps] { return *steps > 1; });
  co_await WaitRealtime{0.1};
}

}  // namespace

RoutineHandle StartAwaitCheck(Component& owner, int* steps) { return owner.StartRoutine(Outer(steps)); }

}  // namespace eng
