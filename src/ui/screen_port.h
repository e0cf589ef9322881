#pragma once
// The screen answering the HUD port (counters, gauge, covers, notices,
// facility labels) and the sound port.
#include "core/ports.h"

namespace farm {

class ScreenPort : public HudPort {
 public:
  void SetGold(int gold) override;
  void SetGem(int gem) override;
  void GemNotEnough() override;
  void ShowGem() override;
  void ShowMissionButton(bool first, std::function<void()> finish) override;
  void ShowCostumeButton(bool first, std::function<void()> finish) override;
  void ShowMissionNotices(bool rewardReady, bool refreshReady) override;
  void StartShowIdleGoldReward() override;
  void GoldNotEnough() override;
  bool SetExp(float prevExp, int prevLv) override;
  bool ShowLoadingAdsReward(bool show) override;
  bool ShowInternetFail() override;
  bool ShowFacilityInfo(eng::GameObject* owner, const std::string& name, int nameId, const std::string& icon,
                        const eng::Vec3& worldPoint) override;
  void HideFacilityInfo(eng::GameObject* owner) override;
  void ShowStateBadge(eng::GameObject* owner, Badge badge) override;
  void ShowRecoverGauge(eng::GameObject* owner, float value) override;
  void ShowRaiderBadge(eng::GameObject* raider, bool show) override;
  void AddWildAnimal(eng::GameObject* raider) override;
  void RemoveWildAnimal(eng::GameObject* raider) override;
  bool ShowSpeech(eng::GameObject* speaker, int textId, const std::string& emoji,
                  std::function<void()> finish) override;
  void AddSaleReady(eng::GameObject* counter, int factoryIndex) override;
  void RemoveSaleReady(eng::GameObject* counter) override;
  void ThrowGems(int amount, std::function<void()> arrived) override;

 private:
  int lastGold_ = -1;
};

class ScreenPopupPort : public PopupPort {
 public:
  void ClosePopupWildAnimal() override;
  void OpenWorkerCenter(eng::Component* center, int index) override;
  void CloseWorkerCenter() override;
  void OpenPlayerUpgrade(PlayerUpgradeCenter* center, int index) override;
  void ClosePlayerUpgrade() override;
  bool OpenNewProductInfo(const std::vector<int>& assemblyIndexes, std::function<void()> close) override;
  void OpenFacilityFactory(FacilityFactory* factory, int index) override;
  void CloseFacilityFactory() override;
  void UpdateFacilityFactory(int index) override;
  void OpenDailyMission(bool isFirst, std::function<void()> opened, std::function<void()> closed) override;
  void OpenDailyMissionClear(int index) override;
  void UpdateDailyMissionInfo(int index) override;
};

class ScreenSoundPort : public SoundPort {
 public:
  void Play(SoundEffect effect) override;
};

}  // namespace farm
