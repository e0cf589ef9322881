#pragma once
// The language in force (Korean on Korean systems, English otherwise), one font
// set per language, and every localized text element, refreshed at once.
#include <map>
#include <string>
#include <vector>

#include "core/scene_singleton.h"
#include "data/table_enums.h"
#include "data/ui_localize.h"

namespace farm {

struct FontInfo {
  LanguageType type = LanguageType::ENG;
  std::string UITextFont;  // font of plain UI text
  std::string TMProFont;   // font of rich text
};

class LocalizeManager : public SceneSingleton<LocalizeManager> {
 public:
  LanguageType language = LanguageType::ENG;  // not read
  std::vector<FontInfo> fontList;

  // Replaces the registration hook: registered by the first instance request.
  void Awake() override;

  LanguageType GetLanguageType() const { return selectLanguage_; }
  LanguageType SetLanguageType();
  void SetLanguageType(LanguageType type) { selectLanguage_ = type; }
  void ChangeLanguage() { ChangeLanguage(selectLanguage_); }
  void ChangeLanguage(LanguageType language);
  void AddItem(UILocalize* item);
  const std::string& GetTextFont() const { return selectFont_.UITextFont; }
  const std::string& GetTMFont() const { return selectFont_.TMProFont; }
  const FontInfo& selectFont() const { return selectFont_; }
  size_t itemCount() const { return itemList_.size(); }

  // The default font sets: Noto Sans CJK KR carries Hangul, DejaVu Sans Latin.
  static std::vector<FontInfo> DefaultFonts();

 private:
  void RefreshItems(LanguageType language);
  std::map<LanguageType, FontInfo> fontInfo_;
  LanguageType selectLanguage_ = LanguageType::ENG;
  FontInfo selectFont_;
  std::vector<eng::Ref<UILocalize>> itemList_;
};

}  // namespace farm
