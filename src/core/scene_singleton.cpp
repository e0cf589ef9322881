#include "core/scene_singleton.h"

#include <vector>

#include "core/ports.h"

namespace farm {

namespace {
std::vector<void (*)()>& resets() {
  static std::vector<void (*)()> r;
  return r;
}
}  // namespace

void detail::RegisterSingletonReset(void (*reset)()) { resets().push_back(reset); }

void ResetAllSingletonsForNewRun() {
  for (auto* r : resets()) r();
  Ports::Clear();
}

}  // namespace farm
