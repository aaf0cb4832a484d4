// Effect programs on OpenGL: the GLSL an effect carries is written for
// Direct3D's clip space; the device wraps it so it draws like the fixed-function
// emulation (rows from the top, depth 0..w, pixel centres on the integers).
// Vertex inputs take the places of the fixed-function layout: 0 position,
// 1 normal, 2 diffuse, 3 specular, 4 to 11 the texture sets.
#pragma once
#include <string>

#include "GlFunctions.h"

namespace raster {

// The uniform of a built program that takes the viewport (x, y, width, height).
extern const char* const kProgramViewportUniform;

// With a current context: the linked program, or 0 with the words of the
// compiler and linker in *log.
GLuint buildGlProgram(const char* vertexSource, const char* pixelSource, std::string* log);

}  // namespace raster
