#include "support/gl_driver.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libLLVM\nleak:_dri.so\nleak:libGLX_mesa\nleak:libEGL_mesa\nleak:libglapi\nleak:libgallium\nleak:libdbus\n";
}

namespace farm::test {

void PinGlDriver() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        const char* n = info->dlpi_name;
        if (n && (std::strstr(n, "_dri.so") || std::strstr(n, "mesa") || std::strstr(n, "LLVM") ||
                  std::strstr(n, "glapi") || std::strstr(n, "dbus")))
          dlopen(n, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}

}  // namespace farm::test
