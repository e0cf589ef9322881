// The stored form of the records, the load order with its repairs, the flush
// policy, and what happens to texts that don't read back.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/crypto/base64.h"
#include "platform/json/json_record.h"
#include "support/scratch_dir.h"
#include "ui/ui_manager.h"
#include "user_data_test_support.h"

using namespace farm;
using namespace userdatatest;

namespace {

using SaveFixture = UserDataFixture;

std::vector<std::string> KeysOf(const std::string& json) {
  eng::OrderedJson doc;
  std::vector<std::string> keys;
  if (!eng::ParseJsonText(json, doc, nullptr)) return keys;
  for (auto it = doc.begin(); it != doc.end(); ++it) keys.push_back(it.key());
  return keys;
}

TEST_F(SaveFixture, FirstLaunchStoresTheNewPlayerRecord) {
  bool finished = false;
  NewManager()->Load([&] { finished = true; });
  EXPECT_TRUE(finished);
  EXPECT_TRUE(m->loadComplete());
  EXPECT_EQ(firstRuns, 1);
  EXPECT_EQ(m->lastLoadNotice().kind, LoadNotice::Kind::None);

  std::string json = DecryptJson(store.GetString("GameData"));
  ASSERT_FALSE(json.empty());
  UserData rec;
  ASSERT_TRUE(eng::FromJson(json, rec));
  EXPECT_EQ(rec.lv, 1);
  EXPECT_EQ(rec.stageNo, 1);
  EXPECT_EQ(rec.feedCapLv, 1);
  EXPECT_EQ(rec.productCapLv, 1);
  EXPECT_EQ(rec.speedLv, 1);
  EXPECT_EQ(rec.versionReward, 1);
  EXPECT_EQ(rec.gold, 0);
  ASSERT_EQ(rec.costumeList.size(), 1u);  // the table's default costume, worn
  EXPECT_EQ(rec.costumeList[0].costumeIndex, 2);
  EXPECT_EQ(rec.costumeNo, 2);

  // Keys in declaration order; a record without daily missions leaves that key out.
  const std::vector<std::string> expected = {
      "stageNo", "gold", "gem", "lv", "exp", "eventIndex", "feedCapLv", "productCapLv", "speedLv", "sellCount",
      "costumeNo", "decoNo", "versionReward", "costumeList", "decoList", "animalHouseList", "animalList",
      "factoryList", "transporterList", "workerCenterList", "feedList", "animalProductList", "stageObjectList",
      "stageObjectRemoveList", "barnList", "tutorialList", "wildAnimalDay"};
  EXPECT_EQ(KeysOf(json), expected);

  // A second launch is not a first run and changes nothing.
  Launch();
  EXPECT_EQ(firstRuns, 1);
  EXPECT_EQ(m->userData().costumeList.size(), 1u);
}

TEST_F(SaveFixture, SameRecordSavedTwiceGivesTheSameText) {
  Launch();
  m->AddFactoryAssemble(5001, 7, 0.1f);
  m->Save();
  std::string a = store.GetString("GameData");
  m->SaveDailyMissionInfo();
  EXPECT_EQ(store.GetString("GameData"), a);
  EXPECT_NE(DecryptJson(a).find("\"remainTime\":0.1}"), std::string::npos) << DecryptJson(a);
}

TEST_F(SaveFixture, DailyMissionsRoundTripAndNoneStaysNone) {
  Launch();
  EXPECT_FALSE(m->GetDailyMissionInfo());
  UserDailyMissionInfo info;
  info.day = 2300;
  info.missionList = {{5, 3, 0, 0, 4, 1}};
  m->SetDailyMissionInfo(info);
  Launch();
  ASSERT_TRUE(m->GetDailyMissionInfo());
  EXPECT_EQ(m->GetDailyMissionInfo()->day, 2300);
  ASSERT_EQ(m->GetDailyMissionInfo()->missionList.size(), 1u);
  EXPECT_EQ(m->GetDailyMissionInfo()->missionList[0].score, 4);

  StoreRecordJson(R"({"lv":2,"versionReward":1,"dailyMissionInfo":null})");
  Launch();
  EXPECT_FALSE(m->GetDailyMissionInfo());
}

TEST_F(SaveFixture, ZeroUpgradeLevelsReadBackAsOne) {
  StoreRecordJson(R"({"stageNo":2,"gold":50,"lv":3,"productCapLv":4,"speedLv":0,"versionReward":1})");
  Launch();
  EXPECT_EQ(m->FeedCapLv(), 1);  // absent
  EXPECT_EQ(m->ProductCapLv(), 4);
  EXPECT_EQ(m->SpeedLv(), 1);  // stored 0
  EXPECT_EQ(m->Gold(), 50);
  EXPECT_EQ(m->StageNo(), 2);
  EXPECT_EQ(firstRuns, 0);
}

TEST_F(SaveFixture, OldLayoutLosesStageThreeOnceForTwoThousandGold) {
  StoreRecordJson(R"({
    "gold": 100, "lv": 5, "versionReward": 0,
    "stageObjectList": [{"index":1001,"state":1}, {"index":3001,"state":1}, {"index":3002,"goldAmount":40}],
    "stageObjectRemoveList": [3001, 1001, 3001],
    "animalHouseList": [{"index":3001,"lv":2}, {"index":1002,"lv":1}],
    "workerCenterList": [{"index":3002,"workerAmount":2}],
    "barnList": [{"index":3001,"capacityLv":3}],
    "factoryList": [{"factoryIndex":3002,"capacityLv":2}, {"factoryIndex":1003,"capacityLv":1}],
    "animalList": [{"animalIndex":20001,"amount":3}, {"animalIndex":10001,"amount":4},
                   {"animalIndex":20003,"amount":1}, {"animalIndex":20004,"amount":1}]
  })");
  Launch();
  const UserData& d = m->userData();
  EXPECT_EQ(m->Gold(), 2100);
  EXPECT_EQ(d.versionReward, 1);
  ASSERT_EQ(d.stageObjectList.size(), 1u);
  EXPECT_EQ(d.stageObjectList[0].index, 1001);
  EXPECT_EQ(d.stageObjectRemoveList, std::vector<int>{1001});
  ASSERT_EQ(d.animalHouseList.size(), 1u);
  EXPECT_EQ(d.animalHouseList[0].index, 1002);
  EXPECT_TRUE(d.workerCenterList.empty());
  EXPECT_TRUE(d.barnList.empty());
  ASSERT_EQ(d.factoryList.size(), 1u);
  EXPECT_EQ(d.factoryList[0].factoryIndex, 1003);
  ASSERT_EQ(d.animalList.size(), 1u);
  EXPECT_EQ(d.animalList[0].animalIndex, 10001);

