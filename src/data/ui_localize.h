#pragma once
// A localized text element: shows the language table's text of WordCode.
#include "platform/core/component.h"
#include "data/table_enums.h"

namespace farm {

class UILocalize : public eng::Component {
 public:
  int WordCode = 0;
  bool apply = false;

  void Awake() override;
  void Start() override;
  void SetText(int id);
  void SetLanguage(LanguageType language, bool changeFont);
};

}  // namespace farm
