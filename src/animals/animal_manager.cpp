#include "animals/animal_manager.h"

#include <algorithm>

#include "animals/animal_house.h"
#include "data/localize_manager.h"
#include "data/table_data_manager.h"

namespace farm {

void AnimalManager::AddHouse(AnimalHouse* house) {
  if (!house) return;
  for (const auto& h : houses_)
    if (h.get() == house) return;
  houses_.emplace_back(house);
}

const std::vector<eng::Ref<AnimalHouse>>& AnimalManager::houses() {
  houses_.erase(std::remove_if(houses_.begin(), houses_.end(), [](const eng::Ref<AnimalHouse>& h) { return !h; }),
                houses_.end());
  return houses_;
}

std::string AnimalManager::Text(int id, const std::string& fallback) {
  const TableDataManager* tdm = TableDataManager::Find();
  const LocalizeManager* lm = LocalizeManager::Find();
  if (!tdm || !lm || !tdm->loaded()) return fallback;
  if (const LocalizeInfo* t = tdm->GetLanguageText(id, lm->GetLanguageType()))
    if (!t->text.empty()) return t->text;
  return fallback;
}

}  // namespace farm
