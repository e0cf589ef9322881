// The stored progress text: Base64, AES, UTF-8, JSON and the record check.
// A first byte with the low bit set makes the rest the JSON inside (encrypted
// here), so the record reader is reached without guessing a cipher text.
// Whatever reads back must encode to a text that reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "data/user_data.h"
#include "data/user_data_manager.h"
#include "platform/crypto/aes.h"
#include "platform/json/json_record.h"
#include "platform/log/log.h"

namespace {
constexpr std::string_view kKey = "fuzz-only save key, 32 chars ok!";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  eng::Log::SetConsoleEnabled(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view in(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string text;
  if (data[0] & 1) {
    if (!eng::EncryptTextToBase64(kKey, eng::ZeroIv(), in, text)) return 0;
  } else {
    text.assign(in);
  }
  farm::UserData rec;
  std::string why;
  if (!farm::UserDataManager::DecodeGameData(text, kKey, rec, &why)) {
    if (why.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  std::string again;
  if (!farm::UserDataManager::EncodeGameData(rec, kKey, again)) std::abort();
  farm::UserData back;
  if (!farm::UserDataManager::DecodeGameData(again, kKey, back)) std::abort();
  if (eng::ToJson(back) != eng::ToJson(rec)) std::abort();
  return 0;
}
