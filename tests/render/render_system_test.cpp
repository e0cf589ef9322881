/*
 * Runs the render system on a backend without graphics and reads back what it would have drawn. A
 * test builds objects in a scene, steps the frame loop, then checks the counts in stats() and the
 * batches, instances, shadow blobs and particles in lastFrame(). The later tests are about data
 * kept between frames: they change renderers that are already drawn and compare the result with
 * one built from scratch, or with the renderers' own state. Motion entries and the count of
 * registered effects are reached through static calls, so tests free entries or compare counts
 * with a starting value.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_inverse.hpp>

#include <algorithm>

#include "platform/core/frame_loop.h"
#include "platform/core/game_object.h"
#include "platform/fx/particle_effect.h"
#include "platform/render/camera.h"
#include "platform/render/driver_clock.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/null/null_backend.h"
#include "platform/render/render_system.h"
#include "platform/render/screen.h"
#include "platform/time/time.h"

using namespace eng;

namespace {

// The scene owns the render system and rs is a plain pointer into it, good for as long as the
// scene lives. loop is declared after scene because it is built from it.
struct NullRender : ::testing::Test {
  Scene scene;
  FrameLoop loop{scene};
  RenderSystem* rs = nullptr;
  void SetUp() override {
    // The clock is static and would otherwise carry on from the test before.
    Time::Reset();
    Scene::SetActive(&scene);
    Screen::width = 1080;
    Screen::height = 1920;
    rs = scene.AddSystem(std::make_unique<RenderSystem>(scene, std::make_unique<NullBackend>()));
    GameObject* cam = scene.Create("cam");
    cam->AddComponent<Camera>();
    cam->transform()->setPosition(Vec3(0, 10, -10));
    cam->transform()->LookAt(Vec3(0));
  }
  MeshRenderer* Add(const MeshShape& s, const Vec3& pos = Vec3(0, 0.5f, 0), GameObject* parent = nullptr) {
    GameObject* go = scene.Create("r", parent);
    // Set after the parent is known, so pos is a world position even under a parent that has
    // moved. The default height rests a unit box on y = 0.
    go->transform()->setPosition(pos);
    return go->AddComponent<MeshRenderer>(s);
  }
  // The loop takes the step and the absolute time, so the time is the current one plus a sixtieth
  // of a second.
  void Frame() { loop.Frame(1.0f / 60, Time::realtimeSinceStartup + 1.0 / 60); }
};

TEST_F(NullRender, CountsOnlyActiveEnabledRenderers) {
  MeshRenderer* a = Add(MeshShape::Box(Vec3(1)));
  MeshRenderer* b = Add(MeshShape::Box(Vec3(1)));
  GameObject* parent = scene.Create("parent");
  Add(MeshShape::Sphere(0.5f), Vec3(0, 0.5f, 0), parent);
  MeshRenderer* d = Add(MeshShape::Box(Vec3(1)));
  Frame();
  EXPECT_EQ(rs->stats().renderers, 4);

  b->set_enabled(false);
  parent->SetActive(false);  // hides its child renderer
  scene.Destroy(d->gameObject());  // still drawn this frame, gone after it
  Frame();
  // Left are a and the destroyed d; b is disabled and the sphere is hidden by its parent.
  EXPECT_EQ(rs->stats().renderers, 2);
  Frame();
  EXPECT_EQ(rs->stats().renderers, 1);

  b->set_enabled(true);
  parent->SetActive(true);
  Frame();
  // a, b and the sphere: turning things back on brings them back, while d stays gone.
  EXPECT_EQ(rs->stats().renderers, 3);
  (void)a;
}

TEST_F(NullRender, AFarmOfPrimitivesCostsAFewDrawCalls) {
  // Many renderers of a few shapes share one instanced draw per unit mesh.
  for (int i = 0; i < 2000; ++i) {
    // A grid 50 wide and 40 deep: renderer 123 stands at x = 23, z = 2.
    float x = static_cast<float>(i % 50), z = static_cast<float>(i / 50);
    // Boxes and cylinders vary in size and still share a batch per shape, because size travels in
    // the instance's matrix and not in the mesh.
    switch (i % 4) {
      case 0: Add(MeshShape::Box(Vec3(0.5f + 0.01f * (i % 7))), Vec3(x, 0.5f, z)); break;
      case 1: Add(MeshShape::Sphere(0.3f), Vec3(x, 0.3f, z)); break;
      case 2: Add(MeshShape::Cylinder(0.2f, 1 + 0.1f * (i % 5)), Vec3(x, 0.5f, z)); break;
      default: Add(MeshShape::Capsule(0.3f, 1.2f), Vec3(x, 0.6f, z)); break;
    }
  }
  Frame();
  EXPECT_EQ(rs->stats().renderers, 2000);
  EXPECT_EQ(rs->stats().batches, 4);
  // Six calls for 2000 renderers. The two for shadows do not grow with the number of blobs.
  EXPECT_EQ(rs->stats().drawCalls, 4 + 2);  // batches + shadow mask + darkening
  EXPECT_EQ(rs->stats().shadowBlobs, 2000);
}

TEST_F(NullRender, InstancesCarryPoseColourAndArc) {
  MeshRenderer* ring = Add(MeshShape::Ring(0.6f, 1.0f), Vec3(2, 0, 3));
  ring->material().set_color(Color(1, 0.5f, 0));
  // The arc is a material value and ends up in params.x, so rings with different arcs need no mesh
  // of their own.
  ring->material().SetFloat("_Arc2", 0.3f);
  MeshRenderer* box = Add(MeshShape::Box(Vec3(2, 1, 1)), Vec3(-1, 0.5f, 0));
  box->set_offset(Vec3(0, 1, 0));
  Frame();
  const RenderFrame& f = rs->lastFrame();
  ASSERT_EQ(f.batches.size(), 2u);
  for (const RenderBatch& b : f.batches) {
    ASSERT_EQ(b.count, 1u);
    const InstanceData& in = b.instances[0];
    if (b.key.kind == MeshKind::Ring) {
      EXPECT_FLOAT_EQ(in.params.x, 0.3f);
      // The hole as a share of the outer radius, 0.6 / 1.0, which need only hold to one part in
      // 256.
      EXPECT_NEAR(in.params.y, 0.6f, 1.0f / 256);
      EXPECT_EQ(in.color, Vec4(1, 0.5f, 0, 1));
      EXPECT_EQ(Vec3(in.model[3]), Vec3(2, 0, 3));
      // The length of a matrix column is the scale on that axis; here it is 2 * 1.0.
      EXPECT_NEAR(glm::length(Vec3(in.model[0])), 2.0f, 1e-5f);  // outer diameter
    } else {
      // The offset is added to the object's position: 0.5 + 1 = 1.5.
      EXPECT_EQ(Vec3(in.model[3]), Vec3(-1, 1.5f, 0));
      EXPECT_NEAR(glm::length(Vec3(in.model[0])), 2.0f, 1e-5f);
    }
  }
  // Flat things cast no blob; the box casts one.
  EXPECT_EQ(f.blobs.size(), 1u);

  // A moved object is drawn where it is now.
  box->transform()->setPosition(Vec3(5, 0.5f, 5));
  Frame();
  const auto& batches = rs->lastFrame().batches;
  // Searched by kind, so the test does not depend on the order of the batches.
  auto boxes = std::find_if(batches.begin(), batches.end(), [](const RenderBatch& b) { return b.key.kind == MeshKind::Box; });
  ASSERT_NE(boxes, batches.end());
  EXPECT_EQ(Vec3(boxes->instances[0].model[3]), Vec3(5, 1.5f, 5));
}

TEST_F(NullRender, ShadowFlagsAndHeightShapeTheBlobs) {
  MeshRenderer* low = Add(MeshShape::Box(Vec3(1)), Vec3(0, 0.5f, 0));
  MeshRenderer* high = Add(MeshShape::Box(Vec3(1)), Vec3(3, 3.0f, 0));
  MeshRenderer* gone = Add(MeshShape::Box(Vec3(1)), Vec3(6, 20.0f, 0));  // far above: no shadow
  MeshRenderer* noCast = Add(MeshShape::Box(Vec3(1)), Vec3(9, 0.5f, 0));
  noCast->set_castShadows(false);
  MeshRenderer* noReceive = Add(MeshShape::Box(Vec3(1)), Vec3(12, 0.5f, 0));
  noReceive->set_receiveShadows(false);
  Frame();
  const RenderFrame& f = rs->lastFrame();
  // Five boxes, less the one too high and the one that casts none. Not receiving shadows does not
  // stop a box from casting its own.
  ASSERT_EQ(f.blobs.size(), 3u);  // low, high, noReceive
  // Starting from 0 makes a blob that is not found fail the checks below.
  float lowDark = 0, highDark = 0;
  for (const ShadowBlob& b : f.blobs) {
    // Blobs carry no link to their renderer, so they are told apart by x; centre.z holds how dark
    // they are.
    if (std::fabs(b.centre.x - 0) < 1.5f) lowDark = b.centre.z;
    if (std::fabs(b.centre.x - 3) < 2.0f) highDark = b.centre.z;
  }
  EXPECT_GT(lowDark, highDark);
  EXPECT_GT(highDark, 0);
  // Receivers and non-receivers are drawn in separate batches.
  EXPECT_EQ(f.batches.size(), 2u);
  (void)low;
  (void)high;
  (void)gone;
}

TEST_F(NullRender, BlobsFollowTheFootprint) {
  struct Case {
    MeshShape shape;
    Vec3 euler;
    Vec2 longAxis;  // expected direction of the long half-axis
    float longHalf, shortHalf;  // footprint half-extents before the shadow scale
  };
  // The box is 4 by 1 on the ground, so its halves are 2 and 0.5, and a quarter turn about y swaps
  // x for z. The cylinder tipped about z lies along x, with half its height, 1.5, as the long half
  // and its radius as the short one.
  const Case cases[] = {
      {MeshShape::Box(Vec3(4, 1, 1)), Vec3(0), Vec2(1, 0), 2.0f, 0.5f},
      {MeshShape::Box(Vec3(4, 1, 1)), Vec3(0, 90, 0), Vec2(0, 1), 2.0f, 0.5f},
      {MeshShape::Cylinder(0.5f, 3.0f), Vec3(0, 0, 90), Vec2(1, 0), 1.5f, 0.5f},  // lying on its side
  };
  const float k = rs->settings().shadowScale;
  for (const Case& c : cases) {
    MeshRenderer* r = Add(c.shape, Vec3(0, 0.5f, 0));
    r->transform()->setEulerAngles(c.euler);
    Frame();
    ASSERT_EQ(rs->lastFrame().blobs.size(), 1u);
    // Two half-axes on the ground packed in one vector: x and y hold the first, the long one, z
    // and w the second.
    const Vec4& ax = rs->lastFrame().blobs[0].axes;
    Vec2 a(ax.x, ax.y), b(ax.z, ax.w);
    EXPECT_NEAR(glm::length(a), c.longHalf * k, 0.02f);
    EXPECT_NEAR(glm::length(b), c.shortHalf * k, 0.02f);
    // An axis may point either way along its line, hence the absolute value.
    EXPECT_NEAR(std::fabs(glm::dot(glm::normalize(a), c.longAxis)), 1.0f, 1e-3f);
    EXPECT_NEAR(glm::dot(a, b), 0.0f, 1e-4f);
    // Destroy would leave the object drawn for one more frame, and the next case expects a single
    // blob.
    scene.DestroyImmediate(r->gameObject());
  }
  // A round footprint has no long axis, only two equal halves.
  MeshRenderer* ball = Add(MeshShape::Sphere(0.8f), Vec3(0, 0.5f, 0));
  Frame();
  ASSERT_EQ(rs->lastFrame().blobs.size(), 1u);
  const Vec4& ax = rs->lastFrame().blobs[0].axes;
  EXPECT_NEAR(glm::length(Vec2(ax.x, ax.y)), 0.8f * k, 0.02f);
  EXPECT_NEAR(glm::length(Vec2(ax.z, ax.w)), 0.8f * k, 0.02f);
  EXPECT_NEAR(glm::dot(Vec2(ax.x, ax.y), Vec2(ax.z, ax.w)), 0.0f, 1e-4f);
  scene.DestroyImmediate(ball->gameObject());
  // Tiny parts leave no speck.
  Add(MeshShape::Sphere(0.05f), Vec3(0, 1.5f, 0));
  Frame();
  EXPECT_TRUE(rs->lastFrame().blobs.empty());
}

TEST_F(NullRender, LiveParticleEffectsDrawAsOneBurst) {
  GameObject* fx = scene.Create("fx");
  fx->transform()->setPosition(Vec3(1, 2, 3));
  auto* e = fx->AddComponent<ParticleEffect>();
  e->count = 10;
  e->duration = 0.5f;
  // A pooled effect: built hidden, shown later.
  GameObject* pooled = scene.Create("pooled");
  pooled->SetActive(false);
  pooled->AddComponent<ParticleEffect>()->count = 5;
  Frame();
  // Just the visible effect's 10; the pooled one adds its 5 after it is shown.
  EXPECT_EQ(rs->stats().particles, 10);
  EXPECT_EQ(rs->stats().drawCalls, 1);  // only the burst
  const RenderFrame& f = rs->lastFrame();
  ASSERT_EQ(f.particles.count, 10u);
  // The first particle is near the effect's own position, so the burst starts at the object and
  // not at the origin.
  EXPECT_LT(glm::length(Vec3(f.particles.instances[0].model[3]) - Vec3(1, 2, 3)), 1.0f);

  pooled->SetActive(true);
  Frame();
  EXPECT_EQ(rs->stats().particles, 15);
  // 70 frames are about 1.17 s, well past the 0.5 s of the first effect; the pooled one keeps its
  // default duration.
  for (int i = 0; i < 70; ++i) Frame();  // both bursts are over
  EXPECT_EQ(rs->stats().particles, 0);
  // With no particles left there is no empty draw call either.
  EXPECT_EQ(rs->stats().drawCalls, 0);
}

TEST_F(NullRender, AnEffectIsDrawnFromTheNextFrameUntilItsObjectGoes) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, since the lambdas below capture nothing.
    void (*remove)(Scene&, ParticleEffect*);
    int frames;  // a destroyed object is still drawn in the frame that removes it
  };
  const Case cases[] = {
      {"object deactivated", [](Scene&, ParticleEffect* e) { e->gameObject()->SetActive(false); }, 1},
      {"effect disabled", [](Scene&, ParticleEffect* e) { e->set_enabled(false); }, 1},
      {"object destroyed", [](Scene& s, ParticleEffect* e) { s.Destroy(e->gameObject()); }, 2},
      {"effect destroyed", [](Scene& s, ParticleEffect* e) { s.Destroy(e); }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* host = scene.Create("host");
    // The reference tests false once its object is gone, so the clean-up at the end of the loop
    // can tell whether there is still a host to destroy.
    Ref<GameObject> hostRef(host);  // the destroy cases free it
    Frame();
    Frame();  // the object is old news by now
    // The count is static and may include effects from elsewhere, so the checks are made against
    // this starting value.
    const size_t before = RenderSystem::registeredEffectCount();
    auto* e = host->AddComponent<ParticleEffect>();
    e->count = 7;
    // Long enough that the particles cannot run out by age in the few frames of a case; if they
    // vanish, it is because of the removal.
    e->duration = 5.0f;
    Frame();
    EXPECT_EQ(rs->stats().particles, 7);
    EXPECT_EQ(RenderSystem::registeredEffectCount(), before + 1);

    c.remove(scene, e);
    for (int i = 0; i < c.frames; ++i) Frame();
    EXPECT_EQ(rs->stats().particles, 0);
    EXPECT_EQ(RenderSystem::registeredEffectCount(), before);
    if (hostRef) scene.Destroy(hostRef.get());
    // Lets the pending destroy take effect before the next case reads its starting count.
    Frame();
  }
}

// What the frame holds of one renderer: its batch's flags, its instance, its blob.
struct Drawn {
  MeshKind kind{};
  bool receive = false, transparent = false;
  InstanceData instance{};
  std::vector<ShadowBlob> blobs;
  // Compares exactly, without tolerance: a kept instance must come out bit for bit like a fresh
  // one. Blobs are compared in order.
  bool operator==(const Drawn& o) const {
    if (kind != o.kind || receive != o.receive || transparent != o.transparent || instance.model != o.instance.model ||
        instance.color != o.instance.color || instance.params != o.instance.params || blobs.size() != o.blobs.size())
      return false;
    for (size_t i = 0; i < blobs.size(); ++i)
      if (blobs[i].centre != o.blobs[i].centre || blobs[i].axes != o.blobs[i].axes) return false;
    return true;
  }
};

// Expects one renderer in the whole frame, so the blobs can be taken as its own. On any other
// count it records a failure and returns an empty value, which keeps the caller from indexing a
// batch that is not there.
Drawn OnlyRenderer(const RenderFrame& f) {
  Drawn d;
  EXPECT_EQ(f.batches.size(), 1u);
  if (f.batches.size() != 1 || f.batches[0].count != 1) return d;
  d.kind = f.batches[0].key.kind;
  d.receive = f.batches[0].receiveShadows;
  d.transparent = f.batches[0].transparent;
  d.instance = f.batches[0].instances[0];
  // Copied out, because the caller compares this with later frames.
  d.blobs.assign(f.blobs.begin(), f.blobs.end());
  return d;
}

TEST_F(NullRender, AKeptInstanceFollowsEverythingItIsBuiltFrom) {
  // Each change, made to a renderer already drawn, must give what a renderer
  // built with the change from the start gives.
  using Change = void (*)(MeshRenderer&, GameObject& parent, RenderSettings&);
  // Each change is applied twice in the same form: once to a renderer already on screen and once
  // to a new one before its first frame.
  struct Case {
    const char* name;
    MeshShape shape;
    Change change;
  };
  const Case cases[] = {
      {"colour", MeshShape::Box(Vec3(1)),
       [](MeshRenderer& r, GameObject&, RenderSettings&) { r.material().set_color(Color(0.2f, 0.8f, 0.1f)); }},
      {"see-through", MeshShape::Box(Vec3(1)),
       [](MeshRenderer& r, GameObject&, RenderSettings&) { r.material().set_color(Color(1, 1, 1, 0.5f)); }},
      {"ring arc", MeshShape::Ring(0.5f, 1.0f),
       [](MeshRenderer& r, GameObject&, RenderSettings&) { r.material().SetFloat(Material::kArc, 0.25f); }},
      {"casts none", MeshShape::Box(Vec3(1)),
       [](MeshRenderer& r, GameObject&, RenderSettings&) { r.set_castShadows(false); }},
      {"receives none", MeshShape::Box(Vec3(1)),
       [](MeshRenderer& r, GameObject&, RenderSettings&) { r.set_receiveShadows(false); }},
      {"shape", MeshShape::Box(Vec3(1)),
       [](MeshRenderer& r, GameObject&, RenderSettings&) { r.set_shape(MeshShape::Capsule(0.4f, 2.0f)); }},
      {"offset", MeshShape::Box(Vec3(1)),
       [](MeshRenderer& r, GameObject&, RenderSettings&) { r.set_offset(Vec3(0, 1, 0)); }},
      {"motion", MeshShape::Box(Vec3(1)),
       [](MeshRenderer& r, GameObject&, RenderSettings&) {
         const int32_t e = RenderSystem::NewMotion();
         RenderSystem::SetMotion(e, glm::scale(Mat4(1.0f), Vec3(1, 2, 1)));
         r.set_motion(e);
       }},
      {"parent moved", MeshShape::Box(Vec3(1)),
       [](MeshRenderer&, GameObject& p, RenderSettings&) { p.transform()->setPosition(Vec3(3, 1, 2)); }},
      {"parent turned", MeshShape::Box(Vec3(3, 1, 1)),
       [](MeshRenderer&, GameObject& p, RenderSettings&) { p.transform()->setEulerAngles(Vec3(0, 40, 0)); }},
      {"shadow strength", MeshShape::Box(Vec3(1)),
       [](MeshRenderer&, GameObject&, RenderSettings& s) { s.shadowStrength = 0.9f; }},
      {"light", MeshShape::Box(Vec3(1)),
       [](MeshRenderer&, GameObject&, RenderSettings& s) { s.lightDirection = Vec3(-1, -1, 0); }},
      {"ground", MeshShape::Box(Vec3(1)), [](MeshRenderer&, GameObject&, RenderSettings& s) { s.groundHeight = 0.3f; }},
      {"shadows off", MeshShape::Box(Vec3(1)),
       [](MeshRenderer&, GameObject&, RenderSettings& s) { s.shadowStrength = 0; }},
  };
  // Some changes are made to the settings, which outlive the renderers, so they are put back after
  // each use.
  const RenderSettings original = rs->settings();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto build = [&] {
      GameObject* parent = scene.Create("parent");
      parent->transform()->setPosition(Vec3(0, 0.5f, 0));
      return Add(c.shape, Vec3(0, 0.5f, 0), parent);
    };
    MeshRenderer* kept = build();
    // Two frames, so that the renderer is no longer new when the change comes and has to be
    // noticed as changed.
    Frame();
    Frame();
    const Drawn before = OnlyRenderer(rs->lastFrame());
    c.change(*kept, *kept->transform()->parent()->gameObject(), rs->settings());
    Frame();
    const Drawn changed = OnlyRenderer(rs->lastFrame());
    // A change that shows nowhere would make the comparison below pass without proving anything.
    EXPECT_FALSE(changed == before);
    scene.DestroyImmediate(kept->transform()->parent()->gameObject());
    rs->settings() = original;
    // An empty frame with the original settings separates the two halves, so nothing of the first
    // renderer is left when the fresh one arrives.
    Frame();

    MeshRenderer* fresh = build();
    // Changed before any frame has seen it, so its first build already includes the change.
    c.change(*fresh, *fresh->transform()->parent()->gameObject(), rs->settings());
    Frame();
    EXPECT_TRUE(OnlyRenderer(rs->lastFrame()) == changed);
    scene.DestroyImmediate(fresh->transform()->parent()->gameObject());
    rs->settings() = original;
  }
}

// Kept instances and blobs sit at fixed places in their lists and move when
// another leaves, and only renderers whose transforms said they moved are
// looked at: after any mix of changes, moves through a parent, re-parents,
// moves while nothing draws, arrivals and departures the frame must hold
// exactly what the live renderers give when built afresh; models' motion
// entries change, are taken up and left, and freed entries are handed out again.
TEST_F(NullRender, KeptListsMatchTheLiveRenderersThroughArrivalsAndDepartures) {
  // One drawn instance in a form that can be sorted. Batches promise no order, so both the frame
  // and the expected list are sorted before they are compared.
  struct Seen {
    MeshKind kind;
    bool transparent;
    Mat4 model;
    Vec4 color;
    bool operator<(const Seen& o) const {
      if (kind != o.kind) return kind < o.kind;
      if (transparent != o.transparent) return transparent < o.transparent;
      for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
          if (model[c][r] != o.model[c][r]) return model[c][r] < o.model[c][r];
      for (int i = 0; i < 4; ++i)
        if (color[i] != o.color[i]) return color[i] < o.color[i];
      return false;
    }
    // Equal when neither sorts before the other, so the list of compared fields is kept in one
    // place.
    bool operator==(const Seen& o) const { return !(*this < o) && !(o < *this); }
  };
  auto inFrame = [&] {
    std::vector<Seen> v;
    for (const RenderBatch& b : rs->lastFrame().batches)
      for (uint32_t i = 0; i < b.count; ++i) {
        v.push_back(Seen{b.key.kind, b.transparent, b.instances[i].model, b.instances[i].color});
        // Bounds sit in a list parallel to the instances. When an instance moves to another place
        // its bounds must move too, which this catches.
        EXPECT_EQ(b.bounds[i], BoundsOf(b.instances[i]));
      }
    std::sort(v.begin(), v.end());
    return v;
  };
  auto blobs = [&] {
    std::vector<std::pair<Vec4, Vec4>> v;
    for (const ShadowBlob& b : rs->lastFrame().blobs) v.emplace_back(b.centre, b.axes);
    // Sorted by centre and then by axes, since blobs change places when others leave.
    std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) {
      for (int i = 0; i < 4; ++i)
        if (a.first[i] != b.first[i]) return a.first[i] < b.first[i];
      for (int i = 0; i < 4; ++i)
        if (a.second[i] != b.second[i]) return a.second[i] < b.second[i];
      return false;
    });
    return v;
  };
  // References, because renderers are destroyed along the way: an entry then reads as null instead
  // of dangling. Entries are not removed, so the list only grows.
  std::vector<Ref<MeshRenderer>> all;
  const MeshShape shapes[] = {MeshShape::Box(Vec3(1)), MeshShape::Sphere(0.6f), MeshShape::Cylinder(0.4f, 1.0f)};
  uint32_t seed = 12345;
  auto next = [&](uint32_t n) {
    // A simple generator with a fixed seed, so a failing step can be run again. The low 8 bits are
    // dropped because in this kind of generator they repeat after a short cycle.
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  // Holders, one inside another: a renderer also moves when they do.
  GameObject* holders[2] = {scene.Create("holder"), nullptr};
  holders[1] = scene.Create("inner", holders[0]);
  // One time in three the height is 30, higher than the 20 that gave no blob in the shadow test,
  // so moves also make blobs come and go.
  auto place = [&] { return Vec3(static_cast<float>(next(9)), next(3) ? 0.5f : 30.0f, 0); };
  // Motion entries, as models share them among their parts.
  int32_t motions[3] = {RenderSystem::NewMotion(), RenderSystem::NewMotion(), RenderSystem::NewMotion()};
  auto someMotion = [&] {
    // From 0, which is no motion at all, to 7: lifted by 0.7, turned by 77 degrees and stretched
    // to 1.35. The stretch applies first, then the turn, then the lift.
    const float a = static_cast<float>(next(8));
    return glm::translate(Mat4(1.0f), Vec3(0, 0.1f * a, 0)) * glm::mat4_cast(math::AngleAxis(11.0f * a, Vec3(0, 0, 1))) *
           glm::scale(Mat4(1.0f), Vec3(1, 1 + 0.05f * a, 1));
  };
  // Every fourth renderer gets a holder: numbers 0 and 8 the outer one, number 4 the inner one.
  for (int i = 0; i < 12; ++i)
    all.emplace_back(Add(shapes[i % 3], Vec3(static_cast<float>(i), 0.5f, 0), i % 4 ? nullptr : holders[i % 8 / 4]));
  for (int step = 0; step < 150; ++step) {
    SCOPED_TRACE(step);
    // Three changes between two frames, so that several can hit the same renderer or the same
    // place in a list before the system looks.
    for (int k = 0; k < 3; ++k) {
      MeshRenderer* r = all[next(static_cast<uint32_t>(all.size()))].get();
      // A destroyed renderer picks 7, which has no case of its own and falls to the default, so a
      // new one is added and r is not used. The other cases may rely on r.
      switch (r ? next(17) : 7) {
        case 0: r->set_enabled(!r->enabled()); break;
        case 1: r->gameObject()->SetActive(!r->gameObject()->activeSelf()); break;
        case 2: r->transform()->setPosition(place()); break;
        // Half of the colours have alpha 0.5, which moves the renderer between the opaque and the
        // transparent batches.
        case 3: r->material().set_color(Color(0.1f * static_cast<float>(next(10)), 0.2f, 0.1f, next(2) ? 1.0f : 0.5f)); break;
        case 4: r->set_shape(shapes[next(3)]); break;
        case 5: r->set_castShadows(!r->castShadows()); break;
        case 6: scene.DestroyImmediate(r->gameObject()); break;
        // Moving the outer holder also moves the inner one and what hangs below it, two levels
        // down.
        case 8: holders[next(2)]->transform()->setPosition(Vec3(static_cast<float>(next(5)), 0, static_cast<float>(next(5)))); break;
        case 9: {
          Transform* to = next(3) ? holders[next(2)]->transform() : nullptr;
          r->transform()->SetParent(to, next(2) == 0);
          break;
        }
        case 10:
          // Moved in a frame nothing draws.
          rs->settings().collect = false;
          Frame();
          r->transform()->setPosition(place());
          rs->settings().collect = true;
          break;
        case 11:
          // Every other one recoloured, then this one leaves: the last's change
          // moves to its new place.
          for (const Ref<MeshRenderer>& ref : all)
            if (MeshRenderer* q = ref.get(); q && q != r) q->material().set_color(Color(0.1f * static_cast<float>(next(10)), 0.6f, 0.3f));
          r->set_enabled(!r->enabled());
          break;
        case 12: all.emplace_back(r->gameObject()->AddComponent<MeshRenderer>(shapes[next(3)])); break;  // one transform, two renderers
        case 13: r->set_motion(motions[next(3)]); break;
        case 14: r->ClearMotion(); break;
        case 15: RenderSystem::SetMotion(motions[next(3)], someMotion()); break;
        case 16: {
          // A model goes (its parts leave the entry first) and the next one
          // takes its entry.
          const uint32_t k = next(3);
          for (const Ref<MeshRenderer>& ref : all)
            if (MeshRenderer* q = ref.get(); q && q->motionEntry() == motions[k]) q->ClearMotion();
          RenderSystem::FreeMotion(motions[k]);
          motions[k] = RenderSystem::NewMotion();
          RenderSystem::SetMotion(motions[k], someMotion());
          r->set_motion(motions[k]);
          break;
        }
        default:
          all.emplace_back(Add(shapes[next(3)], Vec3(static_cast<float>(next(9)), 0.5f, 1), next(2) ? holders[next(2)] : nullptr));
          break;
      }
    }
    Frame();
    // The expected list is read from the renderers themselves and not from anything the system
    // keeps.
    std::vector<Seen> want;
    for (const Ref<MeshRenderer>& ref : all)
      if (MeshRenderer* r = ref.get(); r && r->isActiveAndEnabled()) {
        const Color& c = r->material().color();
        // The same rule the frame must follow: alpha below 0.999 counts as see-through, so 0.5
        // does and 1 does not.
        want.push_back(Seen{r->shape().kind, c.a < 0.999f, r->worldMatrix(), Vec4(c.r, c.g, c.b, c.a)});
      }
    std::sort(want.begin(), want.end());
    // Stops at the first step that differs, since the steps after it start from a state that is
    // already wrong.
    ASSERT_TRUE(inFrame() == want);
    // The blobs kept against the blobs of everything built again (a new epoch).
    const auto kept = blobs();
    // Every blob depends on the strength, so changing it and changing it back builds them all
    // twice and ends at the starting setting.
    rs->settings().shadowStrength += 0.25f;
    Frame();
    rs->settings().shadowStrength -= 0.25f;
    Frame();
    ASSERT_TRUE(blobs() == kept);
    // No blob outlives its renderer's place in the list.
    std::vector<MeshRenderer*> casting;
    // Remembers who was casting, so that the flag is given back to exactly those and the last
    // comparison is fair.
    for (const Ref<MeshRenderer>& ref : all)
      if (MeshRenderer* r = ref.get(); r && r->castShadows()) casting.push_back(r);
    for (MeshRenderer* r : casting) r->set_castShadows(false);
    Frame();
    // With nobody casting, any blob still listed would belong to a renderer that has left its
    // place.
    ASSERT_TRUE(rs->lastFrame().blobs.empty());
    for (MeshRenderer* r : casting) r->set_castShadows(true);
    Frame();
    ASSERT_TRUE(blobs() == kept);
  }
  for (int32_t e : motions) RenderSystem::FreeMotion(e);
}

// A model's motion entry moves its parts' kept instances, bounds and blobs
// without building them again: what is drawn is the motion times the part's
// pose, as the part's own product gave it.
TEST_F(NullRender, AMotionEntryMovesItsPartsWithoutBuildingThemAgain) {
  GameObject* model = scene.Create("model");
  model->transform()->setPosition(Vec3(2, 0, 1));
  model->transform()->setEulerAngles(Vec3(0, 30, 0));
  // Different kinds, so each part has a batch to itself and can be found again by its kind.
  MeshRenderer* parts[2] = {Add(MeshShape::Box(Vec3(1, 0.5f, 2)), Vec3(2, 0.5f, 1), model),
                            Add(MeshShape::Sphere(0.4f), Vec3(2, 1.2f, 1.3f), model)};
  parts[1]->set_offset(Vec3(0, 0.1f, 0.2f));
  const int32_t e = RenderSystem::NewMotion();
  for (MeshRenderer* r : parts) r->set_motion(e);
  // The first frame builds both parts; from here on a change of the entry alone must not build
  // them again.
  Frame();
  auto drawnOf = [&](const MeshRenderer& r) {
    for (const RenderBatch& b : rs->lastFrame().batches)
      if (b.key.kind == r.shape().kind && b.count == 1) {
        EXPECT_EQ(b.bounds[0], BoundsOf(b.instances[0]));
        return b.instances[0].model;
      }
    // A missing part is reported here, and the zero matrix returned then fails the caller's
    // comparison instead of ending the run.
    ADD_FAILURE() << "not drawn";
    return Mat4(0.0f);
  };
  auto blobs = [&] { return std::vector<ShadowBlob>(rs->lastFrame().blobs.begin(), rs->lastFrame().blobs.end()); };
  auto same = [](const std::vector<ShadowBlob>& a, const std::vector<ShadowBlob>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i].centre != b[i].centre || a[i].axes != b[i].axes) return false;
    return true;
  };
  // Read once: the model stands still for the whole loop below.
  const Mat4 root = model->transform()->localToWorldMatrix();
  // A nod, a squash and a dying model's tip: the parts leave their spheres.
  const Mat4 poses[] = {glm::mat4_cast(math::AngleAxis(14.0f, Vec3(1, 0, 0))),
                        glm::scale(Mat4(1.0f), Vec3(1.1f, 0.82f, 1.1f)),
                        glm::mat4_cast(math::AngleAxis(90.0f, Vec3(0, 0, 1)))};
  for (const Mat4& pose : poses) {
    // Takes a world point into the model's space, applies the pose there and brings it back, so
    // the parts turn about the model and not about the world's origin. The model's own position
    // (2, 0, 1) becomes 0, stays 0 under these poses and returns to (2, 0, 1).
    const Mat4 c = root * pose * glm::affineInverse(root);
    RenderSystem::SetMotion(e, c);
    Frame();
    // Right matrices alone would not show how they were made; the two counts prove that both parts
    // were moved and neither was rebuilt.
    EXPECT_EQ(rs->stats().rebuilt, 0);
    EXPECT_EQ(rs->stats().movedByMotion, 2);
    for (MeshRenderer* r : parts) {
      const Mat4 drawn = drawnOf(*r);
      EXPECT_EQ(drawn, r->worldMatrix());
      // Read from right to left: the unit mesh is sized, offset, placed in the world and then
      // moved. The small tolerance is for products grouped in another order than the system's.
      const Mat4 product = c * r->transform()->localToWorldMatrix() * glm::translate(Mat4(1.0f), r->offset()) *
                           glm::scale(Mat4(1.0f), UnitScaleOf(r->shape()));
      for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) EXPECT_NEAR(drawn[col][row], product[col][row], 1e-5f) << col << row;
    }
    // The blobs moved with them, as building them afresh gives.
    const auto moved = blobs();
    // Two empty lists would compare equal, so there must be blobs to compare.
    EXPECT_FALSE(moved.empty());
    rs->settings().shadowStrength += 0.25f;
    Frame();
    rs->settings().shadowStrength -= 0.25f;
    Frame();
    EXPECT_TRUE(same(blobs(), moved));
  }
  // Moved and walked in one frame: built once, from both.
  RenderSystem::SetMotion(e, Mat4(1.0f));
  model->transform()->setPosition(Vec3(-1, 0, 3));
  Frame();
  // Each part has two reasons to change but counts as rebuilt alone; moving it as well would apply
  // the motion to a result that already has it.
  EXPECT_EQ(rs->stats().rebuilt, 2);
  EXPECT_EQ(rs->stats().movedByMotion, 0);
  // The entry is back to the identity, so the parts are drawn at their plain pose.
  for (MeshRenderer* r : parts) EXPECT_EQ(drawnOf(*r), r->poseWorld());
  // Off the entry: an entry's later change moves nothing.
  for (MeshRenderer* r : parts) r->ClearMotion();
  // Uses up the change made by leaving the entry, so that the next frame shows the effect of
  // SetMotion by itself.
  Frame();
  RenderSystem::SetMotion(e, glm::scale(Mat4(1.0f), Vec3(2)));
  Frame();
  EXPECT_EQ(rs->stats().movedByMotion, 0);
  for (MeshRenderer* r : parts) EXPECT_EQ(drawnOf(*r), r->poseWorld());
  RenderSystem::FreeMotion(e);
}

// Spins until the thread has used `ns` of CPU time.
void Spin(int64_t ns) {
  const int64_t until = DriverClock::Now() + ns;
  while (DriverClock::Now() < until) {
  }
}

TEST(DriverClock, CountsOnlyInsideItsScopesAndOnlyWhileOn) {
  constexpr int64_t kMs = 1000000;
  const int64_t t0 = DriverClock::totalNs();
  {
    // The clock has not been switched on yet, so the time spent in this scope must leave the total
    // as it was.
    DriverClock::Scope off;
    Spin(kMs);
  }
  EXPECT_EQ(DriverClock::totalNs(), t0);

  DriverClock::SetEnabled(true);
  // Taken just before the scope, so the span measured from here covers both spins.
  const int64_t c0 = DriverClock::Now();
  {
    DriverClock::Scope on;
    Spin(kMs);
  }
  Spin(kMs);  // outside: ours
  const int64_t inside = DriverClock::totalNs() - t0, all = DriverClock::Now() - c0;
  // The switch is static: turned off before the checks so that it does not stay on for other
  // tests.
  DriverClock::SetEnabled(false);
  EXPECT_GE(inside, kMs);
  // The second spin took at least 1 ms outside the scope, so the scope may hold no more than the
  // rest: of 2.1 ms in total, at most 1.1.
  EXPECT_LE(inside, all - kMs);
}

TEST_F(NullRender, OverlaysNeverRunWithoutGl) {
  int calls = 0;
  rs->AddOverlay([&](const OverlayContext&) { ++calls; });
  Frame();
  EXPECT_EQ(calls, 0);
  // Without graphics there is no picture to save, and the call reports that by returning false.
  EXPECT_FALSE(rs->SaveScreenshot("/nonexistent/never.png"));
}

TEST_F(NullRender, NoCameraDrawsNothing) {
  Add(MeshShape::Box(Vec3(1)));
  // This is the fixture's single camera, so disabling it leaves the scene without a view.
  Camera::main()->set_enabled(false);
  Frame();
  EXPECT_EQ(rs->stats().drawCalls, 0);
  // The box is active and enabled, yet without a camera it is not even collected into a batch.
  EXPECT_TRUE(rs->lastFrame().batches.empty());
}

}  // namespace
