#pragma once
// Paying gold into a lock, a storage bay or a buy board: the amount due grows
// along an accelerating curve whose length comes from the gold-use time table;
// every payment is saved, a coin flies every 0.1 s, and running dry shakes the
// HUD's gold counter. One payment runs at a time; callers say what differs.
#include <functional>

#include "core/scene_singleton.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace farm {

// The payment curve over a remaining amount R and a duration T:
//   w = floor(R * 0.5 / T^2),  b = R / T - w * T^2 / 3,
//   F(t) = b t + (w / 3) t^3   (F(0) = 0, F(T) = R; the rate rises from b to b + w T^2).
// Due amounts come from rounding the running sum of F's increments to the nearest
// whole number, halves to even. All in double; T is kept above zero.
struct GoldUseCurve {
  static constexpr double kMinDuration = 1e-3;

  double remaining = 0;  // R
  double duration = 0;   // T
  double w = 0;
  double b = 0;

  static GoldUseCurve Make(double remaining, double duration);
  double F(double t) const { return b * t + (w / 3.0) * t * t * t; }
};

// The stepping of a curve: elapsed time, the running sum a and the rounded count n.
struct GoldUseStepper {
  GoldUseCurve curve;
  double t = 0;
  double a = 0;
  long long n = 0;

  void Reset(const GoldUseCurve& c) {
    curve = c;
    t = 0;
    a = 0;
    n = 0;
  }
  // Advances by dt and returns the whole amount that fell due (0 or more).
  int Step(double dt);
};

// How long a payment's curve runs.
enum class GoldUseTiming {
  // The gold-use time of the full price, scaled by the share still unpaid, so a
  // partly paid lock takes the matching part of its time (locks, buy boards).
  ShareOfPrice,
  // The gold-use time of the amount still unpaid (storage bays).
  OfRemaining,
};

// One payment as its caller sees it. The callbacks run inside the payment's
// step, after the gold has left the player: capture handles, not pointers.
struct GoldUseRequest {
  int price = 0;         // full price
  int priceAlready = 0;  // paid on earlier visits
  GoldUseTiming timing = GoldUseTiming::ShareOfPrice;
  bool holdEvents = true;  // no camera event starts while it runs
  // When set, the payment ends once its owner is destroyed or hidden, so gold
  // never pours into something that is not there.
  eng::Ref<eng::Component> owner;
  std::function<void(int paid)> onPaid;  // each amount taken
  Action onComplete;                     // paid in full; the payment has ended
};

class GoldUseProcess : public SceneSingleton<GoldUseProcess> {
 public:
  static constexpr double kCoinInterval = 0.1;

  using UpdateCallback = std::function<void(float paid)>;

  eng::RoutineHandle unlockCo;  // the running payment (empty when none)
  int price = 0;                // full price of the running (or last) payment
  int priceAlready = 0;         // paid so far
  bool goldUseLock = false;     // a pen's new-product popup is open

  // Starts a payment (a running one ends first) and returns its id. A remaining
  // amount of 0 or less completes at once, taking no gold, and returns 0.
  int StartGoldUse(GoldUseRequest request);
  // A lock's payment: timed by the share of its price, holding the events.
  int StartGoldUse(int price, int priceAlready, UpdateCallback update, Action unlock);
  // Ends the running payment, whoever started it.
  void FinishGoldUse();
  // Ends payment `id` if it is the one running.
  void FinishGoldUse(int id);
  bool IsRunning() const { return running_; }
  bool IsRunning(int id) const { return running_ && id != 0 && id == id_; }
  bool GoldUseLock() const { return goldUseLock; }
  void SetGoldUseLock(bool v) { goldUseLock = v; }

  // The curve of the running payment (for tests and tools).
  const GoldUseStepper& stepper() const { return stepper_; }
  // Where the coins fly: 1 unit behind the player as the camera looks.
  const eng::Vec3& coinTarget() const { return coinTarget_; }
  int coinsThrown() const { return coinsThrown_; }

  // Seconds a payment of `remaining` out of `price` takes.
  static double DurationFor(int price, int remaining, GoldUseTiming timing = GoldUseTiming::ShareOfPrice);

 private:
  eng::Routine Run(GoldUseRequest request);
  void End();
  GoldUseStepper stepper_;
  eng::Vec3 coinTarget_{0};
  double coinTime_ = 0;
  double lastTime_ = 0;
  int coinsThrown_ = 0;
  bool running_ = false;
  bool holding_ = false;  // this payment placed an event hold
  int id_ = 0;            // bumps with every payment started
};

}  // namespace farm
