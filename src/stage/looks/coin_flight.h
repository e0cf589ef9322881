#pragma once
// Simple coin flights: the pooled coins that hop from the player into a lock
// while gold is paid, and the burst of a gold pile whose pieces fan out and
// then fly into the player.
#include <functional>
#include <vector>

#include "core/scene_singleton.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace eng {
class GameObject;
}

namespace farm {

class StageManager;

class CoinFlight : public eng::Component {
 public:
  static constexpr float kMoveTime = 0.2f;   // a paid coin's hop
  static constexpr float kGravity = -30.0f;  // thrown pieces use their own
  static constexpr float kFanTime = 1.5f;
  static constexpr float kToPlayerTime = 0.5f;

  // A coin from the pool under `owner` (made when the pool is empty) hops from
  // `from` to `to` and goes back to the pool.
  static void ThrowPooled(StageManager& owner, const eng::Vec3& from, const eng::Vec3& to);
  static size_t PoolSize(StageManager& owner);

  // A piece flies out in its own sector of a ring, lands, then flies into `target`.
  void Fan(float startAngle, int index, int total, eng::Ref<eng::GameObject> target, Action finish);
  // A straight hop with an arc.
  void Move(const eng::Vec3& to, float time, float arcHeight, Action finish);

  bool flying() const { return flying_; }

 private:
  eng::Routine FanRoutine(eng::Vec3 velocity, eng::Ref<eng::GameObject> target, Action finish);
  eng::Routine MoveRoutine(eng::Vec3 to, float time, float arc, Action finish);
  eng::RoutineHandle co_;
  bool flying_ = false;
};

// A small stack of gold coins (a pile's piece and a paid coin share it).
eng::GameObject* MakeCoin(eng::GameObject& root);

}  // namespace farm
