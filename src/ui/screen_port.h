#pragma once
// The screen answering the HUD port (counters, gauge, covers, notices,
// facility labels) and the sound port.
#include "core/ports.h"

namespace farm {

class ScreenPort : public HudPort {
 public:
  void SetGold(int gold) override;
  void SetGem(int gem) override;
  void GoldNotEnough() override;
  bool SetExp(float prevExp, int prevLv) override;
  bool ShowLoadingAdsReward(bool show) override;
  bool ShowInternetFail() override;
  bool ShowFacilityInfo(eng::GameObject* owner, const std::string& name, int nameId, const std::string& icon,
                        const eng::Vec3& worldPoint) override;
  void HideFacilityInfo(eng::GameObject* owner) override;

 private:
  int lastGold_ = -1;
};

class ScreenSoundPort : public SoundPort {
 public:
  void Play(SoundEffect effect) override;
};

}  // namespace farm
