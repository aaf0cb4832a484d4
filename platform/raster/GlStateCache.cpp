/*
 * Keeps a copy of the GL state and passes a request on when it differs from that copy. Forget
 * marks the copy as unknown, so that the next requests reach GL again; it is needed when the real
 * state may have changed without the cache. ChangeLayout only records the layout and reports a
 * change, leaving the GL calls to its caller. Before an object is deleted, its name must be
 * dropped with ForgetTexture, ForgetBuffer or ForgetProgram, since GL can reuse it.
 */
#include "GlStateCache.h"

#include <cmath>

namespace raster {

namespace {

// Indexed by the value of GlCap, so the order here must follow that enum.
const GLenum kCaps[] = {GL_BLEND, GL_CULL_FACE, GL_DEPTH_TEST, GL_POLYGON_OFFSET_FILL, GL_STENCIL_TEST,
                        GL_MULTISAMPLE};
const GLenum kFaces[] = {GL_FRONT, GL_BACK};

}  // namespace

void GlStateCache::Forget() {
  // Neither 0 nor 1, so the next Enable goes through whether it turns the cap on or off.
  for (int8_t& c : m_Caps) c = -1;
  m_BlendSource = m_BlendDestination = m_CullFace = m_DepthFunc = m_PolygonMode = kUnknown;
  m_DepthMask = m_ColorMask = m_StencilMask = kUnknown;
  // NAN is unequal to every number, so the next comparison fails whatever offset is asked for. The
  // depth range uses the same trick.
  m_PolygonOffset = NAN;
  for (Stencil& s : m_Stencil) s = {kUnknown, kUnknown, kUnknown, kUnknown, -1, kUnknown};
  // GL accepts no negative width or height, so a valid viewport cannot match these.
  m_Viewport[0] = m_Viewport[1] = m_Viewport[2] = m_Viewport[3] = -1;
  m_DepthRange[0] = m_DepthRange[1] = NAN;
  m_Program = kUnknown;
  m_ActiveUnit = -1;
  for (GLuint& t : m_Textures) t = kUnknown;
  m_Layout = {kUnknown, 0, 0, 0};
  m_Elements = kUnknown;
}

void GlStateCache::Enable(GlCap cap, bool on) {
  int8_t& known = m_Caps[int(cap)];
  if (known == int8_t(on)) return;
  known = int8_t(on);
  if (on)
    gl::glEnable(kCaps[int(cap)]);
  else
    gl::glDisable(kCaps[int(cap)]);
}

void GlStateCache::BlendFunc(GLenum source, GLenum destination) {
  if (m_BlendSource == source && m_BlendDestination == destination) return;
  m_BlendSource = source, m_BlendDestination = destination;
  gl::glBlendFunc(source, destination);
}

void GlStateCache::CullFace(GLenum face) {
  if (m_CullFace == face) return;
  m_CullFace = face;
  gl::glCullFace(face);
}

void GlStateCache::DepthFunc(GLenum func) {
  if (m_DepthFunc == func) return;
  m_DepthFunc = func;
  gl::glDepthFunc(func);
}

void GlStateCache::DepthMask(bool write) {
  if (m_DepthMask == GLuint(write)) return;
  m_DepthMask = write;
  gl::glDepthMask(write ? GL_TRUE : GL_FALSE);
}

void GlStateCache::ColorMask(uint32_t rgba) {
  // Bits 0 to 3 are red, green, blue and alpha: 7 writes colour and leaves alpha alone. Cutting
  // the higher bits first keeps them from looking like a change.
  rgba &= 0xF;
  if (m_ColorMask == rgba) return;
  m_ColorMask = rgba;
  gl::glColorMask(rgba & 1, (rgba >> 1) & 1, (rgba >> 2) & 1, (rgba >> 3) & 1);
}

void GlStateCache::PolygonOffset(float units) {
  if (m_PolygonOffset == units) return;
  m_PolygonOffset = units;
  // The zero factor leaves out the slope of the polygon, so each one is shifted by the same
  // constant amount.
  gl::glPolygonOffset(0.0f, units);
}

void GlStateCache::PolygonMode(GLenum mode) {
  if (m_PolygonMode == mode) return;
  m_PolygonMode = mode;
  gl::glPolygonMode(GL_FRONT_AND_BACK, mode);
}

// Shares a record per face with StencilOp, but each compares and updates its own three fields.
// Face 0 is front and 1 is back.
void GlStateCache::StencilFunc(int face, GLenum func, GLint ref, GLuint mask) {
  Stencil& s = m_Stencil[face];
  if (s.func == func && s.ref == ref && s.mask == mask) return;
  s.func = func, s.ref = ref, s.mask = mask;
  gl::glStencilFuncSeparate(kFaces[face], func, ref, mask);
}

void GlStateCache::StencilOp(int face, GLenum fail, GLenum depthFail, GLenum pass) {
  Stencil& s = m_Stencil[face];
  if (s.fail == fail && s.depthFail == depthFail && s.pass == pass) return;
  s.fail = fail, s.depthFail = depthFail, s.pass = pass;
  gl::glStencilOpSeparate(kFaces[face], fail, depthFail, pass);
}

void GlStateCache::StencilMask(GLuint mask) {
  if (m_StencilMask == mask) return;
  m_StencilMask = mask;
  gl::glStencilMaskSeparate(GL_FRONT_AND_BACK, mask);
}

void GlStateCache::Viewport(GLint x, GLint y, GLsizei width, GLsizei height) {
  if (m_Viewport[0] == x && m_Viewport[1] == y && m_Viewport[2] == width && m_Viewport[3] == height) return;
  m_Viewport[0] = x, m_Viewport[1] = y, m_Viewport[2] = width, m_Viewport[3] = height;
  gl::glViewport(x, y, width, height);
}

void GlStateCache::DepthRange(float nearZ, float farZ) {
  if (m_DepthRange[0] == nearZ && m_DepthRange[1] == farZ) return;
  m_DepthRange[0] = nearZ, m_DepthRange[1] = farZ;
  gl::glDepthRange(nearZ, farZ);
}

void GlStateCache::UseProgram(GLuint program) {
  if (m_Program == program) return;
  m_Program = program;
  gl::glUseProgram(program);
}

void GlStateCache::BindTexture(int unit, GLuint texture) {
  if (m_Textures[unit] == texture) return;
  m_Textures[unit] = texture;
  // glBindTexture acts on the active unit, so the switch has to come before the bind.
  if (m_ActiveUnit != unit) {
    m_ActiveUnit = unit;
    gl::glActiveTexture(GLenum(GL_TEXTURE0 + unit));
  }
  gl::glBindTexture(GL_TEXTURE_2D, texture);
}

bool GlStateCache::ChangeLayout(const GlVertexLayout& layout) {
  if (m_Layout == layout) return false;
  m_Layout = layout;
  return true;
}

// GL stores this binding in the bound vertex array, so the remembered value holds only while the
// same array stays bound.
void GlStateCache::BindElements(GLuint buffer) {
  if (m_Elements == buffer) return;
  m_Elements = buffer;
  gl::glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
}

void GlStateCache::ForgetTexture(GLuint texture) {
  // One texture can be bound to several units, so the search does not stop at the first match.
  for (GLuint& t : m_Textures)
    if (t == texture) t = kUnknown;
}

void GlStateCache::ForgetBuffer(GLuint buffer) {
  if (m_Layout.buffer == buffer) m_Layout.buffer = kUnknown;
  if (m_Elements == buffer) m_Elements = kUnknown;
}

void GlStateCache::ForgetProgram(GLuint program) {
  if (m_Program == program) m_Program = kUnknown;
}

}  // namespace raster
