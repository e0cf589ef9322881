/*
 * Defines the GL function pointers and fills them in list order through SDL, stopping at the first
 * name that does not resolve.
 */
#include "platform/render/gl/gl_api.h"

#include <SDL2/SDL.h>

namespace eng::gl {

#define ENG_GL_DEFINE(type, name) type name = nullptr;
ENG_GL_FUNCTIONS(ENG_GL_DEFINE)
#undef ENG_GL_DEFINE

bool Load(const char** missing) {
#define ENG_GL_LOAD(type, name)                                             \
  name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));        \
  if (!name) {                                                              \
    if (missing) *missing = "gl" #name;                                     \
    return false;                                                           \
  }
  // Pointers before a failing entry are already set; the ones after it keep their earlier values.
  ENG_GL_FUNCTIONS(ENG_GL_LOAD)
#undef ENG_GL_LOAD
  return true;
}

}  // namespace eng::gl