  Launch();  // the migration is stored: no second payment
  EXPECT_EQ(m->Gold(), 2100);
}

TEST_F(SaveFixture, FacilityChangeUnlocksTheMovedWorkerCentres) {
  struct Case {
    const char* stageObjects;
    bool unlocks11022, unlocks2022;
  };
  const Case cases[] = {
      {R"([{"index":11012,"state":1}, {"index":2013,"state":1}, {"index":2022,"state":0}])", true, true},
      {R"([{"index":11012,"state":0}, {"index":2013,"state":1}, {"index":2022,"state":1}])", false, false},
      {R"([{"index":11012,"state":1}, {"index":11022,"state":1}])", false, false},
  };
  for (const Case& c : cases) {
    store.DeleteAll();
    StoreRecordJson(std::string(R"({"lv":3,"versionReward":1,"stageObjectList":)") + c.stageObjects + "}");
    Launch();
    for (auto [index, expected] : {std::pair{11022, c.unlocks11022}, std::pair{2022, c.unlocks2022}}) {
      const std::optional<UserWorkerCenterInfo> w = m->GetWorkerCenterInfo(index);
      EXPECT_EQ(w.has_value(), expected) << c.stageObjects << " " << index;
      if (!expected) continue;
      EXPECT_EQ(m->GetStageObjectInfo(index)->state, 1);
      EXPECT_EQ(w->workerAmount, 1);
      EXPECT_EQ(w->capacityLv, 1);
      EXPECT_EQ(w->speedLv, 1);
    }
  }
}

