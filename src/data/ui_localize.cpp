#include "data/ui_localize.h"

#include "data/localize_manager.h"
#include "data/table_data_manager.h"
#include "platform/log/log.h"
#include "platform/ui/text.h"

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
  const LocalizeInfo* info =
      TableDataManager::instance()->GetLanguageText(WordCode, language);
  if (info && !info->text.empty()) {
    if (auto* text = GetComponent<eng::Text>()) {
      text->text = info->text;
      if (changeFont || !apply) {
        auto* lm = LocalizeManager::instance();
        // Plain labels take the plain font and the row's line spacing; rich
        // labels take the rich font and keep their spacing.
        const std::string& font = text->richText ? lm->GetTMFont() : lm->GetTextFont();
        if (!font.empty()) text->font = font;
        if (!text->richText && info->lineSpace > 0) text->lineSpacing = info->lineSpace;
      }
    }
  }
  apply = true;
}

void LocalizeManager::RefreshItems(LanguageType language) {
  for (size_t i = 0; i < itemList_.size(); ++i) {
    UILocalize* item = itemList_[i].get();
    if (!item) continue;
    try {
      item->SetLanguage(language, true);
    } catch (const std::exception&) {
      eng::Log::Error("ChangeLanguage Error");
    }
  }
}

}  // namespace farm
