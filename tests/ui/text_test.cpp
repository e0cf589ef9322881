// Rich-text markup, and measuring and wrapping English and Korean text with
// the fonts' own metrics (the same headless as on screen).
#include <cmath>

#include "platform/crypto/utf8.h"
#include "platform/log/log.h"
#include "platform/ui/font.h"
#include "platform/ui/sprite_library.h"
#include "platform/ui/text_layout.h"
#include "ui_fixture.h"

namespace uitest {
namespace {

std::vector<RichChar> Parse(const std::string& s, bool rich = true) {
  std::vector<RichChar> out;
  ParseRichText(s, rich, out);
  return out;
}

TEST(RichText, TagsStyleTheCharactersBetweenThem) {
  auto c = Parse("<b>Lv.</b><color=#ff8000>12</color> <size=20>x</size><size=150%>y</size><i>z</i><sprite name=star>");
  EXPECT_EQ(PlainTextOf(c), "Lv.12 xyz\xEF\xBF\xBC");
  ASSERT_EQ(c.size(), 10u);
  EXPECT_TRUE(c[0].flags & RichChar::kBold);
  EXPECT_FALSE(c[3].flags & RichChar::kBold);
  EXPECT_TRUE(c[3].flags & RichChar::kColor);
  EXPECT_EQ(UnpackColor(c[3].color), Color(1, 128 / 255.0f, 0, 1));
  EXPECT_FALSE(c[5].flags & RichChar::kColor);
  EXPECT_TRUE(c[6].flags & RichChar::kSizeAbs);
  EXPECT_EQ(c[6].size, 20);
  EXPECT_TRUE(c[7].flags & RichChar::kSizeRel);
  EXPECT_FLOAT_EQ(c[7].size, 1.5f);
  EXPECT_TRUE(c[8].flags & RichChar::kItalic);
  EXPECT_TRUE(c[9].flags & RichChar::kSprite);
  EXPECT_EQ(c[9].sprite, SpriteLibrary::Find("star")->id);
}

TEST(RichText, NestingMalformedAndPlainModes) {
  struct Case {
    const char* in;
    bool rich;
    const char* plain;
  };
  const Case cases[] = {
      {"a<unknown>b", true, "a<unknown>b"},          // unknown tags stay as text
      {"<color=#zzz>x</color>", true, "<color=#zzz>x"},  // a bad value too; a stray closer is dropped
      {"2 < 3 > 1", true, "2 < 3 > 1"},
      {"<b>x</b>", false, "<b>x</b>"},               // a plain label shows markup as typed
      {"one<br>two\r\nthree", true, "one\ntwo\nthree"},
      {"<sprite=\"gem\">5", true, "\xEF\xBF\xBC" "5"},
      {"\xff\xfe ok", true, "\xEF\xBF\xBD\xEF\xBF\xBD ok"},  // bad UTF-8 bytes show as replacement marks
  };
  for (const Case& k : cases) EXPECT_EQ(PlainTextOf(Parse(k.in, k.rich)), k.plain) << k.in;

  auto c = Parse("<color=red>a<color=#00ff00>b</color>c</color>d");
  ASSERT_EQ(c.size(), 4u);
  EXPECT_EQ(UnpackColor(c[0].color), Color(1, 0, 0, 1));
  EXPECT_EQ(UnpackColor(c[1].color), Color(0, 1, 0, 1));
  EXPECT_EQ(UnpackColor(c[2].color), Color(1, 0, 0, 1));  // back to the outer colour
  EXPECT_FALSE(c[3].flags & RichChar::kColor);
}

class TextFixture : public UIFixture {
 protected:
  Text* Label(const std::string& s, Vec2 size, float fontSize = 40) {
    Text* t = Box("label", Vec2(0), size)->gameObject()->AddComponent<Text>();
    t->text = s;
    t->fontSize = fontSize;
    ui->ForceLayout();
    return t;
  }
  std::vector<std::string> Lines(Text* t) {
    std::vector<std::string> out;
    for (const TextLine& l : t->layout().lines) {
      std::string s;
      for (int i = l.first; i < l.first + l.count; ++i) AppendUtf8(s, t->layout().glyphs[static_cast<size_t>(i)].cp);
      out.push_back(s);
    }
    return out;
  }
  float Width(const std::string& s, float size = 40) {
    Text* t = Label(s, Vec2(0, 0), size);
    float w = t->preferredWidth();
    Destroy(t->gameObject());
    return w;
  }
};

TEST_F(TextFixture, KoreanComesFromTheCjkFaceAtFullWidth) {
  FontSet& sans = FontLibrary::Get("sans");
  ASSERT_FALSE(sans.fixedAdvance()) << "the system fonts are missing";
  // Hangul syllables are 0.92 em wide in Noto Sans CJK KR; Latin comes from DejaVu.
  EXPECT_NEAR(Width("골드"), 2 * 0.92f * 40, 0.05f);
  EXPECT_NEAR(Width("상점"), Width("골드"), 0.01f);
  EXPECT_NE(sans.Glyph(U'골').face, sans.Glyph('L').face);
  EXPECT_NEAR(Width("Lv.12") * 2, Width("Lv.12", 80), 0.01f);  // linear in the size
  EXPECT_LT(Width("12.34K"), Width("12.34K 골드"));
}

TEST_F(TextFixture, EnglishWrapsAtSpacesAndMeasuresItsLines) {
  const float full = Width("Lv.12 12.34K");
  Text* t = Label("Lv.12 12.34K", Vec2(full - 5, 400));
  EXPECT_EQ(Lines(t), (std::vector<std::string>{"Lv.12", "12.34K"}));
  EXPECT_NEAR(t->layout().lines[0].width, Width("Lv.12"), 0.01f);
  FontSet& f = FontLibrary::Get("sans");
  EXPECT_NEAR(t->preferredHeight(), 2 * f.lineHeight() * 40, 0.05f);
  // Wide enough: one line.
  t->rectTransform()->sizeDelta.x = full + 1;
  ui->ForceLayout();
  EXPECT_EQ(t->lineCount(), 1);
  // A word longer than the line breaks between letters rather than spilling.
  Text* longWord = Label("Supercalifragilistic", Vec2(Width("Supercali") + 1, 400));
  EXPECT_EQ(Lines(longWord)[0], "Supercali");
}

TEST_F(TextFixture, KoreanWrapsAtSpacesThenBetweenSyllables) {
  Text* t = Label("골드 상점 열기", Vec2(40 * 2.5f, 400));
  EXPECT_EQ(Lines(t), (std::vector<std::string>{"골드", "상점", "열기"}));
  Text* word = Label("가나다라마바사", Vec2(40 * 3.5f, 400));
  EXPECT_EQ(Lines(word), (std::vector<std::string>{"가나다", "라마바", "사"}));
  // Chinese and Japanese may break anywhere, even next to a space-less run.
  Text* kanji = Label("日本語の文章", Vec2(40 * 2.5f, 400));
  EXPECT_EQ(Lines(kanji), (std::vector<std::string>{"日本", "語の", "文章"}));
}

TEST_F(TextFixture, AlignmentTruncationAndBestFit) {
  Text* t = Label("골드", Vec2(300, 200));
  t->alignment = TextAnchor::MiddleCenter;
  ui->ForceLayout();
  const TextLine& line = t->layout().lines[0];
  EXPECT_NEAR(t->layout().glyphs[0].pen.x, (300 - line.width) / 2, 0.01f);
  EXPECT_NEAR(line.top, (200 - line.height) / 2, 0.01f);

  Text* many = Label("one\ntwo\nthree", Vec2(400, 40 * 2.6f));
  EXPECT_EQ(many->lineCount(), 3);  // overflow by default: nothing lost
  EXPECT_FALSE(many->truncated());
  many->verticalOverflow = VerticalOverflow::Truncate;
  ui->ForceLayout();
  EXPECT_EQ(Lines(many), (std::vector<std::string>{"one", "two"}));
  EXPECT_TRUE(many->truncated());

  Text* cut = Label("12345678", Vec2(Width("1234") + 1, 100));
  cut->horizontalOverflow = HorizontalOverflow::Truncate;
  ui->ForceLayout();
  EXPECT_EQ(Lines(cut), (std::vector<std::string>{"1234"}));

  Text* fit = Label("A rather long sentence for a small box", Vec2(300, 120));
  fit->bestFit = true;
  fit->bestFitMin = 10;
  fit->bestFitMax = 60;
  ui->ForceLayout();
  EXPECT_LT(fit->appliedFontSize(), 60);
  EXPECT_GE(fit->appliedFontSize(), 10);
  EXPECT_LE(fit->layout().height, 120.5f);
  EXPECT_EQ(fit->fontSize, 40);  // what the game set stays
}

TEST_F(TextFixture, ChangingTheTextOrRectangleLaysOutAgain) {
  Text* t = Label("12", Vec2(400, 100));
  EXPECT_EQ(t->PlainText(), "12");
  const float w12 = t->layout().width;
  t->text = "<b>1234</b>";
  EXPECT_EQ(t->PlainText(), "1234");
  EXPECT_GT(t->layout().width, w12 * 1.8f);
  t->rectTransform()->sizeDelta.x = Width("12") + 1;
  ui->ForceLayout();
  EXPECT_EQ(t->lineCount(), 2);
}

// A label reserved for its longest text lays out every text up to it, one
// character a line or all on one, English or Korean, in the room it was given.
TEST_F(TextFixture, AReservedLabelLaysOutTextsUpToItsLongestInPlace) {
  const std::string longest = "골드 상점 열기 Almost done with this round.";
  Text* t = Label("", Vec2(40, 400));  // narrow: wraps at nearly every character
  t->Reserve(longest.size(), Utf8CodePointCount(longest));
  const auto* glyphs = t->layout().glyphs.data();
  const auto* lines = t->layout().lines.data();
  for (const std::string& s : {longest, std::string("a\n\n\nb"), std::string("가나다라마바사"), longest.substr(0, 5)}) {
    t->text = s;
    t->rectTransform()->sizeDelta.x = t->rectTransform()->sizeDelta.x == 40 ? 4000 : 40;
    ui->ForceLayout();
    EXPECT_GE(t->lineCount(), 1) << s;
    EXPECT_EQ(t->layout().glyphs.data(), glyphs) << s;
    EXPECT_EQ(t->layout().lines.data(), lines) << s;
  }
}

TEST_F(TextFixture, AMissingFontFileMeasuresWithAFixedAdvanceAndSaysSoOnce) {
  int warnings = 0;
  int token = Log::Subscribe([&](const std::string& m, const std::string&, LogKind k) {
    if (k == LogKind::Warning && m.find("fixed advance") != std::string::npos) ++warnings;
  });
  FontLibrary::Register("gone", {{"/nonexistent/font.ttf", 0}});
  Text* t = Label("ab가", Vec2(0), 100);
  t->font = "gone";
  EXPECT_NEAR(t->preferredWidth(), 55 + 55 + 100, 0.01f);  // narrow 0.55 em, wide 1 em
  Text* u = Label("cd", Vec2(0), 100);
  u->font = "gone";
  EXPECT_NEAR(u->preferredWidth(), 110, 0.01f);
  EXPECT_EQ(warnings, 1);
  // Nothing is drawn, but nothing breaks either.
  UIMesh m;
  t->Populate(m, Color(1, 1, 1, 1));
  EXPECT_TRUE(m.indices.empty());
  Log::Unsubscribe(token);
}

}  // namespace
}  // namespace uitest

namespace uitest {
namespace {

TEST_F(TextFixture, GlyphsEnterTheAtlasOnlyWhenFirstDrawn) {
  const int before = FontLibrary::rasterizedGlyphs();
  // Measuring alone draws nothing (headless runs never touch the atlas).
  TextSettings s;
  s.font = &FontLibrary::Get("sans");
  TextLayoutResult r;
  LayoutText(Parse("괄괆"), s, Vec2(0), r);  // syllables no other test draws
  EXPECT_GT(r.width, 0);
  EXPECT_EQ(FontLibrary::rasterizedGlyphs(), before);
  Text* t = Label("괄괆", Vec2(400, 100));  // laid out and drawn
  EXPECT_EQ(FontLibrary::rasterizedGlyphs(), before + 2);
  t->text = "괆괄괄";
  ui->ForceLayout();
  EXPECT_EQ(FontLibrary::rasterizedGlyphs(), before + 2);
  EXPECT_EQ(ui->stats().glyphs, 3);
}

}  // namespace
}  // namespace uitest
