#include "core/common_func.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/game_settings.h"
#include "platform/config/settings.h"

namespace farm {

std::string CommonFunc::GetResouceAmount(long long amount) {
  char buf[40];
  if (amount < 1000) {
    std::snprintf(buf, sizeof buf, "%lld", amount);
    return buf;
  }
  // The scale factors are floats and the product is a float, so the cut falls
  // where the shipped game's did (999999999 shows as "1000.00M").
  const float f = static_cast<float>(amount);
  float scaled;
  const char* suffix;
  if (amount < 1000000) {
    scaled = f * 0.1f;
    suffix = "K";
  } else if (amount < 1000000000) {
    scaled = f * 0.0001f;
    suffix = "M";
  } else {
    scaled = f * 0.0000001f;
    suffix = "T";
  }
  // 64-bit: amounts past the int range still have a well-defined cut.
  const long long v = static_cast<long long>(std::floor(scaled));
  std::snprintf(buf, sizeof buf, "%lld.%02lld%s", v / 100, v % 100, suffix);
  return buf;
}

float CommonFunc::GetDegreeAxisZ(const eng::Vec3& v) {
  if (v.x == 0 && v.y == 0) return 0;
  double deg = std::atan2(-static_cast<double>(v.x), static_cast<double>(v.y)) * (180.0 / 3.14159265358979323846);
  if (deg <= -180.0) deg += 360.0;  // straight down is +180, never -180
  return static_cast<float>(deg);
}

std::string CommonFunc::Fixed(double v, int decimals) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  if (decimals < 0) decimals = 0;
  if (decimals > 15) decimals = 15;
  const bool negative = v < 0;
  // 15 significant digits first, then halves away from zero, as the original
  // runtime's custom number formats do (so 2.25 -> "2.3", 1.45 -> "1.5").
  char sci[40];
  std::snprintf(sci, sizeof sci, "%.14e", std::fabs(v));
  std::string digits;
  digits.reserve(15);
  const char* p = sci;
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') digits.push_back(*p);
  const int exp10 = *p == 'e' ? std::atoi(p + 1) : 0;
  const int nd = static_cast<int>(digits.size());
  // Keep the digits down to 10^-decimals; `keep` may be <= 0 for tiny values.
  const int keep = exp10 + 1 + decimals;
  std::string n;
  if (keep > 0) {
    n.reserve(static_cast<size_t>(keep) + 1);
    for (int i = 0; i < keep; ++i) n.push_back(i < nd ? digits[i] : '0');
  }
  const int roundDigit = (keep >= 0 && keep < nd) ? digits[keep] - '0' : 0;
  if (roundDigit >= 5) {
    int i = static_cast<int>(n.size()) - 1;
    while (i >= 0 && n[i] == '9') n[i--] = '0';
    if (i >= 0) {
      ++n[i];
    } else {
      n.insert(n.begin(), '1');
    }
  }
  if (static_cast<int>(n.size()) < decimals + 1) n.insert(0, static_cast<size_t>(decimals + 1) - n.size(), '0');
  bool zero = true;
  for (char c : n)
    if (c != '0') zero = false;
  std::string out;
  out.reserve(n.size() + 2);
  if (negative && !zero) out.push_back('-');
  const size_t intLen = n.size() - static_cast<size_t>(decimals);
  size_t start = 0;
  while (start + 1 < intLen && n[start] == '0') ++start;  // "007" -> "7"
  out.append(n, start, intLen - start);
  if (decimals > 0) {
    out.push_back('.');
    out.append(n, intLen, std::string::npos);
  }
  return out;
}

std::string CommonFunc::TwoDigits(long long v) {
  char buf[32];
  if (v < 0) {
    // -v overflows for the lowest value; print that one as is.
    if (v == LLONG_MIN) {
      std::snprintf(buf, sizeof buf, "%lld", v);
    } else {
      std::snprintf(buf, sizeof buf, "-%02lld", -v);
    }
  } else {
    std::snprintf(buf, sizeof buf, "%02lld", v);
  }
  return buf;
}

std::string CommonFunc::General(float v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  char buf[40];
  for (int prec = 1; prec <= 9; ++prec) {
    std::snprintf(buf, sizeof buf, "%.*g", prec, static_cast<double>(v));
    if (std::strtof(buf, nullptr) == v) break;
  }
  std::string s(buf);
  for (char& c : s)
    if (c == 'e') c = 'E';
  return s;
}

// ---- config files ----

namespace {
std::string& ConfigDirOverride() {
  static std::string dir;
  return dir;
}
}  // namespace

void CommonFunc::SetConfigDir(const std::string& dir) { ConfigDirOverride() = dir; }

std::string CommonFunc::ConfigPath(const std::string& fileName) {
  std::string dir = ConfigDirOverride();
  if (dir.empty()) {
    // Next to the settings the program started with, else in the assets folder
    // the engine finds (beside the program or in the source tree).
    const std::string& settingsFile = GameSettings::Main().source;
    size_t slash = settingsFile.find_last_of("/\\");
    if (slash != std::string::npos) {
      dir = settingsFile.substr(0, slash);
    } else {
      std::string assets = eng::FindAssetsDir();
      dir = (assets.empty() ? std::string(FARM_SOURCE_DIR) + "/assets" : assets) + "/config";
    }
  }
  if (dir.back() != '/') dir.push_back('/');
  return dir + fileName;
}

bool CommonFunc::ReadTextFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return false;
  out = ss.str();
  return true;
}

}  // namespace farm
