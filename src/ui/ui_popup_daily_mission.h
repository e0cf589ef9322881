#pragma once
// The daily missions' list (one row per mission with its progress, reward and
// collect button, a collect-all button and a fresh set for an ad once every
// reward is taken) and the short banner announcing a completed mission.
#include <vector>

#include "data/user_data.h"
#include "platform/core/ref.h"
#include "ui/ui_popup_manager.h"

namespace eng {
class GameObject;
class Image;
class RectTransform;
class Text;
}  // namespace eng

namespace farm {

struct DailyMissionInfo;

// One row of the list.
class UIItemDailyMissionInfo : public eng::Component {
 public:
  eng::Ref<eng::Text> textMission, textRewardAmount, textProgress;
  eng::Ref<eng::Image> imageGauge, imageReward;
  eng::Ref<eng::GameObject> getReward, buttonGetReward, imageGetRewardDisable, complete;
  const DailyMissionInfo* tableInfo = nullptr;
  UserMissionRecord record;

  int GetMissionIndex() const { return record.index; }
  void SetInfo(const UserMissionRecord& r);
  // Re-reads the record and redraws progress and the collect state.
  void RefreshInfo();
  // The collect button; false when nothing was paid.
  bool OnGetReward();
};

class UIPopupDailyMission : public UIPopup {
 public:
  // Cells are made as the day's list needs them; these are made in advance.
  static constexpr int kInitialCells = 3;
  std::vector<eng::Ref<UIItemDailyMissionInfo>> items;
  eng::Ref<eng::RectTransform> list;
  eng::Ref<eng::GameObject> buttonRefresh, buttonGetAll;
  eng::Ref<eng::GameObject> buttonWatch;  // in buttonRefresh: the ad for a fresh set
  eng::Ref<eng::RectTransform> slot;  // pulses after a refresh
  bool firstOpen = false;

  using UIPopup::OpenPopup;
  void OpenPopup(bool isFirst, Action openPopup);
  // The close button and the back key: the outro, then the close.
  void OnClosePopup() override;
  void PopupClose() override;
  // A raid leaves the list open.
  bool KeepOnRaid() const override { return true; }
  void UpdateRecord(int missionIndex);
  void OnRefresh();
  void OnGetRewardAll();
  void Update() override;

  // Fills the rows from the day's records.
  void SetInfo();
  // The refresh and collect-all buttons.
  void RefreshInfo();
  size_t shownRows() const;

 private:
  UIItemDailyMissionInfo* Cell(size_t i);
  bool closing_ = false;  // the outro plays
  int openSerial_ = 0;
  friend class UIItemDailyMissionInfo;
};

class UIPopupDailyMissionClear : public UIPopup {
 public:
  eng::Ref<eng::Text> textMission;

  using UIPopup::OpenPopup;
  void OpenPopup(int index);

 private:
  int openSerial_ = 0;
};

// The mission a banner opened by name shows: today's first, else the table's first.
int PreviewMissionIndex();

UIPopupDailyMission* BuildDailyMissionPopup(eng::RectTransform* layer);
UIPopupDailyMissionClear* BuildDailyMissionClearPopup(eng::RectTransform* layer);

}  // namespace farm
