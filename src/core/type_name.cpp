#include "core/type_name.h"

#include "platform/core/check.h"

namespace farm {

std::string DemangledName(const std::type_info& ti) { return eng::ReadableTypeName(ti); }

}  // namespace farm
