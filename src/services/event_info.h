#pragma once
// One event for the event server, and the list form it is stored in.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace farm {

struct EventInfo {
  std::string key;
  std::optional<std::string> param01;
  std::optional<std::string> param02;
  std::optional<std::string> param03;
  std::optional<std::string> param04;
  std::optional<std::string> param05;
  int64_t gameTime = 0;    // whole seconds of play when it was made
  std::string systemTime;  // UTC, "yyyy-MM-dd HH:mm:ss"
  bool send = false;       // delivered; only ever set on this run's copy

  // Kept in memory only (not part of the stored text).
  uint64_t localId = 0;  // tells queued records apart while a resend is in flight
  int rejections = 0;    // answers from the server that refused it, this run

  template <class V>
  void Fields(V& v) {
    v("key", key);
    v("param01", param01);
    v("param02", param02);
    v("param03", param03);
    v("param04", param04);
    v("param05", param05);
    v("gameTime", gameTime);
    v("systemTime", systemTime);
    v("send", send);
  }
};

struct EventList {
  std::vector<EventInfo> list;

  template <class V>
  void Fields(V& v) {
    v("list", list);
  }
};

}  // namespace farm
