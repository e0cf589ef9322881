#include <gtest/gtest.h>


#include "platform/net/http_client.h"
#include "services/aes_cipher.h"
#include "services/quillmoor_event.h"
#include "services_fixture.h"

using farm::QuillmoorEvent;
using Outcome = farm::QuillmoorEvent::Outcome;

namespace {

TEST(EventFormat, AlphabetNumericCode) {
  struct Case {
    int64_t sn;
    int fill;
    const char* code;
  } cases[] = {
      {0, 2, "0A"},  {35, 2, "BB"},   {33, 1, "9"},     {34, 1, "BA"},    {0, 0, "A"},
      {1155, 2, "99"}, {1156, 2, "BAA"}, {14, 1, "P"}, {-5, 3, "00A"},
  };
  for (const Case& c : cases) EXPECT_EQ(QuillmoorEvent::GenAlphabetNumericCode(c.sn, c.fill), c.code) << c.sn;
}

TEST(EventFormat, UserKeyShape) {
  // 6 code characters of seconds since 2022, 2 of milliseconds, 2 random, "_", up to 4 digits.
  // Code characters are A-Z without O and 1-9; 0 may stand in the last four.
  auto code = [](char c, bool zero) {
    return (c >= 'A' && c <= 'Z' && c != 'O') || (c >= '1' && c <= '9') || (zero && c == '0');
  };
  auto shaped = [&](const std::string& k) {
    if (k.size() < 12 || k.size() > 15 || k[10] != '_') return false;
    for (size_t i = 0; i < 10; ++i)
      if (!code(k[i], i >= 6)) return false;
    for (size_t i = 11; i < k.size(); ++i)
      if (k[i] < '0' || k[i] > '9') return false;
    return true;
  };
  for (int i = 0; i < 20; ++i) {
    std::string key = QuillmoorEvent::GenUserKey();
    EXPECT_TRUE(shaped(key)) << key;
  }
}

TEST(EventFormat, AnswerCounts) {
  struct Case {
    bool completed;
    int status;
    const char* body;
    Outcome want;
  } cases[] = {
      {true, 200, "1&x", Outcome::Delivered},   {true, 200, "1", Outcome::Delivered},
      {true, 200, " 1\r\n", Outcome::Delivered}, {true, 500, "1&late", Outcome::Delivered},
      {true, 200, "0", Outcome::Rejected},      {true, 200, "0&1", Outcome::Rejected},
      {true, 200, "", Outcome::Rejected},       {true, 200, "garbage", Outcome::Rejected},
      {true, 200, "2", Outcome::Rejected},      {true, 200, "1x&", Outcome::Rejected},
      {true, 200, "99999999999999999999", Outcome::Rejected},
      {false, 0, "", Outcome::Unreached},
  };
  for (const Case& c : cases) {
    eng::HttpResult r;
    r.completed = c.completed;
    r.status = c.status;
    r.body = c.body;
    EXPECT_EQ(QuillmoorEvent::ParseAnswer(r), c.want) << '"' << c.body << '"';
  }
}

TEST(EventFormat, CipherMatchesTheStandardTool) {
  // Made with: openssl enc -aes-256-cbc -a -A -K <hex of the key> -iv 0...0
  const char* line = "u1\tGameStart\t\t\t\t\t\t0\t2024-01-02 03:04:05";
  const char* expected = "9Wp32jehbYz6MertF2r3gBq3R2Qd9T4bSgwMRNQs33XRYHA7FaX55L7K0nEinU0B";
  EXPECT_EQ(farm::AESCipher::AES256_encrypt(line, services_test::kEventKey), expected);
  EXPECT_EQ(farm::AESCipher::AES256_decrypt(expected, services_test::kEventKey), line);
  EXPECT_EQ(farm::AESCipher::AES256_encrypt(line, "short"), "");
}

TEST(EventFormat, DecryptFailureLogsInputNotKey) {
  std::string logged;
  int tok = eng::Log::Subscribe([&](const std::string& m, const std::string&, eng::LogKind) { logged += m; });
  EXPECT_EQ(farm::AESCipher::AES256_decrypt("not-base64!", services_test::kEventKey), "");
  eng::Log::Unsubscribe(tok);
  EXPECT_EQ(logged, "AES256_decrypt //not-base64!//11");
}

TEST(EventFormat, FieldsLoseTabsAndLineBreaks) {
  EXPECT_EQ(QuillmoorEvent::CleanField("a\tb\nc\r\nd"), "a b c  d");
}

}  // namespace
