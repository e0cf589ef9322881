#pragma once
// Owner of the progress record and the settings record. Every change goes through
// one of these operations. Purchases, rewards, gems and the farm's layout save
// the whole record before they return, so any flush carries them; the play's
// own stream of changes (goods in and out of the factories' stock, recipes,
// sales, sale gold, mission scores) goes into the record and is encoded when
// the flush that would carry it goes out (SaveLater): the same interval, one
// encode instead of hundreds.
//
// Reading: a record getter returns a copy (std::optional, empty when there is no
// such record; the factory lists by value), never a pointer into the record's
// lists: those move when a later operation adds to them. A copy stays right
// however the record changes after it, and changing it changes nothing stored.
// Keep the copy itself in a variable, not a reference into it: `const auto& l =
// GetFactoryInfo(f)->matList;` dangles at the semicolon.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/scene_singleton.h"
#include "data/user_data.h"
#include "platform/config/settings.h"
#include "platform/crypto/aes.h"

namespace eng {
class KeyValueStore;
}

namespace farm {

// What the last Load had to do about an unreadable save, for the screen to tell
// the player. `message` is an English line for logs and the developer panel; the
// UI shows its own localized text chosen by `kind`.
struct LoadNotice {
  enum class Kind {
    None,            // everything read back as stored
    RestoredBackup,  // progress was unreadable; the last good copy was restored
    StartedNew,      // progress and its backup were unreadable; a new farm was started
    SettingsReset,   // settings were unreadable; defaults are in force
  };
  Kind kind = Kind::None;
  bool settingsReset = false;  // also set when progress had a notice of its own
  std::string message;
};

class UserDataManager : public SceneSingleton<UserDataManager> {
 public:
  // Store keys.
  static constexpr const char* kGameDataKey = "GameData";
  static constexpr const char* kEtcInfoKey = "EtcUserInfo";
  static constexpr const char* kABTestKey = "ABTestData";
  static constexpr const char* kBackupKey = "GameDataBackup";
  // Unreadable texts are kept as "GameDataCorrupt.<n>" and "EtcUserInfoCorrupt.<n>"
  // (the store's KeepAside).
  static constexpr double kFlushInterval = 10.0;  // seconds of real time


  // ---- storage ----
  // The store the records live in: the program's main store unless set (tests, tools).
  void SetStore(eng::KeyValueStore* store) { store_ = store; }
  eng::KeyValueStore& store() const;
  // The save-data key; the `saveDataKey` setting unless set. Never logged.
  void SetSaveKey(eng::SecretKey key) { saveKey_ = std::move(key); }

  // The "GameData" text form: JSON -> AES-256-CBC (zero IV, PKCS#7) -> Base64.
  // Decoding fails on bad Base64, padding, UTF-8 or JSON, and on a text that is
  // not a progress record (a field of the wrong kind, or one of the fields every
  // stored record has missing), with a one-line reason (never the key) in `why`.
  static bool EncodeGameData(const UserData& data, std::string_view key, std::string& out, std::string* why = nullptr);
  // The same, leaving the JSON in `json`; `json`, `out` and the cipher's
  // scratch keep their room, so a save that reuses them allocates nothing.
  static bool EncodeGameData(const UserData& data, std::string_view key, std::string& out, std::string& json,
                             eng::CipherScratch& scratch, std::string* why);
  static bool DecodeGameData(std::string_view text, std::string_view key, UserData& out, std::string* why = nullptr);
  static bool DecodeGameDataJson(std::string_view text, std::string_view key, std::string& json,
                                 std::string* why = nullptr);
  static bool DecodeGameDataJson(std::string_view text, std::string_view key, std::string& json,
                                 eng::CipherScratch& scratch, std::string* why = nullptr);

  // Reads both records, repairing or recovering as needed; never leaves the
  // start-up stuck and never overwrites an unreadable text (see docs/SAVES.md).
  void Load(Action finish) override;
  // Writes the whole record; flushes at most once per kFlushInterval. Refused before
  // Load, when the record in memory is not the player's yet.
  void Save();
  // The same promise as Save for a change made again and again (a countdown, a
  // sale): the record is encoded when this manager's next flush goes out (the
  // trailing one, a pause, quit, or the flush of the next Save), so it reaches
  // disk within the flush interval, and a frame in between does no work.
  void SaveLater();
  void SaveEtcInfo();
  int GetABTest() const;
  void SetABTest(int value);
  static void ResetAllData();
  void ResetStageData();
  bool loadComplete() const { return loadComplete_; }
  const LoadNotice& lastLoadNotice() const { return notice_; }
  // The last flush of the store failed (a full disk, say): progress is not
  // reaching the disk until one works again. The failed changes stay pending
  // and are retried.
  bool savingFailed() const;

  // Trailing flush, and flushes when the app goes to the background or quits.
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

