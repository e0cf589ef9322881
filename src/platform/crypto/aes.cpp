#include "platform/crypto/aes.h"

#include <openssl/evp.h>

#include <cstdint>
#include <memory>

#include "platform/crypto/base64.h"
#include "platform/crypto/utf8.h"

namespace eng {

namespace {

struct CtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

bool Bad(std::string* error, const char* what) {
  if (error) *error = what;
  return false;
}

}  // namespace

struct CipherContextAccess {
  // The kept context for one way, set up for `key` and `iv`; null on failure.
  static EVP_CIPHER_CTX* Keyed(CipherContexts& kept, bool encrypt, const unsigned char* key, const unsigned char* iv) {
    const int way = encrypt ? 1 : 0;
    if (!kept.ctx_[way]) kept.ctx_[way] = EVP_CIPHER_CTX_new();
    auto* ctx = static_cast<EVP_CIPHER_CTX*>(kept.ctx_[way]);
    if (!ctx) return nullptr;
    // With the cipher already set, a new key and IV reuse its state: no allocation.
    const EVP_CIPHER* cipher = kept.ready_[way] ? nullptr : EVP_aes_256_cbc();
    kept.ready_[way] = EVP_CipherInit_ex(ctx, cipher, nullptr, key, iv, way) == 1;
    return kept.ready_[way] ? ctx : nullptr;
  }
};

CipherContexts::~CipherContexts() {
  for (void* c : ctx_) EVP_CIPHER_CTX_free(static_cast<EVP_CIPHER_CTX*>(c));
}

namespace {

// Leaves the result in `buf` (its room reused), anything on failure. With
// `kept`, its context for that way is used instead of a new one.
bool Run(bool encrypt, std::string_view key, std::string_view iv, std::string_view in, std::string& buf,
         std::string* error, CipherPadding padding, CipherContexts* kept = nullptr) {
  if (key.size() != kAes256KeySize) return Bad(error, "AES-256 needs a key of 32 bytes");
  if (iv.size() != kAesBlockSize) return Bad(error, "AES-CBC needs an IV of 16 bytes");
  if (!encrypt && in.size() % kAesBlockSize != 0)
    return Bad(error, "cipher text is not a whole number of 16-byte blocks (truncated or damaged)");
  if (encrypt && padding == CipherPadding::None && in.size() % kAesBlockSize != 0)
    return Bad(error, "without padding the plain text must be a whole number of 16-byte blocks");
  if (!encrypt && padding == CipherPadding::Pkcs7 && in.empty())
    return Bad(error, "cipher text is empty (a padded message has at least one block)");

  const auto* k = reinterpret_cast<const unsigned char*>(key.data());
  const auto* v = reinterpret_cast<const unsigned char*>(iv.data());
  CtxPtr own;
  EVP_CIPHER_CTX* ctx = nullptr;
  if (kept) {
    ctx = CipherContextAccess::Keyed(*kept, encrypt, k, v);
    if (!ctx) return Bad(error, "the cipher could not be set up");
  } else {
    own.reset(EVP_CIPHER_CTX_new());
    if (!own) return Bad(error, "out of memory for the cipher");
    ctx = own.get();
    const int ok = encrypt ? EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, k, v)
                           : EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, k, v);
    if (ok != 1) return Bad(error, "the cipher could not be set up");
  }
  EVP_CIPHER_CTX_set_padding(ctx, padding == CipherPadding::Pkcs7 ? 1 : 0);

  buf.resize(in.size() + kAesBlockSize);
  auto* o = reinterpret_cast<unsigned char*>(buf.data());
  int n1 = 0, n2 = 0;
  const auto* i = reinterpret_cast<const unsigned char*>(in.data());
  // EVP takes int lengths; the game's texts are far below that.
  if (in.size() > static_cast<size_t>(INT32_MAX - 32)) return Bad(error, "input too large");
  int ok = encrypt ? EVP_EncryptUpdate(ctx, o, &n1, i, static_cast<int>(in.size()))
                   : EVP_DecryptUpdate(ctx, o, &n1, i, static_cast<int>(in.size()));
  if (ok != 1) return Bad(error, encrypt ? "encryption failed" : "decryption failed");
  ok = encrypt ? EVP_EncryptFinal_ex(ctx, o + n1, &n2) : EVP_DecryptFinal_ex(ctx, o + n1, &n2);
  if (ok != 1) return Bad(error, encrypt ? "encryption failed" : "bad padding: wrong key or damaged cipher text");
  buf.resize(static_cast<size_t>(n1 + n2));
  return true;
}

bool RunInto(bool encrypt, std::string_view key, std::string_view iv, std::string_view in, std::string& out,
             std::string* error, CipherPadding padding) {
  std::string buf;
  if (!Run(encrypt, key, iv, in, buf, error, padding)) return false;
  out = std::move(buf);
  return true;
}

}  // namespace

std::string_view ZeroIv() {
  static constexpr char zeros[kAesBlockSize] = {};
  return std::string_view(zeros, kAesBlockSize);
}

bool Aes256CbcEncrypt(std::string_view key, std::string_view iv, std::string_view plain, std::string& out,
                      std::string* error, CipherPadding padding) {
  return RunInto(true, key, iv, plain, out, error, padding);
}

bool Aes256CbcDecrypt(std::string_view key, std::string_view iv, std::string_view cipher, std::string& out,
                      std::string* error, CipherPadding padding) {
  return RunInto(false, key, iv, cipher, out, error, padding);
}

bool EncryptTextToBase64(std::string_view key, std::string_view iv, std::string_view text, std::string& base64,
                         std::string* error) {
  CipherScratch scratch;
  return EncryptTextToBase64(key, iv, text, base64, scratch, error);
}

bool DecryptBase64ToText(std::string_view key, std::string_view iv, std::string_view base64, std::string& text,
                         std::string* error) {
  CipherScratch scratch;
  return DecryptBase64ToText(key, iv, base64, text, scratch, error);
}

bool EncryptTextToBase64(std::string_view key, std::string_view iv, std::string_view text, std::string& base64,
                         CipherScratch& scratch, std::string* error) {
  if (!Run(true, key, iv, text, scratch.bytes, error, CipherPadding::Pkcs7, &scratch.contexts)) return false;
  base64.clear();
  Base64EncodeAppend(scratch.bytes, base64);
  return true;
}

bool DecryptBase64ToText(std::string_view key, std::string_view iv, std::string_view base64, std::string& text,
                         CipherScratch& scratch, std::string* error) {
  if (!Base64Decode(base64, scratch.bytes, error)) return false;
  if (!Run(false, key, iv, scratch.bytes, scratch.text, error, CipherPadding::Pkcs7, &scratch.contexts)) return false;
  size_t bad = 0;
  if (!IsValidUtf8(scratch.text, &bad)) {
    if (error) *error = "decrypted bytes are not UTF-8 text: wrong key or damaged cipher text";
    return false;
  }
  text.swap(scratch.text);  // both keep their room for the next call
  return true;
}

}  // namespace eng
