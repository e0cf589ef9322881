#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/anim/anim_json.h"
#include "platform/anim/animator.h"
#include "platform/anim/legacy_animation.h"
#include "platform/core/game_object.h"
#include "platform/log/log.h"
#include "platform/time/time.h"
#include "support/scene_loop_test.h"

using namespace eng;

namespace {

// A model's controller as it would come from its data file.
const char* kControllerJson = R"({
  "default": "Idle",
  "states": [
    {"name": "Idle", "length": 2.0},
    {"name": "Walk", "length": 1.0},
    {"name": "Run", "length": 1.0},
    {"name": "Attack", "length": 0.5, "loop": false, "clip": "Hen_Attack"},
    {"name": "Hit", "length": 0.25, "loop": false}
  ],
  "parameters": [{"name": "StateMove"}, {"name": "Hurt", "type": "trigger"}],
  "transitions": [
    {"from": "Idle", "to": "Walk", "when": {"StateMove": true}},
    {"from": "Walk", "to": "Idle", "when": {"StateMove": false}},
    {"from": "Attack", "to": "Idle", "exitTime": 1},
    {"from": "*", "to": "Hit", "when": {"Hurt": true}},
    {"from": "Hit", "to": "Idle", "exitTime": 1}
  ]
})";

struct AnimFixture : farm::test::SceneLoopTest {
  std::shared_ptr<const AnimatorController> controller;
  std::vector<std::string> warnings;
  int token = 0;

  void SetUp() override {
    SceneLoopTest::SetUp();
    AnimatorController c;
    std::string err;
    ASSERT_TRUE(ControllerFromJson(nlohmann::json::parse(kControllerJson), c, &err)) << err;
    controller = std::make_shared<const AnimatorController>(std::move(c));
    token = Log::Subscribe([this](const std::string& m, const std::string&, LogKind k) {
      if (k == LogKind::Warning) warnings.push_back(m);
    });
  }
  void TearDown() override {
    Log::Unsubscribe(token);
    SceneLoopTest::TearDown();
  }
  Animator* MakeAnimator(GameObject* parent = nullptr) {
    GameObject* go = scene.Create("model", parent);
    auto* a = go->AddComponent<Animator>();
    EXPECT_TRUE(a->SetController(controller));
    return a;
  }
};

TEST_F(AnimFixture, PlayIsImmediateAndRestartsTheCurrentState) {
  Animator* a = MakeAnimator();
  EXPECT_EQ(a->CurrentState(), "Idle");
  const uint32_t s0 = a->stateSerial();
  ASSERT_TRUE(a->Play("Run"));
  EXPECT_EQ(a->CurrentState(), "Run");
  EXPECT_EQ(a->stateSerial(), s0 + 1);
  Frames(75);  // 1.25 s of a 1 s loop
  EXPECT_NEAR(a->NormalizedTime(), 1.25f, 1e-4f);
  EXPECT_NEAR(a->Phase(), 0.25f, 1e-4f);
  ASSERT_TRUE(a->Play("Run"));  // again: from the start
  EXPECT_FLOAT_EQ(a->NormalizedTime(), 0.0f);
  EXPECT_EQ(a->stateSerial(), s0 + 2);
  a->Play("Run", 0.5f);
  EXPECT_FLOAT_EQ(a->StateTime(), 0.5f);
}

TEST_F(AnimFixture, OneShotStateLeavesAtItsExitTime) {
  Animator* a = MakeAnimator();
  a->Play("Attack");
  Frames(15);  // 0.25 s of 0.5
  EXPECT_EQ(a->CurrentState(), "Attack");
  EXPECT_NEAR(a->Phase(), 0.5f, 1e-4f);
  Frames(15);
  EXPECT_EQ(a->CurrentState(), "Idle");
  // Speed scales the clock; a zero time scale stops it.
  a->speed = 2.0f;
  Frames(30);
  EXPECT_NEAR(a->NormalizedTime(), 0.5f, 1e-4f);
  Time::timeScale = 0;
  Frames(30);
  EXPECT_NEAR(a->NormalizedTime(), 0.5f, 1e-4f);
  Time::timeScale = 1;
}

