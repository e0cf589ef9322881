#include "data/ui_localize.h"

#include "data/localize_manager.h"
#include "data/table_data_manager.h"

namespace farm {

void UILocalize::Awake() {
  if (auto* lm = LocalizeManager::instance()) lm->AddItem(this);
}

void UILocalize::Start() {
  if (auto* lm = LocalizeManager::instance()) SetLanguage(lm->GetLanguageType(), false);
}

void UILocalize::SetText(int id) {
  WordCode = id;
  if (auto* lm = LocalizeManager::instance()) SetLanguage(lm->GetLanguageType(), false);
}

void UILocalize::SetLanguage(LanguageType language, bool changeFont) {
  // The text element itself is wired when the UI toolkit lands.
  (void)language;
  (void)changeFont;
  apply = true;
}

void LocalizeManager::RefreshItems(LanguageType language) {
  for (auto& ref : itemList_) {
    if (UILocalize* item = ref.get()) item->SetLanguage(language, true);
  }
}

}  // namespace farm
