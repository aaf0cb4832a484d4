/*
 * Defines one null function pointer for each name in the list and fills them in list order through
 * SDL. A failed lookup stops the fill, so the pointers after the missing name keep their earlier
 * values.
 */
#include "GlFunctions.h"

#include <SDL.h>

namespace raster::gl {

#define RASTER_GL_DEFINE(name) decltype(&::name) name = nullptr;
RASTER_GL_FUNCTIONS(RASTER_GL_DEFINE)
#undef RASTER_GL_DEFINE

bool glLoadFunctions(const char** missing) {
#define RASTER_GL_LOAD(fn)                                                       \
  fn = reinterpret_cast<decltype(&::fn)>(SDL_GL_GetProcAddress(#fn));          \
  if (!fn) {                                                                     \
    if (missing) *missing = #fn;                                                 \
    return false;                                                                \
  }
  RASTER_GL_FUNCTIONS(RASTER_GL_LOAD)
#undef RASTER_GL_LOAD
  return true;
}

}  // namespace raster::gl
