#include "services/aes_cipher.h"

#include "platform/crypto/aes.h"
#include "platform/crypto/utf8.h"
#include "platform/log/log.h"

namespace farm {

std::string AESCipher::AES256_encrypt(std::string_view input, std::string_view key) {
  std::string out;
  if (!eng::EncryptTextToBase64(key, eng::ZeroIv(), input, out)) return {};
  return out;
}

std::string AESCipher::AES256_decrypt(std::string_view input, std::string_view key) {
  std::string out;
  if (eng::DecryptBase64ToText(key, eng::ZeroIv(), input, out)) return out;
  size_t chars = eng::IsValidUtf8(input) ? eng::Utf8CodePointCount(input) : input.size();
  eng::Log::Warning("AES256_decrypt //" + std::string(input) + "//" + std::to_string(chars));
  return {};
}

}  // namespace farm
