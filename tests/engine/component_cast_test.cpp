// A component cast gives dynamic_cast's answer for every pair of dynamic type
// and asked type, however often and in whatever order they are asked: the
// kept "no" of one type must never answer for another.
#include <gtest/gtest.h>

#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/core/component_cast.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"

namespace {

using eng::Component;
using eng::ComponentCast;

struct Tappable {
  virtual ~Tappable() = default;
  int taps = 0;
};
struct Pen : Component {};
struct DuckPond : Pen {};
struct Sign : Component {};
struct Button : Component, Tappable {};  // the interface sits at an offset

template <class T>
void ExpectSameAsDynamicCast(const std::vector<Component*>& all) {
  for (int round = 0; round < 2; ++round)
    for (Component* c : all) EXPECT_EQ(ComponentCast<T>(c), dynamic_cast<T*>(c)) << typeid(*c).name() << " as " << typeid(T).name();
}

TEST(ComponentCast, AnswersAsDynamicCastForEveryTypeAndEveryOrder) {
  eng::Scene scene;
  eng::GameObject* go = scene.Create("farm");
  std::vector<Component*> all = {go->AddComponent<DuckPond>(), go->AddComponent<Pen>(), go->AddComponent<Sign>(),
                                 go->AddComponent<Button>()};
  // Base types asked after their subclasses and before, the interface last.
  ExpectSameAsDynamicCast<DuckPond>(all);
  ExpectSameAsDynamicCast<Pen>(all);
  ExpectSameAsDynamicCast<Sign>(all);
  ExpectSameAsDynamicCast<Component>(all);
  ExpectSameAsDynamicCast<Tappable>(all);
  ExpectSameAsDynamicCast<Button>(all);
  EXPECT_EQ(ComponentCast<Pen>(nullptr), nullptr);

  // The searches built on it: a base finds its subclasses, in order.
  EXPECT_EQ(go->GetComponent<Pen>(), all[0]);
  std::vector<Pen*> pens;
  go->GetComponents<Pen>(pens);
  EXPECT_EQ(pens.size(), 2u);
  ASSERT_NE(go->GetComponent<Tappable>(), nullptr);
  EXPECT_EQ(go->GetComponent<Tappable>(), static_cast<Tappable*>(static_cast<Button*>(all[3])));
  EXPECT_EQ(scene.FindObjectsOfType<Sign>().size(), 1u);
}

// Many types: the kept answers grow past their first table and keep every one.
template <int N>
struct Kind : Component {};

template <int... I>
std::vector<Component*> AddKinds(eng::GameObject* go, std::integer_sequence<int, I...>) {
  return {go->AddComponent<Kind<I>>()...};
}

TEST(ComponentCast, KeepsEveryAnswerAsTheTableGrows) {
  eng::Scene scene;
  eng::GameObject* go = scene.Create("many");
  const std::vector<Component*> kinds = AddKinds(go, std::make_integer_sequence<int, 70>{});
  for (int round = 0; round < 2; ++round)
    for (size_t i = 0; i < kinds.size(); ++i) {
      EXPECT_EQ(ComponentCast<Kind<7>>(kinds[i]) != nullptr, i == 7) << i;
      EXPECT_EQ(ComponentCast<Kind<63>>(kinds[i]) != nullptr, i == 63) << i;
    }
}

}  // namespace
