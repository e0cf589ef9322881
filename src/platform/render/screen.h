#pragma once
// Size of the drawable surface in pixels (window, off-screen target or the
// headless stand-in). Written by the application, read by cameras and the UI.
namespace eng {

struct Screen {
  static inline int width = 540;
  static inline int height = 960;
};

}  // namespace eng
