#include "platform/core/small_vector.h"

#include <gtest/gtest.h>

#include <vector>

using eng::SmallVector;

namespace {

// In place up to its size, on the heap past it: either way the values, their
// order and copies are the same, and clearing keeps the room.
TEST(SmallVector, KeepsValuesInOrderInPlaceAndPastItsSize) {
  for (int n : {0, 1, 3, 4, 5, 9, 33}) {
    SmallVector<int, 4> v;
    for (int i = 0; i < n; ++i) v.push_back(i * 7);
    ASSERT_EQ(v.size(), static_cast<size_t>(n)) << n;
    int k = 0;
    for (int x : v) EXPECT_EQ(x, 7 * k++) << n;
    SmallVector<int, 4> copy = v;
    v.push_back(-1);  // the copy is its own
    ASSERT_EQ(copy.size(), static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) EXPECT_EQ(copy[static_cast<size_t>(i)], i * 7) << n;
    const size_t room = v.capacity();
    v.clear();
    EXPECT_TRUE(v.empty());
    EXPECT_EQ(v.capacity(), room);
    for (int i = 0; i < n; ++i) v.push_back(i);
    for (int i = 0; i < n; ++i) EXPECT_EQ(v[static_cast<size_t>(i)], i) << n;
  }
}

TEST(SmallVector, EraseKeepsTheRestInOrder) {
  struct Case {
    size_t at;
    std::vector<int> left;
  };
  const Case cases[] = {{0, {2, 3, 4, 5, 6}}, {2, {1, 2, 4, 5, 6}}, {5, {1, 2, 3, 4, 5}}, {6, {1, 2, 3, 4, 5, 6}}};
  for (const Case& c : cases) {
    SmallVector<int, 4> v{1, 2, 3, 4, 5, 6};  // past its size: on the heap
    v.erase(v.begin() + c.at);
    EXPECT_EQ(std::vector<int>(v.begin(), v.end()), c.left) << c.at;
    EXPECT_EQ(v.front(), c.left.front()) << c.at;
  }
  SmallVector<int, 4> one{9};
  one.erase(one.begin());
  EXPECT_TRUE(one.empty());
}

}  // namespace
