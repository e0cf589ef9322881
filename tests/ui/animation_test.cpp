// Named UI clips: values at chosen times, lengths, play/stop, JSON clips.
#include "platform/ui/ui_animation.h"
#include "ui_fixture.h"

namespace uitest {
namespace {

UIClip PopClip() {
  UIClip c;
  c.name = "Pop";
  UITrack scale{"", UIProperty::Scale, {{0, Vec2(0), UIEase::OutQuad}, {0.5f, Vec2(1)}}};
  UITrack alpha{"", UIProperty::Alpha, {{0, Vec2(0)}, {0.25f, Vec2(1)}}};
  UITrack move{"Icon", UIProperty::Position, {{0, Vec2(0, 0)}, {1.0f, Vec2(100, -50)}}};
  UITrack turn{"Icon", UIProperty::Rotation, {{0.5f, Vec2(0)}, {1.0f, Vec2(90)}}};
  c.tracks = {scale, alpha, move, turn};
  return c;
}

class AnimFixture : public UIFixture {
 protected:
  RectTransform* node = nullptr;
  RectTransform* icon = nullptr;
  UIAnimation* anim = nullptr;
  void SetUp() override {
    UIFixture::SetUp();
    node = Box("Bubble", Vec2(0), Vec2(200, 200));
    icon = Box("Icon", Vec2(0), Vec2(50, 50), node);
    anim = node->gameObject()->AddComponent<UIAnimation>();
    anim->AddClip(PopClip());
  }
  float Scale() const { return node->gameObject()->transform()->localScale().x; }
  float Alpha() const { return node->GetComponent<CanvasGroup>()->alpha; }
};

TEST_F(AnimFixture, ValuesAtChosenTimes) {
  struct Case {
    float t, scale, alpha, x, y, rot;
  };
  // OutQuad at 0.5 of the way is 0.75.
  const Case cases[] = {
      {0.0f, 0.0f, 0.0f, 0, 0, 0},
      {0.125f, 0.4375f, 0.5f, 12.5f, -6.25f, 0},
      {0.25f, 0.75f, 1.0f, 25, -12.5f, 0},
      {0.75f, 1.0f, 1.0f, 75, -37.5f, 45},
      {2.0f, 1.0f, 1.0f, 100, -50, 90},
  };
  for (const Case& c : cases) {
    anim->Sample("Pop", c.t);
    EXPECT_NEAR(Scale(), c.scale, 1e-4f) << "t=" << c.t;
    EXPECT_NEAR(Alpha(), c.alpha, 1e-4f) << "t=" << c.t;
    EXPECT_NEAR(icon->anchoredPosition.x, c.x, 1e-3f) << "t=" << c.t;
    EXPECT_NEAR(icon->anchoredPosition.y, c.y, 1e-3f) << "t=" << c.t;
    EXPECT_NEAR(math::EulerAngles(icon->gameObject()->transform()->localRotation()).z, c.rot, 1e-2f) << "t=" << c.t;
  }
}

TEST_F(AnimFixture, PlayRunsOnGameTimeAndStopsAtTheEnd) {
  EXPECT_FLOAT_EQ(anim->GetClipLength("Pop"), 1.0f);
  EXPECT_EQ(anim->GetClipLength("Nope"), 0.0f);
  EXPECT_FALSE(anim->Play("Nope"));
  ASSERT_TRUE(anim->Play());  // the first clip is the default
  EXPECT_TRUE(anim->IsPlaying("Pop"));
  EXPECT_EQ(Scale(), 0.0f);  // applied at once
  Frame();                    // the frame it started in shows time 0
  EXPECT_EQ(anim->time(), 0.0f);
  Frame(15);
  EXPECT_NEAR(anim->time(), 0.25f, 1e-4f);
  EXPECT_NEAR(Scale(), 0.75f, 1e-3f);
  // The canvas group fades the whole subtree.
  EXPECT_NEAR(icon->effectiveAlpha(), 1.0f, 1e-4f);
  Frame(44);  // 59/60 s
  EXPECT_TRUE(anim->IsPlaying());
  Frame(2);
  EXPECT_FALSE(anim->IsPlaying());
  EXPECT_NEAR(icon->anchoredPosition.x, 100, 1e-3f);

  // Stop leaves the values where they are.
  anim->Play("Pop");
  Frame(9);
  anim->Stop();
  const float held = Scale();
  Frame(10);
  EXPECT_FALSE(anim->IsPlaying());
  EXPECT_EQ(Scale(), held);

  // Half the time scale, half the progress; a hidden node does not play.
  Time::timeScale = 0.5f;
  anim->Play("Pop");
  Frame(31);
  EXPECT_NEAR(anim->time(), 0.25f, 1e-3f);
  Time::timeScale = 1;
  node->gameObject()->SetActive(false);
  EXPECT_FALSE(anim->IsPlaying());
  EXPECT_FALSE(anim->Play("Pop"));
}

TEST_F(AnimFixture, LoopingClipWrapsAndAlphaTrackFadesInHierarchy) {
  UIClip idle;
  idle.name = "Idle";
  idle.wrap = UIClip::Wrap::Loop;
  idle.tracks = {UITrack{"", UIProperty::Alpha, {{0, Vec2(1)}, {0.5f, Vec2(0.5f)}, {1.0f, Vec2(1)}}}};
  anim->AddClip(idle);
  ASSERT_TRUE(anim->Play("Idle"));
  Frame(1 + 90);  // 1.5 s: half way through the second loop
  EXPECT_TRUE(anim->IsPlaying());
  EXPECT_NEAR(Alpha(), 0.5f, 1e-3f);
  EXPECT_NEAR(icon->effectiveAlpha(), 0.5f, 1e-3f);
}

TEST(UIClipJson, ParsesClipsAndRejectsBadOnesWhole) {
  std::vector<UIClip> clips;
  std::string err;
  const char* good = R"({"clips":[
    {"name":"UI_Reward_Btn_Intro_01","length":0.4,"tracks":[
      {"property":"scale","keys":[[0,0,"outBack"],[0.3,1]]},
      {"path":"Icon","property":"position","keys":[[0,0,-40],[0.3,0,0]]}]},
    {"name":"UI_Reward_Btn_Idle_01","wrap":"loop","tracks":[{"property":"rotation","keys":[[0,-5],[0.5,5],[1,-5]]}]}]})";
  ASSERT_TRUE(UIClip::FromJson(good, clips, &err)) << err;
  ASSERT_EQ(clips.size(), 2u);
  EXPECT_FLOAT_EQ(clips[0].Length(), 0.4f);  // an explicit length wins over the keys
  EXPECT_EQ(clips[0].tracks[0].keys[0].ease, UIEase::OutBack);
  EXPECT_EQ(clips[0].tracks[1].keys[0].value, Vec2(0, -40));
  EXPECT_EQ(clips[1].wrap, UIClip::Wrap::Loop);
  EXPECT_FLOAT_EQ(clips[1].Length(), 1.0f);

  struct Bad {
    const char* json;
    const char* says;
  };
  const Bad bad[] = {
      {R"({"clips":[{"name":"a","tracks":[{"property":"size","keys":[[0,1]]}]}]})", "unknown property"},
      {R"({"clips":[{"name":"a","tracks":[{"property":"alpha","keys":[[1,1],[0,0]]}]}]})", "times must not decrease"},
      {R"({"clips":[{"name":"a","tracks":[{"property":"alpha","keys":[[0,1,"wobble"]]}]}]})", "unknown easing"},
      {R"({"clips":[{"tracks":[]}]})", "name"},
      {"{", "JSON"},
  };
  for (const Bad& b : bad) {
    std::vector<UIClip> out;
    err.clear();
    EXPECT_FALSE(UIClip::FromJson(b.json, out, &err)) << b.json;
    EXPECT_NE(err.find(b.says), std::string::npos) << err;
    EXPECT_TRUE(out.empty());
  }
}

