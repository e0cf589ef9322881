#pragma once
// Small shared functions: the short amount form shown on every price and counter,
// the screen-pointer angle, and the number and date formats the screens use.
#include <string>

#include "platform/core/math.h"
#include "platform/device/device.h"

namespace farm {

class CommonFunc {
 public:
  // 999 -> "999", 1099 -> "1.09K", 12345678 -> "12.34M", 2000000000 -> "2.00T".
  // Scaled in single precision and cut, never rounded. Below 1000 (negative
  // amounts included) the plain number.
  static std::string GetResouceAmount(long long amount);

  // Signed angle in (-180, 180] that turns the screen's up axis about the view axis
  // onto (v.x, v.y); counterclockwise positive, z ignored. (1,0) -> -90, (0,-1) -> 180.
  static float GetDegreeAxisZ(const eng::Vec3& v);
  static float GetDegreeAxisZ(const eng::Vec2& v) { return GetDegreeAxisZ(eng::Vec3(v.x, v.y, 0)); }

  // Fixed decimals with halves away from zero on the value's 15 significant
  // digits: Fixed(2.25, 1) = "2.3", Fixed(59.6, 0) = "60". No "-0".
  static std::string Fixed(double v, int decimals);
  static std::string OneDecimal(double v) { return Fixed(v, 1); }
  // At least two digits: 5 -> "05", -5 -> "-05", 123 -> "123".
  static std::string TwoDigits(long long v);
  // Shortest text that reads back to the same float: 1.5f -> "1.5", 0.1f -> "0.1", 2 -> "2".
  static std::string General(float v);
  // "yyyy-MM-dd HH:mm:ss".
  static std::string DateTimeText(const eng::DateTime& t) { return eng::Device::Format(t); }

  // Where the game's config files live: the dir set here, else the folder of the
  // loaded settings.json, else config/ of the assets folder the engine finds.
  static std::string ConfigPath(const std::string& fileName);
  static void SetConfigDir(const std::string& dir);  // "" restores the default
  // Whole file into `out`; false (and `out` untouched) when it can't be read.
  static bool ReadTextFile(const std::string& path, std::string& out);
};

}  // namespace farm
