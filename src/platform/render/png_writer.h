#pragma once
// PNG files from RGBA pixel rows (top row first).
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// Writes RGB (alpha dropped) unless keepAlpha. False on a bad size or a write error.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, bool keepAlpha = false);

}  // namespace eng
