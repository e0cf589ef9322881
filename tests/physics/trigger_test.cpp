#include <functional>

#include "physics_fixture.h"

namespace physics_test {
namespace {

int Count(const Lines& l, const std::string& s) { return static_cast<int>(std::count(l.begin(), l.end(), s)); }

// Runs a callback on contact, for the tests that change the world from inside one.
class OnEnter : public Component {
 public:
  std::function<void(Collider&)> fn;
  void OnTriggerEnter(Collider& other) override {
    if (fn) fn(other);
  }
};

using Triggers = PhysicsFixture;

TEST_F(Triggers, ScriptMovedColliderEntersAndExitsOncePerEpisode) {
  Box("zone", {0, 0, 0}, {2, 2, 2}, true);
  SphereCollider* m = Ball("mover", {-3, 0, 0}, 0.25f, false);
  Lines all;
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < 30; ++i) {
      Vec3 p = m->transform()->position();
      p.x += pass == 0 ? 0.2f : -0.2f;
      m->transform()->setPosition(p);
      Frame();
    }
    Lines l = Take();
    EXPECT_EQ(l, (Lines{"zone+mover", "mover+zone", "zone-mover", "mover-zone"})) << "pass " << pass;
  }
}

struct Removal {
  const char* name;
  std::function<void(GameObject* mover, Collider* c)> remove;
  std::function<void(GameObject* mover, Collider* c)> restore;  // empty: gone for good
  bool atOnce;         // the zone's exit comes inside the call
  bool moverHearsExit;  // the mover's own object still runs hooks
};

TEST_F(Triggers, RemovingOneSideMidContactEndsTheEpisodeOnce) {
  const Removal cases[] = {
      {"deactivate self", [](GameObject* g, Collider*) { g->SetActive(false); },
       [](GameObject* g, Collider*) { g->SetActive(true); }, true, false},
      {"deactivate parent", [](GameObject* g, Collider*) { g->transform()->parent()->gameObject()->SetActive(false); },
       [](GameObject* g, Collider*) { g->transform()->parent()->gameObject()->SetActive(true); }, true, false},
      {"disable collider", [](GameObject*, Collider* c) { c->set_enabled(false); },
       [](GameObject*, Collider* c) { c->set_enabled(true); }, true, true},
      {"destroy object at once", [](GameObject* g, Collider*) { DestroyImmediate(g); }, nullptr, true, false},
      {"destroy collider at once", [](GameObject*, Collider* c) { DestroyImmediate(c); }, nullptr, true, true},
      {"destroy parent at end of frame", [](GameObject* g, Collider*) { Destroy(g->transform()->parent()->gameObject()); },
       nullptr, false, false},
  };
  float x = 0;
  for (const Removal& rc : cases) {
    SCOPED_TRACE(rc.name);
    x += 100;
    Box("zone", {x, 0, 0}, {2, 2, 2}, true);
    GameObject* holder = Make("holder", {x, 0, 0});
    SphereCollider* m = Ball("mover", {x, 0, 0}, 0.3f, false, true, holder);
    GameObject* mover = m->gameObject();
    Frame();
    ASSERT_EQ(Take(), (Lines{"zone+mover", "mover+zone"}));

    rc.remove(mover, m);
    Lines during = Take();
    if (!rc.atOnce) {
      EXPECT_TRUE(during.empty());
      Frame();
      during = Take();
    }
    EXPECT_EQ(Count(during, "zone-mover"), 1);
    EXPECT_EQ(Count(during, "mover-zone"), rc.moverHearsExit ? 1 : 0);
    EXPECT_EQ(during.size(), rc.moverHearsExit ? 2u : 1u);
    EXPECT_EQ(phys->triggerContactCount(), 0u);
    Frame(3);
    EXPECT_TRUE(Take().empty()) << "no second exit";

    if (rc.restore) {
      rc.restore(mover, m);
      EXPECT_TRUE(Take().empty()) << "the enter waits for the next step";
      Frame();
      EXPECT_EQ(Take(), (Lines{"zone+mover", "mover+zone"}));
      DestroyImmediate(holder);
    }
    Take();
    // Clean slate for the next case.
    if (GameObject* z = scene.Find("zone")) DestroyImmediate(z);
    Take();
  }
}

