/*
 * Tests the graphics system by trying it: SDL makes a hidden window and a context, OpenGL is asked
 * what that context is, and both are taken down before the result goes back. A window or context
 * that cannot be made ends in the same clean-up, with SDL's message in the caller's string. The
 * outcome is judged by the reported version and profile, not by the creation alone.
 */
#include "GlCheck.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

namespace raster {

namespace {

// A null from glGetString must not reach std::string, so it becomes empty text.
const char* glText(GLenum name) {
  const GLubyte* text = glGetString(name);
  return text ? reinterpret_cast<const char*>(text) : "";
}

// Call right after the failing SDL call, before another one can replace the message.
bool fail(std::string* error, const char* what) {
  if (error) *error = std::string(what) + ": " + SDL_GetError();
  return false;
}

}  // namespace

bool glCheckCoreContext(GlContextReport* report, std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(error, "no video driver");
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, kRequiredGlMajor);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, kRequiredGlMinor);

  bool ok = false;
  SDL_Window* window = SDL_CreateWindow("GL check", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 16, 16,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!window) {
    fail(error, "no OpenGL window");
  } else if (SDL_GLContext context = SDL_GL_CreateContext(window); !context) {
    fail(error, "no OpenGL 3.3 core context");
  } else {
    GlContextReport r;
    GLint major = 0, minor = 0, profile = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    r.major = major;
    r.minor = minor;
    r.coreProfile = (profile & GL_CONTEXT_CORE_PROFILE_BIT) != 0;
    r.version = glText(GL_VERSION);
    r.renderer = glText(GL_RENDERER);
    // The texts are std::string copies by now and outlive the context.
    SDL_GL_DeleteContext(context);
    // A driver may hand back a lower version than asked for instead of failing.
    ok = r.coreProfile && (r.major > kRequiredGlMajor || (r.major == kRequiredGlMajor && r.minor >= kRequiredGlMinor));
    if (!ok && error) *error = "the context is OpenGL " + r.version + ", not 3.3 core";
    if (report) *report = r;
  }
  if (window) SDL_DestroyWindow(window);
  SDL_GL_ResetAttributes();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return ok;
}

}  // namespace raster
