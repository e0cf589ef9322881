#include "services/analytics.h"

namespace farm {

void Analytics::Initialize(bool, Action finish) {
  if (finish) finish();
  analyticsReady_ = true;
}
void Analytics::InitAttribution() {}
void Analytics::SetCustomDimension(const std::string&) {}
void Analytics::LogDesignEvent(const std::string&) {}
void Analytics::LogDesignEvent(const std::string&, float) {}
void Analytics::LogProgressionEvent(ProgressionStatus, const std::string&) {}
void Analytics::LogErrorEvent(const std::string&) {}

}  // namespace farm