TEST_F(SaveFixture, SettingsAreReadAsPlainJson) {
  store.SetString("EtcUserInfo", R"({"soundState":1,"languageType":1})");
  Launch();
  EXPECT_EQ(m->GetSoundState(), 1);
  EXPECT_EQ(m->GetVibState(), 0);
  EXPECT_EQ(m->etcInfo().languageType, 1);
  m->SetVibState(1);
  EXPECT_EQ(store.GetString("EtcUserInfo"),
            R"({"soundState":1,"vibState":1,"notificationState":0,"languageType":1,"reviewState":0,)"
            R"("loginCount":0,"loginDay":0})");
}

TEST_F(SaveFixture, ExperimentGroupIsAnIntegerFlushedAtOnce) {
  Launch();
  EXPECT_EQ(m->GetABTest(), 0);
  int64_t flushes = store.flushCount();
  eng::Time::realtimeSinceStartup = 1;
  m->SetABTest(2);
  EXPECT_EQ(store.GetInt("ABTestData"), 2);
  EXPECT_EQ(store.flushCount(), flushes + 1);
  EXPECT_FALSE(store.hasPendingChanges());
}

// ---------------------------------------------------------------- flushing

struct FlushFixture : UserDataFixture {
  void At(double t) {
    eng::Time::realtimeSinceStartup = t;
    m->Update();
  }
};

TEST_F(FlushFixture, SavesWithinTenSecondsShareOneFlushAndTheTrailingOneLandsTheLast) {
  Launch();
  At(0.5);
  m->AddGold(1);  // first 10 s: nothing is flushed yet, the save waits
  EXPECT_EQ(m->flushCount(), 0);
  EXPECT_TRUE(m->flushPending());
  At(9.9);
  EXPECT_EQ(m->flushCount(), 0);
  At(10.1);
  EXPECT_EQ(m->flushCount(), 1);

  At(21);
  m->AddGold(1);
  EXPECT_EQ(m->flushCount(), 2);
  At(24);
  m->AddGold(1);  // 3 s later: no flush of its own
  EXPECT_EQ(m->flushCount(), 2);
  EXPECT_TRUE(store.hasPendingChanges());
  At(30.9);
  EXPECT_EQ(m->flushCount(), 2);
  At(31.1);  // the trailing flush
  EXPECT_EQ(m->flushCount(), 3);
  EXPECT_FALSE(store.hasPendingChanges());
  At(45);
  EXPECT_EQ(m->flushCount(), 3);  // nothing pending, nothing flushed

  m->AddGold(1);  // saves 11 s apart: a flush each
  EXPECT_EQ(m->flushCount(), 4);
  At(56);
  m->AddGold(1);
  EXPECT_EQ(m->flushCount(), 5);
}

TEST_F(FlushFixture, PauseAndQuitFlushWhatIsPending) {
  Launch();
  At(20);
  m->AddGold(1);
  At(21);
  m->AddGold(1);
  ASSERT_TRUE(store.hasPendingChanges());
  m->OnApplicationPause(false);
  EXPECT_TRUE(store.hasPendingChanges());
  m->OnApplicationPause(true);
  EXPECT_FALSE(store.hasPendingChanges());
  m->SetSoundState(1);  // settings wait for the next flush too
  EXPECT_TRUE(m->flushPending());
  scene.Quit();
  EXPECT_FALSE(store.hasPendingChanges());
  m = nullptr;
}

