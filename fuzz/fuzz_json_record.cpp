// The JSON record reader on the three records the game stores as JSON: the
// progress record, the settings and the event queue. A text that reads must
// write out to one that reads back to the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "data/user_data.h"
#include "platform/json/json_record.h"
#include "services/event_info.h"

namespace {

template <class T>
void RoundTrip(std::string_view text) {
  T rec;
  eng::JsonError err;
  if (!eng::FromJson(text, rec, &err)) {
    if (err.message.empty()) std::abort();
    return;
  }
  const std::string once = eng::ToJson(rec);
  T back;
  if (!eng::FromJson(once, back)) std::abort();
  if (eng::ToJson(back) != once) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  RoundTrip<farm::UserData>(text);
  RoundTrip<farm::UserEtcInfo>(text);
  RoundTrip<farm::EventList>(text);
  return 0;
}
