#include "stage/gold_use_process.h"

#include <algorithm>
#include <cmath>

#include "core/game_config_manager.h"
#include "core/ports.h"
#include "stage/game_play_manager.h"
#include "core/time_manager.h"
#include "data/user_data_manager.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "stage/stage_manager.h"
#include "stage/stage_object_contact.h"

namespace farm {

GoldUseCurve GoldUseCurve::Make(double remaining, double duration) {
  GoldUseCurve c;
  c.remaining = remaining > 0 ? remaining : 0;
  c.duration = std::isfinite(duration) && duration > kMinDuration ? duration : kMinDuration;
  const double t2 = c.duration * c.duration;
  c.w = std::floor(c.remaining * 0.5 / t2);
  c.b = c.remaining / c.duration - c.w * t2 / 3.0;
  return c;
}

int GoldUseStepper::Step(double dt) {
  if (!(dt > 0)) dt = 0;
  const double prev = t;
  t += dt;
  a += curve.F(t) - curve.F(prev);
  const double r = std::nearbyint(a);
  // The curve never asks for more than its amount; clamping keeps the cast defined.
  const long long rounded = static_cast<long long>(std::clamp(r, -1e15, 1e15));
  if (rounded <= n) return 0;
  const long long d = rounded - n;
  n = rounded;
  return d > 2000000000LL ? 2000000000 : static_cast<int>(d);
}

double GoldUseProcess::DurationFor(int price, int remaining, GoldUseTiming timing) {
  if (price <= 0 || remaining <= 0) return GoldUseCurve::kMinDuration;
  const GameConfigManager* cfg = GameConfigManager::Find();
  double t = 0;
  if (timing == GoldUseTiming::OfRemaining) {
    t = cfg ? cfg->GetGoldUseTime(remaining) : GameConfigManager::kDefaultGoldUseTime;
  } else {
    const double full = cfg ? cfg->GetGoldUseTime(price) : GameConfigManager::kDefaultGoldUseTime;
    t = full * static_cast<double>(remaining) / static_cast<double>(price);
  }
  return std::max(t, GoldUseCurve::kMinDuration);
}

int GoldUseProcess::StartGoldUse(int fullPrice, int already, UpdateCallback update, Action unlock) {
  GoldUseRequest r;
  r.price = fullPrice;
  r.priceAlready = already;
  if (update) r.onPaid = [update = std::move(update)](int paid) { update(static_cast<float>(paid)); };
  r.onComplete = std::move(unlock);
  return StartGoldUse(std::move(r));
}

int GoldUseProcess::StartGoldUse(GoldUseRequest request) {
  if (running_) FinishGoldUse();
  ++id_;
  price = request.price;
  priceAlready = request.priceAlready;
  const int remaining = price - priceAlready;
  if (remaining <= 0) {
    // Nothing left to pay (a price lowered to what was paid, or a free lock):
    // open at once, without taking gold or giving experience.
    if (request.onComplete) request.onComplete();
    return 0;
  }
  stepper_.Reset(GoldUseCurve::Make(remaining, DurationFor(price, remaining, request.timing)));

  eng::GameObject* po = Ports::player().Object();
  eng::Vec3 base = po ? po->transform()->position() : transform()->position();
  float yaw = 0;
  if (eng::Camera* cam = eng::Camera::main()) yaw = eng::math::Yaw(cam->transform()->rotation());
  coinTarget_ = base + eng::math::AngleAxis(yaw, eng::Vec3(0, 1, 0)) * eng::Vec3(0, 0, -1);
  coinTime_ = 0;
  lastTime_ = TimeManager::instance()->GetScaledGameTime();

  running_ = true;
  holding_ = request.holdEvents;
  Ports::player().SetGoldUsing(true);
  if (StageManager* sm = holding_ ? StageManager::Find() : nullptr) sm->SetProcessEvtWait(true);
  const int id = id_;
  unlockCo = StartRoutine(Run(std::move(request)));
  return id;
}

void GoldUseProcess::FinishGoldUse() {
  if (!running_) return;
  if (unlockCo) StopRoutine(unlockCo);
  End();
}

void GoldUseProcess::FinishGoldUse(int id) {
  if (IsRunning(id)) FinishGoldUse();
}

void GoldUseProcess::End() {
  if (!running_) return;
  unlockCo = {};
  running_ = false;
  Ports::player().SetGoldUsing(false);
  if (StageManager* sm = holding_ ? StageManager::Find() : nullptr) sm->SetProcessEvtWait(false);
  holding_ = false;
}

// The request lives in this frame, so a callback that starts the next payment
// does not destroy itself while it runs.
eng::Routine GoldUseProcess::Run(GoldUseRequest req) {
  const int id = id_;
  const bool owned = static_cast<bool>(req.owner);
  co_await eng::NextFrame{};
  while (running_ && id == id_) {
    if (owned) {
      eng::Component* o = req.owner.get();
      if (!o || !o->gameObject()->activeInHierarchy()) {
        End();
        co_return;
      }
    }
    const double now = TimeManager::instance()->GetScaledGameTime();
    const double dt = now - lastTime_;
    lastTime_ = now;
    const int due = stepper_.Step(dt);

    UserDataManager* udm = UserDataManager::instance();
    if (udm->Gold() <= 0) {
      if (StageManager* sm = StageManager::Find()) sm->HudGoldNotEnough();
      End();
      co_return;
    }
    if (Ports::player().IsAttacking()) {
      End();
      co_return;
    }
    if (due >= 1) {
      const int remaining = price - priceAlready;
      const int pay = std::min({due, remaining, udm->Gold()});
      if (pay > 0) {
        udm->UseGold(pay);
        Ports::hud().SetGold(udm->Gold());
        priceAlready += pay;
        if (req.onPaid) req.onPaid(pay);
        GamePlayManager::instance()->HapticTick();
        // The callback may have ended this payment or started another one.
        if (!running_ || id != id_) co_return;
      }
      if (priceAlready >= price) {
        End();
        if (req.onComplete) req.onComplete();
        co_return;
      }
    }
    coinTime_ += dt;
    if (coinTime_ > kCoinInterval) {
      coinTime_ -= kCoinInterval;
      if (eng::GameObject* po = Ports::player().Object()) {
        StageManager::instance()->ThrowCoin(po->transform()->position() + eng::Vec3(0, 1, 0), coinTarget_);
        ++coinsThrown_;
      }
    }
    co_await eng::NextFrame{};
  }
}

}  // namespace farm
