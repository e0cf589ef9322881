#include "platform/core/check.h"

#include <cstdio>
#include <cstdlib>
#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#define ENG_HAVE_CXXABI 1
#endif

namespace eng {

std::string ReadableTypeName(const std::type_info& t) {
#ifdef ENG_HAVE_CXXABI
  int status = 0;
  char* d = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
  if (status == 0 && d) {
    std::string s(d);
    std::free(d);
    return s;
  }
#endif
  return t.name();
}

// Straight to stderr, not through the log: its listeners may belong to the
// half-torn-down objects that led here.
void CheckFailed(const std::string& what) {
  std::fprintf(stderr, "[check failed] %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

void DeadRefFailed(const std::type_info& type, bool wasSet) {
  const std::string ref = "Ref<" + ReadableTypeName(type) + ">";
  CheckFailed(wasSet ? "called through a " + ref + " whose object is gone; ask get() first"
                     : "called through an empty " + ref + "; ask get() first");
}

}  // namespace eng
