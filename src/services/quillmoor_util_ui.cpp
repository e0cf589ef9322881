#include "services/quillmoor_util_ui.h"

#include <cmath>
#include <cstdio>

#include "platform/time/time.h"
#include "platform/ui/dev_overlay.h"
#include "services/quillmoor_event.h"
#include "services/quillmoor_timer.h"

namespace farm {

namespace {

// Halves away from zero, as the texts' number formats round.
double RoundHalfAway(double v, double scale) { return std::floor(std::fabs(v) * scale + 0.5) / scale * (v < 0 ? -1 : 1); }

}  // namespace

void QuillmoorUtilUI::OnInit() {
  fpsText_.reserve(32);
  gameTimeText_.reserve(32);
  ShowFPS(false);
  ShowDebugWindow(false);
}

void QuillmoorUtilUI::OnDestroy() {
  if (overlayAdded_) eng::DevOverlay::Get().RemoveWindow(kWindowName);
  overlayAdded_ = false;
  Immortal<QuillmoorUtilUI>::OnDestroy();
}

void QuillmoorUtilUI::Update() { Step(eng::Time::unscaledDeltaTime); }

void QuillmoorUtilUI::Step(float frameTime) {
  smoothed_ += (frameTime - smoothed_) * 0.1f;
  char buf[64];
  if (fpsShown_ && smoothed_ > 0) {
    std::snprintf(buf, sizeof buf, "(%.0ffps %.1fms )", RoundHalfAway(1.0 / smoothed_, 1),
                  RoundHalfAway(smoothed_ * 1000.0, 10));
    fpsText_.assign(buf);
  }
  if (windowShown_) {
    double t = QuillmoorTimer::instance()->GetGameTime();
    std::snprintf(buf, sizeof buf, "%.1f", RoundHalfAway(t, 10));
    gameTimeText_.assign(buf);
  }
}

void QuillmoorUtilUI::Show() {
  shown_ = true;
  ShowDebugWindow(true);
  OnSelectDefaultInfo();
}

void QuillmoorUtilUI::Hide() {
  shown_ = false;
  ShowDebugWindow(false);
}

void QuillmoorUtilUI::ShowFPS(bool show) {
  fpsShown_ = show;
  if (!show) fpsText_.clear();
}

void QuillmoorUtilUI::ShowDebugWindow(bool show) {
  windowShown_ = show;
  SyncOverlay();
}

void QuillmoorUtilUI::SyncOverlay() {
  eng::DevOverlay& overlay = eng::DevOverlay::Get();
  if (windowShown_ && !overlayAdded_) {
    overlayAdded_ = true;
    eng::Ref<QuillmoorUtilUI> self(this);
    overlay.AddWindow(kWindowName, [self] {
      if (QuillmoorUtilUI* ui = self.get())
        if (ui->drawContents) ui->drawContents(*ui);
    });
    overlay.SetVisible(true);
  } else if (!windowShown_ && overlayAdded_) {
    overlayAdded_ = false;
    overlay.RemoveWindow(kWindowName);
  }
}

void QuillmoorUtilUI::OnSelectDefaultInfo() { part_ = Part::Default; }

void QuillmoorUtilUI::OnSelectEvent() {
  part_ = Part::Event;
  eventText_.clear();
  const auto& list = QuillmoorEvent::instance()->GetEventList().list;
  int shown = 0;
  for (auto it = list.rbegin(); it != list.rend() && shown < kEventLines; ++it, ++shown) {
    const EventInfo& e = *it;
    eventText_ += e.key;
    for (const auto* p : {&e.param01, &e.param02, &e.param03, &e.param04, &e.param05}) {
      eventText_ += ' ';
      if (*p) eventText_ += **p;
    }
    eventText_ += ' ';
    eventText_ += std::to_string(e.gameTime);
    eventText_ += e.send ? " True" : " False";
    eventText_ += "\r\n";
  }
}

}  // namespace farm
