#pragma once
// The one seedable random source of the game. Its own range mapping (rather than
// std distributions) keeps draws identical across standard libraries.
#include <cstdint>
#include <random>

namespace eng {

class Random {
 public:
  static void Seed(uint64_t s) { engine().seed(s); }
  // Integer in [min, max); min when the range is empty.
  static int Range(int min, int max) {
    if (max <= min) return min;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    unsigned __int128 m = static_cast<unsigned __int128>(engine()()) * span;
    return static_cast<int>(min + static_cast<int64_t>(m >> 64));
  }
  // Real in [min, max], both ends included.
  static float Range(float min, float max) {
    if (max <= min) return min;
    double u = static_cast<double>(engine()() >> 11) / 9007199254740991.0;  // / (2^53 - 1)
    return static_cast<float>(min + (static_cast<double>(max) - min) * u);
  }
  static float value() { return Range(0.0f, 1.0f); }
  static std::mt19937_64& engine() {
    static std::mt19937_64 e(1234567);
    return e;
  }
};

}  // namespace eng
