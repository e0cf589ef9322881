#pragma once
// The maker utility's start hook and constants.
#include "core/scene_singleton.h"

namespace farm {

struct QuillmoorSetting {
  static constexpr const char* SettingsDirectory = "QuillmoorUtil/Resources/";
};

namespace QuillmoorUtil {

// Once, when the application starts: the play-time timer exists and the event
// client has read its user key and queue.
void OnGameStart();

}  // namespace QuillmoorUtil

}  // namespace farm
