#pragma once
// The guided first play: pick up the starting gold, build the hen house and the
// barn, fetch feed, fill the bucket, collect eggs, build the factory, carry the
// eggs in, sell, pick up the payment, buy a hen. A floating marker (and the
// farmer's guide arrow) points at the next place. Each finished step goes into
// the progress record, so a tutorial left half-way resumes at the first
// unfinished step; everything else starts afresh with each game start.
//
// The parts below report through the TutorialPort; a report for a step that is
// not the current one is ignored.
#include <vector>

#include "core/ports.h"
#include "core/scene_singleton.h"
#include "platform/core/ref.h"

namespace eng {
class GameObject;
}

namespace farm {

class ProductItem;

// The numbers are the saved ones.
enum class TutorialType : int {
  initGold = 0,
  buildHen = 1,
  buildFeed = 2,
  buildFactory = 3,
  getFeed = 4,
  giveFeed = 5,
  getProduct = 6,
  moveProduct = 7,
  sellProduct = 8,
  buyAnimal = 9,
  getGold = 10,
  animalExp = 101,
};

// Position of a step in the order of play (animalExp and unknown steps last).
int TutorialOrder(TutorialType type);

class TutorialManager : public SceneSingleton<TutorialManager> {
 public:
  static constexpr int kMaxProductList = 10;

  int productGetAmount = 5;
  float markerHeight = 2.0f;
  // A fresh game starts with the guide; a test or a host may start without it.
  bool offered = true;

  // The places the steps point at, found on the first stage when the tutorial starts.
  eng::Ref<eng::GameObject> initGold, henHouse, henHouseUnlock, barn, feedStorage, feedStorageUnlock, factory,
      factoryUnlock, feedBucket, buyAnimal, storage, sellStorage, goldThrowPoint;
  // Worker centres hidden while the tutorial runs (only those that were shown).
  std::vector<eng::Ref<eng::GameObject>> workCenter;

  struct StepTime {
    int step = 0;
    double t = 0;  // scaled game seconds of this run
  };

  void Update() override;
  void OnDestroy() override;

  bool StartTutorial() const { return startTutorial; }
  TutorialType current() const { return currentTutorial; }
  int GetProductGetAmount() const { return productGetAmount; }
  eng::GameObject* arrowTarget() const { return arrowTarget_.get(); }
  // The floating marker while it is shown, else null.
  eng::GameObject* shownMarker() const;
  // Steps finished in this run, in order, with the second each finished.
  const std::vector<StepTime>& finishedThisRun() const { return finished_; }
  // The second FinishTutorial ran in this run, or a negative value.
  double finishedAt() const { return finishedAt_; }

  // At game load: chooses the step to resume; true when the tutorial runs.
  bool CheckTutorial();
  void Next(TutorialType type);
  void SetAnimalProduct(ProductItem* product);
  void RemoveAnimalProduct(ProductItem* product);
  bool CheckTutorialGetProduct();
  void SetTutorialMoveProduct();
  void SetTutorialSellReady();
  void SetTutorialGetGoldReady(eng::GameObject* gold);
  eng::GameObject* CheckGoldGetTutorial() const;
  void BuyAnimal();
  bool CheckFactoryBuild() const { return startTutorial && factoryBuildTutorial; }
  void ShowLocationArrow(bool enable, int type);
  void FinishTutorial();

 private:
  bool Done(TutorialType type) const;
  void Record(TutorialType type);
  void PointAt(eng::GameObject* target);
  void ClearMarker();
  void FindTargets();
  void AdoptBuiltSteps();
  void ShowFactory(bool show);
  void ShowWorkCenters(bool show);
  void ShowBoards(bool show);
  void StarveHens();
  eng::GameObject* ProductStackTarget() const;
  bool HasProducts();
  eng::GameObject* Marker();
  void PlaceMarker(eng::GameObject* target);

  bool startTutorial = false;
  TutorialType currentTutorial = TutorialType::initGold;
  eng::Ref<eng::GameObject> arrowTarget_;
  eng::Ref<eng::GameObject> locationArrow;
  std::vector<eng::Ref<ProductItem>> animalProductList;
  int animalProductGetCount = 0;
  bool productAmountCustom = false;
  bool factoryBuildTutorial = false;
  int factoryIndex_ = 0;
  std::vector<StepTime> finished_;
  double finishedAt_ = -1;
};

// The port the parts below report through.
class TutorialManagerPort : public TutorialPort {
 public:
  bool IsRunning() const override;
  bool IsFactoryBuildStep() const override;
  bool CheckTutorial() override;
  void Next(int step) override;
  void RemoveAnimalProduct(ProductItem* product) override;
  void SetMoveProduct() override;
  bool CheckTutorialGetProduct() override;
  int ProductGetAmount() const override;
  void SetAnimalProduct(ProductItem* product) override;
  void BuyAnimal() override;
  void SetTutorialSellReady() override;
  void SetTutorialGetGoldReady(eng::GameObject* drop) override;
  eng::GameObject* CheckGoldGetTutorial() const override;
};

}  // namespace farm
