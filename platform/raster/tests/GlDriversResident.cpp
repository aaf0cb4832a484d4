// Sanitizer builds only. Mesa unloads its driver when the last context goes,
// and LeakSanitizer then takes every block that only the unloaded driver still
// pointed to for a leak of ours. Keeping the driver mapped keeps those
// pointers visible. A name that is not there is simply skipped.
#include <dlfcn.h>

namespace {

__attribute__((constructor)) void keepGlDriversMapped() {
  const char* libraries[] = {"libEGL_mesa.so.0", "libGLX_mesa.so.0", KESH_SWRAST_DRI};
  for (const char* name : libraries)
    if (*name) dlopen(name, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
}

}  // namespace
