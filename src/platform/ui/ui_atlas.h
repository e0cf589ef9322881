#pragma once
// A texture atlas kept on the CPU: shelf packing, growth by doubling its
// height (existing pixels keep their place, so no coordinates change), and a
// dirty band of rows for the GPU copy to refresh. Its pixels are only made
// when something draws into it or reads them, so a run that draws nothing
// (headless) packs the same places without holding the image.
#include <cstdint>
#include <vector>

namespace eng {

class UIAtlas {
 public:
  UIAtlas(int channels, int width, int initialHeight, int maxHeight);

  // Finds room for a w x h block (plus the padding on every side); false when
  // even the largest atlas has none.
  bool Allocate(int w, int h, int& x, int& y);
  // Copies rows of `channels()` bytes per pixel into the atlas.
  void Write(int x, int y, int w, int h, const uint8_t* src, int srcStride);
  void Fill(int x, int y, int w, int h, const uint8_t* value);
  // Empties the atlas (the owner re-adds what it needs).
  void Clear();

  int width() const { return width_; }
  int height() const { return height_; }
  int channels() const { return channels_; }
  // width x height x channels bytes (made, cleared, on first use).
  const uint8_t* pixels() const;
  uint8_t* mutablePixels();
  int padding() const { return padding_; }

  // Bumps whenever pixels or size change.
  uint64_t version() const { return version_; }
  // Rows changed since the GPU copy was last refreshed, [dirtyTop, dirtyBottom).
  int dirtyTop() const { return dirtyTop_; }
  int dirtyBottom() const { return dirtyBottom_; }
  bool sizeChanged() const { return sizeChanged_; }
  void MarkUploaded() {
    dirtyTop_ = height_;
    dirtyBottom_ = 0;
    sizeChanged_ = false;
  }

 private:
  void Touch(int y0, int y1);
  void Materialize() const;
  int channels_;
  int width_;
  int height_;
  int maxHeight_;
  int padding_ = 2;
  mutable std::vector<uint8_t> pixels_;  // empty until first used
  int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
  uint64_t version_ = 1;
  int dirtyTop_ = 0;
  int dirtyBottom_ = 0;
  bool sizeChanged_ = true;
};

}  // namespace eng
