#pragma once
// A text label, plain or with markup (see text_layout.h). Every field reads
// back what the game set; the layout (lines, size used by best fit, whether
// anything was cut) is computed when needed and cached until a field, the
// rectangle or the font changes.
#include <string>
#include <vector>

#include "platform/ui/graphic.h"
#include "platform/ui/text_layout.h"

namespace eng {

class Text : public Graphic {
 public:
  Text() { raycastTarget = false; }  // labels rarely should swallow presses

  std::string text;
  std::string font = "sans";  // a FontLibrary name (one set per language)
  float fontSize = 40;        // pixels per em, in canvas units
  float lineSpacing = 1;
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalOverflow horizontalOverflow = HorizontalOverflow::Wrap;
  VerticalOverflow verticalOverflow = VerticalOverflow::Overflow;
  bool richText = true;
  bool bold = false;
  bool bestFit = false;  // shrink (down to bestFitMin) until the text fits
  float bestFitMin = 10;
  float bestFitMax = 80;

  void Populate(UIMesh& out, const Color& modulate) override;

  // ---- what the player sees (laid out in the current rectangle) ----
  const TextLayoutResult& layout();
  int lineCount() { return static_cast<int>(layout().lines.size()); }
  float appliedFontSize() { return layout().size; }
  bool truncated() { return layout().truncated; }
  // Markup removed.
  std::string PlainText();
  // Size of the whole text on one line per paragraph, and its height when
  // wrapped at the current width.
  float preferredWidth();
  float preferredHeight();

  // Room for texts of up to `bytes` (UTF-8) and `chars` code points, in the
  // text and all that laying it out keeps, so a label that shows many texts
  // (a pooled bubble) never grows its buffers while it plays.
  void Reserve(size_t bytes, size_t chars);

 private:
  bool Stale(Vec2 box) const;
  struct Key {
    std::string text, font;
    float size = -1, spacing = -1, fitMin = -1, fitMax = -1;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalOverflow h = HorizontalOverflow::Wrap;
    VerticalOverflow v = VerticalOverflow::Overflow;
    bool rich = false, bold = false, fit = false;
    Vec2 box{-1, -1};
    uint64_t fontGen = 0;
  };
  void FillKey(Key& k, Vec2 box) const;
  Key key_;
  std::vector<RichChar> chars_;
  TextLayoutResult layout_;
  TextLayoutResult scratch_;
  FontSet* fontSet_ = nullptr;
};

}  // namespace eng
