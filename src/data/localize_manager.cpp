#include "data/localize_manager.h"

#include "platform/device/device.h"
#include "platform/log/log.h"

namespace farm {

std::vector<FontInfo> LocalizeManager::DefaultFonts() {
  // Names of the UI's font library: "sans-ko" tries Noto Sans CJK KR first,
  // "sans" DejaVu Sans (Hangul still falls back to Noto).
  return {FontInfo{LanguageType::KOR, "sans-ko", "sans-ko"}, FontInfo{LanguageType::ENG, "sans", "sans"}};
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
