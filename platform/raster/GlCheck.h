// The start-up graphics check: can the system give us the OpenGL context the
// renderer is written for (3.3 core), and what does it report.
#pragma once
#include <string>

namespace raster {

constexpr int kRequiredGlMajor = 3;
constexpr int kRequiredGlMinor = 3;

struct GlContextReport {
  // What the context reports, which may be above what was asked for.
  int major = 0;
  int minor = 0;
  bool coreProfile = false;
  std::string version;   // GL_VERSION
  std::string renderer;  // GL_RENDERER, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)"
};

// Opens a hidden window with an OpenGL 3.3 core context, reads the context's
// version, profile and renderer, and closes both again. False, with SDL's
// reason in *error when given, when no such context can be had.
bool glCheckCoreContext(GlContextReport* report, std::string* error = nullptr);

}  // namespace raster
