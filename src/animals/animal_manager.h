#pragma once
// The pens' run-wide bookkeeping: the pens that exist, and what they did this
// run (products laid and taken, feed poured), for the report and the bot.
#include <string>
#include <vector>

#include "core/scene_singleton.h"
#include "platform/core/ref.h"

namespace farm {

class AnimalHouse;

class AnimalManager : public SceneSingleton<AnimalManager> {
 public:
  int productsLaid = 0;
  int productsTaken = 0;
  int feedPoured = 0;

  void AddHouse(AnimalHouse* house);
  // Live pens, scene order.
  const std::vector<eng::Ref<AnimalHouse>>& houses();

  // The localised text of a language-table id, `fallback` without a row.
  static std::string Text(int id, const std::string& fallback);

 private:
  std::vector<eng::Ref<AnimalHouse>> houses_;
};

}  // namespace farm
