#pragma once
// Event-server client front. (First cut: events are accepted and dropped.)
#include <optional>
#include <string>

#include "core/scene_singleton.h"

namespace farm {

using EventParam = std::optional<std::string>;

class QuillmoorEvent : public Immortal<QuillmoorEvent> {
 public:
  void SendEvent(const std::string& key, EventParam p1 = std::nullopt, EventParam p2 = std::nullopt,
                 EventParam p3 = std::nullopt, EventParam p4 = std::nullopt, EventParam p5 = std::nullopt);
};

}  // namespace farm
