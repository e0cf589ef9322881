#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/json/json_record.h"

namespace behaviour_json {

struct Inner {
  int day = 0;
};
ENG_FIELDS(Inner, day)

struct Record {
  std::string title;
  std::optional<Inner> inner;
};
ENG_FIELDS(Record, title, inner)

// Strings have no "none": an empty one is written as "". A none record is left out,
// and an explicit null reads back as none.
TEST(JsonNone, EmptyStringIsWrittenAndNoneRecordIsLeftOut) {
  Record r;
  std::string text = eng::ToJson(r);
  EXPECT_NE(text.find("\"title\":\"\""), std::string::npos) << text;
  EXPECT_EQ(text.find("inner"), std::string::npos) << text;
  Record back;
  back.inner = Inner{3};
  ASSERT_TRUE(eng::FromJson("{\"title\":\"\",\"inner\":null}", back));
  EXPECT_FALSE(back.inner.has_value());
  EXPECT_EQ(back.title, "");
}

}  // namespace behaviour_json
