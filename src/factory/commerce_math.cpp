#include "factory/commerce_math.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "data/table_rows.h"

namespace farm {
namespace commerce {

int RoundEven(double v) {
  if (!std::isfinite(v)) return 0;
  const double r = std::nearbyint(v);
  if (r >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (r <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(r);
}

Needs NeedsPerItem(const TableAssemlyInfo& info) {
  Needs needs;
  const std::pair<int, int> slots[] = {{info.Material01, info.Material01Amount},
                                       {info.Material02, info.Material02Amount},
                                       {info.Material03, info.Material03Amount}};
  for (const auto& slot : slots) {
    // Plain names: clang 14 cannot capture a structured binding in a lambda.
    const int item = slot.first, amount = slot.second;
    if (item <= 0 || amount <= 0) continue;
    auto* it = std::find_if(needs.items.data(), needs.items.data() + needs.count,
                            [&](const auto& n) { return n.first == item; });
    if (it != needs.items.data() + needs.count) it->second += amount;
    else needs.items[static_cast<size_t>(needs.count++)] = {item, amount};
  }
  return needs;
}

std::vector<int> SplitAmount(int64_t total, int count) {
  std::vector<int> out;
  if (count <= 0) return out;
  total = std::clamp<int64_t>(total, 0, INT_MAX);
  const int64_t q = total / count;
  for (int i = 0; i < count - 1; ++i) out.push_back(static_cast<int>(q));
  out.push_back(static_cast<int>(total - q * (count - 1)));
  return out;
}

int SaturatedTotal(int64_t total) { return static_cast<int>(std::clamp<int64_t>(total, 0, INT_MAX)); }

int PiecesShown(int amount, int pieces) {
  int n = RoundEven(amount / 10.0);
  n = std::min(n, pieces);
  if (n < 4) n = 3;
  return std::max(0, std::min(n, pieces));
}

ThrowTimes AimedThrow(double h, double targetY) {
  ThrowTimes t;
  t.rise = std::sqrt(std::max(0.0, (h + 3) / 15));
  t.fall = std::sqrt(std::max(0.0, (2 * h + 3 - targetY) / 15));
  // A target above the arc's top would give no fall: land on the way up instead.
  if (t.total() <= 1e-4) t.fall = 1e-4;
  return t;
}

int WantedCustomers(int goods, int perCustomer) {
  if (perCustomer <= 0 || goods < perCustomer) return 1;
  return RoundEven(static_cast<double>(goods) / perCustomer);
}

int QueuePlace(int i, int places) {
  if (places <= 0) return 0;
  return std::clamp(i, 0, places - 1);
}

}  // namespace commerce
}  // namespace farm
