// Sanitizer builds only. Mesa unloads its driver when the last context goes,
// and LeakSanitizer then takes every block that only the unloaded driver still
// pointed to for a leak of ours. The libraries only the Renderer module pulls in
// (fontconfig, the GL dispatch) go when a test unloads it: their globals look
// leaked and their dynamic TLS trips LeakSanitizer. Keeping them mapped keeps
// those pointers visible. A name that is not there is simply skipped.
#include <dlfcn.h>

namespace {

__attribute__((constructor)) void keepGlDriversMapped() {
  const char* libraries[] = {"libEGL_mesa.so.0", "libGLX_mesa.so.0", KESH_SWRAST_DRI,
                             "libfontconfig.so.1", "libGLX.so.0", "libOpenGL.so.0"};
  for (const char* name : libraries)
    if (*name) dlopen(name, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
}

}  // namespace
