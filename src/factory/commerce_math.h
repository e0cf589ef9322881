#pragma once
// The sums of the factory's trade, apart from the objects that act them out, so
// they can be checked on their own: recipe needs, the share-out of goods among
// queued customers, the truck's drops, the pieces a drop shows and the flight
// times of an aimed throw.
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace farm {

struct TableAssemlyInfo;

namespace commerce {

// Halves go to the even neighbour.
int RoundEven(double v);

// A recipe's needs added up per item (an item named in two slots needs both
// amounts), in slot order of first mention; slots with key <= 0 or amount <= 0
// are skipped.
// Kept in place (no allocation): the factory asks every 0.2 s.
struct Needs {
  std::array<std::pair<int, int>, 3> items{};
  int count = 0;
  const std::pair<int, int>* begin() const { return items.data(); }
  const std::pair<int, int>* end() const { return items.data() + count; }
  std::vector<std::pair<int, int>> list() const { return {begin(), end()}; }
};
Needs NeedsPerItem(const TableAssemlyInfo& info);

// Shares of `goods` among `queued` customers: every good is handed out, to at
// most `queued` customers, each share at least 1. `randomFactor()` gives a value
// in [0.5, 2]; `randomIndex(n)` an index in [0, n).
// Into `shares` (cleared first), so a caller can keep its room from sale to sale.
template <class Factor, class Index>
void ShareOut(int goods, int queued, Factor randomFactor, Index randomIndex, std::vector<int>& shares) {
  shares.clear();
  if (goods <= 0 || queued <= 0) return;
  const int a = RoundEven(static_cast<double>(goods) / queued);
  int g = goods;
  for (int k = queued; k >= 1 && g > 0; --k) {
    int s = RoundEven(a * static_cast<double>(randomFactor()));
    if (s < 1) s = 1;
    if (s > g) s = g;
    const int rest = g - s;
    if (k == 1 && rest > 0) s = g;
    const int at = shares.empty() ? 0 : randomIndex(static_cast<int>(shares.size()));
    shares.insert(shares.begin() + at, s);
    g = (k == 1) ? 0 : rest;
  }
}

// How many drops a truck sale of `goods` throws for a counter of `capacity`.
// `randomInt(lo, hi)` draws from [lo, hi). A capacity of 0 counts as 1.
template <class RandomInt>
int CarDropCount(int goods, int capacity, RandomInt randomInt) {
  const double m = capacity > 0 ? capacity : 1;
  if (goods < 0.1 * m) return randomInt(1, 4);
  if (goods < 0.2 * m) return randomInt(3, 7);
  if (goods < 0.3 * m) return randomInt(5, 9);
  const int b = RoundEven(goods / (0.05 * m));
  return b < 1 ? 1 : b;
}

// `total` split into `count` drops; the last one carries the remainder.
std::vector<int> SplitAmount(int64_t total, int count);

// Sum of price x amount, kept to the 32-bit range.
int SaturatedTotal(int64_t total);

// Pieces a drop of `amount` shows when it has `pieces` in all: one per 10 of
// value (rounded to even), at least 3, at most `pieces`.
int PiecesShown(int amount, int pieces);

// Rise and fall times of an aimed throw from height `h` to a target at height
// `targetY`, under 30 units/s^2, topping out 3 units above the start.
struct ThrowTimes {
  double rise = 0, fall = 0;
  double total() const { return rise + fall; }
};
ThrowTimes AimedThrow(double h, double targetY);

// Customers wanted at load for `goods` on the counter.
int WantedCustomers(int goods, int perCustomer);

// Queue place `i` among `places` (the last one for any beyond it).
int QueuePlace(int i, int places);

}  // namespace commerce
}  // namespace farm
