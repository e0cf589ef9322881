#pragma once
// Ports: the calls a part makes into a part of the game built above it (the
// tutorial, the HUD, popups, missions, raids, the factory's flights). Each port
// is named after the consumer that answers it and does nothing by default, so
// a part works before its consumer exists. The composition root installs the
// real ones at the start of a run and clears them at its end; nothing installed
// outlives a run.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace eng {
class Collider;
class Component;
class GameObject;
}

namespace farm {

class FacilityFactory;
class FeedReceiver;
class PlayerBase;
class PlayerUpgradeCenter;
class ProductItem;
class Stage;
struct NPCDialogInfo;
struct TableAssemlyInfo;

// The player's farmer as the buildings see it (the characters answer).
class PlayerPort {
 public:
  virtual ~PlayerPort() = default;
  // The farmer's object, or null when there is none.
  virtual eng::GameObject* Object() const { return nullptr; }
  // The collider is the farmer's own body (not a zone it carries).
  virtual bool IsBody(const eng::Collider& /*other*/) const { return false; }
  // Standing still and not attacking.
  virtual bool IsContact() const { return false; }
  virtual bool IsAttacking() const { return false; }
  virtual void SetGoldUsing(bool /*on*/) {}
  virtual void SetMoveStop(bool /*stop*/) {}
  virtual void SetStage(int /*stageNo*/) {}
  // Walking through a stage passage: what the farmer carries follows the stage rule.
  virtual void RefreshProduct(int /*stageNo*/) {}
  // The carry and speed levels changed in the record.
  virtual void RefreshUpgrades() {}
  // A decoration or pet just made for the farmer joins it (worn or following).
  virtual void PlaceDeco(eng::GameObject* /*deco*/) {}
};

// Tutorial step numbers are the saved ones.
class TutorialPort {
 public:
  virtual ~TutorialPort() = default;
  virtual bool IsRunning() const { return false; }
  // The step that builds the factory is on.
  virtual bool IsFactoryBuildStep() const { return false; }
  virtual void Next(int /*step*/) {}
  virtual void RemoveAnimalProduct(ProductItem* /*product*/) {}
  virtual void SetMoveProduct() {}
  // The pens' side: a tutorial that is not running answers no and takes nothing.
  virtual bool CheckTutorialGetProduct() { return false; }
  virtual int ProductGetAmount() const { return 5; }
  virtual void SetAnimalProduct(ProductItem* /*product*/) {}
  virtual void BuyAnimal() {}
  // Goods landed on a counter: the sale step may begin.
  virtual void SetTutorialSellReady() {}
  // A payment landed where the gold step points.
  virtual void SetTutorialGetGoldReady(eng::GameObject* /*drop*/) {}
  // Where customers throw their payment while the gold step runs, or null.
  virtual eng::GameObject* CheckGoldGetTutorial() const { return nullptr; }
  // At game load: resume at the first unfinished step; true when the tutorial runs.
  virtual bool CheckTutorial() { return false; }
};

// The HUD and the screen's covers and notices.
class HudPort {
 public:
  virtual ~HudPort() = default;
  virtual void SetGold(int /*gold*/) {}
  virtual void GoldNotEnough() {}
  // False when no experience gauge took it: the caller then announces a level
  // gained itself, so the buildings still hear of it.
  virtual bool SetExp(float /*prevExp*/, int /*prevLv*/) { return false; }
  virtual void PriceTextUpdate() {}
  // The first-move hint of the opening.
  virtual void ShowTutorialUI(bool /*show*/) {}
  // The ad cover and the "no internet" notice; false when no screen took them
  // (the ad service then keeps the cover itself, or only logs the refusal).
  virtual bool ShowLoadingAdsReward(bool /*show*/) { return false; }
  virtual bool ShowInternetFail() { return false; }
  // A counter holds enough goods to be listed as ready to sell (or no longer).
  virtual void AddSaleReady(eng::GameObject* /*counter*/, int /*factoryIndex*/) {}
  virtual void RemoveSaleReady(eng::GameObject* /*counter*/) {}
  // Takes back the speech bubble over `speaker` before its time.
  virtual void HideSpeech(eng::GameObject* /*speaker*/) {}
  virtual void SetGem(int /*gem*/) {}
  virtual void GemNotEnough() {}
  // The HUD pieces that come with the missions and costumes. `first` plays the
  // button's appearance and runs `finish` after it.
  virtual void ShowGem() {}
  virtual void ShowMissionButton(bool /*first*/, std::function<void()> finish) {
    if (finish) finish();
  }
  virtual void ShowCostumeButton(bool /*first*/, std::function<void()> finish) {
    if (finish) finish();
  }
  virtual void ShowMissionNotices(bool /*rewardReady*/, bool /*refreshReady*/) {}
  // The idle free-gold offer starts over (after the tutorial, after a reward).
  virtual void StartShowIdleGoldReward() {}
  // The name-and-icon label over a facility (`owner`): false when no screen
  // took it, so the facility keeps its own sign. Hide gives the label back.
  virtual bool ShowFacilityInfo(eng::GameObject* /*owner*/, const std::string& /*name*/, int /*nameId*/,
                                const std::string& /*icon*/, const eng::Vec3& /*worldPoint*/) {
    return false;
  }
  virtual void HideFacilityInfo(eng::GameObject* /*owner*/) {}

