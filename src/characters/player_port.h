#pragma once
// The farmer answering the buildings' questions (installed by the game's root).
#include "core/ports.h"

namespace farm {

class Player;

// The Player on the game's player object, or null.
Player* MyPlayer();

class FarmerPort : public PlayerPort {
 public:
  eng::GameObject* Object() const override;
  bool IsBody(const eng::Collider& other) const override;
  bool IsContact() const override;
  bool IsAttacking() const override;
  void SetGoldUsing(bool on) override;
  void SetMoveStop(bool stop) override;
  void SetStage(int stageNo) override;
  void RefreshProduct(int stageNo) override;
  void RefreshUpgrades() override;
  void PlaceDeco(eng::GameObject* deco) override;
};

}  // namespace farm