TEST_F(AnimFixture, BoolsAndTriggersDriveTransitions) {
  Animator* a = MakeAnimator();
  a->SetBool("StateMove", true);
  EXPECT_TRUE(a->GetBool("StateMove"));
  EXPECT_EQ(a->CurrentState(), "Idle");  // transitions are checked in the next update
  Frames(1);
  EXPECT_EQ(a->CurrentState(), "Walk");
  a->SetBool("StateMove", false);
  Frames(1);
  EXPECT_EQ(a->CurrentState(), "Idle");

  a->SetTrigger("Hurt");
  Frames(1);
  EXPECT_EQ(a->CurrentState(), "Hit");
  const uint32_t entered = a->stateSerial();
  Frames(5);  // the trigger was used up: no re-entry
  EXPECT_EQ(a->stateSerial(), entered);
  Frames(15);
  EXPECT_EQ(a->CurrentState(), "Idle");

  a->SetTrigger("Hurt");
  a->ResetTrigger("Hurt");
  Frames(3);
  EXPECT_EQ(a->CurrentState(), "Idle");
}

TEST_F(AnimFixture, UnknownNamesAreHarmlessAndLoggedOnce) {
  Animator* a = MakeAnimator();
  a->Play("Run");
  const uint32_t serial = a->stateSerial();
  EXPECT_FALSE(a->Play("Dance"));
  EXPECT_FALSE(a->Play("Dance"));
  a->SetBool("Nope", true);
  a->SetBool("Hurt", true);  // a trigger, not a bool
  EXPECT_FALSE(a->GetBool("Nope"));
  a->SetTrigger("Nope");
  EXPECT_EQ(a->GetClipLength("Nope"), 0.0f);
  EXPECT_EQ(a->CurrentState(), "Run");
  EXPECT_EQ(a->stateSerial(), serial);
  Frames(2);
  EXPECT_EQ(a->CurrentState(), "Run");
  EXPECT_EQ(warnings.size(), 3u);  // "Dance", "Nope", "Hurt": one line each

  // An animator with no controller at all is as harmless.
  auto* bare = scene.Create("bare")->AddComponent<Animator>();
  EXPECT_FALSE(bare->Play("Idle"));
  EXPECT_EQ(bare->CurrentState(), "");
  Frames(1);
}

TEST_F(AnimFixture, ClipLengthsByClipOrStateName) {
  Animator* a = MakeAnimator();
  EXPECT_FLOAT_EQ(a->GetClipLength("Hen_Attack"), 0.5f);
  EXPECT_FLOAT_EQ(a->GetClipLength("Attack"), 0.5f);
  EXPECT_FLOAT_EQ(a->GetClipLength("Idle"), 2.0f);
}

TEST_F(AnimFixture, SeveralAnimatorsOnOneModelRunApart) {
  GameObject* model = scene.Create("hen");
  Animator* body = MakeAnimator(model);
  Animator* wings = MakeAnimator(model);
  std::vector<Animator*> all = model->GetComponentsInChildren<Animator>();
  ASSERT_EQ(all.size(), 2u);
  for (Animator* x : all) x->Play("Attack");
  wings->Play("Run");
  Frames(10);
  EXPECT_EQ(body->CurrentState(), "Attack");
  EXPECT_EQ(wings->CurrentState(), "Run");
}

