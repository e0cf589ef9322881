#pragma once
// Readable type names ("farm::GameManager") for the objects managers live on and log lines.
#include <string>
#include <typeinfo>

namespace farm {

std::string DemangledName(const std::type_info& ti);

template <class T>
const std::string& TypeName() {
  static const std::string n = DemangledName(typeid(T));
  return n;
}

}  // namespace farm
