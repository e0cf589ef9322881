#pragma once
// Analytics and attribution front. (First cut: the calls the start-up makes.)
#include <string>

#include "core/scene_singleton.h"

namespace farm {

enum class ProgressionStatus { Start = 0, Complete = 1, Fail = 2 };

class Analytics : public SceneSingleton<Analytics> {
 public:
  void Initialize(bool appTracking, Action finish);
  void InitAttribution();
  void SetCustomDimension(const std::string& dimension);
  void LogDesignEvent(const std::string& eventName);
  void LogDesignEvent(const std::string& eventName, float eventValue);
  void LogProgressionEvent(ProgressionStatus status, const std::string& p1);
  void LogErrorEvent(const std::string& msg);
  bool analyticsReady() const { return analyticsReady_; }

 private:
  bool analyticsReady_ = false;
};

}  // namespace farm
