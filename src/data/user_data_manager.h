#pragma once
// Owner of the progress record and the settings record. Every change goes through
// one of these operations; the changing ones save the whole record before they
// return, so the store is never more than one operation behind.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/scene_singleton.h"
#include "data/user_data.h"
#include "platform/config/settings.h"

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

  // Wired by the game manager. onFirstRun: Load found no stored progress at all.
  // onLevelUp: AddExp raised the level (once per call, after the new level is saved).
  std::function<void()> onFirstRun;
  std::function<void(int prevLv, int currentLv)> onLevelUp;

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
  static bool DecodeGameData(std::string_view text, std::string_view key, UserData& out, std::string* why = nullptr);
  static bool DecodeGameDataJson(std::string_view text, std::string_view key, std::string& json,
                                 std::string* why = nullptr);

  // Reads both records, repairing or recovering as needed; never leaves the
  // start-up stuck and never overwrites an unreadable text (see docs/SAVES.md).
  void Load(Action finish) override;
  // Writes the whole record; flushes at most once per kFlushInterval. Refused before
  // Load, when the record in memory is not the player's yet.
  void Save();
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
  UserDailyMissionInfo* GetDailyMissionInfo() { return data_.dailyMissionInfo ? &*data_.dailyMissionInfo : nullptr; }
  const UserData& userData() const { return data_; }
  const UserEtcInfo& etcInfo() const { return etc_; }

  // ---- currencies and level (all save) ----
  // Gold and gems saturate at the 32-bit limits instead of wrapping.
  void AddGold(int gold);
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
  UserStageObjectInfo* GetStageObjectInfo(int index);
  void AddStageObjectGold(int index, int goldAmount);
  void UnlockStageObject(int index);
  bool IsStageObjectRemove(int index) const;
  void AddStageObjectRemove(int index);

  // ---- animals ----
  UserAnimalHouseInfo* GetAnimalHouseInfo(int index);
  void AddAnimalHouse(int index);
  UserAnimalInfo* GetAnimalInfo(int index);
  int GetAnimalAmount(int index);
  void AddAnimal(int index, int amount);
  void UpgradeAnimal(int index);
  void AddAnimalBuyGold(int index, int goldAmount);

  // ---- factories ----
  UserFactoryInfo* GetFactoryInfo(int factoryIndex);
  void AddFactory(int factoryIndex);
  void AddFactoryMat(int factoryIndex, int itemIndex, int amount);
  void AddFactoryProduct(int factoryIndex, int itemIndex, int amount);
  int GetFactoryMatAmount(int factoryIndex, int itemIndex);
  int GetFactoryProductAmount(int factoryIndex, int itemIndex);
  bool UseFactoryMat(int factoryIndex, int itemIndex, int amount);
  // Takes `amount` goods of one item off the saved stock, dropping the entry at 0.
  // False (nothing changes) when the factory or item is missing or holds less.
  bool UseFactoryProduct(int factoryIndex, int itemIndex, int amount);
  std::vector<UserFactoryMatInfo>* GetFactoryMatList(int factoryIndex);
  std::vector<UserFactoryProductInfo>* GetFactoryProductList(int factoryIndex);
  std::vector<UserFactoryAssembleInfo>* GetFactoryAssembleList(int factoryIndex);
  void RemoveFactoryProduct(int factoryIndex, int itemIndex);
  void ClearFactoryProductList(int factoryIndex);
  void AddFactoryAssemble(int factoryIndex, int assembleIndex, float time);
  void UpdateFactoryAssembleTime(int factoryIndex, int assembleIndex, float time);
  void RemoveFactoryAssemble(int factoryIndex, int assembleIndex);
  int GetFactoryCapacityLv(int factoryIndex);
  int GetFactoryCapacityGold(int factoryIndex);
  int GetFactoryManagerCount(int factoryIndex);
  void UpgradeFactoryCapacityUnlockGold(int factoryIndex, int amount);
  void UpgradeFactoryCapacityLv(int factoryIndex, int lv);
  bool IsAssembleManual(int factoryIndex, int assembleIndex);
  void SetAssembleManual(int factoryIndex, int assembleIndex);

  // ---- barns ----
  UserBarnInfo* GetBarnInfo(int index);
  void AddBarn(int index);
  void UpgradeBarnCapacity(int index, int lv);
  int GetBarnUnlockGold(int index);
  void UpgradeBarnUnlockGold(int index, int amount);

  // ---- worker centres ----
  UserWorkerCenterInfo* GetWorkerCenterInfo(int index);
  void AddWorkerCenter(int index);
  int GetWorkerAmount(int index);
  void AddWorker(int index);
  void UpgradeWorkerCapacity(int index);
  void UpgradeWorkerSpeed(int index);

  // ---- tutorial ----
  bool IsFinishTutorial(int step) const;
  void AddTutorialStep(int step);

  // ---- daily missions ----
  void SetDailyMissionInfo(const UserDailyMissionInfo& info);
  void SaveDailyMissionInfo();
  UserMissionRecord* UpdateDailyMissionRecord(int missionType, int score, int param01, int param02);
  void UpdateDailyMissionRewardComplete(int index);

  // ---- costumes and decorations ----
  UserCostumeInfo* GetCostumeInfo(int costumeIndex);
  UserDecoInfo* GetDecoInfo(int decoIndex);
  void UnlockCostume(int costumeIndex);
  void UnlockDeco(int decoIndex);
  void SetUseCostume(int no);
  void SetUseDeco(int no);

  // ---- wild animals, transporters ----
  void SetWildAnimalDay();
  void ClearTransporterInfo(int transporterIndex);

  // ---- settings (each writes the settings record at once) ----
  void SetSoundState(int state);
  void SetVibState(int state);
  void SetNotificationState(int state);
  void SetReviewState(int state);

  // Diagnostics: whole-record saves and flush requests since this manager was made.
  int64_t saveCount() const { return saveCount_; }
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
  std::string_view SaveKey();
  bool SaveKeyUsable();
  std::string Recover();

  UserFactoryInfo& FactoryOrNew(int factoryIndex);
  UserAnimalInfo& AnimalOrNew(int index);

  eng::KeyValueStore* store_ = nullptr;
  eng::SecretKey saveKey_;
  bool keyErrorLogged_ = false;
  std::string saveText_;     // reused by every save
  bool backupDirty_ = false;  // "GameData" changed since the backup was taken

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
  int64_t flushCount_ = 0;
};

}  // namespace farm
