#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/json/json_record.h"

using namespace eng;

namespace rec {

struct Item {
  int itemIndex = 0;
  int amount = 0;
};
ENG_FIELDS(Item, itemIndex, amount)

struct Mission {
  int day = 0;
  std::vector<Item> list;
};
ENG_FIELDS(Mission, day, list)

// Fields named in an order that is neither alphabetical nor by type.
struct Save {
  int stageNo = 1;
  int gold = 0;
  float exp = 0;
  std::string name = "farmer";
  bool tutorial = true;
  std::vector<int> feedList;
  std::vector<Item> items;
  std::optional<Mission> mission;
  int64_t playSeconds = 0;
  double ratio = 0.5;
  int feedCapLv = 1;
};
ENG_FIELDS(Save, stageNo, gold, exp, name, tutorial, feedList, items, mission, playSeconds, ratio, feedCapLv)

// The member form.
struct Point {
  float x = 0;
  float y = 0;
  std::map<std::string, int> tags;
  template <class V>
  void Fields(V& v) {
    v("y", y);
    v("x", x);
    v("tags", tags);
  }
};

}  // namespace rec

namespace {

TEST(JsonRecord, WritesFieldsInDeclarationOrderWithTheirKinds) {
  rec::Save s;
  s.gold = 250;
  s.exp = 0.1f;
  s.feedList = {3, 1};
  s.items = {{7, 2}};
  s.playSeconds = 5000000000LL;
  EXPECT_EQ(ToJson(s),
            "{\"stageNo\":1,\"gold\":250,\"exp\":0.1,\"name\":\"farmer\",\"tutorial\":true,\"feedList\":[3,1],"
            "\"items\":[{\"itemIndex\":7,\"amount\":2}],\"playSeconds\":5000000000,\"ratio\":0.5,\"feedCapLv\":1}");
  s.mission = rec::Mission{12, {}};
  EXPECT_NE(ToJson(s).find("\"items\":[{\"itemIndex\":7,\"amount\":2}],\"mission\":{\"day\":12,\"list\":[]},"),
            std::string::npos);

  rec::Point p;
  p.x = 1.5f;
  p.tags = {{"b", 2}, {"a", 1}};
  EXPECT_EQ(ToJson(p), "{\"y\":0.0,\"x\":1.5,\"tags\":{\"a\":1,\"b\":2}}");
}

TEST(JsonRecord, AbsentFieldsKeepTheirDefaultsAndUnknownKeysAreIgnored) {
  rec::Save s;
  JsonError err;
  ASSERT_TRUE(FromJson("{\"gold\":9,\"items\":[{\"amount\":4}],\"somethingNew\":[1,2],\"mission\":null}", s, &err))
      << err.message;
  EXPECT_EQ(s.gold, 9);
  EXPECT_EQ(s.stageNo, 1);
  EXPECT_EQ(s.feedCapLv, 1);
  EXPECT_EQ(s.name, "farmer");
  EXPECT_TRUE(s.tutorial);
  ASSERT_EQ(s.items.size(), 1u);
  EXPECT_EQ(s.items[0].itemIndex, 0);
  EXPECT_EQ(s.items[0].amount, 4);
  EXPECT_FALSE(s.mission.has_value());

  ASSERT_TRUE(FromJson("{\"mission\":{\"day\":3}}", s));
  ASSERT_TRUE(s.mission.has_value());
  EXPECT_EQ(s.mission->day, 3);
  EXPECT_TRUE(s.mission->list.empty());
}

TEST(JsonRecord, FloatsComeBackBitForBitInTheirShortestForm) {
  const float values[] = {0.1f,    1.0f / 3.0f, 12.5f,    -0.0f,         1e-8f,    16777216.0f, 123456.789f,
                          FLT_MAX, FLT_MIN,     1e-45f,   3.14159265f,   -2.5e10f, 0.3f,        7.0f};
  for (float f : values) {
    rec::Point p;
    p.x = f;
    std::string text = ToJson(p);
    rec::Point back;
    ASSERT_TRUE(FromJson(text, back)) << text;
    EXPECT_EQ(std::memcmp(&back.x, &f, sizeof f), 0) << text;
  }
  rec::Point p;
  p.x = 0.1f;
  p.y = 0.3f;
  EXPECT_EQ(ToJson(p), "{\"y\":0.3,\"x\":0.1,\"tags\":{}}");
}

TEST(JsonRecord, NonFiniteFloatsAreWrittenAsZero) {
  rec::Point p;
  p.x = std::numeric_limits<float>::quiet_NaN();
  p.y = -std::numeric_limits<float>::infinity();
  EXPECT_EQ(ToJson(p), "{\"y\":0.0,\"x\":0.0,\"tags\":{}}");
  rec::Save s;
  s.ratio = std::numeric_limits<double>::infinity();
  EXPECT_NE(ToJson(s).find("\"ratio\":0.0"), std::string::npos);
}

TEST(JsonRecord, StringsAreEscapedAndReadBack) {
  rec::Save s;
  s.name = std::string("quote\" back\\ tab\t nl\n ctl\x01 ") + "\xEB\x86\x8D\xEC\x9E\xA5";
  std::string text = ToJson(s);
  EXPECT_NE(text.find("\"quote\\\" back\\\\ tab\\t nl\\n ctl\\u0001 \xEB\x86\x8D\xEC\x9E\xA5\""), std::string::npos)
      << text;
  rec::Save back;
  ASSERT_TRUE(FromJson(text, back));
  EXPECT_EQ(back.name, s.name);
  // Bytes that are not UTF-8 cannot go into JSON as they are; they are replaced, not a failure.
  s.name = "bad\xFF";
  EXPECT_NE(ToJson(s).find("\"bad\xEF\xBF\xBD\""), std::string::npos);
}

TEST(JsonRecord, MalformedTextNamesItsPosition) {
  struct Case {
    const char* text;
    int line;
    int column;
  };
  const Case cases[] = {
      {"{\"gold\":1,\n \"gem\":x}", 2, 8},
      {"{\"gold\":1,}", 1, 11},
      {"{\"gold\":1", 1, 10},
      {"", 1, 1},
      {"{\"gold\":1}\n\n  trailing", 3, 5},  // where the parser gave up, inside the junk
  };
  for (const Case& c : cases) {
    rec::Save s;
    s.gold = 77;
    JsonError err;
    EXPECT_FALSE(FromJson(c.text, s, &err)) << c.text;
    EXPECT_EQ(err.line, c.line) << c.text << " -> " << err.message;
    EXPECT_EQ(err.column, c.column) << c.text << " -> " << err.message;
    EXPECT_NE(err.message.find("line " + std::to_string(c.line)), std::string::npos) << err.message;
    EXPECT_EQ(s.gold, 77);
  }
}

TEST(JsonRecord, WrongKindsNameTheFieldAndChangeNothing) {
  struct Case {
    const char* text;
    const char* path;
  };
  const Case cases[] = {
      {"{\"gold\":\"lots\"}", "gold"},
      {"{\"gold\":2.5}", "gold"},
      {"{\"gold\":3000000000}", "gold"},
      {"{\"exp\":1e300}", "exp"},
      {"{\"tutorial\":1}", "tutorial"},
      {"{\"items\":[{\"amount\":1},{\"amount\":\"2\"}]}", "items[1].amount"},
      {"{\"mission\":{\"list\":{}}}", "mission.list"},
      {"[1,2]", ""},
  };
  for (const Case& c : cases) {
    rec::Save s;
    s.gold = 5;
    s.items = {{1, 1}};
    JsonError err;
    EXPECT_FALSE(FromJson(c.text, s, &err)) << c.text;
    EXPECT_EQ(err.path, c.path) << c.text << " -> " << err.message;
    EXPECT_EQ(err.line, 0);
    EXPECT_EQ(s.gold, 5);
    EXPECT_EQ(s.items.size(), 1u);
  }
  // A whole number written as 3.0 is still an integer.
  rec::Save s;
  ASSERT_TRUE(FromJson("{\"gold\":3.0}", s));
  EXPECT_EQ(s.gold, 3);
}

}  // namespace

