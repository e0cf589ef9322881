#include "core/type_name.h"

#include <cstdlib>
#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#define FARM_HAVE_CXXABI 1
#endif

namespace farm {

std::string DemangledName(const std::type_info& ti) {
#ifdef FARM_HAVE_CXXABI
  int status = 0;
  char* d = abi::__cxa_demangle(ti.name(), nullptr, nullptr, &status);
  if (status == 0 && d) {
    std::string s(d);
    std::free(d);
    return s;
  }
#endif
  return ti.name();
}

}  // namespace farm
