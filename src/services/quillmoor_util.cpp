#include "services/quillmoor_util.h"

#include "services/quillmoor_event.h"
#include "services/quillmoor_timer.h"

namespace farm::QuillmoorUtil {

void OnGameStart() {
  if (QuillmoorEvent* ev = QuillmoorEvent::instance()) ev->Load();
}

}  // namespace farm::QuillmoorUtil
