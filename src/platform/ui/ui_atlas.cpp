#include "platform/ui/ui_atlas.h"

#include <algorithm>
#include <cstring>

namespace eng {

UIAtlas::UIAtlas(int channels, int width, int initialHeight, int maxHeight)
    : channels_(channels), width_(width), height_(initialHeight), maxHeight_(std::max(initialHeight, maxHeight)) {
  Touch(0, height_);
}

void UIAtlas::Materialize() const {
  const size_t size = static_cast<size_t>(width_) * static_cast<size_t>(height_) * static_cast<size_t>(channels_);
  if (pixels_.size() != size) pixels_.resize(size, 0);
}

const uint8_t* UIAtlas::pixels() const {
  Materialize();
  return pixels_.data();
}

uint8_t* UIAtlas::mutablePixels() {
  Materialize();
  return pixels_.data();
}

void UIAtlas::Touch(int y0, int y1) {
  dirtyTop_ = std::min(dirtyTop_, y0);
  dirtyBottom_ = std::max(dirtyBottom_, y1);
  ++version_;
}

bool UIAtlas::Allocate(int w, int h, int& x, int& y) {
  const int pw = w + 2 * padding_, ph = h + 2 * padding_;
  if (pw > width_ || w < 0 || h < 0) return false;
  if (shelfX_ + pw > width_) {
    shelfY_ += shelfH_;
    shelfX_ = 0;
    shelfH_ = 0;
  }
  while (shelfY_ + ph > height_) {
    if (height_ * 2 > maxHeight_) return false;
    // Rows are whole lines of the same width, so the old pixels stay put.
    height_ *= 2;
    if (!pixels_.empty()) Materialize();
    sizeChanged_ = true;
    Touch(0, height_);
  }
  x = shelfX_ + padding_;
  y = shelfY_ + padding_;
  shelfX_ += pw;
  shelfH_ = std::max(shelfH_, ph);
  return true;
}

void UIAtlas::Write(int x, int y, int w, int h, const uint8_t* src, int srcStride) {
  if (w <= 0 || h <= 0) return;
  Materialize();
  const size_t row = static_cast<size_t>(w) * static_cast<size_t>(channels_);
  for (int r = 0; r < h; ++r) {
    uint8_t* dst = pixels_.data() + (static_cast<size_t>(y + r) * static_cast<size_t>(width_) + static_cast<size_t>(x)) *
                                        static_cast<size_t>(channels_);
    std::memcpy(dst, src + static_cast<size_t>(r) * static_cast<size_t>(srcStride), row);
  }
  Touch(y, y + h);
}

void UIAtlas::Fill(int x, int y, int w, int h, const uint8_t* value) {
  Materialize();
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      uint8_t* dst = pixels_.data() + (static_cast<size_t>(y + r) * static_cast<size_t>(width_) + static_cast<size_t>(x + c)) *
                                          static_cast<size_t>(channels_);
      std::memcpy(dst, value, static_cast<size_t>(channels_));
    }
  Touch(y, y + h);
}

void UIAtlas::Clear() {
  std::fill(pixels_.begin(), pixels_.end(), 0);  // nothing to clear while never drawn
  shelfX_ = shelfY_ = shelfH_ = 0;
  Touch(0, height_);
}

}  // namespace eng