  // ---- read accessors ----
  int StageNo() const { return data_.stageNo; }
  int Gold() const { return data_.gold; }
  int Gem() const { return data_.gem; }
  int CostumeNo() const { return data_.costumeNo; }
  int DecoNo() const { return data_.decoNo; }
  int Lv() const { return data_.lv; }
  float Exp() const { return data_.exp; }
  int EventIndex() const { return data_.eventIndex; }
  int FeedCapLv() const { return data_.feedCapLv; }
  int ProductCapLv() const { return data_.productCapLv; }
  int SpeedLv() const { return data_.speedLv; }
  int SellCount() const { return data_.sellCount; }
  int GetSoundState() const { return etc_.soundState; }
  int GetVibState() const { return etc_.vibState; }
  int GetWildAnimalDay() const { return data_.wildAnimalDay; }
  std::optional<UserDailyMissionInfo> GetDailyMissionInfo() const { return data_.dailyMissionInfo; }
  // One mission of today's set, by its index (the first with it) or by its
  // place in the set; nullopt without a set or past its end. Plain values, so
  // the popups' refreshes on every pickup copy no list.
  std::optional<UserMissionRecord> GetDailyMissionRecord(int index) const {
    if (data_.dailyMissionInfo)
      for (const UserMissionRecord& r : data_.dailyMissionInfo->missionList)
        if (r.index == index) return r;
    return std::nullopt;
  }
  std::optional<UserMissionRecord> GetDailyMissionRecordAt(size_t place) const {
    if (!data_.dailyMissionInfo || place >= data_.dailyMissionInfo->missionList.size()) return std::nullopt;
    return data_.dailyMissionInfo->missionList[place];
  }
  // The whole record, for reports and tests. Its lists move when an operation adds
  // to them: copy what must outlive the next change.
  const UserData& userData() const { return data_; }
  const UserEtcInfo& etcInfo() const { return etc_; }

  // ---- currencies and level (all save) ----
  // Gold and gems saturate at the 32-bit limits instead of wrapping.
  void AddGold(int gold);
  // The gold a sale pays when its drops are picked up; saved later (above).
  void AddSaleGold(int gold);
  void UseGold(int useGold);
  void AddGem(int gem);
  void UseGem(int useGem);
  float AddExp(float exp);  // returns the level for the new total
  void SetLv(int lv);
  void SetExp(float exp);
  void AddSellCount();
  void SetEventIndex(int no);
  void SetStage(int stageNo);
  void UpgradeFeedCapLv();
  void UpgradeProductCapLv();
  void UpgradeSpeedLv();

  // ---- stage objects ----
  std::optional<UserStageObjectInfo> GetStageObjectInfo(int index) const;
  void AddStageObjectGold(int index, int goldAmount);
  void UnlockStageObject(int index);
  bool IsStageObjectRemove(int index) const;
  void AddStageObjectRemove(int index);

  // ---- animals ----
  std::optional<UserAnimalHouseInfo> GetAnimalHouseInfo(int index) const;
  void AddAnimalHouse(int index);
  std::optional<UserAnimalInfo> GetAnimalInfo(int index) const;
  int GetAnimalAmount(int index) const;
  void AddAnimal(int index, int amount);
  void UpgradeAnimal(int index);
  void AddAnimalBuyGold(int index, int goldAmount);

  // ---- factories ----
  std::optional<UserFactoryInfo> GetFactoryInfo(int factoryIndex) const;
  void AddFactory(int factoryIndex);
  void AddFactoryMat(int factoryIndex, int itemIndex, int amount);
  void AddFactoryProduct(int factoryIndex, int itemIndex, int amount);
  int GetFactoryMatAmount(int factoryIndex, int itemIndex) const;
  int GetFactoryProductAmount(int factoryIndex, int itemIndex) const;
  bool UseFactoryMat(int factoryIndex, int itemIndex, int amount);
  // Takes `amount` goods of one item off the saved stock, dropping the entry at 0.
  // False (nothing changes) when the factory or item is missing or holds less.
  bool UseFactoryProduct(int factoryIndex, int itemIndex, int amount);
  // Copies of one factory's lists; empty when the factory is missing.
  std::vector<UserFactoryMatInfo> GetFactoryMatList(int factoryIndex) const;
  std::vector<UserFactoryProductInfo> GetFactoryProductList(int factoryIndex) const;
  std::vector<UserFactoryAssembleInfo> GetFactoryAssembleList(int factoryIndex) const;
  void RemoveFactoryProduct(int factoryIndex, int itemIndex);
  void ClearFactoryProductList(int factoryIndex);
  void AddFactoryAssemble(int factoryIndex, int assembleIndex, float time);
  void UpdateFactoryAssembleTime(int factoryIndex, int assembleIndex, float time);
  void RemoveFactoryAssemble(int factoryIndex, int assembleIndex);
  int GetFactoryCapacityLv(int factoryIndex) const;
  int GetFactoryCapacityGold(int factoryIndex) const;
  int GetFactoryManagerCount(int factoryIndex) const;
  void UpgradeFactoryCapacityUnlockGold(int factoryIndex, int amount);
  void UpgradeFactoryCapacityLv(int factoryIndex, int lv);
  void AddFactoryManager(int factoryIndex);
  bool IsAssembleManual(int factoryIndex, int assembleIndex) const;
  void SetAssembleManual(int factoryIndex, int assembleIndex);

