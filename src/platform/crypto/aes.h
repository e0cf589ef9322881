#pragma once
// AES-256 in CBC mode (OpenSSL EVP), and the text form built on it: UTF-8 text
// -> AES-256-CBC with PKCS#7 padding -> standard Base64, and back.
//
// Keys are 32 bytes, IVs 16 bytes; anything else is an error, never a silent
// truncation. Results come back through `out`; false means failure, with a
// one-line reason in `error` when given. Nothing throws. Key bytes never appear
// in an error text.
//
// A wrong key or damaged cipher text is caught by the padding check most of
// the time, not always (about 1 in 256 wrong keys leaves valid-looking
// padding), so callers that decrypt stored data must also check what comes
// out: the text form checks UTF-8, and a record is trusted only once it parses.
#include <string>
#include <string_view>

namespace eng {

enum class CipherPadding { Pkcs7, None };

inline constexpr size_t kAes256KeySize = 32;
inline constexpr size_t kAesBlockSize = 16;

// Sixteen zero bytes, the IV the game's formats use.
std::string_view ZeroIv();

bool Aes256CbcEncrypt(std::string_view key, std::string_view iv, std::string_view plain, std::string& out,
                      std::string* error = nullptr, CipherPadding padding = CipherPadding::Pkcs7);
bool Aes256CbcDecrypt(std::string_view key, std::string_view iv, std::string_view cipher, std::string& out,
                      std::string* error = nullptr, CipherPadding padding = CipherPadding::Pkcs7);

// Text form. Decryption fails on bad Base64, bad padding and on a result that
// is not valid UTF-8.
bool EncryptTextToBase64(std::string_view key, std::string_view iv, std::string_view text, std::string& base64,
                         std::string* error = nullptr);
bool DecryptBase64ToText(std::string_view key, std::string_view iv, std::string_view base64, std::string& text,
                         std::string* error = nullptr);

// OpenSSL cipher contexts kept from call to call, one each way (turning a
// context round to the other way makes a new key schedule on the heap). Made
// on first use and keyed again on every call. A copy makes its own.
class CipherContexts {
 public:
  CipherContexts() = default;
  CipherContexts(const CipherContexts&) {}
  CipherContexts& operator=(const CipherContexts&) { return *this; }
  ~CipherContexts();

 private:
  friend struct CipherContextAccess;
  void* ctx_[2] = {nullptr, nullptr};  // EVP_CIPHER_CTX, decrypt and encrypt
  bool ready_[2] = {false, false};     // the cipher is set: later calls only key it
};

// The in-between bytes of the text form, kept by a caller that encodes again
// and again (with `base64` or `text` kept too, a call allocates nothing once
// they have grown). Same results as the forms above.
struct CipherScratch {
  std::string bytes;
  std::string text;
  CipherContexts contexts;
};
bool EncryptTextToBase64(std::string_view key, std::string_view iv, std::string_view text, std::string& base64,
                         CipherScratch& scratch, std::string* error = nullptr);
bool DecryptBase64ToText(std::string_view key, std::string_view iv, std::string_view base64, std::string& text,
                         CipherScratch& scratch, std::string* error = nullptr);

}  // namespace eng
