// An animal's routine in a running pen: when it shies and which way it turns,
// the bites of a meal and its one end, laying halted by a full stack, a stun
// freezing every countdown, and the boards opening as the farmer's level rises.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "animals/animal.h"
#include "animals/animal_buy_board.h"
#include "animals/animal_house.h"
#include "animals/animal_manager.h"
#include "animals/animal_product.h"
#include "animals/feed_bucket.h"
#include "animals/stage_animal_move_area.h"
#include "characters/player.h"
#include "core/time_manager.h"
#include "data/table_data_manager.h"
#include "data/user_data_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/prefab.h"
#include "platform/core/scene.h"
#include "stage/looks/barn_feed.h"
#include "stage/looks/sign_text.h"
#include "stage/stage_manager.h"
#include "support/headless_world.h"

namespace {

using farm::Animal;
using farm::AnimalHouse;
using farm::test::HeadlessWorld;

constexpr int kHen = 1;
const eng::Vec3 kFarAway(12, 0, 12);

// The test farm's hen house, bought, and one hen in it that has landed. The
// farmer waits far off; the hen's hunger and laying are pushed out of the way.
struct Pen {
  HeadlessWorld w;
  AnimalHouse* house = nullptr;
  Animal* hen = nullptr;

  explicit Pen(int feedAmount = 1) {
    if (!w.Start()) return;
    house = dynamic_cast<AnimalHouse*>(w.facility(1002));
    if (!house) return;
    house->UnlockCheat();
    w.Run(0.5);
    w.player()->Place(kFarAway, eng::math::Identity());
    hen = house->BuyAnimal(kHen, "Prefab\\Animal\\Hen", feedAmount, house->transform()->position() + eng::Vec3(0, 1, 0),
                           true);
    w.Run(4.5);  // the purchase throw and its settling
    if (!hen || !hen->running()) {
      hen = nullptr;
      return;
    }
    hen->foodCheckTime = 1e6f;
    hen->produceTime = 1e6f;
  }
  bool ok() const { return house && hen; }

