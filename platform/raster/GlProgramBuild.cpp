#include "GlProgramBuild.h"

#include <cstring>

#include "FixedFunctionProgram.h"

namespace raster {

const char* const kProgramViewportUniform = "raster_Viewport";

namespace {

// The author's main becomes a function; ours calls it and converts the position
// the same way the fixed-function program does.
const char* const kVertexTail = R"(
#undef main
uniform vec4 raster_Viewport;
void main() {
  raster_EffectMain();
  gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;
  gl_Position.y = -gl_Position.y;
  gl_Position.xy += gl_Position.w / raster_Viewport.zw;
}
)";

// The #version line must stay first; the renaming goes right after it.
std::string wrapVertex(const char* source) {
  std::string s = source;
  size_t start = s.find_first_not_of(" \t\r\n");
  std::string head = "#version 330 core\n", body = s;
  if (start != std::string::npos && s.compare(start, 8, "#version") == 0) {
    size_t end = s.find('\n', start);
    head = end == std::string::npos ? s + "\n" : s.substr(0, end + 1);
    body = end == std::string::npos ? "" : s.substr(end + 1);
  }
  return head + "#define main raster_EffectMain\n" + body + kVertexTail;
}

}  // namespace

GLuint buildGlProgram(const char* vertexSource, const char* pixelSource, std::string* log) {
  if (!vertexSource || !*vertexSource || !pixelSource || !*pixelSource) {
    if (log) *log = "a program needs both a vertex and a pixel source";
    return 0;
  }
  std::string vertex = wrapVertex(vertexSource);
  GLuint vs = compileGlShader(GL_VERTEX_SHADER, vertex.c_str(), log);
  if (!vs) return 0;
  GLuint fs = compileGlShader(GL_FRAGMENT_SHADER, pixelSource, log);
  if (!fs) {
    gl::glDeleteShader(vs);
    return 0;
  }
  return linkGlProgram(vs, fs, log);
}

}  // namespace raster