// A countdown's ticks are encoded only when a flush carries them: the store
// holds the last tick whenever a flush goes out, and no tick is lost to it.
TEST_F(FlushFixture, CountdownTicksReachTheStoreWithEachFlush) {
  Launch();
  At(20);
  m->AddFactoryAssemble(5001, 7, 30);
  const std::string started = store.GetString("GameData");
  At(21);
  m->UpdateFactoryAssembleTime(5001, 7, 29);
  EXPECT_EQ(store.GetString("GameData"), started);  // no encoding per tick
  EXPECT_TRUE(m->flushPending());
  At(22);
  m->UpdateFactoryAssembleTime(5001, 7, 28.5f);
  At(30.5);  // the trailing flush writes the latest tick
  EXPECT_FALSE(m->flushPending());
  EXPECT_NE(DecryptJson(store.GetString("GameData")).find("\"remainTime\":28.5}"), std::string::npos);
  EXPECT_FALSE(store.hasPendingChanges());

  At(31);
  m->UpdateFactoryAssembleTime(5001, 7, 27.5f);
  m->OnApplicationPause(true);  // and so does a pause
  EXPECT_NE(DecryptJson(store.GetString("GameData")).find("\"remainTime\":27.5}"), std::string::npos);
  EXPECT_FALSE(store.hasPendingChanges());

  At(32);
  m->UpdateFactoryAssembleTime(5001, 7, 26.5f);
  m->AddGold(1);  // a whole save takes the tick with it
  EXPECT_NE(DecryptJson(store.GetString("GameData")).find("\"remainTime\":26.5}"), std::string::npos);
}

// The play's stream of changes is encoded once per flush, not once per change;
// purchases, rewards and gems are encoded before the operation returns, so
// whatever flush goes out next carries them.
TEST_F(FlushFixture, ThePlaysChangesAreEncodedByTheFlushAndPurchasesAtOnce) {
  Launch();
  At(20);
  m->AddFactory(5001);
  m->AddFactoryMat(5001, 301, 4);
  m->AddFactoryProduct(5001, 401, 3);
  m->OnApplicationPause(true);
  struct Case {
    const char* what;
    std::function<void()> op;
    bool atOnce;
  };
  const Case cases[] = {
      {"material in", [&] { m->AddFactoryMat(5001, 301, 1); }, false},
      {"material used", [&] { EXPECT_TRUE(m->UseFactoryMat(5001, 301, 1)); }, false},
      {"recipe started", [&] { m->AddFactoryAssemble(5001, 9, 5); }, false},
      {"recipe done", [&] { m->RemoveFactoryAssemble(5001, 9); }, false},
      {"goods made", [&] { m->AddFactoryProduct(5001, 401, 1); }, false},
      {"good sold", [&] { EXPECT_TRUE(m->UseFactoryProduct(5001, 401, 1)); }, false},
      {"sale counted", [&] { m->AddSellCount(); }, false},
      {"sale gold", [&] { m->AddSaleGold(7); }, false},
      {"reward gold", [&] { m->AddGold(7); }, true},
      {"gold paid", [&] { m->UseGold(3); }, true},
      {"gems", [&] { m->AddGem(2); }, true},
  };
  double t = 21;
  for (const Case& c : cases) {
    At(t += 1);
    const std::string before = store.GetString("GameData");
    const int64_t encodes = m->encodeCount();
    c.op();
    EXPECT_EQ(m->encodeCount() - encodes, c.atOnce ? 1 : 0) << c.what;
    EXPECT_EQ(store.GetString("GameData") != before, c.atOnce) << c.what;
    m->OnApplicationPause(true);  // any flush of the manager's carries the change
    UserData stored;
    ASSERT_TRUE(UserDataManager::DecodeGameData(store.GetString("GameData"), kKey, stored)) << c.what;
    EXPECT_EQ(eng::ToJson(stored), eng::ToJson(m->userData())) << c.what;
  }

  // A minute of selling: one encode for each flush that goes out.
  const int64_t encodes = m->encodeCount();
  for (int i = 0; i < 600; ++i) {
    At(t += 0.1);
    m->AddFactoryProduct(5001, 401, 1);
    m->UseFactoryProduct(5001, 401, 1);
    m->AddSellCount();
    m->AddSaleGold(5);
  }
  EXPECT_LE(m->encodeCount() - encodes, 7);
  EXPECT_EQ(m->userData().sellCount, 601);
}

