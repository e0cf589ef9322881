// The bot's kept look-ups answer what a fresh search would, for the one
// object of a kind: a kept answer that is gone, hidden or in another scene is
// searched for again.
#include <gtest/gtest.h>

#include "autoplay/kept_lookup.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"

namespace {

struct Finger : eng::Component {};

TEST(KeptLookup, AnswersAsAFreshSearchWouldAfterEachChange) {
  eng::Scene a, b;
  eng::Ref<Finger> kept;
  Finger* first = a.Create("first")->AddComponent<Finger>();
  EXPECT_EQ(farm::bot::FindKept(a, kept), first);
  EXPECT_EQ(farm::bot::FindKept(a, kept), first);  // kept, not searched

  // Hidden: a search for shown objects finds the other one, or the hidden
  // one when hidden ones count.
  Finger* second = a.Create("second")->AddComponent<Finger>();
  first->gameObject()->SetActive(false);
  EXPECT_EQ(farm::bot::FindKept(a, kept), second);
  EXPECT_EQ(farm::bot::FindKept(a, kept, true), second);
  second->gameObject()->SetActive(false);
  EXPECT_EQ(farm::bot::FindKept(a, kept, true), second);
  EXPECT_EQ(farm::bot::FindKept(a, kept), nullptr);

  // Another scene's object is never the answer.
  Finger* other = b.Create("other")->AddComponent<Finger>();
  EXPECT_EQ(farm::bot::FindKept(b, kept), other);
  EXPECT_EQ(farm::bot::FindKept(a, kept, true), first);

  // Gone: destroyed at once, or at the frame's end (until then a search
  // still finds it).
  a.DestroyImmediate(first->gameObject());
  EXPECT_EQ(farm::bot::FindKept(a, kept, true), second);
  a.Destroy(second->gameObject());
  EXPECT_EQ(farm::bot::FindKept(a, kept, true), second);
  a.RunEndOfFrame();
  EXPECT_EQ(farm::bot::FindKept(a, kept, true), nullptr);
}

}  // namespace
