#pragma once
// Gold and gem drops: a bag or pile of coin pieces thrown to the ground by a
// paying customer or truck, paid into the purse once when the farmer touches
// it, its pieces bursting out and flying into the farmer. `GoldThrowManager`
// keeps the pooled coins of a payment into a lock and every unpaid drop, so
// money in flight is credited when the game is paused or quits.
#include <vector>

#include "core/scene_singleton.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/small_vector.h"

namespace eng {
class BoxCollider;
class GameObject;
}

namespace farm {


// Money that is owed to the player but not yet in the purse.
class UnpaidGold {
 public:
  virtual ~UnpaidGold() = default;
  // Hands over what is owed (and owes nothing after).
  virtual int TakeUnpaid() = 0;
};

// One coin piece lying on or flying over the stage.
class StageDropItem : public eng::Component {
 public:
  float throwVelocityX = 3, throwVelocityY = 15, throwTime = 1.5f;
  // Bursts out in its own sector of a ring, then flies into `target`.
  void Throw(float startRotate, int throwIndex, int totalCount, eng::Ref<eng::GameObject> target, Action finish);

 private:
  eng::Routine Fly(eng::Vec3 velocity, eng::Ref<eng::GameObject> target, Action finish);
};

class GoldDummy : public eng::Component, public UnpaidGold {
 public:
  static constexpr int kPieces = 10;
  int createCount = kPieces;
  float throwVelocityX = 3, throwVelocityY = 15, throwTime = 1.5f;
  int priceType = 0;  // 0 gold, 1 gem; others pay nothing
  int amount = 0;
  eng::SmallVector<eng::Ref<StageDropItem>, kPieces> itemList;  // bottom first; in place, as the drop is revived
  eng::Ref<eng::BoxCollider> collider;            // the pickup zone, on once landed
  Action accuireCallback;

  void Awake() override;
  void OnDestroy() override;
  void SetAmount(int priceType, int amount);
  // Aimed throw: rises 3 above its start and lands on `target`.
  void Throw(const eng::Vec3& target);
  // Directional throw along the heading `startRotate` (degrees).
  void Throw(float startRotate);
  void SetAccuireCallback(Action a) { accuireCallback = std::move(a); }
  void OnTriggerEnter(eng::Collider& other) override;

  bool landed() const { return landed_; }
  bool collected() const { return collected_; }
  int shownPieces() const { return shown_; }
  int TakeUnpaid() override;
  // Pays (once) and sends the pieces into the farmer.
  void Collect();

 private:
  eng::Routine Land(eng::Vec3 velocity, double duration);
  void MakePieces();
  bool landed_ = false;
  bool collected_ = false;
  bool paid_ = false;  // credited already (the game was paused)
  int shown_ = 0;
};

class GoldThrowManager : public SceneSingleton<GoldThrowManager> {
 public:
  static constexpr int kPoolSize = 30;

  void Init() override;
  // A coin from the pool flies from `pos` to `target`, then goes back.
  void Throw(const eng::Vec3& pos, const eng::Vec3& target);
  // A drop of `amount` gold at `from` under the stage manager, thrown to `to`.
  GoldDummy* ThrowGold(const eng::Vec3& from, const eng::Vec3& to, int amount);

  void Track(UnpaidGold* owner, eng::Component* component);
  // Credits everything still owed (pause, quit).
  void CreditUnpaid();
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

  // What the run has earned and sold (for reports).
  int64_t goldEarned = 0;
  int goodsMade = 0, sales = 0, carSales = 0;
  void AddEarned(int gold) { goldEarned += gold; }

  int pooled() const { return static_cast<int>(pool_.size()); }
  int liveDrops() const;

 private:
  eng::Routine MoveCoin(eng::Ref<eng::GameObject> coin, eng::Vec3 from, eng::Vec3 to);
  eng::GameObject* MakeCoin();
  std::vector<eng::Ref<eng::GameObject>> pool_;
  struct Owed {
    UnpaidGold* owner;
    eng::Ref<eng::Component> ref;
  };
  std::vector<Owed> owed_;
};

namespace drops {
inline constexpr const char* kDropPrefab = "Prefab\\Factory\\GoldDrop";
inline constexpr const char* kPiecePrefab = "Prefab\\Factory\\Coin";
void RegisterGoldPrefabs();
// A drop of `amount` gold: a sack with its coin pieces (not yet thrown); null
// when its prefab is not registered.
GoldDummy* MakeGoldDrop(eng::GameObject& parent, const eng::Vec3& pos, int amount);
}

}  // namespace farm
