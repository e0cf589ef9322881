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

double GoldUseProcess::DurationFor(int price, int remaining) {
  if (price <= 0 || remaining <= 0) return GoldUseCurve::kMinDuration;
  const GameConfigManager* cfg = GameConfigManager::Find();
  const double full = cfg ? cfg->GetGoldUseTime(price) : GameConfigManager::kDefaultGoldUseTime;
  const double t = full * static_cast<double>(remaining) / static_cast<double>(price);
  return std::max(t, GoldUseCurve::kMinDuration);
}

void GoldUseProcess::StartGoldUse(int fullPrice, int already, UpdateCallback update, Action unlock) {
  if (running_) FinishGoldUse();
  ++generation_;
  price = fullPrice;
  priceAlready = already;
  updateCallback = std::move(update);
  unlockCallback = std::move(unlock);
  const int remaining = price - priceAlready;
  if (remaining <= 0) {
    // Nothing left to pay (a price lowered to what was paid, or a free lock):
    // open at once, without taking gold or giving experience.
    Action cb = unlockCallback;
    if (cb) cb();
    return;
  }
  stepper_.Reset(GoldUseCurve::Make(remaining, DurationFor(price, remaining)));

  eng::GameObject* po = Ports::player().Object();
  eng::Vec3 base = po ? po->transform()->position() : transform()->position();
  float yaw = 0;
  if (eng::Camera* cam = eng::Camera::main()) yaw = eng::math::Yaw(cam->transform()->rotation());
  coinTarget_ = base + eng::math::AngleAxis(yaw, eng::Vec3(0, 1, 0)) * eng::Vec3(0, 0, -1);
  coinTime_ = 0;
  lastTime_ = TimeManager::instance()->GetScaledGameTime();

  running_ = true;
  Ports::player().SetGoldUsing(true);
  if (auto* found = StageManager::Find()) found->SetProcessEvtWait(true);
  unlockCo = StartRoutine(Run());
}

void GoldUseProcess::FinishGoldUse() {
  if (!running_) return;
  if (unlockCo) StopRoutine(unlockCo);
  End();
}

void GoldUseProcess::End() {
  if (!running_) return;
  unlockCo = {};
  running_ = false;
  Ports::player().SetGoldUsing(false);
  if (auto* found = StageManager::Find()) found->SetProcessEvtWait(false);
}

eng::Routine GoldUseProcess::Run() {
  const int gen = generation_;
  co_await eng::NextFrame{};
  while (running_ && gen == generation_) {
    const double now = TimeManager::instance()->GetScaledGameTime();
    const double dt = now - lastTime_;
    lastTime_ = now;
    const int due = stepper_.Step(dt);

    UserDataManager* udm = UserDataManager::instance();
    if (udm->Gold() <= 0) {
      if (auto* found = StageManager::Find()) found->HudGoldNotEnough();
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
        if (updateCallback) {
          auto cb = updateCallback;
          cb(static_cast<float>(pay));
        }
        if (auto* found = GamePlayManager::Find()) found->HapticTick();
        // The callback may have ended this payment or started another one.
        if (!running_ || gen != generation_) co_return;
      }
      if (priceAlready >= price) {
        Action cb = unlockCallback;
        End();
        if (cb) cb();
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
