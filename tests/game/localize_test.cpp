#include <gtest/gtest.h>

#include "data/localize_manager.h"
#include "data/table_data_manager.h"
#include "data/ui_localize.h"
#include "platform/core/frame_loop.h"
#include "platform/device/device.h"
#include "platform/time/time.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

using namespace farm;

namespace {

struct LocalizeFixture : ::testing::Test {
  eng::Scene scene;
  eng::FrameLoop loop{scene};
  void SetUp() override {
    eng::Time::Reset();
    eng::Scene::SetActive(&scene);
    ResetAllSingletonsForNewRun();
    std::string err;
    ASSERT_TRUE(TableDataManager::Create()->LoadFrom(FARM_TEST_DATA_DIR "/tables/base", &err)) << err;
  }
  void TearDown() override {
    eng::Device::SetLanguageOverride("");
    scene.Quit();
    eng::Scene::SetActive(nullptr);
    ResetAllSingletonsForNewRun();
  }
  // The language is read when the manager wakes, so it is made with the first label.
  eng::Text* MakeLabel(int code, const std::string& designerText, bool rich) {
    LocalizeManager::Create();
    eng::GameObject* go = scene.Create("label");
    go->AddComponent<eng::RectTransform>();
    auto* t = go->AddComponent<eng::Text>();
    t->text = designerText;
    t->richText = rich;
    go->AddComponent<UILocalize>()->WordCode = code;
    return t;
  }
  void Frame() { loop.Frame(1.0f / 60, eng::Time::realtimeSinceStartup + 1.0 / 60); }
};

TEST_F(LocalizeFixture, SystemLanguagePicksTheColumn) {
  struct Case {
    const char* lang;
    const char* want;
  };
  for (Case c : {Case{"ko", "최대"}, Case{"ja", "MAX"}, Case{"en", "MAX"}}) {
    // The language is chosen when the manager wakes: a fresh one per case.
    if (auto* lm = LocalizeManager::Find()) eng::DestroyImmediate(lm->gameObject());
    ResetAllSingletonsForNewRun();
    eng::Device::SetLanguageOverride(c.lang);
    std::string err;
    ASSERT_TRUE(TableDataManager::Create()->LoadFrom(FARM_TEST_DATA_DIR "/tables/base", &err));
    eng::Text* t = MakeLabel(10030, "designer", false);
    Frame();  // Start applies the language
    EXPECT_EQ(t->text, c.want) << c.lang;
  }
}

TEST_F(LocalizeFixture, EmptyTextKeepsDesignerTextAndLineSpacingOnlyForPlainLabels) {
  eng::Device::SetLanguageOverride("ko");
  eng::Text* keep = MakeLabel(10032, "Exit? (designer)", false);
  eng::Text* plain = MakeLabel(10031, "", false);
  eng::Text* rich = MakeLabel(10031, "", true);
  rich->lineSpacing = 0.9f;
  Frame();
  EXPECT_EQ(keep->text, "Exit? (designer)");
  EXPECT_EQ(plain->text, "첫 줄\n둘째 줄");
  EXPECT_FLOAT_EQ(plain->lineSpacing, 1.2f);
  EXPECT_EQ(plain->font, "sans-ko");
  EXPECT_FLOAT_EQ(rich->lineSpacing, 0.9f);
}

TEST_F(LocalizeFixture, ChangeLanguageRefreshesEveryLabelAndLaterOnesStillApply) {
  eng::Device::SetLanguageOverride("en");
  eng::Text* before = MakeLabel(10030, "", false);
  Frame();
  EXPECT_EQ(before->text, "MAX");
  LocalizeManager::instance()->ChangeLanguage(LanguageType::KOR);
  EXPECT_EQ(before->text, "최대");
  EXPECT_EQ(before->font, "sans-ko");
  // The language in force did not change: a label made now shows English.
  eng::Text* after = MakeLabel(10030, "", false);
  Frame();
  EXPECT_EQ(after->text, "MAX");
}

}  // namespace