TEST_F(Triggers, ZoneShownOrEnabledWithSomethingInsideEntersNextStep) {
  BoxCollider* zone = Box("zone", {0, 0, 0}, {3, 3, 3}, true);
  Ball("player", {0, 0, 0}, 0.5f, false);
  Frame();
  ASSERT_EQ(Take().size(), 2u);

  zone->gameObject()->SetActive(false);  // hidden: its own hooks don't run, the player hears the exit
  EXPECT_EQ(Take(), (Lines{"player-zone"}));
  Frame(2);
  zone->gameObject()->SetActive(true);
  EXPECT_TRUE(Take().empty());
  Frame();
  EXPECT_EQ(Take(), (Lines{"zone+player", "player+zone"}));

  // A zone switched on later, as a landed drop's pickup zone is.
  zone->set_enabled(false);
  Take();
  BoxCollider* late = Box("late", {0, 0, 0}, {1, 1, 1}, true);
  late->set_enabled(false);
  Frame(2);
  EXPECT_TRUE(Take().empty());
  late->set_enabled(true);
  Frame();
  EXPECT_EQ(Take(), (Lines{"player+late", "late+player"}));
}

TEST_F(Triggers, TriggerFlipEndsTheEpisodeAndStartsANewOne) {
  BoxCollider* zone = Box("zone", {0, 0, 0}, {3, 3, 3}, true);
  SphereCollider* body = Ball("body", {0, 0, 0}, 0.5f, false);
  Frame();
  ASSERT_EQ(Take().size(), 2u);

  zone->set_isTrigger(false);  // now solid against solid: no episode at all
  EXPECT_EQ(Take(), (Lines{"zone-body", "body-zone"}));
  Frame(2);
  EXPECT_TRUE(Take().empty());
  zone->set_isTrigger(true);
  EXPECT_TRUE(Take().empty());
  Frame();
  EXPECT_EQ(Take(), (Lines{"zone+body", "body+zone"}));

  // Still a trigger pair after the flip: exit now, a fresh enter next step.
  body->set_isTrigger(true);
  EXPECT_EQ(Take(), (Lines{"zone-body", "body-zone"}));
  Frame();
  EXPECT_EQ(Take(), (Lines{"zone+body", "body+zone"}));
  Frame(2);
  EXPECT_TRUE(Take().empty());
}

TEST_F(Triggers, WhichPairsReport) {
  struct Case {
    const char* name;
    bool zoneTrigger, otherTrigger;
    int body;  // 0 none, 1 kinematic, 2 dynamic without gravity
    bool reports;
  } cases[] = {
      {"trigger-trigger", true, true, 0, true},   {"trigger-static solid", true, false, 0, true},
      {"trigger-kinematic", true, false, 1, true}, {"trigger-dynamic", true, false, 2, true},
      {"solid-solid", false, false, 0, false},     {"solid-kinematic", false, false, 1, false},
  };
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    x += 50;
    Box("zone", {x, 0, 0}, {2, 2, 2}, c.zoneTrigger);
    SphereCollider* o = Ball("other", {x, 0, 0}, 0.3f, c.otherTrigger);
    if (c.body) {
      auto* rb = o->gameObject()->AddComponent<Rigidbody>();
      rb->set_isKinematic(c.body == 1);
      rb->set_useGravity(false);
    }
    Frame();
    Lines l = Take();
    EXPECT_EQ(l.size(), c.reports ? 2u : 0u);
    if (c.reports) {
      EXPECT_EQ(l, (Lines{"zone+other", "other+zone"}));
    }
  }
}