TEST_F(AnimFixture, ShowingAgainStartsOverUnlessPlayedWhileHidden) {
  Animator* a = MakeAnimator();
  a->Play("Run");
  a->SetBool("StateMove", true);
  a->gameObject()->SetActive(false);
  a->gameObject()->SetActive(true);
  EXPECT_EQ(a->CurrentState(), "Idle");
  EXPECT_FALSE(a->GetBool("StateMove"));

  a->gameObject()->SetActive(false);
  a->Play("Attack");  // e.g. set up while pooled
  a->gameObject()->SetActive(true);
  EXPECT_EQ(a->CurrentState(), "Attack");

  a->keepStateOnDisable = true;
  a->gameObject()->SetActive(false);
  a->gameObject()->SetActive(true);
  EXPECT_EQ(a->CurrentState(), "Attack");
}

TEST_F(AnimFixture, InvalidControllersAreRefused) {
  struct Bad {
    const char* json;
    const char* mentions;
  };
  const Bad cases[] = {
      {R"({"states":[{"name":"A"},{"name":"A"}]})", "twice"},
      {R"({"default":"B","states":[{"name":"A"}]})", "default"},
      {R"({"states":[{"name":"A"}],"transitions":[{"from":"A","to":"C","exitTime":1}]})", "target"},
      {R"({"states":[{"name":"A"},{"name":"B"}],"transitions":[{"from":"A","to":"B"}]})", "condition"},
      {R"({"states":[{"name":"A"}],"transitions":[{"to":"A","when":{"Go":true}}]})", "Go"},
      {R"({"states":[{"name":"A","length":-1}]})", "length"},
      {R"({"states":[{"name":"A","lenght":1}]})", "lenght"},
      {R"({"states":[{"name":"A"}],"parameters":[{"name":"P","type":"float"}]})", "type"},
  };
  for (const Bad& b : cases) {
    AnimatorController c;
    std::string err;
    EXPECT_FALSE(ControllerFromJson(nlohmann::json::parse(b.json), c, &err)) << b.json;
    EXPECT_NE(err.find(b.mentions), std::string::npos) << b.json << " -> " << err;
  }
  // Built by hand and handed over: refused, and the animator keeps what it had.
  Animator* a = MakeAnimator();
  AnimatorController broken;
  broken.states.push_back({"X", "", 1, true, 1});
  broken.defaultState = "Y";
  EXPECT_FALSE(a->SetController(broken));
  EXPECT_EQ(a->CurrentState(), "Idle");
}

// ---- legacy clip player ----

AnimationClip ScaleUpClip() {
  AnimationClip c;
  c.name = "Lock_ScaleUp";
  c.length = 0.5f;
  for (ClipProperty p : {ClipProperty::ScaleX, ClipProperty::ScaleY, ClipProperty::ScaleZ})
    c.tracks.push_back({"", p, AnimationCurve::Linear(0, 0, 0.5f, 1)});
  return c;
}

TEST_F(AnimFixture, LegacyDefaultClipRuleAndLengths) {
  GameObject* truck = scene.Create("truck");
  auto* anim = truck->AddComponent<LegacyAnimation>();
  anim->AddClip({"Truck_Idle", 2.0f, WrapMode::Loop, {}});
  anim->AddClip({"Truck_Start", 1.5f, WrapMode::Once, {}});
  EXPECT_FALSE(anim->Play());  // no default clip: nothing to play
  EXPECT_FALSE(anim->isPlaying());
  anim->defaultClip = "Truck_Idle";
  EXPECT_TRUE(anim->Play());
  EXPECT_TRUE(anim->IsPlaying("Truck_Idle"));
  EXPECT_FLOAT_EQ(anim->GetClipLength("Truck_Start"), 1.5f);
  EXPECT_FLOAT_EQ(anim->GetClipLength("Truck_Move"), 0.0f);
  EXPECT_FALSE(anim->Play("Truck_Move"));
  EXPECT_TRUE(anim->IsPlaying("Truck_Idle"));  // an unknown name changes nothing

  // Waiting the clip's length sees it end; a looping clip goes on.
  anim->Play("Truck_Start");
  EXPECT_FALSE(anim->IsPlaying("Truck_Idle"));
  Frames(89);
  EXPECT_TRUE(anim->IsPlaying("Truck_Start"));
  Frames(1);
  EXPECT_FALSE(anim->isPlaying());
  anim->Play("Truck_Idle");
  Frames(300);
  EXPECT_TRUE(anim->IsPlaying("Truck_Idle"));
  EXPECT_EQ(warnings.size(), 1u);  // Truck_Move, once

  // Built with a default clip, a player starts it by itself.
  GameObject* bell = scene.Create("bell");
  auto* ring = bell->AddComponent<LegacyAnimation>();
  ring->AddClip({"Bell_Ring", 0.3f, WrapMode::Once, {}});
  ring->defaultClip = "Bell_Ring";
  Frames(1);
  EXPECT_TRUE(ring->IsPlaying("Bell_Ring"));
}

