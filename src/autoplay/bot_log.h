#pragma once
// The bot's log for runs of hours: the first entries (how the run began),
// the last ones (what it does now) and every entry marked to keep (the farm
// stopping and growing again) whenever it came. What lies between is left out.
#include <cstddef>
#include <string>
#include <vector>

namespace farm {

struct BotLogEntry {
  double t;
  std::string what;
};

class BotLog {
 public:
  explicit BotLog(size_t head = 300, size_t tail = 300, size_t kept = 500);

  void Add(double t, std::string what, bool keep = false);
  // Everything still held, oldest first (valid until the next Add).
  const std::vector<BotLogEntry>& Entries() const;
  // Entries added but no longer held.
  size_t leftOut() const { return leftOut_; }

 private:
  size_t headCap_, tailCap_, keptCap_;
  std::vector<BotLogEntry> head_, kept_;
  std::vector<BotLogEntry> ring_;  // the last entries, oldest at next_ once full
  size_t next_ = 0;
  size_t leftOut_ = 0;
  mutable std::vector<BotLogEntry> view_;
  mutable bool stale_ = true;
};

}  // namespace farm
