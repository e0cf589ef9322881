// The whole-record save that every progress change runs: JSON, AES, Base64 and
// the store write, on a late-game record. The flush is throttled to once per 10 s
// and is left out here (the clock does not move). The parts are measured too, to
// see where the time goes.
#include <benchmark/benchmark.h>

#include <string>

#include "data/user_data_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/crypto/aes.h"
#include "platform/json/json_record.h"
#include "platform/store/key_value_store.h"
#include "platform/time/time.h"

using namespace farm;

namespace {

constexpr const char* kKey = "bench-only save key, 32 chars ok";

// Three stages, everything unlocked, every factory stocked and running, pens full of
// animals, workers, barns, tutorial done and today's missions. `scale` 1 is the
// shipped farm (about ten objects, a factory, two pens and two worker centres a
// stage); larger scales are for a farm with more content.
UserData LateGameRecord(int scale) {
  UserData d;
  d.stageNo = 3;
  d.gold = 1234567;
  d.gem = 890;
  d.lv = 42;
  d.exp = 987654.3f;
  d.eventIndex = 61;
  d.feedCapLv = d.productCapLv = d.speedLv = 12;
  d.sellCount = 4321;
  d.costumeNo = 4;
  d.decoNo = 3;
  d.versionReward = 1;
  for (int i = 1; i <= 8; ++i) d.costumeList.push_back({i});
  for (int i = 1; i <= 6; ++i) d.decoList.push_back({i});
  for (int stage = 1; stage <= 3; ++stage) {
    for (int k = 1; k <= 10 * scale; ++k) d.stageObjectList.push_back({stage * 1000 + k, 100 * k, k % 7 ? 1 : 0});
    for (int k = 1; k <= scale; ++k) d.stageObjectRemoveList.push_back(stage * 1000 + 90 + k);
    for (int k = 1; k <= 2 * scale; ++k) {
      UserAnimalHouseInfo h;
      h.index = stage * 1000 + 10 + k;
      h.lv = 5;
      d.animalHouseList.push_back(h);
      d.animalList.push_back({stage * 10000 + k, 6, 12, 350});
    }
    for (int k = 1; k <= 2 * scale; ++k) d.workerCenterList.push_back({stage * 1000 + 20 + k, 4, 7, 6});
    d.barnList.push_back({stage * 1000 + 30, 8, 1200});
    for (int k = 1; k <= scale; ++k) {
      UserFactoryInfo f;
      f.factoryIndex = stage * 1000 + 40 + k;
      f.capacityLv = 9;
      f.capacityGoldAmount = 2500;
      f.managerCount = 2;
      for (int m = 1; m <= 6; ++m) f.matList.push_back({30000 + m, 17 * m});
      for (int a = 1; a <= 3; ++a) f.assembleList.push_back({500 + a, 12.75f * a});
      for (int p = 1; p <= 5; ++p) f.productList.push_back({40000 + p, 9 * p});
      f.assembleManualList = {501, 502};
      d.factoryList.push_back(std::move(f));
    }
  }
  for (int t = 1; t <= 24; ++t) d.tutorialList.push_back(t);
  UserDailyMissionInfo missions;
  missions.day = 2450;
  missions.missionList = {{101, 0, 0, 0, 12, 0}, {205, 3, 0, 0, 4000, 1}, {310, 8, 0, 0, 1, 2}};
  d.dailyMissionInfo = missions;
  d.wildAnimalDay = 2449;
  return d;
}

struct SaveWorld {
  eng::Scene scene;
  eng::KeyValueStore store;
  UserDataManager* m = nullptr;
  SaveWorld() {
    eng::Time::Reset();
    eng::Scene::SetActive(&scene);
    UserDataManager::ResetForNewRun();
    m = scene.Create("UserDataManager")->AddComponent<UserDataManager>();
    m->SetStore(&store);
    m->SetSaveKey(eng::SecretKey(kKey));
  }
  ~SaveWorld() {
    eng::Scene::SetActive(nullptr);
    UserDataManager::ResetForNewRun();
  }
};

void BM_SaveLateGame(benchmark::State& state) {
  SaveWorld w;
  // Fill the record through the stored form, as a launch would.
  std::string text;
  UserDataManager::EncodeGameData(LateGameRecord(static_cast<int>(state.range(0))), kKey, text);
  w.store.SetString(UserDataManager::kGameDataKey, text);
  w.m->Load(nullptr);
  for (auto _ : state) w.m->SaveDailyMissionInfo();
  std::string json;
  UserDataManager::DecodeGameDataJson(w.store.GetString(UserDataManager::kGameDataKey), kKey, json);
  state.counters["json_bytes"] = static_cast<double>(json.size());
}
BENCHMARK(BM_SaveLateGame)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_JsonOnly(benchmark::State& state) {
  UserData d = LateGameRecord(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(eng::ToJson(d));
}
BENCHMARK(BM_JsonOnly)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

void BM_EncryptOnly(benchmark::State& state) {
  std::string json = eng::ToJson(LateGameRecord(static_cast<int>(state.range(0)))), out;
  for (auto _ : state) {
    eng::EncryptTextToBase64(kKey, eng::ZeroIv(), json, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_EncryptOnly)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

// Once per launch; for scale.
void BM_DecodeLateGame(benchmark::State& state) {
  std::string text;
  UserDataManager::EncodeGameData(LateGameRecord(1), kKey, text);
  for (auto _ : state) {
    UserData d;
    benchmark::DoNotOptimize(UserDataManager::DecodeGameData(text, kKey, d));
  }
}
BENCHMARK(BM_DecodeLateGame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