TEST_F(AnimFixture, LegacyTracksMoveTheLookAndHoldTheLastPose) {
  GameObject* lock = scene.Create("lock");
  GameObject* sign = scene.Create("Sign", lock);
  auto* anim = lock->AddComponent<LegacyAnimation>();
  anim->AddClip(ScaleUpClip());
  AnimationClip wave{"Lock_SignAction", 1.0f, WrapMode::Loop, {}};
  wave.tracks.push_back({"Sign", ClipProperty::RotationY, AnimationCurve::Linear(0, 0, 1, 90)});
  wave.tracks.push_back({"Sign", ClipProperty::PositionY, AnimationCurve::Linear(0, 1, 1, 2)});
  anim->AddClip(wave);

  ASSERT_TRUE(anim->Play("Lock_ScaleUp"));
  EXPECT_FLOAT_EQ(lock->transform()->localScale().x, 0.0f);  // sampled at once
  Frames(15);
  EXPECT_NEAR(lock->transform()->localScale().y, 0.5f, 1e-4f);
  Frames(30);
  EXPECT_FALSE(anim->isPlaying());
  EXPECT_EQ(lock->transform()->localScale(), Vec3(1));

  ASSERT_TRUE(anim->Play("Lock_SignAction"));
  Frames(30);
  EXPECT_NEAR(sign->transform()->localEulerAngles().y, 45.0f, 0.05f);
  EXPECT_NEAR(sign->transform()->localPosition().y, 1.5f, 1e-4f);
  EXPECT_EQ(lock->transform()->localScale(), Vec3(1));  // untracked channels stay
  Frames(15);
  ASSERT_TRUE(anim->Play("Lock_SignAction"));  // restarts
  EXPECT_FLOAT_EQ(anim->time(), 0.0f);
  EXPECT_NEAR(sign->transform()->localPosition().y, 1.0f, 1e-5f);
}

TEST_F(AnimFixture, ClipFromJsonReadsTracks) {
  AnimationClip c;
  std::string err;
  ASSERT_TRUE(ClipFromJson(nlohmann::json::parse(R"({"name":"Chick_Small_Move","length":0.4,"loop":true,
      "tracks":[{"property":"position.y","curve":{"keys":[[0,0],[0.2,0.1],[0.4,0]]}}]})"),
                           c, &err))
      << err;
  EXPECT_EQ(c.name, "Chick_Small_Move");
  EXPECT_EQ(c.wrapMode, WrapMode::Loop);
  ASSERT_EQ(c.tracks.size(), 1u);
  EXPECT_EQ(c.tracks[0].property, ClipProperty::PositionY);
  EXPECT_FLOAT_EQ(c.tracks[0].curve.Evaluate(0.2f), 0.1f);
  EXPECT_FALSE(ClipFromJson(nlohmann::json::parse(R"({"name":"X","tracks":[{"property":"colour.r","curve":{"keys":[]}}]})"),
                            c, &err));
  EXPECT_NE(err.find("colour.r"), std::string::npos);
}

}  // namespace
