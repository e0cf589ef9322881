#include "data/table_enums.h"

#include <iterator>

namespace farm {

namespace {

constexpr const char* kPriceNames[] = {"Gold", "Gem", "Ads", "Included"};
constexpr const char* kDecoNames[] = {"Pet", "Deco"};
constexpr const char* kMissionNames[] = {
    "TRANSFER_RESOURCE",  "FILL_FEEDBOX",
    "SELL",               "EARN_MONEY_GOLD",
    "BUY_ANIMAL",         "HIRE_ANIMAL_KEEPER",
    "UPGRADE_ANIMAL_KEEPER_SPD", "UPGRADE_ANIMAL_KEEPER_CAP",
    "HIRE_GATHERER",      "UPGRADE_GATHERER_SPD",
    "UPGRADE_GATHERER_CAP"};
constexpr const char* kTargetNames[] = {"Customer", "Feed", "Product", "Visitor"};
constexpr const char* kCategoryNames[] = {"Enter", "Idle", "Buy", "Hire", "Play", "PlayFinish"};
constexpr const char* kWorkerNames[] = {"None", "Feed", "Produce"};
constexpr const char* kLanguageNames[] = {"KOR", "ENG", "NONE"};

static_assert(std::size(kPriceNames) == kPriceTypeCount);
static_assert(std::size(kDecoNames) == kDecoTypeCount);
static_assert(std::size(kMissionNames) == kMissionTypeCount);
static_assert(std::size(kTargetNames) == kDialogTargetCount);
static_assert(std::size(kCategoryNames) == kDialogCategoryCount);
static_assert(std::size(kWorkerNames) == kWorkerTypeCount);
static_assert(std::size(kLanguageNames) == kLanguageTypeCount);

template <class E, int N>
const char* NameOf(E v, const char* const (&names)[N]) {
  int i = static_cast<int>(v);
  return (i >= 0 && i < N) ? names[i] : "";
}

template <class E, int N>
bool Parse(std::string_view text, E* out, const char* const (&names)[N]) {
  if (text.empty()) {
    *out = static_cast<E>(0);
    return true;
  }
  for (int i = 0; i < N; ++i) {
    if (text == names[i]) {
      *out = static_cast<E>(i);
      return true;
    }
  }
  return false;
}

}  // namespace

const char* EnumName(PriceType v) { return NameOf(v, kPriceNames); }
const char* EnumName(DecoType v) { return NameOf(v, kDecoNames); }
const char* EnumName(MissionType v) { return NameOf(v, kMissionNames); }
const char* EnumName(DialogTargetType v) { return NameOf(v, kTargetNames); }
const char* EnumName(DialogCategory v) { return NameOf(v, kCategoryNames); }
const char* EnumName(WorkerType v) { return NameOf(v, kWorkerNames); }
const char* EnumName(LanguageType v) { return NameOf(v, kLanguageNames); }

bool ParseEnum(std::string_view t, PriceType* out) { return Parse(t, out, kPriceNames); }
bool ParseEnum(std::string_view t, DecoType* out) { return Parse(t, out, kDecoNames); }
bool ParseEnum(std::string_view t, MissionType* out) { return Parse(t, out, kMissionNames); }
bool ParseEnum(std::string_view t, DialogTargetType* out) { return Parse(t, out, kTargetNames); }
bool ParseEnum(std::string_view t, DialogCategory* out) { return Parse(t, out, kCategoryNames); }
bool ParseEnum(std::string_view t, WorkerType* out) { return Parse(t, out, kWorkerNames); }
bool ParseEnum(std::string_view t, LanguageType* out) { return Parse(t, out, kLanguageNames); }

}  // namespace farm