// The backup is taken only from a text that reads back: one that is not what
// the last save wrote (changed behind the manager's back) is read back whole.
TEST_F(FlushFixture, ABackupIsNeverTakenFromATextThatDoesNotReadBack) {
  Launch();
  At(20);
  m->AddGold(40);
  m->OnApplicationPause(true);
  const std::string good = store.GetString("GameDataBackup");
  ASSERT_EQ(good, store.GetString("GameData"));

  m->AddGold(1);
  store.SetString("GameData", EncryptJson(R"({"gold":5})"));  // decrypts, but is no progress record
  m->OnApplicationPause(true);
  EXPECT_EQ(store.GetString("GameDataBackup"), good);

  m->AddGold(1);
  store.SetString("GameData", EncryptJson(WithRecordFields(R"({"gold":5})")));  // a record, not the last save
  m->OnApplicationPause(true);
  EXPECT_EQ(store.GetString("GameDataBackup"), store.GetString("GameData"));
}

// A full disk, as a file size limit: the player is told, the trailing flush
// keeps trying, and once there is room the progress reaches the disk.
TEST_F(FlushFixture, AFailingDiskIsShownAndRetriedUntilItTakesTheProgress) {
  const std::string dir = farm::test::TempScratchDir("udm-full");
  pid_t pid = fork();
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    if (!store.Open(dir)) _exit(1);
    Launch();
    At(20);
    m->AddGold(1);
    m->OnApplicationPause(true);
    UIManager* ui = UIManager::Create();
    rlimit room{};
    getrlimit(RLIMIT_FSIZE, &room);
    rlimit full = room;
    full.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &full);

    At(31);
    m->AddGold(5);  // flushed on the writer thread, which fails
    store.Flush();  // (waits for it)
    if (!m->savingFailed()) _exit(2);
    ui->Update();
    if (ui->notice().find("not being saved") == std::string::npos) _exit(3);

    setrlimit(RLIMIT_FSIZE, &room);
    At(42);  // the trailing flush
    store.Flush();
    if (m->savingFailed() || store.hasPendingChanges()) _exit(4);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);

  eng::KeyValueStore reopened;
  ASSERT_TRUE(reopened.Open(dir));
  UserData rec;
  ASSERT_TRUE(UserDataManager::DecodeGameData(reopened.GetString("GameData"), kKey, rec));
  EXPECT_EQ(rec.gold, 6);
  reopened.Close();
  std::filesystem::remove_all(dir);
}

// ---------------------------------------------------------------- unreadable saves

struct BadText {
  const char* what;
  std::string text;
};

std::vector<BadText> BadTexts() {
  // Made with another key, yet its padding checks out under ours: garbage comes out.
  std::string garbageKeyed;
  for (int i = 0; garbageKeyed.empty() && i < 100000; ++i) {
    std::string key = "another key " + std::to_string(1000000 + i);
    key.resize(32, '.');
    std::string text = EncryptJson(R"({"gold":77})", key), cipher, plain;
    eng::Base64Decode(text, cipher);
    if (eng::Aes256CbcDecrypt(kKey, eng::ZeroIv(), cipher, plain)) garbageKeyed = text;
  }
  std::string good = EncryptJson(R"({"gold":77})");
  return {
      {"not Base64", "this is not base64!"},
      {"bad padding", eng::Base64Encode(std::string(32, 'x'))},
      {"not UTF-8", EncryptJson("{\"gold\":1,\"x\":\"\xff\xfe\"}")},
      {"not JSON", EncryptJson("gold = 5")},
      {"not a record", EncryptJson("[1,2,3]")},
      {"wrong field kind", EncryptJson(WithRecordFields(R"({"gold":"lots"})"))},
      {"empty object", EncryptJson("{}")},
      {"record fields missing", EncryptJson(R"({"gold":2000,"versionReward":1})")},
      {"record field null", EncryptJson(R"({"stageNo":null,"gold":5,"gem":0,"lv":3,"exp":0})")},
      {"truncated", good.substr(0, good.size() - 4)},
      {"other key", EncryptJson(R"({"gold":77})", "another key that is 32 chars....")},
      {"other key, padding passes", garbageKeyed},
  };
}

