// The trade's sums: share-outs, truck drops, drop pieces, aimed throws and a
// recipe's needs.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "data/table_rows.h"
#include "factory/commerce_math.h"

namespace farm {
namespace {

using namespace commerce;

int Sum(const std::vector<int>& v) { return std::accumulate(v.begin(), v.end(), 0); }

// Into a list that still holds an earlier sale's shares, as a store's kept one does.
template <class Factor, class Index>
std::vector<int> Shares(int goods, int queued, Factor factor, Index index) {
  std::vector<int> out{99, 99, 99};
  ShareOut(goods, queued, factor, index, out);
  return out;
}

TEST(ShareOut, HandsOutEveryGoodToAtMostTheQueue) {
  struct Case {
    int goods, queued;
    float factor;
  };
  for (const Case& c : {Case{7, 2, 0.5f}, Case{7, 2, 2.0f}, Case{1, 3, 2.0f}, Case{40, 15, 1.3f}, Case{3, 8, 0.5f}}) {
    const auto shares = Shares(c.goods, c.queued, [&] { return c.factor; }, [](int) { return 0; });
    EXPECT_EQ(Sum(shares), c.goods) << c.goods << " goods, " << c.queued << " queued";
    EXPECT_LE(static_cast<int>(shares.size()), c.queued);
    for (int s : shares) EXPECT_GE(s, 1);
  }
}

TEST(ShareOut, SevenGoodsTwoCustomersAndOneGoodThree) {
  // A = 4 (3.5 to the even 4): the first share lies in [2, 7], the second takes the rest.
  auto low = Shares(7, 2, [] { return 0.5f; }, [](int) { return 0; });
  ASSERT_EQ(low.size(), 2u);
  EXPECT_EQ(low[1] + low[0], 7);
  EXPECT_TRUE((low[0] == 2 && low[1] == 5) || (low[0] == 5 && low[1] == 2));
  EXPECT_EQ(Shares(7, 2, [] { return 2.0f; }, [](int) { return 0; }), std::vector<int>{7});
  // A = 0: the first share takes the only good, the others get nothing.
  EXPECT_EQ(Shares(1, 3, [] { return 1.0f; }, [](int) { return 0; }), std::vector<int>{1});
  EXPECT_TRUE(Shares(0, 3, [] { return 1.0f; }, [](int) { return 0; }).empty());
  EXPECT_TRUE(Shares(5, 0, [] { return 1.0f; }, [](int) { return 0; }).empty());
}

TEST(CarDrops, CountFollowsTheShareOfTheCounter) {
  auto lo = [](int a, int) { return a; };
  auto hi = [](int, int b) { return b - 1; };
  EXPECT_EQ(CarDropCount(3, 40, lo), 1);
  EXPECT_EQ(CarDropCount(3, 40, hi), 3);
  EXPECT_EQ(CarDropCount(40, 40, lo), 20);
  EXPECT_EQ(CarDropCount(7, 40, lo), 3);
  EXPECT_EQ(CarDropCount(11, 40, hi), 8);
  // No capacity must not divide by zero.
  EXPECT_EQ(CarDropCount(5, 0, lo), 100);
  EXPECT_GE(CarDropCount(0, 0, lo), 1);
}

TEST(CarDrops, AmountsAddUpWithTheRestInTheLast) {
  EXPECT_EQ(SplitAmount(100, 3), (std::vector<int>{33, 33, 34}));
  EXPECT_EQ(SplitAmount(2, 3), (std::vector<int>{0, 0, 2}));
  EXPECT_TRUE(SplitAmount(10, 0).empty());
  // A sale worth more than a 32-bit purse holds is paid at the limit, never negative.
  const auto big = SplitAmount(int64_t{5'000'000'000}, 2);
  EXPECT_EQ(static_cast<int64_t>(big[0]) + big[1], int64_t{2147483647});
  EXPECT_EQ(SaturatedTotal(int64_t{3'000'000'000}), 2147483647);
}

TEST(GoldDrop, PiecesShownRoundToEvenWithAtLeastThree) {
  EXPECT_EQ(PiecesShown(25, 10), 3);
  EXPECT_EQ(PiecesShown(45, 10), 4);
  EXPECT_EQ(PiecesShown(55, 10), 6);
  EXPECT_EQ(PiecesShown(5000, 10), 10);
  EXPECT_EQ(PiecesShown(0, 10), 3);
  EXPECT_EQ(PiecesShown(100, 2), 2);
}

TEST(GoldDrop, AimedThrowFromTheGroundRisesThreeAndLandsAfterPointEightNine) {
  const ThrowTimes t = AimedThrow(0, 0);
  EXPECT_NEAR(t.total(), 2 * std::sqrt(0.2), 1e-9);
  // Apex: 30 * rise^2 / 2 = 3 above the start.
  EXPECT_NEAR(30 * t.rise * t.rise / 2, 3.0, 1e-9);
  // A target above the arc still gives a finite, positive time.
  EXPECT_GT(AimedThrow(0, 50).total(), 0);
}

TEST(Recipe, OneItemInTwoSlotsNeedsBoth) {
  TableAssemlyInfo r;
  r.Material01 = 201;
  r.Material01Amount = 1;
  r.Material02 = 202;
  r.Material02Amount = 2;
  r.Material03 = 201;
  r.Material03Amount = 2;
  EXPECT_EQ(NeedsPerItem(r).list(), (std::vector<std::pair<int, int>>{{201, 3}, {202, 2}}));
  r.Material02 = 0;
  r.Material03Amount = 0;
  EXPECT_EQ(NeedsPerItem(r).list(), (std::vector<std::pair<int, int>>{{201, 1}}));
}

TEST(Queue, PlacesPastTheLastShareIt) {
  EXPECT_EQ(QueuePlace(3, 15), 3);
  EXPECT_EQ(QueuePlace(22, 15), 14);
  EXPECT_EQ(QueuePlace(-1, 15), 0);
  EXPECT_EQ(QueuePlace(4, 0), 0);
  EXPECT_EQ(WantedCustomers(2, 3), 1);
  EXPECT_EQ(WantedCustomers(26, 3), 9);
  EXPECT_EQ(WantedCustomers(7, 2), 4);
}

}  // namespace
}  // namespace farm