TEST_F(AnimFixture, SharedLibraryClipsAreFoundByName) {
  std::string err;
  ASSERT_TRUE(UIClipLibrary::RegisterJson(
      R"({"clips":[{"name":"Shake","tracks":[{"property":"positionX","keys":[[0,0],[0.1,10],[0.2,0]]}]}]})", &err))
      << err;
  EXPECT_FLOAT_EQ(anim->GetClipLength("Shake"), 0.2f);
  ASSERT_TRUE(anim->Play("Shake"));
  Frame(1 + 6);
  EXPECT_NEAR(node->anchoredPosition.x, 10, 1e-3f);
  UIClipLibrary::Clear();
}

TEST(UIEaseCurves, EndsAreExactAndMiddlesKnown) {
  for (UIEase e : {UIEase::Linear, UIEase::InQuad, UIEase::OutQuad, UIEase::InOutCubic, UIEase::OutBack,
                   UIEase::OutElastic, UIEase::OutBounce, UIEase::Smooth}) {
    EXPECT_NEAR(ApplyEase(e, 0), 0, 1e-5f);
    EXPECT_NEAR(ApplyEase(e, 1), 1, 1e-5f);
  }
  EXPECT_NEAR(ApplyEase(UIEase::InQuad, 0.5f), 0.25f, 1e-6f);
  EXPECT_NEAR(ApplyEase(UIEase::InOutCubic, 0.5f), 0.5f, 1e-6f);
  EXPECT_GT(ApplyEase(UIEase::OutBack, 0.7f), 1.0f);  // overshoots
  EXPECT_EQ(ApplyEase(UIEase::Step, 0.99f), 0.0f);
}

}  // namespace
}  // namespace uitest