  void FillBucket(int n) {
    farm::FeedBucket* b = house->bucket[0].get();
    for (int i = 0; i < n; ++i) {
      eng::GameObject* go = eng::PrefabRegistry::Instantiate(w.scene(), farm::looks::kFeedPrefab);
      ASSERT_TRUE(b->AddFeed(go->GetComponent<farm::FeedItem>()));
    }
    w.Run(1.0);
  }
  // Stands the hen still at `at`, its next shying decision due.
  void Still(const eng::Vec3& at) {
    hen->transform()->setPosition(at);
    hen->move = false;
    hen->moveDir = eng::Vec3(0);
    hen->movePoint = at;
    hen->runCheckTime = 0;
  }
};

double Now() { return farm::TimeManager::instance()->GetScaledGameTime(); }

// Degrees from `a` to `b` on the ground, in (-180, 180].
float GroundAngle(const eng::Vec3& a, const eng::Vec3& b) {
  const float d = std::atan2(b.x, b.z) - std::atan2(a.x, a.z);
  float deg = d * 180.0f / 3.14159265f;
  while (deg > 180) deg -= 360;
  while (deg <= -180) deg += 360;
  return deg;
}

TEST(AnimalShying, TheFirstRunIsStraightAwayAndLaterOnesComeAtMostOnceARunTime) {
  Pen pen;
  ASSERT_TRUE(pen.ok());
  Animal* hen = pen.hen;
  const eng::Vec3 start = pen.house->GetMoveArea()->cube->transform()->position();
  pen.Still(start);
  pen.w.player()->Place(start - eng::Vec3(1, 0, 0), eng::math::Identity());
  pen.w.Step(1);
  EXPECT_FALSE(hen->faraway) << "the first decision uses up the starting turn";
  EXPECT_NEAR(GroundAngle(eng::Vec3(1, 0, 0), hen->movePoint - start), 0, 0.5f) << "straight away from the farmer";

  // The farmer keeps a step behind: a decision each time its run time is up.
  std::vector<double> at;
  std::vector<float> waits;
  float last = hen->runCheckTime;
  at.push_back(Now());
  waits.push_back(last);
  for (int f = 0; f < 60 * 6; ++f) {
    const eng::Vec3 p = hen->transform()->position();
    pen.w.player()->Place(p - eng::Vec3(1, 0, 0), eng::math::Identity());
    pen.w.Step(1);
    if (hen->runCheckTime > last) {
      at.push_back(Now());
      waits.push_back(hen->runCheckTime);
    }
    last = hen->runCheckTime;
  }
  ASSERT_GE(at.size(), 4u);
  for (size_t i = 1; i < at.size(); ++i) {
    EXPECT_GE(at[i] - at[i - 1], waits[i - 1] - 0.02) << "decision " << i << " came early";
    EXPECT_LE(at[i] - at[i - 1], 1.0 + 0.05) << "decision " << i << " came late";
  }
}

TEST(AnimalShying, OutsideItsEnlargedAreaItTurnsAsideInsideItRunsStraight) {
  struct Case {
    const char* what;
    float outBy;  // where the hen stands, in half-widths of its area from the centre
    bool turns;
  };
  const Case cases[] = {{"at the centre", 0.0f, false}, {"just inside 110 %", 1.05f, false}, {"beyond 110 %", 1.3f, true}};
  for (const Case& c : cases) {
    Pen pen;
    ASSERT_TRUE(pen.ok());
    Animal* hen = pen.hen;
    const eng::Transform* cube = pen.house->GetMoveArea()->cube->transform();
    const eng::Vec3 at = cube->position() + eng::Vec3(cube->localScale().x * 0.5f * c.outBy, 0, 0);
    hen->faraway = false;
    hen->rotateDir = 0;
    pen.Still(at);
    pen.w.player()->Place(at - eng::Vec3(1, 0, 0), eng::math::Identity());
    pen.w.Step(1);
    const float angle = GroundAngle(eng::Vec3(1, 0, 0), hen->movePoint - at);
    if (c.turns) {
      EXPECT_TRUE(hen->faraway) << c.what;
      EXPECT_FLOAT_EQ(hen->farwayTime, 2) << c.what;
      ASSERT_NE(hen->rotateDir, 0) << c.what;
      EXPECT_GE(std::fabs(angle), 80 - 0.5f) << c.what;
      EXPECT_LE(std::fabs(angle), 100 + 0.5f) << c.what;
      EXPECT_EQ(angle > 0, hen->rotateDir > 0) << c.what << ": the side it picked, " << angle;
    } else {
      EXPECT_FALSE(hen->faraway) << c.what;
      EXPECT_EQ(hen->rotateDir, 0) << c.what;
      EXPECT_NEAR(angle, 0, 0.5f) << c.what;
    }
  }
}

TEST(AnimalMeal, ThreeBitesHalfASecondApartAndOneMealEnd) {
  Pen pen(3);
  ASSERT_TRUE(pen.ok());
  pen.FillBucket(10);
  farm::FeedBucket* bucket = pen.house->bucket[0].get();
  Animal* hen = pen.hen;
  hen->SetStarveTutorial();
  ASSERT_TRUE(hen->feedInfo && hen->feedInfo->eat);

  std::vector<double> bites;
  double idleAt = -1;
  int feed = bucket->GetFeedAmount();
  const bool ended = pen.w.RunUntil(
      [&] {
        if (bucket->GetFeedAmount() < feed) bites.push_back(Now());
        feed = bucket->GetFeedAmount();
        if (idleAt < 0 && hen->currentState == Animal::State::idle) idleAt = Now();
        return idleAt >= 0 && Now() > idleAt + 2;
      },
      30);
  ASSERT_TRUE(ended);
  ASSERT_EQ(bites.size(), 3u) << "one bite per feed unit of the meal, no extra";
  EXPECT_NEAR(bites[1] - bites[0], 0.5, 0.02);
  EXPECT_NEAR(bites[2] - bites[1], 0.5, 0.02);
  EXPECT_NEAR(idleAt - bites[2], 0.5, 0.02) << "the meal ends half a second after the last bite";
  EXPECT_EQ(bucket->GetFeedAmount(), 7);
  EXPECT_FALSE(hen->IsStarve());
  EXPECT_FALSE(hen->feedInfo.has_value());
  EXPECT_EQ(bucket->eatCount, 0) << "the eating slot was freed once";
  EXPECT_EQ(bucket->eatSlotList[0].animal.get(), nullptr);
}

TEST(AnimalLaying, AFullStackHaltsLayingUntilOneIsTaken) {
  Pen pen;
  ASSERT_TRUE(pen.ok());
  AnimalHouse* house = pen.house;
  farm::AnimalProductStack* stack = house->stack.get();
  const farm::TableItemInfo* egg = farm::TableDataManager::instance()->GetItemInfo(201);
  ASSERT_NE(egg, nullptr);
  while (house->IsProduceEnagble()) {
    eng::GameObject* go = eng::PrefabRegistry::Instantiate(pen.w.scene(), egg->Prefab);
    auto* p = go->GetComponent<farm::AnimalProduct>();
    p->SetInfo(house, house->GetStage(), egg->Index);
    stack->Stack(p, true);
  }
  farm::AnimalManager* m = farm::AnimalManager::instance();
  const int laid = m->productsLaid;
  Animal* hen = pen.hen;
  hen->produceTime = 0.2f;
  pen.w.Run(3);
  EXPECT_EQ(m->productsLaid, laid) << "nothing is laid onto a full stack";
  EXPECT_EQ(hen->currentState, Animal::State::idle);
  EXPECT_LE(hen->produceTime, 0) << "the countdown waits at zero";

  farm::ProductItem* taken = stack->GetItem();
  ASSERT_NE(taken, nullptr);
  eng::DestroyImmediate(taken->gameObject());
  pen.w.Step(2);
  EXPECT_EQ(hen->currentState, Animal::State::produce) << "laying resumes on the next pass";
  EXPECT_GT(m->productsLaid, laid);
}

TEST(AnimalStun, AStunnedAnimalKeepsItsCountdownsAndPlace) {
  Pen pen(2);
  ASSERT_TRUE(pen.ok());
  Animal* hen = pen.hen;
  hen->foodCheckTime = 5;
  hen->produceTime = 3;
  hen->moveDir = eng::Vec3(1, 0, 0);
  hen->move = true;
  hen->SetStun(true);
  const eng::Vec3 at = hen->transform()->position();
  pen.w.Run(10);
  EXPECT_FLOAT_EQ(hen->foodCheckTime, 5);
  EXPECT_FLOAT_EQ(hen->produceTime, 3);
  EXPECT_EQ(hen->currentState, Animal::State::idle) << "no hunger while stunned";
  EXPECT_LT(glm::length(hen->transform()->position() - at), 1e-4f) << "no movement while stunned";

  hen->Recover();
  pen.w.Run(1);
  EXPECT_NEAR(hen->foodCheckTime, 4, 0.05f) << "the countdown goes on from where it stopped";

  // Stunned at the trough: no bites until it recovers.
  pen.FillBucket(4);
  hen->SetStarveTutorial();
  ASSERT_TRUE(pen.w.RunUntil([&] { return hen->startFeeding; }, 10));
  farm::FeedBucket* bucket = pen.house->bucket[0].get();
  hen->SetStun(true);
  const int feed = bucket->GetFeedAmount();
  pen.w.Run(3);
  EXPECT_EQ(bucket->GetFeedAmount(), feed);
  EXPECT_TRUE(hen->IsStarve());
  hen->Recover();
  EXPECT_TRUE(pen.w.RunUntil([&] { return !hen->IsStarve(); }, 5));
  EXPECT_EQ(bucket->GetFeedAmount(), feed - 2);
}

TEST(AnimalBoards, TheBoardOpensAndGrowsWithTheFarmersLevel) {
  HeadlessWorld w;
  ASSERT_TRUE(w.Start()) << w.error;
  auto* house = dynamic_cast<AnimalHouse*>(w.facility(1002));
  ASSERT_NE(house, nullptr);
  house->UnlockCheat();
  w.Run(0.5);
  ASSERT_EQ(house->boards.size(), 1u);
  farm::AnimalBuyBoard* board = house->boards[0].get();
  farm::UserDataManager* udm = farm::UserDataManager::instance();
  ASSERT_EQ(udm->Lv(), 1);
  EXPECT_EQ(house->GetAnimalCount(), 0) << "no starting animals before the level allows the kind";

  struct Step {
    int lv;
    bool open;
    const char* lvText;      // the locked view's label
    const char* amountText;  // owned / allowed
  };
  const Step steps[] = {{1, false, "Lv.2", ""}, {2, true, nullptr, "0/3"}, {4, true, nullptr, "0/5"}};
  for (const Step& s : steps) {
    while (udm->Lv() < s.lv) {
      const float prevExp = udm->Exp();
      const int prevLv = udm->Lv();
      udm->AddExp(50);
      farm::StageManager::instance()->HudSetExp(prevExp, prevLv);
    }
    w.Step(2);
    EXPECT_EQ(board->IsOpen(), s.open) << "level " << s.lv;
    EXPECT_EQ(board->lockState->activeSelf(), !s.open) << "level " << s.lv;
    EXPECT_EQ(board->unlockState->activeSelf(), s.open) << "level " << s.lv;
    if (s.lvText) {
      EXPECT_EQ(board->textLv->text, s.lvText);
    }
    EXPECT_EQ(board->textAmount->text, s.amountText) << "level " << s.lv;
    EXPECT_TRUE(house->bucket[0]->gameObject()->activeInHierarchy());
  }
}

}  // namespace

