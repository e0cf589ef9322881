#pragma once
// The screen answering the HUD port: the ad cover and the "no internet" notice
// go to the UI root. Gold and experience are read by the top bar each frame, so
// those calls have nothing to add until the full HUD exists.
#include "core/ports.h"

namespace farm {

class ScreenPort : public HudPort {
 public:
  bool ShowLoadingAdsReward(bool show) override;
  bool ShowInternetFail() override;
};

}  // namespace farm