TEST_F(Triggers, ChildColliderReportsToItselfAndToItsBodysObject) {
  GameObject* animal = Make("animal", {0, 0, 0});
  animal->AddComponent<ContactLog>();
  animal->AddComponent<Rigidbody>()->set_isKinematic(true);
  animal->AddComponent<CapsuleCollider>()->set_isTrigger(true);
  // A child zone of the same body: never pairs with its own body's shapes.
  Ball("feedZone", {0, 0.5f, 0.5f}, 0.6f, true, true, animal);
  Frame();
  EXPECT_TRUE(Take().empty());

  Box("bucket", {0, 0, 1.2f}, {0.5f, 0.5f, 0.5f}, true);
  Frame();
  Lines l = Take();
  // The child's object and the body's object both hear the child's contact.
  EXPECT_EQ(Count(l, "feedZone+bucket"), 1);
  EXPECT_EQ(Count(l, "animal+bucket"), 1);
  EXPECT_EQ(Count(l, "bucket+feedZone"), 1);
  EXPECT_EQ(Count(l, "bucket+animal"), 0) << "the capsule itself does not reach the bucket";

  // Switching the child zone off ends it for the body's object as well.
  animal->transform()->Find("feedZone")->gameObject()->GetComponent<SphereCollider>()->set_enabled(false);
  l = Take();
  EXPECT_EQ(Count(l, "feedZone-bucket"), 1);
  EXPECT_EQ(Count(l, "animal-bucket"), 1);
  EXPECT_EQ(Count(l, "bucket-feedZone"), 1);
  EXPECT_EQ(l.size(), 3u);
}

TEST_F(Triggers, ControllerAndItsChildZoneDoNotPair) {
  GameObject* player = Make("player", {0, 1, 0});
  player->AddComponent<ContactLog>();
  player->AddComponent<CharacterController>();
  Ball("hitZone", {0, 1, 0.3f}, 0.8f, true, true, player);
  Frame(2);
  EXPECT_TRUE(Take().empty());
}

TEST_F(Triggers, DisabledComponentsStillHearInactiveObjectsDoNot) {
  BoxCollider* zone = Box("zone", {0, 0, 0}, {2, 2, 2}, true);
  zone->GetComponent<ContactLog>()->set_enabled(false);
  Ball("mover", {0, 0, 0}, 0.3f, false);
  Frame();
  EXPECT_EQ(Take(), (Lines{"zone+mover", "mover+zone"}));
}

TEST_F(Triggers, ExitsComeBeforeEntersWithinAStep) {
  Box("A", {0, 0, 0}, {2, 2, 2}, true);
  Box("B", {10, 0, 0}, {2, 2, 2}, true);
  SphereCollider* m = Ball("m", {0, 0, 0}, 0.3f, false);
  Frame();
  Take();
  m->transform()->setPosition({10, 0, 0});
  Frame();
  EXPECT_EQ(Take(), (Lines{"A-m", "m-A", "B+m", "m+B"}));
}

// One step with two of each kind, set up so that neither creation, place nor start
// order is pair order: exits, then enters, then collision enters, each by pair.
TEST_F(Triggers, TriggersComeBeforeCollisionsEachListInPairOrder) {
  Box("Z1", {20, 0, 0}, {2, 2, 2}, true);
  SphereCollider* b = Ball("b", {0, 0, 0}, 0.3f, false);
  Box("Z2", {0, 0, 0}, {2, 2, 2}, true);
  SphereCollider* a = Ball("a", {50, 0, 0}, 0.3f, false);
  Box("F1", {100, -0.5f, 0}, {4, 1, 4}, false);
  Box("F2", {-100, -0.5f, 0}, {4, 1, 4}, false);
  Frame();
  // Within a pair the lower id hears first: b before Z2, but Z1 before a.
  ASSERT_EQ(Take(), (Lines{"b+Z2", "Z2+b"}));
  a->transform()->setPosition({20, 0, 0});
  Frame();
  ASSERT_EQ(Take(), (Lines{"Z1+a", "a+Z1"}));

  a->transform()->setPosition({0, 0, 0});
  b->transform()->setPosition({20, 0, 0});
  // Bodies sunk into the floors: P, made first, on the floor made last.
  Ball("P", {-100, 0.2f, 0}, 0.25f, false)->gameObject()->AddComponent<Rigidbody>();
  Ball("Q", {100, 0.2f, 0}, 0.25f, false)->gameObject()->AddComponent<Rigidbody>();
  Frame();
  // A collision is heard by the body's side first, whatever the ids.
  EXPECT_EQ(Take(), (Lines{"Z1-a", "a-Z1", "b-Z2", "Z2-b", "Z1+b", "b+Z1", "Z2+a", "a+Z2", "Q*F1", "F1*Q", "P*F2",
                           "F2*P"}));
}

