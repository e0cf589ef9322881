/*
 * Takes the mission and free-gold rewards with a small state machine that Step advances by at most
 * one state per call. From idle it taps an offer on the HUD, waits for the matching popup to come
 * to the top, taps its buttons, then waits for it to close. Taps go through the finger that UITap
 * gives for the scene, and a busy finger holds a running state where it is. Enter stamps the start
 * time that the timeout is measured from, while Quit returns to idle and blocks new offers for a
 * while.
 */
#include "autoplay/autoplay_missions.h"

#include "autoplay/autoplay_ui.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/ui/rect_transform.h"
#include "ui/ui_front.h"
#include "ui/ui_manager.h"
#include "ui/ui_popup_daily_mission.h"
#include "ui/ui_popup_manager.h"
#include "ui/ui_popups.h"

namespace farm {

namespace {

bool Shown(const eng::GameObject* o) { return o && o->activeInHierarchy(); }

UIPopupManager* Popups() {
  UIManager* ui = UIManager::Find();
  return ui ? ui->GetPopupManager() : nullptr;
}

UIFront* Front() {
  UIManager* ui = UIManager::Find();
  return ui ? ui->GetFrontUI() : nullptr;
}

}  // namespace

void BotRewardTaker::Enter(State s, double now) {
  state_ = s;
  since_ = now;
}

// Gives the popup back to the closer and waits before trying again.
void BotRewardTaker::Quit(double now) {
  state_ = State::Idle;
  nextTry_ = now + retrySeconds;
}

// The return value tells the caller who owns the screen: it is true as long as a state other than
// idle is running, including frames that only wait.
bool BotRewardTaker::Step(eng::Scene& scene, double now, bool allowed) {
  UITap* finger = UITap::Of(scene);
  UIPopupManager* pm = Popups();
  UIFront* front = Front();
  if (!pm || !front) {
    state_ = State::Idle;
    return false;
  }
  // This comes before the timeout check, so a state is not given up in the middle of a tap, even
  // when giveUpSeconds has already passed.
  if (state_ != State::Idle && finger->busy()) return true;
  UIPopup* top = pm->Top();
  UIPopupDailyMission* list = pm->Pop_DailyMission.get();
  UIPopupFreeGold* offer = pm->Pop_FreeGold.get();
  const bool tapReady = now - lastTap_ >= readSeconds;
  // lastTap_ moves only when the finger accepts the tap, so a missing button or a refused tap
  // costs no new reading pause.
  auto tap = [&](eng::GameObject* node) {
    if (!node || !finger->Tap(node)) return false;
    lastTap_ = now;
    return true;
  };
  // Taps inside a state do not restart since_. With the default 12 seconds, all claims made in one
  // mission list share that one limit.
  if (state_ != State::Idle && now - since_ > giveUpSeconds) {
    Quit(now);
    return false;
  }

  switch (state_) {
    case State::Idle: {
      if (!allowed || top || now < nextTry_ || finger->busy()) return false;
      if (Shown(front->buttonMission.get()) && Shown(front->missionClearNoti.get())) {
        // The state changes only if the tap was accepted; otherwise the step stays idle and
        // reports false. The mission badge goes first, and the gold bubble is not tried in the
        // same frame.
        if (tap(front->buttonMission.get())) Enter(State::MissionOpen, now);
        return state_ != State::Idle;
      }
      UIFreeGoldInfo* bubble = front->freeGold.get();
      if (bubble && Shown(bubble->gameObject()) && front->freeGoldShowing()) {
        if (tap(bubble->gameObject())) Enter(State::GoldOpen, now);
        return state_ != State::Idle;
      }
      return false;
    }
    case State::MissionOpen:
      if (list && top == list) Enter(State::MissionClaim, now);
      return true;
    case State::MissionClaim: {
      if (!list || top != list) {
        Quit(now);
        return false;
      }
      if (!tapReady) return true;
      eng::GameObject* panel = list->panel() ? list->panel()->gameObject() : nullptr;
      eng::GameObject* b = panel ? UITap::FindButton(panel, "ClaimAll") : nullptr;
      if (!b && panel) b = UITap::FindButton(panel, "GetReward/Claim");
      if (b) {
        // Counts accepted claim taps, not missions: one tap on ClaimAll adds one, however many
        // rows it covers. The state stays, so the next look finds whatever is still claimable.
        if (tap(b)) ++claims_;
        return true;
      }
      // Nothing left to claim: close it.
      if (tap(panel ? UITap::FindButton(panel, "Close") : nullptr)) Enter(State::MissionClose, now);
      return true;
    }
    case State::MissionClose:
      if (!list || !pm->IsOpen(list)) {
        state_ = State::Idle;
        return false;
      }
      if (tapReady && list->panel()) tap(UITap::FindButton(list->panel()->gameObject(), "Close"));
      return true;
    case State::GoldOpen:
      if (offer && top == offer) Enter(State::GoldTake, now);
      return true;
    case State::GoldTake: {
      if (!offer || !pm->IsOpen(offer)) {
        Quit(now);
        return false;
      }
      if (!tapReady) return true;
      if (offer->panel() && tap(UITap::FindButton(offer->panel()->gameObject(), "Watch"))) Enter(State::GoldWait, now);
      return true;
    }
    case State::GoldWait:
      // The offer pays out with flying coins and closes itself.
      if (!offer || !pm->IsOpen(offer)) {
        // The closed popup is what counts as taken here. No retry pause is set, so another offer
        // may start on the next call.
        ++freeGold_;
        state_ = State::Idle;
        return false;
      }
      // The tap did not take (no ad to show): try once more, then leave it.
      if (!offer->complete && now - since_ > 3.0 && tapReady && offer->panel())
        tap(UITap::FindButton(offer->panel()->gameObject(), "Watch"));
      return true;
  }
  return false;
}

}  // namespace farm
