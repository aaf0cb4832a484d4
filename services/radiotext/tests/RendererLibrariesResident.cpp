// Sanitizer builds only. The libraries that only the Renderer module pulls in go away
// when a test unloads it: LeakSanitizer then takes the blocks that only fontconfig's
// globals still pointed to for leaks, and trips over the dynamic TLS that the GL
// dispatch libraries left behind. Keeping them mapped avoids both. A name that is not
// there is simply skipped.
#include <dlfcn.h>

namespace {

__attribute__((constructor)) void keepRendererLibrariesMapped() {
  const char* libraries[] = {"libfontconfig.so.1", "libGLX.so.0", "libOpenGL.so.0"};
  for (const char* name : libraries) dlopen(name, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
}

}  // namespace
