#pragma once
// The store's settings for its customers: queue length and walking speeds.
namespace farm {

struct CustomerSetting {
  int customerMaxAmount = 15;
  float moveSpeedWait = 2;
  float moveSpeedBuy = 4;
  float buyWaitTime = 0;  // shipped value in gameplay.json
};

}  // namespace farm
