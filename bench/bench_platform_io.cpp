// Cost of the save path's pieces: encrypting a record's JSON text to Base64,
// and writing one value to the store with a flush.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/crypto/aes.h"
#include "platform/store/key_value_store.h"

namespace {

// JSON text of about `bytes` bytes shaped like a saved record.
std::string JsonText(size_t bytes) {
  std::string s = "{\"stageNo\":3,\"gold\":123456,\"exp\":4521.5,\"stageObjectList\":[";
  for (int i = 0; s.size() + 60 < bytes; ++i) {
    if (i) s += ",";
    s += "{\"index\":" + std::to_string(1000 + i) + ",\"goldAmount\":" + std::to_string(i * 37) + ",\"state\":1}";
  }
  s += "]}";
  return s;
}

const std::string kKey = "Bench-Key-0123456789abcdefghijkl";

void BM_EncryptToBase64(benchmark::State& state) {
  const std::string text = JsonText(static_cast<size_t>(state.range(0)));
  std::string out;
  for (auto _ : state) {
    eng::EncryptTextToBase64(kKey, eng::ZeroIv(), text, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_EncryptToBase64)->Arg(4 * 1024)->Arg(64 * 1024);

void BM_DecryptFromBase64(benchmark::State& state) {
  const std::string text = JsonText(static_cast<size_t>(state.range(0)));
  std::string b64, out;
  eng::EncryptTextToBase64(kKey, eng::ZeroIv(), text, b64);
  for (auto _ : state) {
    eng::DecryptBase64ToText(kKey, eng::ZeroIv(), b64, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_DecryptFromBase64)->Arg(4 * 1024)->Arg(64 * 1024);

// One changed 8 KB value, then a flush (one transaction, full sync), in a
// store under the temporary folder ($TMPDIR picks the disk).
void BM_StoreSetAndFlush8K(benchmark::State& state) {
  std::string dir = (std::filesystem::temp_directory_path() / "bench-store-XXXXXX").string();
  if (!mkdtemp(dir.data())) {
    state.SkipWithError("no temporary folder");
    return;
  }
  {
    eng::KeyValueStore store;
    std::string err;
    if (!store.Open(dir, &err)) {
      state.SkipWithError(err.c_str());
      return;
    }
    std::string value(8 * 1024, 'x');
    size_t i = 0;
    for (auto _ : state) {
      value[i++ % value.size()] ^= 1;  // a real change every time
      store.SetString("GameData", value);
      if (!store.Flush(&err)) {
        state.SkipWithError(err.c_str());
        break;
      }
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_StoreSetAndFlush8K)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
