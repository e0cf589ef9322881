#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/anim/animator.h"
#include "platform/core/frame_loop.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/model_motion.h"
#include "platform/render/null/null_backend.h"
#include "platform/render/render_system.h"
#include "platform/time/time.h"

using namespace eng;

namespace {

TEST(ModelMotion, StateNamesPickTheMotion) {
  using K = ModelMotion::Kind;
  const std::pair<const char*, K> cases[] = {
      {"Walk", K::Bob},        {"Run_Pickup", K::Bob},   {"Move", K::Bob},      {"Eat", K::Nod},
      {"Cooking", K::Nod},     {"Fertilizer", K::Nod},   {"Lay", K::Squash},    {"Fear", K::Shake},
      {"Stun", K::Shake},      {"Hit", K::Shake},        {"Attack", K::Lunge},  {"Die", K::Tip},
      {"Dance", K::Hop},       {"Play", K::Hop},         {"Idle_A", K::Breathe}, {"Stand_Pickup", K::Breathe},
      {"Idle0", K::Breathe},   {"Disappoint", K::None},  {"", K::None},
  };
  for (const auto& [name, kind] : cases) EXPECT_EQ(ModelMotion::KindOf(name), kind) << name;
}

struct MotionFixture : ::testing::Test {
  Scene scene;
  FrameLoop loop{scene};
  RenderSystem* rs = nullptr;
  Animator* anim = nullptr;
  MeshRenderer* part = nullptr;
  void SetUp() override {
    Time::Reset();
    Scene::SetActive(&scene);
    rs = scene.AddSystem(std::make_unique<RenderSystem>(scene, std::make_unique<NullBackend>()));
    GameObject* cam = scene.Create("cam");
    cam->AddComponent<Camera>();
    cam->transform()->setPosition(Vec3(0, 5, -5));
    cam->transform()->LookAt(Vec3(0));
    GameObject* model = scene.Create("hen");
    model->transform()->setPosition(Vec3(3, 0, 2));
    model->transform()->setEulerAngles(Vec3(0, 90, 0));
    AnimatorController c;
    c.states = {{"Idle_A", "", 2.0f, true}, {"Walk", "", 0.5f, true}, {"Sleep", "", 1.0f, true}};
    anim = model->AddComponent<Animator>();
    anim->SetController(c);
    model->AddComponent<ModelMotion>();
    GameObject* body = scene.Create("body", model);
    body->transform()->setLocalPosition(Vec3(0, 0.5f, 0));
    part = body->AddComponent<MeshRenderer>(MeshShape::Box(Vec3(1)));
  }
  // World position of the part as drawn, over a second of frames.
  void Sample(float& minY, float& maxY, float& maxSide) {
    minY = 1e9f;
    maxY = -1e9f;
    maxSide = 0;
    for (int i = 0; i < 60; ++i) {
      loop.Frame(1.0f / 60, (i + 1) / 60.0);
      Vec3 p(rs->lastFrame().batches.at(0).instances[0].model[3]);
      minY = std::min(minY, p.y);
      maxY = std::max(maxY, p.y);
      maxSide = std::max(maxSide, glm::length(Vec2(p.x - 3, p.z - 2)));
    }
  }
};

TEST_F(MotionFixture, WalkBobsUnknownStaysPut) {
  float lo, hi, side;
  anim->Play("Walk");
  Sample(lo, hi, side);
  EXPECT_GT(hi - lo, 0.05f);
  EXPECT_GE(lo, 0.5f - 0.005f);  // bobs up from the pose (a slight lean aside), never into the ground

  anim->Play("Sleep");
  Sample(lo, hi, side);
  EXPECT_FLOAT_EQ(lo, 0.5f);
  EXPECT_FLOAT_EQ(hi, 0.5f);
  EXPECT_NEAR(side, 0, 1e-5f);

  anim->Play("Attack");  // unknown to this controller: harmless, state stays
  EXPECT_EQ(anim->CurrentState(), "Sleep");
}

TEST_F(MotionFixture, DisablingPutsPartsBackOnTheirPose) {
  anim->Play("Walk");
  for (int i = 0; i < 7; ++i) loop.Frame(1.0f / 60, (i + 1) / 60.0);
  EXPECT_TRUE(part->hasMotion());
  part->gameObject()->transform()->parent()->gameObject()->GetComponent<ModelMotion>()->set_enabled(false);
  EXPECT_FALSE(part->hasMotion());
  loop.Frame(1.0f / 60, 1);
  EXPECT_FLOAT_EQ(Vec3(rs->lastFrame().batches.at(0).instances[0].model[3]).y, 0.5f);
}

// A model puts its parts on its motion entry once, not every frame: a part
// something else took off it (another model sharing it) goes back on, and a
// stop and a start take the parts off and put them back.
TEST_F(MotionFixture, APartTakenOffTheEntryGoesBackOnIt) {
  double now = 0;
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) loop.Frame(1.0f / 60, now += 1.0 / 60);
  };
  anim->Play("Walk");
  frames(3);
  const int32_t entry = part->motionEntry();
  ASSERT_GE(entry, 0);
  part->ClearMotion();
  frames(1);
  EXPECT_EQ(part->motionEntry(), entry);
  EXPECT_EQ(rs->lastFrame().batches.at(0).instances[0].model, part->worldMatrix());
  anim->Play("Sleep");
  frames(2);
  EXPECT_FALSE(part->hasMotion());
  part->set_motion(entry);  // put back by another model: this one takes it off again
  frames(1);
  EXPECT_FALSE(part->hasMotion());
  anim->Play("Walk");
  frames(2);
  EXPECT_EQ(part->motionEntry(), entry);
  const Mat4 drawn = rs->lastFrame().batches.at(0).instances[0].model;
  frames(1);
  EXPECT_NE(rs->lastFrame().batches.at(0).instances[0].model, drawn) << "the entry moves it";
  EXPECT_EQ(rs->lastFrame().batches.at(0).instances[0].model, part->worldMatrix());
}

