// The bot's log over a long run: the start, the end and every kept line
// survive, in time order; what lies between is counted as left out.
#include <gtest/gtest.h>

#include <string>

#include "autoplay/bot_log.h"

namespace {

using farm::BotLog;

TEST(BotLog, KeepsTheStartTheEndAndEveryKeptLine) {
  BotLog log(3, 4, 10);
  for (int i = 0; i < 100; ++i) log.Add(i, "go " + std::to_string(i), i == 40 || i == 97);
  const auto e = log.Entries();
  std::string seen;
  for (const auto& x : e) seen += std::to_string(static_cast<int>(x.t)) + " ";
  // 0..2 the start, 40 and 97 kept, the last four others the window.
  EXPECT_EQ(seen, "0 1 2 40 95 96 97 98 99 ");
  for (size_t i = 1; i < e.size(); ++i) EXPECT_LE(e[i - 1].t, e[i].t);
  EXPECT_EQ(e[3].what, "go 40");
  EXPECT_EQ(log.leftOut() + e.size(), 100u);
}

TEST(BotLog, ShortRunsKeepEverything) {
  BotLog log(3, 4, 10);
  for (int i = 0; i < 6; ++i) log.Add(i, "x", i == 4);
  const auto e = log.Entries();
  ASSERT_EQ(e.size(), 6u);
  for (size_t i = 0; i < e.size(); ++i) EXPECT_EQ(e[i].t, static_cast<double>(i));
  EXPECT_EQ(log.leftOut(), 0u);
}

TEST(BotLog, KeptLinesBeyondTheirRoomFallIntoTheWindow) {
  BotLog log(1, 2, 1);
  for (int i = 0; i < 6; ++i) log.Add(i, "stuck", true);
  std::string seen;
  for (const auto& x : log.Entries()) seen += std::to_string(static_cast<int>(x.t)) + " ";
  EXPECT_EQ(seen, "0 1 4 5 ");
}

}  // namespace