TEST_F(SaveFixture, UnreadableProgressFallsBackToTheBackupAndIsKeptAside) {
  for (const BadText& bad : BadTexts()) {
    ASSERT_FALSE(bad.text.empty()) << bad.what;
    store.DeleteAll();
    // A farm with 40 gold whose last flush took the backup, then a bad text on top.
    Launch();
    m->AddGold(40);
    m->OnApplicationPause(true);
    ASSERT_EQ(store.GetString("GameDataBackup"), store.GetString("GameData"));
    store.SetString("GameData", bad.text);
    const int firstRunsBefore = firstRuns;

    bool finished = false;
    NewManager()->Load([&] { finished = true; });
    EXPECT_TRUE(finished) << bad.what;
    EXPECT_TRUE(m->loadComplete());
    EXPECT_EQ(m->lastLoadNotice().kind, LoadNotice::Kind::RestoredBackup) << bad.what;
    EXPECT_FALSE(m->lastLoadNotice().message.empty());
    EXPECT_EQ(m->Gold(), 40) << bad.what;
    EXPECT_EQ(store.GetString("GameDataCorrupt.1"), bad.text) << bad.what;
    EXPECT_FALSE(DecryptJson(store.GetString("GameData")).empty()) << bad.what;
    EXPECT_FALSE(store.hasPendingChanges()) << bad.what;  // the kept copy is on disk at once
    EXPECT_EQ(firstRuns, firstRunsBefore) << bad.what;
  }
}

TEST_F(SaveFixture, UnreadableProgressWithoutBackupStartsANewFarmAndKeepsEveryBadText) {
  std::vector<BadText> bad = BadTexts();
  store.SetString("GameData", bad[0].text);
  Launch();
  EXPECT_EQ(m->lastLoadNotice().kind, LoadNotice::Kind::StartedNew);
  EXPECT_EQ(m->Lv(), 1);
  EXPECT_EQ(m->CostumeNo(), 2);
  EXPECT_EQ(firstRuns, 0);
  EXPECT_EQ(store.GetString("GameDataCorrupt.1"), bad[0].text);

  // A later bad text (and a bad backup) never replaces the first kept one.
  store.SetString("GameData", bad[3].text);
  store.SetString("GameDataBackup", bad[4].text);
  Launch();
  EXPECT_EQ(m->lastLoadNotice().kind, LoadNotice::Kind::StartedNew);
  EXPECT_EQ(store.GetString("GameDataCorrupt.1"), bad[0].text);
  EXPECT_EQ(store.GetString("GameDataCorrupt.2"), bad[3].text);
  EXPECT_EQ(store.GetString("GameDataCorrupt.3"), bad[4].text);

  // The new farm is stored properly and reads back on the next launch.
  m->AddGold(9);
  Launch();
  EXPECT_EQ(m->lastLoadNotice().kind, LoadNotice::Kind::None);
  EXPECT_EQ(m->Gold(), 9);
}