// A laid product settles on the stack and stops running its per-frame hooks;
// taken and sent home, it wakes: it flies back, then falls to the floor.
TEST(AnimalLaying, ARestingProductSleepsAndWakesWhenSentHome) {
  Pen pen;
  ASSERT_TRUE(pen.ok());
  farm::AnimalProductStack* stack = pen.house->stack.get();
  ASSERT_NE(stack, nullptr);
  ASSERT_EQ(stack->GetStackAmount(), 0);
  pen.hen->produceTime = 0.1f;
  pen.w.Run(1.0);
  pen.hen->produceTime = 1e6f;
  pen.w.Run(5.0);  // bounces, rests, flies onto the stack
  ASSERT_GT(stack->GetStackAmount(), 0);
  farm::AnimalProduct* p = stack->stackList.back().get();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->IsStack());
  EXPECT_FALSE(p->hookRunning(eng::kHookLateUpdate));
  EXPECT_FALSE(p->hookRunning(eng::kHookFixedUpdate));

  ASSERT_EQ(stack->GetItem(), p);
  const eng::Vec3 home = pen.house->transform()->position() + eng::Vec3(1.5f, 2.5f, 0);
  p->pickupPos = home;
  p->ThrowToHouse();
  pen.w.Run(0.2);  // the flight home
  pen.w.Run(3.0);
  const eng::Vec3 at = p->transform()->position();
  EXPECT_LT(at.y, home.y - 1.5f) << "it falls once home";
  EXPECT_NEAR(at.x, home.x, 1.5f);
}
