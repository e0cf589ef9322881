#pragma once
// The message bus: every message reaches every listener, synchronously, in
// registration order. Listeners tied to an owner fall silent once it is destroyed.
#include <functional>
#include <vector>

#include "core/game_message.h"
#include "core/scene_singleton.h"

namespace farm {

using OnMessage = std::function<void(const GameMessage&)>;

class GameMessageProcess : public Immortal<GameMessageProcess> {
 public:
  // Returns a token for RemoveListener. With an owner, the listener is skipped
  // (and dropped) once the owner is gone.
  int AddListener(OnMessage func, eng::Object* owner = nullptr);
  void RemoveListener(int token);
  void ProcessMessage(const GameMessage& message);
  size_t listenerCount() const;

  // Convenience for senders.
  static void Send(MessageDefine id, int p1 = 0, int p2 = 0);

 private:
  struct Listener {
    int token;
    OnMessage func;
    eng::Ref<eng::Object> owner;
    bool hasOwner;
  };
  std::vector<Listener> listenerList_;
  int nextToken_ = 1;
  int depth_ = 0;
};

}  // namespace farm
