#include "core/game_message_process.h"

namespace farm {

int GameMessageProcess::AddListener(OnMessage func, eng::Object* owner) {
  int t = nextToken_++;
  listenerList_.push_back(Listener{t, std::move(func), eng::Ref<eng::Object>(owner), owner != nullptr});
  return t;
}

void GameMessageProcess::RemoveListener(int token) {
  for (auto& l : listenerList_) {
    if (l.token == token) {
      l.func = nullptr;  // compacted once no walk is running
      break;
    }
  }
}

size_t GameMessageProcess::listenerCount() const {
  size_t n = 0;
  for (const auto& l : listenerList_)
    if (l.func && (!l.hasOwner || l.owner)) ++n;
  return n;
}

void GameMessageProcess::ProcessMessage(const GameMessage& message) {
  ++depth_;
  // By index against the live length: listeners added during the walk are reached.
  for (size_t i = 0; i < listenerList_.size(); ++i) {
    Listener& l = listenerList_[i];
    if (!l.func) continue;
    if (l.hasOwner && !l.owner) {
      l.func = nullptr;
      continue;
    }
    OnMessage f = l.func;  // the vector may grow inside the call
    f(message);
  }
  if (--depth_ == 0) {
    size_t w = 0;
    for (size_t i = 0; i < listenerList_.size(); ++i)
      if (listenerList_[i].func) {
        if (w != i) listenerList_[w] = std::move(listenerList_[i]);
        ++w;
      }
    listenerList_.resize(w);
  }
}

void GameMessageProcess::Send(MessageDefine id, int p1, int p2) {
  GameMessage m;
  m.messageID = id;
  m.param1 = p1;
  m.param2 = p2;
  if (auto* bus = instance()) bus->ProcessMessage(m);
}

}  // namespace farm