TEST_F(Triggers, CallbacksMayDestroyDeactivateAndCreate) {
  // The zone destroys what enters it at once: it hears the exit inside its own enter;
  // the other side, which never heard the enter, hears nothing.
  BoxCollider* zone = Box("zone", {0, 0, 0}, {2, 2, 2}, true);
  auto* hook = zone->gameObject()->AddComponent<OnEnter>();
  hook->fn = [](Collider& other) {
    if (other.gameObject()->name() == "doomed") DestroyImmediate(other.gameObject());
  };
  Ball("doomed", {0, 0, 0}, 0.3f, false);
  Frame();
  EXPECT_EQ(Take(), (Lines{"zone+doomed", "zone-doomed"}));
  EXPECT_EQ(phys->triggerContactCount(), 0u);

  // Two enter in the same step; the first one's callback hides the second, whose enter
  // is then never sent (and so no exit either). Shown again, it enters next step.
  SphereCollider* first = Ball("first", {0, 0, 0}, 0.3f, false);
  SphereCollider* second = Ball("second", {0, 0, 0}, 0.3f, false);
  GameObject* secondGo = second->gameObject();
  hook->fn = [secondGo](Collider& other) {
    if (other.gameObject()->name() == "first") secondGo->SetActive(false);
  };
  Frame();
  EXPECT_EQ(Take(), (Lines{"zone+first", "first+zone"}));
  hook->fn = nullptr;
  secondGo->SetActive(true);
  Frame();
  EXPECT_EQ(Take(), (Lines{"zone+second", "second+zone"}));

  // A collider made inside a callback enters on the following step.
  GameObject* spawned = nullptr;
  hook->fn = [&](Collider& other) {
    if (other.gameObject()->name() != "spawner") return;
    spawned = scene.Create("spawned");
    spawned->AddComponent<ContactLog>();
    spawned->AddComponent<SphereCollider>()->set_radius(0.2f);
  };
  first->gameObject()->SetActive(false);
  Take();
  Ball("spawner", {0, 0, 0}, 0.3f, false);
  Frame();
  EXPECT_EQ(Take(), (Lines{"zone+spawner", "spawner+zone"}));
  Frame();
  EXPECT_EQ(Take(), (Lines{"zone+spawned", "spawned+zone"}));

  // The zone switching itself off in its own enter: it hears its exit, others hear nothing.
  hook->fn = [zone](Collider&) { zone->set_enabled(false); };
  zone->set_enabled(false);
  Take();
  zone->set_enabled(true);
  Frame();
  Lines l = Take();
  EXPECT_EQ(l.front(), "zone+second");
  EXPECT_EQ(Count(l, "zone-second"), 1);
  EXPECT_EQ(l.size(), 2u) << "the other pending enters of the zone were dropped";
  EXPECT_EQ(phys->triggerContactCount(), 0u);
}

TEST(TriggersAdoption, CollidersMadeBeforeTheWorldJoinAtTheFirstStep) {
  Time::Reset();
  Log().clear();
  Scene scene;
  Scene::SetActive(&scene);
  for (const char* name : {"zone", "mover"}) {
    GameObject* go = scene.Create(name);
    go->AddComponent<ContactLog>();
    go->AddComponent<SphereCollider>()->set_isTrigger(name[0] == 'z');
  }
  auto* phys = scene.AddSystem(std::make_unique<PhysicsWorld>());
  FrameLoop loop(scene);
  loop.Frame(1 / 60.0f, 1 / 60.0);
  EXPECT_EQ(phys->colliderCount(), 2u);
  EXPECT_EQ(PhysicsFixture::Take(), (Lines{"zone+mover", "mover+zone"}));
  Scene::SetActive(nullptr);
}

}  // namespace
}  // namespace physics_test
