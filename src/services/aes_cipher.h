#pragma once
// The event line's cipher: AES-256-CBC, PKCS#7, a zero IV, Base64 text. The key
// is the UTF-8 bytes of a 32-character setting (`eventKey`); it is never logged.
#include <string>
#include <string_view>

#include "platform/config/settings.h"

namespace farm {

class AESCipher {
 public:
  // "" when the key is not 32 bytes (nothing is logged then: the caller knows why).
  static std::string AES256_encrypt(std::string_view input, std::string_view key);
  static std::string AES256_encrypt(std::string_view input, const eng::SecretKey& key) {
    return AES256_encrypt(input, key.bytes());
  }
  // The UTF-8 text, or "" (with a log line naming the input, never the key).
  static std::string AES256_decrypt(std::string_view input, std::string_view key);
  static std::string AES256_decrypt(std::string_view input, const eng::SecretKey& key) {
    return AES256_decrypt(input, key.bytes());
  }
};

}  // namespace farm
