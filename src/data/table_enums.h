#pragma once
// Enumerations whose names appear in the design tables. The numbers are fixed:
// saves and other tables store them.
#include <string_view>

namespace farm {

enum class PriceType : int { Gold = 0, Gem = 1, Ads = 2, Included = 3 };
enum class DecoType : int { Pet = 0, Deco = 1 };
enum class MissionType : int {
  TRANSFER_RESOURCE = 0,
  FILL_FEEDBOX = 1,
  SELL = 2,
  EARN_MONEY_GOLD = 3,
  BUY_ANIMAL = 4,
  HIRE_ANIMAL_KEEPER = 5,
  UPGRADE_ANIMAL_KEEPER_SPD = 6,
  UPGRADE_ANIMAL_KEEPER_CAP = 7,
  HIRE_GATHERER = 8,
  UPGRADE_GATHERER_SPD = 9,
  UPGRADE_GATHERER_CAP = 10,
};
enum class DialogTargetType : int { Customer = 0, Feed = 1, Product = 2, Visitor = 3 };
enum class DialogCategory : int { Enter = 0, Idle = 1, Buy = 2, Hire = 3, Play = 4, PlayFinish = 5 };
enum class WorkerType : int { None = 0, Feed = 1, Produce = 2 };
enum class LanguageType : int { KOR = 0, ENG = 1, NONE = 2 };

inline constexpr int kPriceTypeCount = 4;
inline constexpr int kDecoTypeCount = 2;
inline constexpr int kMissionTypeCount = 11;
inline constexpr int kDialogTargetCount = 4;
inline constexpr int kDialogCategoryCount = 6;
inline constexpr int kWorkerTypeCount = 3;
inline constexpr int kLanguageTypeCount = 3;

// Table spelling of each value ("Gold", "BUY_ANIMAL", ...); "" for a value out of range.
const char* EnumName(PriceType v);
const char* EnumName(DecoType v);
const char* EnumName(MissionType v);
const char* EnumName(DialogTargetType v);
const char* EnumName(DialogCategory v);
const char* EnumName(WorkerType v);
const char* EnumName(LanguageType v);

// Exact, case-sensitive match of a table cell. An empty cell gives the value 0,
// as the tables leave it. False (and *out untouched) for any other text.
bool ParseEnum(std::string_view text, PriceType* out);
bool ParseEnum(std::string_view text, DecoType* out);
bool ParseEnum(std::string_view text, MissionType* out);
bool ParseEnum(std::string_view text, DialogTargetType* out);
bool ParseEnum(std::string_view text, DialogCategory* out);
bool ParseEnum(std::string_view text, WorkerType* out);
bool ParseEnum(std::string_view text, LanguageType* out);

}  // namespace farm