namespace {

// The direct writer must read back to the same record as the document writer,
// for every kind of field, awkward strings and float values included.
TEST(JsonRecord, DirectWriterReadsBackLikeTheDocumentWriter) {
  rec::Save s;
  s.stageNo = 3;
  s.gold = -2147483647 - 1;
  s.exp = 0.1f;
  s.name = std::string("q\"uo\\te\n\ttab\x01 \xEA\xB3\xA8\xEB\x93\x9C bad\xFF end");
  s.tutorial = false;
  s.feedList = {1, 2, 3};
  s.items = {{7, 8}, {9, 10}};
  s.mission = rec::Mission{12, {{1, 2}}};
  s.playSeconds = 9007199254740993LL;
  s.ratio = 1e-7;
  s.feedCapLv = 4;
  for (float f : {0.1f, 1e9f, 123456.5f, 3.4028235e38f, 1.17549435e-38f, -0.0f}) {
    s.exp = f;
    std::string direct;
    AppendJson(s, direct);
    rec::Save a, b;
    ASSERT_TRUE(FromJson(direct, a)) << direct;
    ASSERT_TRUE(FromJson(ToJson(s), b));
    EXPECT_EQ(std::memcmp(&a.exp, &b.exp, sizeof(float)), 0) << direct;
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.gold, s.gold);
    EXPECT_EQ(a.playSeconds, s.playSeconds);
    EXPECT_EQ(a.ratio, s.ratio);
    ASSERT_TRUE(a.mission.has_value());
    EXPECT_EQ(a.mission->list[0].amount, 2);
    EXPECT_EQ(a.items.size(), 2u);
  }
  s.exp = std::nanf("");
  s.mission.reset();
  std::string direct;
  AppendJson(s, direct);
  EXPECT_EQ(direct.find("mission"), std::string::npos);
  rec::Save c;
  ASSERT_TRUE(FromJson(direct, c));
  EXPECT_EQ(c.exp, 0.0f);
}

}  // namespace
