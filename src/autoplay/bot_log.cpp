/*
 * Keeps log entries in three bounded lists and merges them by time on request. Add fills the head
 * first, then the kept list or the ring; Entries rebuilds its view only after an Add.
 */
#include "autoplay/bot_log.h"

#include <utility>

namespace farm {

BotLog::BotLog(size_t head, size_t tail, size_t kept) : headCap_(head), tailCap_(tail), keptCap_(kept) {}

void BotLog::Add(double t, std::string what, bool keep) {
  stale_ = true;
  if (head_.size() < headCap_) {
    head_.push_back({t, std::move(what)});
    return;
  }
  // A marked entry that finds the kept list full goes on to the ring like any other.
  if (keep && kept_.size() < keptCap_) {
    kept_.push_back({t, std::move(what)});
    return;
  }
  if (tailCap_ == 0) {
    ++leftOut_;
    return;
  }
  if (ring_.size() < tailCap_) {
    ring_.push_back({t, std::move(what)});
    return;
  }
  // Replaces the oldest entry: with a tail of 3 and next_ at 2, slot 2 is overwritten and next_
  // wraps to 0.
  ring_[next_] = {t, std::move(what)};
  next_ = (next_ + 1) % tailCap_;
  ++leftOut_;
}

const std::vector<BotLogEntry>& BotLog::Entries() const {
  if (!stale_) return view_;
  stale_ = false;
  std::vector<BotLogEntry>& out = view_;
  out = head_;
  out.reserve(head_.size() + kept_.size() + ring_.size());
  // The kept entries and the window both run in order of adding: merge them.
  size_t k = 0;
  for (size_t i = 0; i < ring_.size(); ++i) {
    const BotLogEntry& r = ring_[(next_ + i) % ring_.size()];
    while (k < kept_.size() && kept_[k].t <= r.t) out.push_back(kept_[k++]);
    out.push_back(r);
  }
  while (k < kept_.size()) out.push_back(kept_[k++]);
  return view_;
}

}  // namespace farm
