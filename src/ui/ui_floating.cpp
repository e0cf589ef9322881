#include "ui/ui_floating.h"

#include <algorithm>
#include <cmath>

#include "core/ports.h"
#include "platform/core/game_object.h"
#include "platform/random/random.h"
#include "platform/time/time.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "ui/ui_widgets.h"

namespace farm {

using eng::Color;
using eng::Vec2;

namespace {
constexpr int kTextAdsFail = 10050, kTextInternetFail = 10051, kTextNotEnoughGold = 10031;
constexpr float kPi = 3.14159265f;
}  // namespace

// ---- notices ----

void UINotify::Build(eng::RectTransform* root) {
  struct Def {
    const char* name;
    int id;
    const char* text;
    eng::Ref<eng::GameObject>* out;
  } defs[] = {{"InternetFail", kTextInternetFail, "No internet connection. Please try again later.", &notifyInternetFail},
              {"NotEnoughGold", kTextNotEnoughGold, "Not enough gold", &notifyNotEnoughGold},
              {"AdsFail", kTextAdsFail, "The ad could not be loaded. Please try again later.", &notifyAdsFail}};
  for (const Def& d : defs) {
    eng::Image* bg = ui::Img(root, d.name, Vec2(0.5f, 0.62f), Vec2(0, 0), Vec2(900, 150), "panel", Color(0.1f, 0.1f, 0.12f, 0.85f));
    bg->raycastTarget = false;  // a notice never blocks the joystick
    eng::Text* t = ui::Label(ui::Rect(bg->gameObject()), "Text", Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(860, 130), 44);
    ui::Localize(t, d.id, d.text);
    bg->gameObject()->SetActive(false);
    *d.out = bg->gameObject();
  }
}

eng::GameObject* UINotify::Node(int which) const {
  switch (which) {
    case 0: return notifyInternetFail.get();
    case 1: return notifyNotEnoughGold.get();
    default: return notifyAdsFail.get();
  }
}

void UINotify::Show(int which) {
  eng::GameObject* go = Node(which);
  if (!go) return;
  go->SetActive(true);
  go->transform()->SetAsLastSibling();
  hideAt_[which] = eng::Time::time + kShowSeconds;
}

void UINotify::Update() {
  for (int i = 0; i < 3; ++i) {
    eng::GameObject* go = Node(i);
    if (go && go->activeSelf() && eng::Time::time >= hideAt_[i]) go->SetActive(false);
  }
}

// ---- flying icons ----

void UIGoldGemThrow::Build(eng::RectTransform* root) {
  root_ = root;
  flights_.reserve(static_cast<size_t>(maxCount) * 4);
  const char* sprites[2] = {"coin", "gem"};
  for (int type = 0; type < 2; ++type)
    for (int i = 0; i < maxCount; ++i) {
      eng::Image* img = ui::Img(root, sprites[type], Vec2(0, 0), Vec2(0, 0), Vec2(90, 90), sprites[type]);
      img->raycastTarget = false;
      img->gameObject()->SetActive(false);
      free_[type].push_back(img->gameObject());
    }
}

int UIGoldGemThrow::IconCount(int amount) const {
  int count = countPerAmount > 0 ? amount / countPerAmount : 0;
  count = std::max(count, minCount);
  count = std::min(count, maxCount);
  // A burst of none would never finish.
  return std::max(count, 1);
}

eng::GameObject* UIGoldGemThrow::TakeIcon(int type) {
  while (!free_[type].empty()) {
    eng::GameObject* go = free_[type].back().get();
    free_[type].pop_back();
    if (go) return go;
  }
  eng::Image* img = ui::Img(root_.get(), type ? "gem" : "coin", Vec2(0, 0), Vec2(0, 0), Vec2(90, 90), type ? "gem" : "coin");
  img->raycastTarget = false;
  return img->gameObject();
}

void UIGoldGemThrow::StartThrow(ResIconType type, int amount, Vec2 start, Vec2 target, Action finish) {
  if (!root_) {
    if (finish) finish();
    return;
  }
  const int count = IconCount(amount);
  const int kind = static_cast<int>(type);
  Throw th;
  th.id = nextThrow_++;
  th.pending = count;
  th.finish = std::move(finish);
  throws_.push_back(std::move(th));
  eng::RectTransform* r = root_.get();
  const float width = r->screenBounds().w > 0 ? r->screenBounds().w : 540.0f;
  const float distance = throwDistanceRatio * width;
  const float sector = 360.0f / static_cast<float>(count);
  for (int i = 0; i < count; ++i) {
    float angle = (sector * static_cast<float>(i) + eng::Random::Range(-sector / 2, sector / 2)) * kPi / 180.0f;
    // Up the screen, turned about the screen normal (screen y grows down).
    Vec2 dir(-std::sin(angle), -std::cos(angle));
    Flight f;
    f.icon = TakeIcon(kind);
    f.type = kind;
    f.throwId = throws_.back().id;
    f.start = start;
    f.burst = start + dir * eng::Random::Range(0.9f * distance, 1.2f * distance);
    f.target = target;
    f.wait = eng::Random::Range(0.0f, 0.2f);
    f.active = true;
    if (eng::GameObject* go = f.icon.get()) {
      go->SetActive(true);
      go->transform()->SetAsLastSibling();
      ui::Rect(go)->SetScreenPosition(start);
    }
    flights_.push_back(f);
  }
}

int UIGoldGemThrow::flyingCount() const {
  int n = 0;
  for (const Flight& f : flights_) n += f.active;
  return n;
}

void UIGoldGemThrow::Land(Flight& f) {
  f.active = false;
  if (eng::GameObject* go = f.icon.get()) {
    go->SetActive(false);
    free_[f.type].push_back(f.icon);
  }
  Ports::sound().Play(SoundEffect::Coin);
  for (size_t i = 0; i < throws_.size(); ++i) {
    if (throws_[i].id != f.throwId) continue;
    if (--throws_[i].pending > 0) return;
    Action finish = std::move(throws_[i].finish);
    throws_.erase(throws_.begin() + static_cast<std::ptrdiff_t>(i));
    if (finish) finish();
    return;
  }
}

void UIGoldGemThrow::Update() {
  const float dt = eng::Time::deltaTime;
  for (size_t i = 0; i < flights_.size(); ++i) {
    if (!flights_[i].active) continue;
    Flight& f = flights_[i];
    f.t += dt;
    Vec2 p;
    if (f.t < burstSeconds) {
      float s = f.t / burstSeconds;
      s = 1 - (1 - s) * (1 - s);  // out fast, settle
      p = f.start + (f.burst - f.start) * s;
    } else if (f.t < burstSeconds + f.wait) {
      p = f.burst;
    } else {
      float s = std::min(1.0f, (f.t - burstSeconds - f.wait) / flightSeconds);
      p = f.burst + (f.target - f.burst) * (s * s);  // speeds up into the counter
      if (s >= 1) {
        Land(flights_[i]);
        continue;
      }
    }
    if (eng::GameObject* go = f.icon.get()) ui::Rect(go)->SetScreenPosition(p);
  }
  // Finished flights leave the list once none is in the air.
  if (!flights_.empty() && flyingCount() == 0) flights_.clear();
}

}  // namespace farm
