#include <gtest/gtest.h>

#include <string>

#include "platform/crypto/aes.h"
#include "platform/crypto/base64.h"
#include "platform/crypto/utf8.h"

using namespace eng;

namespace {

std::string Hex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

const std::string kKey32 = "0123456789abcdef0123456789ABCDEF";

// NIST SP 800-38A, F.2.5 (CBC-AES256.Encrypt) and F.2.6 (CBC-AES256.Decrypt).
TEST(Aes256Cbc, NistKnownAnswers) {
  const std::string key = Hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
  const std::string iv = Hex("000102030405060708090a0b0c0d0e0f");
  const std::string plain = Hex(
      "6bc1bee22e409f96e93d7e117393172a"
      "ae2d8a571e03ac9c9eb76fac45af8e51"
      "30c81c46a35ce411e5fbc1191a0a52ef"
      "f69f2445df4f9b17ad2b417be66c3710");
  const std::string cipher = Hex(
      "f58c4c04d6e5f1ba779eabfb5f7bfbd6"
      "9cfc4e967edb808d679f777bc6702c7d"
      "39f23369a9d9bacfa530e26304231461"
      "b2eb05e2c39be9fcda6c19078c6a9d1b");
  std::string out, err;
  ASSERT_TRUE(Aes256CbcEncrypt(key, iv, plain, out, &err, CipherPadding::None)) << err;
  EXPECT_EQ(out, cipher);
  ASSERT_TRUE(Aes256CbcDecrypt(key, iv, cipher, out, &err, CipherPadding::None)) << err;
  EXPECT_EQ(out, plain);
}

TEST(Aes256Cbc, Pkcs7RoundTripsEveryLengthAcrossTwoBlocks) {
  for (size_t n = 0; n <= 33; ++n) {
    SCOPED_TRACE(n);
    std::string plain;
    for (size_t i = 0; i < n; ++i) plain.push_back(static_cast<char>(i * 37 + 1));
    std::string cipher, back, raw;
    ASSERT_TRUE(Aes256CbcEncrypt(kKey32, ZeroIv(), plain, cipher));
    EXPECT_EQ(cipher.size(), (n / 16 + 1) * 16);
    ASSERT_TRUE(Aes256CbcDecrypt(kKey32, ZeroIv(), cipher, back));
    EXPECT_EQ(back, plain);
    // The padding itself is PKCS#7: k bytes of value k.
    ASSERT_TRUE(Aes256CbcDecrypt(kKey32, ZeroIv(), cipher, raw, nullptr, CipherPadding::None));
    size_t k = 16 - n % 16;
    EXPECT_EQ(raw, plain + std::string(k, static_cast<char>(k)));
  }
}

TEST(Aes256Cbc, SameTextSameKeyGivesTheSameCipherText) {
  std::string a, b;
  ASSERT_TRUE(EncryptTextToBase64(kKey32, ZeroIv(), "{\"lv\":1}", a));
  ASSERT_TRUE(EncryptTextToBase64(kKey32, ZeroIv(), "{\"lv\":1}", b));
  EXPECT_EQ(a, b);
}

TEST(Aes256Cbc, WrongKeyAndTruncationAreErrorsNotText) {
  const std::string text = "{\"stageNo\":1,\"gold\":250,\"gem\":0,\"exp\":12.5}";
  std::string b64, cipher, out, err;
  ASSERT_TRUE(EncryptTextToBase64(kKey32, ZeroIv(), text, b64));
  ASSERT_TRUE(Base64Decode(b64, cipher));
  ASSERT_EQ(cipher.size(), 48u);

  std::string wrongKey = kKey32;
  wrongKey[5] ^= 1;
  out = "untouched";
  EXPECT_FALSE(DecryptBase64ToText(wrongKey, ZeroIv(), b64, out, &err));
  EXPECT_EQ(out, "untouched");
  EXPECT_FALSE(err.empty());

  struct Case {
    const char* name;
    std::string cipher;
  };
  const Case cases[] = {
      {"one byte short", cipher.substr(0, cipher.size() - 1)},
      {"last block missing", cipher.substr(0, cipher.size() - 16)},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    err.clear();
    EXPECT_FALSE(Aes256CbcDecrypt(kKey32, ZeroIv(), c.cipher, out, &err));
    EXPECT_FALSE(err.empty());
  }
  std::string good;
  ASSERT_TRUE(DecryptBase64ToText(kKey32, ZeroIv(), b64, good));
  EXPECT_EQ(good, text);
}

TEST(Aes256Cbc, BadKeyOrIvSizeIsRefusedWithoutEchoingTheKey) {
  std::string out, err;
  const std::string shortKey = "secret-key-that-is-too-short";
  EXPECT_FALSE(Aes256CbcEncrypt(shortKey, ZeroIv(), "x", out, &err));
  EXPECT_EQ(err.find("secret"), std::string::npos);
  EXPECT_FALSE(Aes256CbcEncrypt(kKey32, "short-iv", "x", out, &err));
}

// RFC 4648 section 10.
TEST(Base64, Rfc4648Vectors) {
  const std::pair<const char*, const char*> vectors[] = {
      {"", ""},          {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (auto [plain, encoded] : vectors) {
    EXPECT_EQ(Base64Encode(plain), encoded);
    std::string back;
    ASSERT_TRUE(Base64Decode(encoded, back)) << encoded;
    EXPECT_EQ(back, plain);
  }
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  std::string back;
  ASSERT_TRUE(Base64Decode(Base64Encode(all), back));
  EXPECT_EQ(back, all);
  EXPECT_EQ(Base64Encode("\xfb\xff"), "+/8=");  // the standard alphabet, not the URL one
}

TEST(Base64, MalformedInputIsRejected) {
  const char* bad[] = {
      "Zg=",        // length not a multiple of 4
      "Zg",         // padding missing
      "Z===",       // too much padding
      "Zm9v====",   // a whole block of padding
      "=Zm9",       // padding first
      "Zm=v",       // padding in the middle
      "Zm9vYg==Zm9v",  // data after padding
      "Zm9v\n",     // line break
      "Zm 9v",      // blank
      "Zm9-",       // URL-safe alphabet
      "Zm9_",
      "Zh==",       // stray bits before the padding
      "Zm9=",
  };
  for (const char* s : bad) {
    std::string out = "untouched", err;
    EXPECT_FALSE(Base64Decode(s, out, &err)) << s;
    EXPECT_EQ(out, "untouched") << s;
    EXPECT_FALSE(err.empty()) << s;
  }
}

TEST(Utf8, ValidationCases) {
  struct Case {
    std::string text;
    bool valid;
    size_t badAt;
  };
  const Case cases[] = {
      {"plain ascii", true, 0},
      {"\xEB\x86\x8D\xEC\x9E\xA5", true, 0},  // Hangul
      {"\xF0\x9F\x90\x84", true, 0},          // U+1F404, four bytes
      {"\xF4\x8F\xBF\xBF", true, 0},          // U+10FFFF, the last code point
      {"ab\xC0\x80", false, 2},               // overlong NUL
      {"\xE0\x80\xAF", false, 0},             // overlong "/"
      {"\xED\xA0\x80", false, 0},             // surrogate
      {"\xF4\x90\x80\x80", false, 0},         // above U+10FFFF
      {"x\xE2\x82", false, 1},                // cut off
      {"\x80", false, 0},                     // lone continuation byte
      {"ok\xFF", false, 2},
  };
  for (const Case& c : cases) {
    size_t at = 999;
    EXPECT_EQ(IsValidUtf8(c.text, &at), c.valid) << c.text;
    if (!c.valid) {
      EXPECT_EQ(at, c.badAt) << c.text;
    }
  }
  EXPECT_EQ(Utf8CodePointCount("a\xEB\x86\x8D"), 2u);
}

// One scratch kept across calls of every length, longer and shorter than the
// last: the same texts as fresh calls, and a failure leaves the result alone.
TEST(Aes256Cbc, KeptScratchGivesWhatFreshCallsGive) {
  CipherScratch scratch;
  std::string base64, text;
  for (size_t len : {300u, 5u, 0u, 16u, 1000u, 17u}) {
    std::string plain;
    for (size_t i = 0; i < len; ++i) plain.push_back(static_cast<char>('a' + i % 26));
    std::string fresh;
    ASSERT_TRUE(EncryptTextToBase64(kKey32, ZeroIv(), plain, fresh));
    ASSERT_TRUE(EncryptTextToBase64(kKey32, ZeroIv(), plain, base64, scratch)) << len;
    EXPECT_EQ(base64, fresh) << len;
    ASSERT_TRUE(DecryptBase64ToText(kKey32, ZeroIv(), base64, text, scratch)) << len;
    EXPECT_EQ(text, plain) << len;
  }
  std::string wrongKey(kKey32);
  wrongKey[0] ^= 1;
  const std::string kept = text;
  for (std::string_view damaged : {std::string_view(base64), std::string_view(base64).substr(4), std::string_view("Zm9v!")}) {
    std::string err;
    EXPECT_FALSE(DecryptBase64ToText(wrongKey, ZeroIv(), damaged, text, scratch, &err));
    EXPECT_EQ(text, kept);
  }
  // Its kept cipher contexts start clean after a failure and follow a new key.
  for (const std::string& key : {wrongKey, std::string(kKey32)}) {
    std::string fresh;
    ASSERT_TRUE(EncryptTextToBase64(key, ZeroIv(), kept, fresh));
    ASSERT_TRUE(EncryptTextToBase64(key, ZeroIv(), kept, base64, scratch));
    EXPECT_EQ(base64, fresh);
    ASSERT_TRUE(DecryptBase64ToText(key, ZeroIv(), base64, text, scratch));
    EXPECT_EQ(text, kept);
  }
}

TEST(Aes256Cbc, TextFormRejectsDecryptedBytesThatAreNotUtf8) {
  // Encrypt raw non-UTF-8 bytes: they decrypt fine, but not as text.
  std::string cipher, err, out;
  ASSERT_TRUE(Aes256CbcEncrypt(kKey32, ZeroIv(), "\xFF\xFE binary", cipher));
  EXPECT_FALSE(DecryptBase64ToText(kKey32, ZeroIv(), Base64Encode(cipher), out, &err));
  EXPECT_NE(err.find("UTF-8"), std::string::npos);
}

}  // namespace
