#include "services/quillmoor_ad_mediation.h"

namespace farm {

void QuillmoorAdMediation::Initialize(std::function<void(bool)> finish, std::function<void(bool)>) {
  if (finish) finish(true);
}

void QuillmoorAdMediation::ShowRewardVideo(std::function<void(int)> callback, std::function<void(int)> ready) {
  if (ready) ready(1);
  if (callback) callback(1);
}

}  // namespace farm