  // ---- barns ----
  std::optional<UserBarnInfo> GetBarnInfo(int index) const;
  void AddBarn(int index);
  void UpgradeBarnCapacity(int index, int lv);
  int GetBarnUnlockGold(int index) const;
  void UpgradeBarnUnlockGold(int index, int amount);

  // ---- worker centres ----
  std::optional<UserWorkerCenterInfo> GetWorkerCenterInfo(int index) const;
  void AddWorkerCenter(int index);
  int GetWorkerAmount(int index) const;
  void AddWorker(int index);
  void UpgradeWorkerCapacity(int index);
  void UpgradeWorkerSpeed(int index);

  // ---- tutorial ----
  bool IsFinishTutorial(int step) const;
  void AddTutorialStep(int step);

  // ---- daily missions ----
  void SetDailyMissionInfo(const UserDailyMissionInfo& info);
  void SaveDailyMissionInfo();  // saves the record as it is
  // Adds `score` to the first open record of that kind and returns it as it now is;
  // none (and no save) when nothing matches.
  std::optional<UserMissionRecord> UpdateDailyMissionRecord(int missionType, int score, int param01, int param02);
  // The open record `index` reached its goal: its score becomes `score` and it waits
  // for its reward (state 1). Nothing (and no save) unless it is open, so a taken
  // reward cannot be offered again.
  void CompleteDailyMissionRecord(int index, int score);
  void UpdateDailyMissionRewardComplete(int index);

  // ---- costumes and decorations ----
  std::optional<UserCostumeInfo> GetCostumeInfo(int costumeIndex) const;
  std::optional<UserDecoInfo> GetDecoInfo(int decoIndex) const;
  void UnlockCostume(int costumeIndex);
  void UnlockDeco(int decoIndex);
  void SetUseCostume(int no);
  void SetUseDeco(int no);
  // A wardrobe sale in one step: charges `price` gems, owns and wears the item,
  // saved once. False (and nothing changed) when it is owned already, the
  // price is negative or the gems are short.
  bool BuyCostume(int costumeIndex, int price);
  bool BuyDeco(int decoIndex, int price);

  // ---- wild animals, transporters ----
  void SetWildAnimalDay();
  void ClearTransporterInfo(int transporterIndex);

  // ---- settings (each writes the settings record at once) ----
  void SetSoundState(int state);
  void SetVibState(int state);
  void SetNotificationState(int state);
  void SetReviewState(int state);

  // Diagnostics: whole-record saves, encodes of the record and flush requests
  // since this manager was made.
  int64_t saveCount() const { return saveCount_; }
  int64_t encodeCount() const { return encodeCount_; }
  int64_t flushCount() const { return flushCount_; }
  bool flushPending() const { return flushPending_; }

 private:
  void InitUserData();
  void RepairLoaded();
  void UpdateUserDataAddStageExp();
  void CheckFacilityChange();
  void CheckDefaultCostume();
  // Background: on the store's writer thread (the throttled saves, from a
  // frame); Wait: on disk when it returns; Checkpoint: and folded into the file.
  enum class FlushMode { Background, Wait, Checkpoint };
  void FlushNow(FlushMode mode);
  bool WriteRecord();
  void RetryFlush();
  std::string_view SaveKey();
  bool SaveKeyUsable();
  std::string Recover();

  UserStageObjectInfo& StageObjectOrNew(int index);
  UserFactoryInfo& FactoryOrNew(int factoryIndex);
  UserAnimalInfo& AnimalOrNew(int index);

  eng::KeyValueStore* store_ = nullptr;
  eng::SecretKey saveKey_;
  bool keyErrorLogged_ = false;
  bool BackupReadsBack(const std::string& text);
  std::string saveText_;     // reused by every save
  std::string saveJson_;     // the JSON of saveText_
  std::string checkText_;    // the stored text the backup check reads, reused
  std::string checkJson_;    // and what it decrypts to
  eng::CipherScratch cipherScratch_;  // the cipher's bytes in between, for both
  bool backupDirty_ = false;  // "GameData" changed since the backup was taken
  bool recordPending_ = false;  // a SaveLater not yet encoded into the store

  UserData data_;
  UserEtcInfo etc_;
  LoadNotice notice_;
  bool loadStarted_ = false;
  bool loadComplete_ = false;
  double saveFlushTime_ = 0;
  bool flushPending_ = false;
  bool savingFailedSeen_ = false;
  bool retryFlush_ = false;  // the last background flush found the writer busy
  int64_t saveCount_ = 0;
  int64_t encodeCount_ = 0;
  int64_t flushCount_ = 0;
};

}  // namespace farm
