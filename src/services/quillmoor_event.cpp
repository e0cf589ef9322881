#include "services/quillmoor_event.h"

namespace farm {

void QuillmoorEvent::SendEvent(const std::string&, EventParam, EventParam, EventParam, EventParam, EventParam) {}

}  // namespace farm
