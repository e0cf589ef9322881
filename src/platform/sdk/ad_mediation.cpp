/*
 * Simulates rewarded ads with timers and seeded random draws. Calls change state at once or leave
 * a request, and queue closures for the events; Tick settles initialisation first, then loads,
 * then the showing video, and last delivers the queue. A unit goes from idle to loading to ready,
 * and back to idle when its load fails or its ad is used. Since state changes before the event is
 * queued, a handler already sees the new state.
 */
#include "platform/sdk/ad_mediation.h"

#include <algorithm>
#include <cmath>

#include "platform/log/log.h"

namespace eng {

AdMediation::AdMediation(const AdStandInSettings& settings) { Configure(settings); }

void AdMediation::Configure(const AdStandInSettings& settings) {
  settings_ = settings;
  rng_.seed(settings.seed);
  // A key that is already set wins over the one in the settings, also when Configure is called
  // again.
  if (sdkKey_.empty()) sdkKey_ = settings.sdkKey;
}

// The shift keeps 53 bits, as many as a double holds exactly, so the result stays below 1. A rate
// of 1 therefore passes every "Draw() < rate" test and a rate of 0 passes none.
double AdMediation::Draw() { return static_cast<double>(rng_() >> 11) * (1.0 / 9007199254740992.0); }

AdInfo AdMediation::InfoFor(const std::string& adUnitId) const {
  AdInfo info;
  info.adUnitId = adUnitId;
  info.networkName = settings_.networkName;
  info.placement = placement_;
  info.revenue = settings_.revenuePerImpression;
  return info;
}

// Only records the request. A second call before the next Tick replaces both callbacks, and they
// run once.
void AdMediation::Initialize(InitCallback onComplete, ConsentCallback onConsent) {
  initDone_ = std::move(onComplete);
  consent_ = std::move(onConsent);
  initRequested_ = true;
}

void AdMediation::LoadRewardedAd(const std::string& adUnitId) {
  Unit& u = units_[adUnitId];
  if (u.state != Unit::State::Idle) return;  // one load or one ad per unit at a time
  u.state = Unit::State::Loading;
  u.loadLeft = settings_.loadSeconds;
  ++loadsStarted_;
}

bool AdMediation::IsRewardedAdReady(const std::string& adUnitId) const {
  auto it = units_.find(adUnitId);
  return it != units_.end() && it->second.state == Unit::State::Ready;
}

void AdMediation::ShowRewardedAd(const std::string& adUnitId, ShowCallbacks callbacks, const std::string& placement) {
  // Queues the failure instead of calling back, so the caller's code is not re-entered. It moves
  // onFailed out of the callbacks, which is fine because each use returns at once.
  auto fail = [&](int code, const char* message) {
    AdError err{code, message};
    AdInfo info = InfoFor(adUnitId);
    Queue([this, adUnitId, err, info, cb = std::move(callbacks.onFailed)] {
      if (rewarded.onDisplayFailed) rewarded.onDisplayFailed(adUnitId, err, info);
      if (cb) cb(err);
    });
  };
  // The order matters: a refusal because another ad is showing leaves this unit's loaded ad in
  // place, while a failed display draw uses it up. The draw is made only when an ad could really
  // show, which keeps the random sequence tied to real attempts.
  if (shown_.showing) return fail(kErrorDisplayFailed, "another ad is showing");
  if (!IsRewardedAdReady(adUnitId)) return fail(kErrorNotReady, "no ad is loaded for this ad unit");
  units_[adUnitId].state = Unit::State::Idle;  // a shown ad is used up, whether it plays or not
  if (Draw() < settings_.displayFailRate) return fail(kErrorDisplayFailed, "the ad failed to display");

  // Set before InfoFor builds the info below, so this show's events carry its placement.
  placement_ = placement;
  showCallbacks_ = std::move(callbacks);
  elapsed_ = 0;
  shown_ = Presentation{};
  shown_.showing = true;
  shown_.adUnitId = adUnitId;
  shown_.networkName = settings_.networkName;
  shown_.secondsLeft = settings_.videoSeconds;
  shown_.closable = settings_.closableAfterSeconds <= 0;
  ++impressions_;
  AdInfo info = InfoFor(adUnitId);
  Queue([this, adUnitId, info] {
    if (rewarded.onDisplayed) rewarded.onDisplayed(adUnitId, info);
    if (rewarded.onRevenuePaid) rewarded.onRevenuePaid(adUnitId, info);
    // Copy: a listener may unsubscribe while the feed runs.
    auto listeners = revenueListeners_;
    // A listener removed by an earlier one in this loop still gets this impression.
    for (auto& [token, fn] : listeners)
      if (fn) fn(adUnitId, info);
  });
}

int AdMediation::SubscribeRevenue(UnitInfoFn fn) {
  int token = nextToken_++;
  revenueListeners_.emplace_back(token, std::move(fn));
  return token;
}

void AdMediation::UnsubscribeRevenue(int token) {
  revenueListeners_.erase(std::remove_if(revenueListeners_.begin(), revenueListeners_.end(),
                                         [&](const auto& p) { return p.first == token; }),
                          revenueListeners_.end());
}

void AdMediation::ShowMediationDebugger() {
  std::string units;
  // Lists only units that were asked to load, as LoadRewardedAd creates the map entry; the
  // readiness query adds none.
  for (const auto& [id, u] : units_)
    units += " " + id + "=" + (u.state == Unit::State::Ready ? "ready" : u.state == Unit::State::Loading ? "loading" : "idle");
  Log::Info("ad mediation stand-in: initialised=" + std::string(initialized_ ? "yes" : "no") + " network=" +
            settings_.networkName + " fill=" + std::to_string(settings_.fillRate) + " units:" +
            (units.empty() ? " none" : units));
}

bool AdMediation::Close() {
  if (!shown_.showing || !shown_.closable) return false;
  FinishShow();
  return true;
}

void AdMediation::Click() {
  if (!shown_.showing) return;
  AdInfo info = InfoFor(shown_.adUnitId);
  // Copied because the video may be closed, and shown_ reset, before the event is delivered.
  std::string unit = shown_.adUnitId;
  Queue([this, unit, info] {
    if (rewarded.onClicked) rewarded.onClicked(unit, info);
  });
}

// Takes everything it needs out of the show before resetting it, so a new ad can start before
// these events arrive. An early close leaves rewardEarned false and so gives no late reward.
void AdMediation::FinishShow() {
  std::string unit = shown_.adUnitId;
  AdInfo info = InfoFor(unit);
  bool lateReward = shown_.rewardEarned && settings_.rewardAfterHidden;
  ShowCallbacks cb = std::move(showCallbacks_);
  showCallbacks_ = {};
  shown_ = Presentation{};
  Queue([this, unit, info, lateReward, cb = std::move(cb)] {
    if (rewarded.onHidden) rewarded.onHidden(unit, info);
    if (cb.onClosed) cb.onClosed();
    if (lateReward) {
      AdReward reward;
      if (rewarded.onRewardReceived) rewarded.onRewardReceived(unit, reward, info);
      if (cb.onReward) cb.onReward(reward);
    }
  });
}

void AdMediation::Tick(float dt) {
  // The negated test also catches NaN, which would otherwise stay in the timers for good; infinity
  // is caught by the second one.
  if (!(dt >= 0.0f) || !std::isfinite(dt)) dt = 0.0f;

  if (initRequested_) {
    initRequested_ = false;
    // Settled before the loads, so a load that ends in this same Tick already counts as
    // initialised.
    initialized_ = !sdkKey_.empty();
    Queue([this] {
      AdSdkConfiguration cfg;
      cfg.isSuccessfullyInitialized = initialized_;
      cfg.appTrackingStatus = AdConsentStatus::Authorized;
      if (consent_) consent_(cfg.appTrackingStatus);
      if (initDone_) initDone_(cfg);
    });
  }

  // The map is walked in key order, so loads ending in the same Tick take their draws in a fixed
  // order. With 0.5 seconds left and a dt of 0.25, the outcome falls in the second Tick.
  for (auto& [id, u] : units_) {
    if (u.state != Unit::State::Loading) continue;
    u.loadLeft -= dt;
    if (u.loadLeft > 0) continue;
    std::string unit = id;
    if (!initialized_) {
      u.state = Unit::State::Idle;
      Queue([this, unit] {
        if (rewarded.onLoadFailed) rewarded.onLoadFailed(unit, AdError{kErrorNotInitialized, "the SDK is not initialised"});
      });
    } else if (Draw() < settings_.fillRate) {
      u.state = Unit::State::Ready;
      AdInfo info = InfoFor(unit);
      Queue([this, unit, info] {
        if (rewarded.onLoaded) rewarded.onLoaded(unit, info);
      });
    } else {
      u.state = Unit::State::Idle;
      Queue([this, unit] {
        if (rewarded.onLoadFailed) rewarded.onLoadFailed(unit, AdError{kErrorNoFill, "no fill"});
      });
    }
  }

  if (shown_.showing) {
    elapsed_ += dt;
    float video = settings_.videoSeconds;
    shown_.secondsLeft = std::max(0.0f, video - elapsed_);
    // The video's length caps the wait: with closing allowed after 30 seconds and a 15 second
    // video, the button comes at 15.
    shown_.closable = elapsed_ >= std::min(settings_.closableAfterSeconds, video);
    // The flag makes the reward a one-time event, as the video may stay open for many Ticks after
    // its countdown ends.
    if (elapsed_ >= video && !shown_.rewardEarned) {
      shown_.rewardEarned = true;
      if (!settings_.rewardAfterHidden) {
        std::string unit = shown_.adUnitId;
        AdInfo info = InfoFor(unit);
        // Copied, not moved: FinishShow still needs the stored callbacks for the close.
        auto onReward = showCallbacks_.onReward;
        Queue([this, unit, info, onReward] {
          AdReward reward;
          if (rewarded.onRewardReceived) rewarded.onRewardReceived(unit, reward, info);
          if (onReward) onReward(reward);
        });
      }
      // Comes after the reward was queued, so that listeners get the reward before the hidden
      // event unless rewardAfterHidden is set.
      if (settings_.autoClose) FinishShow();
    }
  }

  // Deliver what was queued up to now; what the handlers cause waits for the
  // next Tick, so no handler runs inside another.
  if (pending_.empty()) return;
  // Handlers that call Queue now append to the emptied pending_, so the vector being walked never
  // grows under the loop.
  delivering_.swap(pending_);
  for (auto& ev : delivering_) ev();
  delivering_.clear();
}

}  // namespace eng