  // Indicators over a world object, kept by the screen per owner and given
  // back when the owner asks (or is destroyed).
  enum class Badge { None, Hungry, Stun };
  // The state badge over an animal or worker; None gives it back.
  virtual void ShowStateBadge(eng::GameObject* /*owner*/, Badge /*badge*/) {}
  // The recovery gauge of a stunned character, 0..1; a negative value gives it back.
  virtual void ShowRecoverGauge(eng::GameObject* /*owner*/, float /*value*/) {}
  // The badge over a raider not yet struck.
  virtual void ShowRaiderBadge(eng::GameObject* /*raider*/, bool /*show*/) {}
  // The off-screen pointer to a raider, from its raid to its end.
  virtual void AddWildAnimal(eng::GameObject* /*raider*/) {}
  virtual void RemoveWildAnimal(eng::GameObject* /*raider*/) {}
  // A speech bubble over a speaker: a text id, or an emoji key when `emoji` is
  // not empty. `finish` runs once when it hides; false when no screen took it.
  virtual bool ShowSpeech(eng::GameObject* /*speaker*/, int /*textId*/, const std::string& /*emoji*/,
                          std::function<void()> /*finish*/) {
    return false;
  }
  // `amount` gems fly to the gem counter; `arrived` runs once they land (at once with no screen).
  virtual void ThrowGems(int /*amount*/, std::function<void()> arrived) {
    if (arrived) arrived();
  }
};

enum class SoundEffect { Coin, PayTick, Unlock, LevelUp, Bell, Pop, Thud, Click, Ambience, Count };

// The game's sound effects (the screen's sound layer answers).
class SoundPort {
 public:
  virtual ~SoundPort() = default;
  virtual void Play(SoundEffect /*effect*/) {}
};

class PopupPort {
 public:
  virtual ~PopupPort() = default;
  virtual void OpenPlayerUpgrade(PlayerUpgradeCenter* /*center*/, int /*index*/) {}
  virtual void ClosePlayerUpgrade() {}
  // A worker centre's panel (hire, capacity, speed).
  virtual void OpenWorkerCenter(eng::Component* /*center*/, int /*index*/) {}
  virtual void CloseWorkerCenter() {}
  // A bought pen makes recipes available (their indexes); false when no popup
  // opened (then `close` never runs and the caller holds nothing).
  virtual bool OpenNewProductInfo(const std::vector<int>& /*assemblyIndexes*/, std::function<void()> /*close*/) {
    return false;
  }
  virtual void OpenFacilityFactory(FacilityFactory* /*factory*/, int /*index*/) {}
  virtual void CloseFacilityFactory() {}
  // The factory's stock or runs changed while its popup may be open.
  virtual void UpdateFacilityFactory(int /*index*/) {}
  // A raid closes the open popups.
  virtual void ClosePopupWildAnimal() {}
  // The daily missions' list. With `isFirst` it keeps the other popups out
  // until it closes. `opened` runs once its intro has played, `closed` once it
  // closes on any path; with no list both run at once.
  virtual void OpenDailyMission(bool /*isFirst*/, std::function<void()> opened, std::function<void()> closed) {
    if (opened) opened();
    if (closed) closed();
  }
  // The banner for the mission of row `index`, just completed.
  virtual void OpenDailyMissionClear(int /*index*/) {}
  // The mission of row `index` changed: its row is redrawn if the list is shown.
  virtual void UpdateDailyMissionInfo(int /*index*/) {}
};

class MissionPort {
 public:
  virtual ~MissionPort() = default;
  virtual void CheckUnlock() {}
  virtual void UpdateMissionRecord(int /*missionType*/, int /*score*/, int /*param01*/, int /*param02*/) {}
};

class RaidPort {
 public:
  virtual ~RaidPort() = default;
  virtual void CheckUnlock() {}
  virtual void UpdateStageNo(int /*stageNo*/) {}
  // An animal or a worker was stunned by a raider; one recovered.
  virtual void AddStunList(eng::GameObject* /*animal*/) {}
  virtual void Recover() {}
  // The farmer's hammer fight: `go` is a raider it may fight; the hammer is
  // lent for the fight; after it the stunned come round.
  virtual bool IsWildAnimal(eng::GameObject* /*go*/) const { return false; }
  virtual void Attacked(eng::GameObject* /*raider*/) {}
  virtual eng::GameObject* GetHammer() { return nullptr; }
  virtual void ReturnHammer() {}
  virtual void ReleaseStun() {}
  // No raider comes while a panel that stops them is open.
  virtual void SetSpawnStop(bool /*stop*/) {}
};

// The factory side of the farm: its storage and the gold flights.
class FactoryPort {
 public:
  virtual ~FactoryPort() = default;
  // The factory storage of `stage` takes the carrier's products (forced); false
  // when the stage has no working factory, so they go home instead.
  virtual bool CollectPlayerProduct(Stage* /*stage*/, PlayerBase* /*carrier*/) { return false; }
  // False when no flight was made: the caller flies its own simple coin.
  virtual bool ThrowCoin(const eng::Vec3& /*from*/, const eng::Vec3& /*to*/) { return false; }
  // The stage's factory: start a recipe, the time left of a running one (-1 when
  // it is not running), and a sale (false: the factory does not sell that way).
  virtual void AssembleProduct(Stage* /*stage*/, const TableAssemlyInfo& /*info*/) {}
  virtual float CheckAssembleProduct(Stage* /*stage*/, int /*assembleIndex*/) const { return -1; }
  virtual bool SellProduct(Stage* /*stage*/) { return false; }
};

// The hired workers: the pens ask their stage's worker centres for help.
class WorkerPort {
 public:
  virtual ~WorkerPort() = default;
  // A bucket of `stage` holds `count` units and is not full.
  virtual void RequestFeed(Stage* /*stage*/, FeedReceiver* /*bucket*/, int /*count*/) {}
  // A laid product lies loose and may be fetched; it was taken or delivered.
  virtual void RequestProduce(Stage* /*stage*/, ProductItem* /*product*/) {}
  virtual void RemoveProduce(Stage* /*stage*/, ProductItem* /*product*/) {}
  // A pen's product stack the gatherers serve.
  virtual void AddProductStack(Stage* /*stage*/, eng::Component* /*stack*/) {}
};

// The run itself: what the start-up and the progression events hear of the record.
class GameFlowPort {
 public:
  virtual ~GameFlowPort() = default;
  // The load found no stored progress at all.
  virtual void OnFirstRun() {}
  // A level was gained (once per gain, after the new level is saved).
  virtual void OnLevelUp(int /*prevLv*/, int /*currentLv*/) {}
};

// NPC speech: the dialogue manager draws the lines and keeps the timing.
class DialogPort {
 public:
  virtual ~DialogPort() = default;
  // A line of `target` (DialogTargetType) and `category` (DialogCategory) that
  // won its chance to be spoken, or null: the speaker stays silent.
  virtual const NPCDialogInfo* DrawLine(int /*target*/, int /*category*/) { return nullptr; }
  // A fresh idle-speech interval in seconds: customers and visitors, workers.
  virtual float CustomerWaitInterval() { return 8; }
  virtual float WorkerIdleInterval() { return 18; }
};

// The installed ports. Pointers are not owned; whoever installs keeps them
// alive until Clear.
struct PortSet {
  PlayerPort* player = nullptr;
  TutorialPort* tutorial = nullptr;
  HudPort* hud = nullptr;
  PopupPort* popup = nullptr;
  MissionPort* mission = nullptr;
  RaidPort* raid = nullptr;
  FactoryPort* factory = nullptr;
  GameFlowPort* flow = nullptr;
  WorkerPort* worker = nullptr;
  SoundPort* sound = nullptr;
  DialogPort* dialog = nullptr;
};

namespace Ports {
// Installs the set's non-null ports; the others keep what they had.
void Install(const PortSet& set);
// Back to the do-nothing defaults (the end of a run).
void Clear();

PlayerPort& player();
TutorialPort& tutorial();
HudPort& hud();
PopupPort& popup();
MissionPort& mission();
RaidPort& raid();
FactoryPort& factory();
GameFlowPort& flow();
WorkerPort& worker();
SoundPort& sound();
DialogPort& dialog();
}  // namespace Ports

}  // namespace farm
