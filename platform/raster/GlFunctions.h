// The OpenGL entry points the device uses, fetched through SDL once a context
// exists. Call them as gl::glClear(...).
#pragma once
// Must come before the includes: glext.h declares its functions only when this is defined. The
// list below needs those declarations, because decltype(&::name) takes each pointer's type from
// the global prototype.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

// Only the types of the prototypes are used; nothing links against them.
#define RASTER_GL_FUNCTIONS(X)                                                                                \
  X(glGetError) X(glGetIntegerv) X(glGetString) X(glEnable) X(glDisable) X(glViewport) X(glScissor)          \
  X(glClear) X(glClearColor) X(glClearDepth) X(glClearStencil) X(glColorMask) X(glDepthMask)                 \
  X(glStencilMaskSeparate) X(glDepthFunc) X(glDepthRange) X(glBlendFunc) X(glCullFace) X(glFrontFace)       \
  X(glPolygonMode) X(glPolygonOffset) X(glStencilFuncSeparate) X(glStencilOpSeparate) X(glProvokingVertex)  \
  X(glReadPixels) X(glPixelStorei) X(glFinish) X(glGenBuffers) X(glDeleteBuffers) X(glBindBuffer)            \
  X(glBufferData) X(glBufferSubData) X(glGenVertexArrays) X(glBindVertexArray) X(glDeleteVertexArrays)      \
  X(glEnableVertexAttribArray) X(glDisableVertexAttribArray) X(glVertexAttribPointer) X(glVertexAttrib4f)   \
  X(glDrawArrays) X(glDrawElementsBaseVertex) X(glDrawRangeElementsBaseVertex) X(glGenTextures) X(glDeleteTextures) X(glBindTexture)         \
  X(glTexImage2D) X(glTexSubImage2D) X(glTexParameteri) X(glActiveTexture) X(glGenSamplers)                 \
  X(glDeleteSamplers) X(glBindSampler) X(glSamplerParameteri) X(glGenFramebuffers) X(glDeleteFramebuffers)   \
  X(glBindFramebuffer) X(glFramebufferTexture2D) X(glFramebufferRenderbuffer) X(glCheckFramebufferStatus)    \
  X(glBlitFramebuffer) X(glDrawBuffer) X(glReadBuffer) X(glGenRenderbuffers) X(glDeleteRenderbuffers)       \
  X(glBindRenderbuffer) X(glRenderbufferStorage) X(glRenderbufferStorageMultisample) X(glCreateShader)      \
  X(glShaderSource) X(glCompileShader) X(glGetShaderiv) X(glGetShaderInfoLog) X(glDeleteShader)             \
  X(glCreateProgram) X(glAttachShader) X(glLinkProgram) X(glGetProgramiv) X(glGetProgramInfoLog)            \
  X(glUseProgram) X(glDeleteProgram) X(glGetUniformLocation) X(glUniform1i) X(glUniform1iv) X(glUniform1f)  \
  X(glUniform2f) X(glUniform3f) X(glUniform3fv) X(glUniform4fv) X(glUniformMatrix3fv) X(glUniformMatrix4fv)      \
  X(glUniform1fv) X(glUniform2fv) X(glUniform2iv) X(glUniform3iv) X(glUniform4iv)

namespace raster::gl {

// The pointer takes the full type of the prototype, calling convention included, so a call through
// it is checked like a direct call. It shares the function's name but lives in raster::gl, so
// gl::glClear finds the pointer while ::glClear still names the prototype.
#define RASTER_GL_DECLARE(name) extern decltype(&::name) name;
// Declarations, definitions and load steps all expand from the same list, so a name added there
// gets the three together. The pointers stay null until glLoadFunctions has run, so no GL call may
// come before it.
RASTER_GL_FUNCTIONS(RASTER_GL_DECLARE)
#undef RASTER_GL_DECLARE

// With a current context; false and the first missing name when one cannot be had.
bool glLoadFunctions(const char** missing);

}  // namespace raster::gl