TEST_F(MotionFixture, EveryPartMovesHoweverManyTheModelHas) {
  // Past the parts kept in place: the rest go on the heap and move the same.
  GameObject* model = part->gameObject()->transform()->parent()->gameObject();
  std::vector<MeshRenderer*> parts{part};
  for (int i = 0; i < 24; ++i) {
    GameObject* limb = scene.Create("limb", i % 2 ? model : parts.back()->gameObject());
    parts.push_back(limb->AddComponent<MeshRenderer>(MeshShape::Box(Vec3(0.2f))));
  }
  anim->Play("Walk");
  for (int i = 0; i < 7; ++i) loop.Frame(1.0f / 60, (i + 1) / 60.0);
  for (size_t i = 0; i < parts.size(); ++i) EXPECT_TRUE(parts[i]->hasMotion()) << i;
  model->GetComponent<ModelMotion>()->set_enabled(false);
  for (size_t i = 0; i < parts.size(); ++i) EXPECT_FALSE(parts[i]->hasMotion()) << i;
}

// Far out of the main camera's view a model's parts keep their last motion (no
// one sees them move), and move again from the first frame back in view.
TEST_F(MotionFixture, AModelFarOutOfViewKeepsItsLastMotion) {
  GameObject* model = part->gameObject()->transform()->parent()->gameObject();
  anim->Play("Walk");
  double now = 0;
  auto frame = [&] { loop.Frame(1.0f / 60, now += 1.0 / 60); };
  auto drawnY = [&] { return part->hasMotion() ? part->motion()[3].y : 0.0f; };
  for (int i = 0; i < 5; ++i) frame();
  ASSERT_TRUE(part->hasMotion());
  model->transform()->setPosition(Vec3(300, 0, 2));  // far to the side
  frame();  // the frame's view was taken before the move
  const Mat4 kept = part->motion();
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_EQ(part->motion(), kept) << "out of view, nothing moves";
  model->transform()->setPosition(Vec3(3, 0, 2));
  std::vector<float> ys;
  for (int i = 0; i < 10; ++i) {
    frame();
    ys.push_back(drawnY());
  }
  EXPECT_NE(*std::min_element(ys.begin(), ys.end()), *std::max_element(ys.begin(), ys.end())) << "back in view, it bobs";
  // Just outside the picture's edge, within the margin, it keeps moving.
  const Vec3 edge(5, 0, 2);
  ASSERT_GT(Camera::main()->WorldToViewportPoint(edge).x, 1.0f) << "off the picture";
  model->transform()->setPosition(edge);
  frame();
  const Mat4 before = part->motion();
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_NE(part->motion(), before);
}

// Whether anything draws is asked once a frame; a scene played after another,
// with the clock reset, must get its own answer on its first frame.
TEST(ModelMotion, EachSceneAfterAClockResetGetsItsOwnDrawingAnswer) {
  const std::vector<std::vector<bool>> orders = {{false, true}, {true, false}, {true, false, true}};
  for (const auto& order : orders)
    for (size_t i = 0; i < order.size(); ++i) {
      const bool draws = order[i];
      Time::Reset();
      Scene scene;
      Scene::SetActive(&scene);
      FrameLoop loop{scene};
      if (draws) scene.AddSystem(std::make_unique<RenderSystem>(scene, std::make_unique<NullBackend>()));
      GameObject* model = scene.Create("hen");
      AnimatorController c;
      c.states = {{"Walk", "", 0.5f, true}};
      Animator* anim = model->AddComponent<Animator>();
      anim->SetController(c);
      anim->Play("Walk");
      model->AddComponent<ModelMotion>();
      MeshRenderer* part = scene.Create("body", model)->AddComponent<MeshRenderer>(MeshShape::Box(Vec3(1)));
      loop.Frame(1.0f / 60, 1.0f / 60);
      EXPECT_EQ(part->hasMotion(), draws) << "scene " << i << " of order " << (&order - orders.data());
      Scene::SetActive(nullptr);
    }
}

}  // namespace
