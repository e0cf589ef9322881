#include "data/localize_manager.h"

#include "platform/device/device.h"
#include "platform/log/log.h"

namespace farm {

std::vector<FontInfo> LocalizeManager::DefaultFonts() {
  return {FontInfo{LanguageType::KOR, "Noto Sans CJK KR", "Noto Sans CJK KR"},
          FontInfo{LanguageType::ENG, "DejaVu Sans", "DejaVu Sans"}};
}

void LocalizeManager::Awake() {
  if (fontList.empty()) fontList = DefaultFonts();
  for (const FontInfo& f : fontList) fontInfo_.emplace(f.type, f);  // first per language wins
  SetLanguageType();
  auto it = fontInfo_.find(selectLanguage_);
  if (it != fontInfo_.end()) selectFont_ = it->second;
}

LanguageType LocalizeManager::SetLanguageType() {
  selectLanguage_ = eng::Device::SystemLanguage() == "ko" ? LanguageType::KOR : LanguageType::ENG;
  return selectLanguage_;
}

void LocalizeManager::AddItem(UILocalize* item) { itemList_.emplace_back(item); }

}  // namespace farm

namespace farm {

void LocalizeManager::ChangeLanguage(LanguageType language) {
  auto it = fontInfo_.find(language);
  if (it != fontInfo_.end()) selectFont_ = it->second;
  RefreshItems(language);
}

}  // namespace farm
