#pragma once
// A pen: a building bought with gold that then holds animals. It owns its buy
// boards, feed buckets, product stack and level objects (each a visual stage
// of the pen with its own wander area), creates the saved animals at load and
// the starting ones when bought, hands out feed slots, decides whether its
// animals may lay, and serves the raids with spawn points and targets.
#include <optional>
#include <vector>

#include "animals/feed_bucket.h"
#include "core/game_message.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "stage/facility_pen.h"

namespace eng {
class GameObject;
}

namespace farm {

class Animal;
class AnimalBuyBoard;
class AnimalHouseLevel;
class AnimalProductStack;
class StageAnimalMoveArea;

class AnimalHouse : public FacilityPen {
 public:
  std::vector<int> animalIndex;  // one per board
  std::vector<eng::Ref<AnimalHouseLevel>> level;
  std::vector<eng::Ref<AnimalBuyBoard>> boards;
  std::vector<eng::Ref<FeedBucket>> bucket;
  eng::Ref<eng::GameObject> animalCreatePos;
  eng::Ref<eng::GameObject> wildAnimalSpawnPos;
  eng::Ref<AnimalProductStack> stack;
  eng::Ref<AnimalHouseLevel> currentLevel;
  std::vector<eng::Ref<Animal>> animalList;
  std::vector<eng::Ref<eng::GameObject>> wildAnimalSpawnPosList;
  std::vector<eng::GameObject*> wildSpawnAreaTemp;
  std::vector<eng::Ref<Animal>> wildAnimalTargetList;
  eng::Vec3 footprint{8, 2, 7};  // the building's size (from its prefab)

  // Builds the boards, level objects and buckets for the kinds (the scene's list).
  void SetAnimalKinds(const std::vector<int>& kinds) override;
  void Awake() override;
  void OnDestroy() override;
  void Load() override;
  void LoadPost() override;
  void UnlockComplete() override;
  void UpdateLevel();
  void CheckUpdateLevel();
  void OnAnimalMessage(const GameMessage& message);

  void BuyAnimal(AnimalBuyBoard* board, int index);
  Animal* BuyAnimal(int index, const std::string& model, int feed, const eng::Vec3& spawnPos, bool init);
  std::optional<AllocFeedInfo> GetFeedTarget(Animal* animal);
  StageAnimalMoveArea* GetMoveArea() const;
  bool IsProduceEnagble() const;
  eng::GameObject* GetStack() const;
  void AddStack(ProductItem* product);
  int GetAnimalCount() const { return static_cast<int>(animalList.size()); }
  Animal* GetAnimal() const;
  Animal* AllocPlayAnimal() const;
  void SetAnimalTutorialStarve();
  bool CheckBuyAnimalRemain(int amount) const override;
  eng::Vec3 GetWildAnimalSpawnPos() const;
  eng::GameObject* GetWildAnimalTarget(const eng::Vec3& pos);
  void AddWildAnimalTarget(Animal* animal);

  // The most animals of a kind the tables ever allow (a saved amount is kept within it).
  static int MaxAnimalAmount(int index);

 private:
  void LoadAnimal();
  void RefreshBoards();
  int OpenLevel() const;
  void ApplyLevel(int a, bool onlyOnChange);
  int listener_ = 0;
};

}  // namespace farm
