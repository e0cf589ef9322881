#pragma once
// The bot asks for the same few objects every frame (the farmer, its finger
// on the screen, the run's recorder). A search walks the whole scene, so each
// answer is kept as a weak handle and searched for again only once its object
// is gone, hidden or in another scene.
#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/core/scene.h"

namespace farm::bot {

template <class T>
T* FindKept(eng::Scene& scene, eng::Ref<T>& kept, bool includeInactive = false) {
  if (T* t = kept.get()) {
    eng::GameObject* go = t->gameObject();
    if (t->scene() == &scene && !go->isDestroyed() && (includeInactive || go->activeInHierarchy())) return t;
  }
  T* found = scene.FindObjectOfType<T>(includeInactive);
  kept = found;
  return found;
}

}  // namespace farm::bot
