#pragma once
// Buying a storage bay. `StorageLevelUnlock` is the bay's buy sign (a level
// panel or a price panel over a pad); `StorageLevel` is what a barn's feed bay
// and a factory storage's bay share: the three looks (hidden, waiting to be
// bought, working), the sign and the gold payment (GoldUseProcess, timed by
// the amount still unpaid and holding no camera events).
#include <functional>
#include <string>

#include "core/scene_singleton.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "stage/gold_use_process.h"

namespace eng {
class GameObject;
}

namespace farm {

class SignText;
class StageObjectContact;
struct TableStorageInfo;

class StorageLevelUnlock : public eng::Component {
 public:
  eng::Ref<eng::GameObject> lockLvInfo;       // level-requirement panel
  eng::Ref<eng::GameObject> unlockPriceInfo;  // price panel
  eng::Ref<SignText> textLvLabel, textPriceLabel;  // their labels (optional)
  std::string textLvCondition;                // "Lv.3"
  std::string textPrice;                      // short form of the remaining price
  eng::Ref<StageObjectContact> contact;       // the pad

  StageObjectContact* GetContact() const { return contact.get(); }
  void SetLvLock(int lv);
  void SetPriceLock();
  void SetPriceInfo(int price);
};

class StorageLevel : public eng::Component {
 public:
  using LevelCallback = std::function<void(int lv)>;
  using GoldCallback = std::function<void(int gold)>;
  enum class State { Hidden, Wait, Working };

  eng::Ref<eng::GameObject> lockState;        // hidden look (not yet buyable)
  eng::Ref<eng::GameObject> unlockWaitState;  // buy look; holds the sign
  eng::Ref<eng::GameObject> unlockState;      // working look
  eng::Ref<StorageLevelUnlock> unlockInfo;    // found under the buy look when unset
  eng::Ref<StageObjectContact> contact;       // the buy pad, from the sign
  int objectIndex = 0;      // the owner's stage-object index (key of its storage rows)
  int lv = 0;               // 1-based bay number
  int priceAlready = 0;     // gold paid towards buying it
  float expRate = 1;        // experience per gold
  LevelCallback unlockCallback;  // the bay was bought
  GoldCallback goldCallback;     // gold was paid into it
  int unlockPrice = 0;      // remaining price shown
  bool priceUnlock = false; // buyable now (player level reached)

  void Awake() override;

  // Hides all three looks.
  void SetLock();
  // Shows the buy look: hidden behind the level panel while the player's level
  // is below the row's, else the price panel with what is left to pay.
  void SetUnLockWait(int priceAlready, GoldCallback updateGold);
  // Shows the working look.
  virtual void SetUnLock();
  // The pad's callbacks: start or stop the payment (only when buyable).
  void StartContact();
  void FinishContact();

  State state() const { return state_; }
  bool IsPaying() const;
  // Row `lv` of the owner's storage rows (null when missing).
  const TableStorageInfo* Row() const;
  // The full price of this bay (0 without a row).
  int Price() const;

 protected:
  // Hooked up once the looks are known (Awake, or when a builder sets them later).
  void BindSign();
  void PlayWorkingAnimation();

 private:
  void OnPaid(int pay);
  void EndPayment();
  void Bought();
  State state_ = State::Hidden;
  bool bound_ = false;
  int payment_ = 0;  // id of this bay's payment in GoldUseProcess
};

}  // namespace farm