// A run with a wrong (but well-formed) save key finds the farm and its backup
// unreadable and starts over; the next run with the right key finds the farm
// among the kept copies.
TEST_F(SaveFixture, ARunWithTheRightKeyAfterAWrongOneGetsTheFarmBack) {
  Launch();
  m->AddGold(40);
  m->OnApplicationPause(true);

  NewManager()->SetSaveKey(eng::SecretKey("a wrong key that is 32 chars ..."));
  m->Load(nullptr);
  EXPECT_EQ(m->lastLoadNotice().kind, LoadNotice::Kind::StartedNew);
  m->AddGold(3);
  m->OnApplicationPause(true);

  Launch();
  EXPECT_EQ(m->lastLoadNotice().kind, LoadNotice::Kind::RestoredBackup);
  EXPECT_EQ(m->Gold(), 40);
  Launch();
  EXPECT_EQ(m->lastLoadNotice().kind, LoadNotice::Kind::None);
  EXPECT_EQ(m->Gold(), 40);
  // The wrong-key farm is kept too, once.
  EXPECT_EQ(store.KeptAside("GameData").size(), 2u);
}

TEST_F(SaveFixture, KeptCopiesAreTriedNewestFirst) {
  StoreRecordJson(R"({"gold":10,"versionReward":1})");
  store.SetString("GameDataCorrupt.1", store.GetString("GameData"));
  StoreRecordJson(R"({"gold":20,"versionReward":1})");
  store.SetString("GameDataCorrupt.2", store.GetString("GameData"));
  store.SetString("GameDataCorrupt.3", "unreadable");
  store.SetString("GameData", "unreadable as well");
  Launch();
  EXPECT_EQ(m->lastLoadNotice().kind, LoadNotice::Kind::RestoredBackup);
  EXPECT_EQ(m->Gold(), 20);
  EXPECT_EQ(store.GetString("GameDataCorrupt.4"), "unreadable as well");
}

TEST_F(SaveFixture, MissingProgressNextToABackupRestoresIt) {
  Launch();
  m->AddGem(3);
  m->OnApplicationPause(true);
  store.DeleteKey("GameData");
  Launch();
  EXPECT_EQ(m->lastLoadNotice().kind, LoadNotice::Kind::RestoredBackup);
  EXPECT_EQ(m->Gem(), 3);
  EXPECT_EQ(firstRuns, 1);
}

TEST_F(SaveFixture, UnreadableSettingsGiveDefaultsAndAreKeptAside) {
  Launch();
  m->SetSoundState(1);
  store.SetString("EtcUserInfo", R"({"soundState": 1, "vibState": "off"})");
  Launch();
  EXPECT_EQ(m->GetSoundState(), 0);
  EXPECT_EQ(m->lastLoadNotice().kind, LoadNotice::Kind::SettingsReset);
  EXPECT_TRUE(m->lastLoadNotice().settingsReset);
  EXPECT_EQ(store.GetString("EtcUserInfoCorrupt.1"), R"({"soundState": 1, "vibState": "off"})");
  Launch();  // defaults were written back: no second copy
  EXPECT_EQ(m->lastLoadNotice().kind, LoadNotice::Kind::None);
  EXPECT_FALSE(store.HasKey("EtcUserInfoCorrupt.2"));
}

TEST_F(SaveFixture, WithoutAUsableKeyNothingStoredIsTouched) {
  store.SetString("GameData", "kept as it is");
  NewManager()->SetSaveKey(eng::SecretKey("short"));
  m->Load(nullptr);
  EXPECT_EQ(m->lastLoadNotice().kind, LoadNotice::Kind::StartedNew);
  m->AddGold(5);
  EXPECT_EQ(m->Gold(), 5);
  EXPECT_EQ(store.GetString("GameData"), "kept as it is");
  EXPECT_FALSE(store.HasKey("GameDataCorrupt.1"));
}

TEST_F(SaveFixture, ChangesBeforeLoadNeverReplaceTheStoredFarm) {
  StoreRecordJson(R"({"gold":50,"lv":2,"versionReward":1})");
  std::string stored = store.GetString("GameData");
  NewManager();
  m->AddGold(5);
  m->SetSoundState(1);
  EXPECT_EQ(store.GetString("GameData"), stored);
  EXPECT_FALSE(store.HasKey("EtcUserInfo"));
  m->Load(nullptr);
  EXPECT_EQ(m->Gold(), 50);
}

}  // namespace
