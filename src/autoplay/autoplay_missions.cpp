#include "autoplay/autoplay_missions.h"

#include <algorithm>

#include "core/time_manager.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/ui/rect_transform.h"
#include "ui/ui_front.h"
#include "ui/ui_manager.h"
#include "ui/ui_popup_daily_mission.h"
#include "ui/ui_popup_manager.h"

namespace farm {

namespace {

// A pointer of its own, apart from the thumb on the joystick.
constexpr int kPointer = 7;

bool Shown(const eng::GameObject* go) { return go && go->activeInHierarchy(); }

eng::Vec2 Centre(eng::GameObject* go) {
  eng::UIRect r = go->GetComponent<eng::RectTransform>()->screenBounds();
  return r.min() + r.size() * 0.5f;
}

}  // namespace

void AutoplayMissions::Tap(const eng::Vec2& at) {
  eng::Input::PushPointer({eng::PointerEvent::Type::Down, kPointer, at});
  at_ = at;
  down_ = true;
  ++taps_;
}

void AutoplayMissions::Update() {
  const double now = TimeManager::instance()->GetScaledGameTime();
  // A press is let go the frame after it was made.
  if (down_) {
    eng::Input::PushPointer({eng::PointerEvent::Type::Up, kPointer, at_});
    down_ = false;
    next_ = std::max(next_, now + tapGap);
    return;
  }
  UIManager* ui = UIManager::Find();
  UIPopupManager* pm = ui ? ui->GetPopupManager() : nullptr;
  UIFront* front = ui ? ui->GetFrontUI() : nullptr;
  UIPopupDailyMission* list = pm ? pm->Pop_DailyMission.get() : nullptr;
  if (!list || !pm->IsOpen(list)) {
    openedAt_ = -1;
    // Standing still for the button: a list that opens on a moving farmer closes again.
    if (stopping_) {
      if (now < next_) return;
      stopping_ = false;
      holdUntil_ = now + settleTime;
      return Tap(Centre(front->buttonMission.get()));
    }
    // Still until the list it asked for is up.
    busy_ = now < holdUntil_;
    // A reward waits and nothing else is on screen: open the list.
    if (front && Shown(front->missionClearNoti.get()) && pm && pm->openCount() == 0 && now - lastButton_ >= buttonPause &&
        now >= next_) {
      lastButton_ = now;
      busy_ = stopping_ = true;
      next_ = now + tapGap;
    }
    return;
  }
  if (openedAt_ < 0) openedAt_ = now;
  // Taps that never land: give the farmer back to the walking bot.
  busy_ = now - openedAt_ < giveUpTime;
  if (!busy_) return;
  if (now - openedAt_ < settleTime || now < next_) return;
  if (Shown(list->buttonGetAll.get())) return Tap(Centre(list->buttonGetAll.get()));
  for (const auto& item : list->items)
    if (UIItemDailyMissionInfo* row = item.get(); row && Shown(row->buttonGetReward.get()))
      return Tap(Centre(row->buttonGetReward.get()));
  if (Shown(list->buttonClose.get())) Tap(Centre(list->buttonClose.get()));
}

}  // namespace farm
