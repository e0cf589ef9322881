#pragma once
// Rewarded-ad service front. (First cut: initialisation only.)
#include <functional>

#include "core/scene_singleton.h"

namespace farm {

class QuillmoorAdMediation : public SceneSingleton<QuillmoorAdMediation> {
 public:
  void Initialize(std::function<void(bool)> finish, std::function<void(bool)> waitGDPR);
  void ShowRewardVideo(std::function<void(int)> callback, std::function<void(int)> ready);
};

}  // namespace farm
