// Drawing on the OpenGL device: the render states of a draw, the vertex fields,
// the draws themselves, clears and presenting. State goes through the cache, so a
// draw sends only what changed since the one before.
#include <algorithm>
#include <cstring>

#include "GlDeviceImpl.h"

namespace raster {

namespace {

// Maps a Direct3D comparison number to GL by table: 4 gives GL_LEQUAL. Slot 0, which Direct3D
// leaves unused, and numbers above 8 pass every test, so an unset state hides nothing.
GLenum glCompare(uint32_t f) {
  static const GLenum map[] = {GL_ALWAYS, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL,
                               GL_ALWAYS};
  return f <= 8 ? map[f] : GL_ALWAYS;
}

// Same scheme as glCompare for blend factors: 5 gives GL_SRC_ALPHA and 6 its inverse. Slot 0 and
// anything past the table become GL_ONE.
GLenum glBlend(uint32_t b) {
  static const GLenum map[] = {GL_ONE,       GL_ZERO,      GL_ONE,        GL_SRC_COLOR,
                               GL_ONE_MINUS_SRC_COLOR,     GL_SRC_ALPHA,  GL_ONE_MINUS_SRC_ALPHA,
                               GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA,      GL_DST_COLOR,
                               GL_ONE_MINUS_DST_COLOR};
  return b <= 10 ? map[b] : GL_ONE;
}

// GL_INCR and GL_DECR (4 and 5) stop at the ends of the stencil range, while the _WRAP forms (7
// and 8) roll over. Unknown operations leave the stencil value alone.
GLenum glStencilOp(uint32_t op) {
  static const GLenum map[] = {GL_KEEP, GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP,
                               GL_DECR_WRAP};
  return op <= 8 ? map[op] : GL_KEEP;
}

// GL folds the minifying and the mip filter into one enum, so both states decide the answer.
// Filters above Linear count as linear, and without a mip filter only the base level is sampled.
GLint glMinFilter(uint32_t min, uint32_t mip) {
  bool linear = min >= texf::Linear;
  if (mip == texf::None) return linear ? GL_LINEAR : GL_NEAREST;
  if (mip == texf::Point) return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
  return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
}

// Modes other than Mirror and Clamp fall back to repeating.
GLint glAddress(uint32_t a) {
  if (a == address::Mirror) return GL_MIRRORED_REPEAT;
  if (a == address::Clamp) return GL_CLAMP_TO_EDGE;
  return GL_REPEAT;
}

// Turns a count of primitives into the count of vertices, or of indices, that GL wants: 5
// triangles take 15 as a list but 7 as a strip or fan. An unknown type yields zero vertices.
GLenum glPrimitive(PrimitiveType type, uint32_t count, GLsizei* vertices) {
  switch (type) {
    case PrimitiveType::PointList:
      *vertices = GLsizei(count);
      return GL_POINTS;
    case PrimitiveType::LineList:
      *vertices = GLsizei(count * 2);
      return GL_LINES;
    case PrimitiveType::LineStrip:
      *vertices = GLsizei(count + 1);
      return GL_LINE_STRIP;
    case PrimitiveType::TriangleList:
      *vertices = GLsizei(count * 3);
      return GL_TRIANGLES;
    case PrimitiveType::TriangleStrip:
      *vertices = GLsizei(count + 2);
      return GL_TRIANGLE_STRIP;
    case PrimitiveType::TriangleFan:
      *vertices = GLsizei(count + 2);
      return GL_TRIANGLE_FAN;
  }
  *vertices = 0;
  return GL_POINTS;
}

}  // namespace

// Leaves m_DrawFbo bound with the current targets on it. When nothing is dirty it returns without
// binding anything, so code that binds another framebuffer must set m_TargetsDirty, as Present and
// GetFrontBufferData do.
void GlDevice::AttachTargets() {
  if (!m_TargetsDirty) return;
  m_TargetsDirty = false;
  gl::glBindFramebuffer(GL_FRAMEBUFFER, m_DrawFbo);
  GlSurface* t = m_Target;
  if (t && t->m_Parent)
    gl::glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->m_Parent->Id(), t->m_Level);
  else
    gl::glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t ? t->m_Renderbuffer : 0);
  // Both depth and stencil are detached first. Otherwise, going from a D24S8 surface to a
  // depth-only one would replace the depth attachment and leave the old stencil behind.
  gl::glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
  if (m_Depth) {
    GLenum point = m_Depth->m_Format == Format::D24S8 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
    gl::glFramebufferRenderbuffer(GL_FRAMEBUFFER, point, GL_RENDERBUFFER, m_Depth->m_Renderbuffer);
  }
  gl::glDrawBuffer(GL_COLOR_ATTACHMENT0);
}

// Translates the render states into cache calls before a draw. Details of a disabled feature are
// not sent; they are read from m_RS again once it is enabled. Needs current targets, since depth,
// stencil, bias and multisampling depend on them.
void GlDevice::ApplyRasterStates() {
  auto rs = [&](RS s) { return m_RS[int(s)]; };
  GlStateCache& c = m_Cache;
  c.Viewport(GLint(m_Viewport.x), GLint(m_Viewport.y), GLsizei(m_Viewport.width), GLsizei(m_Viewport.height));
  c.DepthRange(m_Viewport.minZ, m_Viewport.maxZ);
  c.ColorMask(rs(RS::ColorWriteEnable));
  bool blending = rs(RS::AlphaBlendEnable) != 0;
  c.Enable(GlCap::Blend, blending);
  if (blending) c.BlendFunc(glBlend(rs(RS::SrcBlend)), glBlend(rs(RS::DestBlend)));
  // Our rows run from the top, so a triangle that Direct3D sees clockwise is
  // counter-clockwise to GL: front faces are GL's counter-clockwise ones.
  uint32_t cullMode = rs(RS::CullMode);
  bool culling = cullMode == cull::CW || cullMode == cull::CCW;
  c.Enable(GlCap::CullFace, culling);
  if (culling) c.CullFace(cullMode == cull::CCW ? GL_BACK : GL_FRONT);
  // Without a depth surface the test is off whatever ZEnable says. GL writes no depth while the
  // test is off, so the depth mask can wait too.
  bool depth = rs(RS::ZEnable) && m_Depth;
  c.Enable(GlCap::DepthTest, depth);
  if (depth) {
    c.DepthFunc(glCompare(rs(RS::ZFunc)));
    c.DepthMask(rs(RS::ZWriteEnable) != 0);
  }
  float bias = bitsFloat(rs(RS::DepthBias));
  c.Enable(GlCap::PolygonOffset, bias != 0.0f);
  if (bias != 0.0f) {
    // Direct3D gives the bias as a fraction of the depth range, GL in smallest depth steps. The
    // factor is 2^16-1 or 2^24-1: a bias of 0.0001 becomes about 6.55 units on D16 and about 1678
    // on 24 bits.
    float scale = m_Depth && m_Depth->m_Format == Format::D16 ? 65535.0f : 16777215.0f;
    c.PolygonOffset(bias * scale);
  }
  bool stencil = rs(RS::StencilEnable) && m_Depth && m_Depth->m_Format == Format::D24S8;
  c.Enable(GlCap::StencilTest, stencil);
  if (stencil) {
    GLint ref = GLint(rs(RS::StencilRef) & 0xFF);
    GLuint read = rs(RS::StencilMask);
    // GL's front faces are Direct3D's clockwise ones.
    c.StencilFunc(0, glCompare(rs(RS::StencilFunc)), ref, read);
    c.StencilOp(0, glStencilOp(rs(RS::StencilFail)), glStencilOp(rs(RS::StencilZFail)),
                glStencilOp(rs(RS::StencilPass)));
    // GL keeps stencil state for each face. With two-sided mode off, the back face must get the
    // same values as the front, or it would keep those of an earlier two-sided draw.
    bool two = rs(RS::TwoSidedStencilMode) != 0;
    c.StencilFunc(1, glCompare(rs(two ? RS::CcwStencilFunc : RS::StencilFunc)), ref, read);
    c.StencilOp(1, glStencilOp(rs(two ? RS::CcwStencilFail : RS::StencilFail)),
                glStencilOp(rs(two ? RS::CcwStencilZFail : RS::StencilZFail)),
                glStencilOp(rs(two ? RS::CcwStencilPass : RS::StencilPass)));
    c.StencilMask(rs(RS::StencilWriteMask));
  }
  uint32_t fillMode = rs(RS::FillMode);
  c.PolygonMode(fillMode == fill::Point ? GL_POINT : fillMode == fill::Wireframe ? GL_LINE : GL_FILL);
  c.Enable(GlCap::Multisample, m_Params.multiSampleType > 1 && rs(RS::MultisampleAntialias) && m_Target == m_BackBuffer);
}

// Filtering and addressing live in sampler objects that belong to the stage, not the texture.
// Changing a texture therefore costs only a bind, and parameters are sent only for stages marked
// dirty.
void GlDevice::ApplyTextures() {
  for (int i = 0; i < kMaxStages; ++i) {
    m_Cache.BindTexture(i, m_Textures[i] ? m_Textures[i]->Id() : 0);
    if (!m_SamplerDirty[i]) continue;
    const uint32_t* p = m_Samp[i];
    GLuint s = m_Samplers[i];
    gl::glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, p[int(SAMP::MagFilter)] >= texf::Linear ? GL_LINEAR : GL_NEAREST);
    gl::glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, glMinFilter(p[int(SAMP::MinFilter)], p[int(SAMP::MipFilter)]));
    gl::glSamplerParameteri(s, GL_TEXTURE_WRAP_S, glAddress(p[int(SAMP::AddressU)]));
    gl::glSamplerParameteri(s, GL_TEXTURE_WRAP_T, glAddress(p[int(SAMP::AddressV)]));
    m_SamplerDirty[i] = false;
  }
}

// Brings GL in line with the device's states, all but the vertex fields, which the draw calls bind
// later. False means nothing may be drawn; the callers turn that into kOk on a lost device and
// kErrInvalidCall otherwise.
bool GlDevice::ApplyDraw() {
  // The stride must not be zero because BindAttributes divides by it.
  if (m_Lost || !m_Stream || !m_Stream->Id() || m_Stride == 0) return false;
  MakeCurrent();
  AttachTargets();
  ApplyRasterStates();
  ApplyTextures();
  // A program set by the caller wins over the fixed-function one. Its viewport uniform is
  // refreshed at each draw, because the viewport may have changed since the program was last used.
  if (m_UserProgram && m_UserProgram->Id()) {
    m_Cache.UseProgram(m_UserProgram->Id());
    m_UserProgram->SetViewport(m_Values.viewport);
    return true;
  }
  return UseFixedFunction();
}

// Splits the stream's start into whole vertices, returned for the draw to add, and a remainder
// that goes into the layout. With base 3200, offset 40 and stride 32, the start is 3240: first
// vertex 101, remainder 8. If the base moves to 6400 the remainder is still 8, so the cached
// layout holds and only the first vertex becomes 201.
GLint GlDevice::BindAttributes() {
  uint32_t start = m_Stream->Base() + m_StreamOffset;
  GlVertexLayout layout = {m_Stream->Id(), start % m_Stride, m_Stride, m_Fvf};
  GLint first = GLint(start / m_Stride);
  if (!m_Cache.ChangeLayout(layout)) return first;
  // glVertexAttribPointer records the buffer bound at the time of the call, so this bind must
  // precede the pointers below.
  gl::glBindBuffer(GL_ARRAY_BUFFER, layout.buffer);
  GLsizei stride = GLsizei(m_Stride);
  // Runs through the vertex in the fixed field order: position, normal, diffuse, specular, texture
  // coordinates. With a 12-byte position, normal and diffuse, the first texture set starts 28
  // bytes past the layout's offset.
  uintptr_t at = layout.offset;
  auto ptr = [&](uintptr_t o) { return reinterpret_cast<const void*>(o); };
  gl::glEnableVertexAttribArray(0);
  // kFvfXyzw is compared whole rather than tested for any bit, since other position formats may
  // share some of its bits.
  if ((m_Fvf & kFvfXyzRhw) || (m_Fvf & kFvfXyzw) == kFvfXyzw) {
    gl::glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, ptr(at));
    at += 16;
  } else {
    gl::glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, ptr(at));
    at += 12;
  }
  if (m_Fvf & kFvfNormal) {
    gl::glEnableVertexAttribArray(1);
    gl::glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, ptr(at));
    at += 12;
  } else {
    gl::glDisableVertexAttribArray(1);
    // A disabled array makes the shader read this constant instead: a zero normal here, white for
    // a missing diffuse colour, black for a missing specular one.
    gl::glVertexAttrib4f(1, 0, 0, 0, 0);
  }
  // Colours are 32-bit ARGB words: bytes blue, green, red, alpha.
  if (m_Fvf & kFvfDiffuse) {
    gl::glEnableVertexAttribArray(2);
    gl::glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, ptr(at));
    at += 4;
  } else {
    gl::glDisableVertexAttribArray(2);
    gl::glVertexAttrib4f(2, 1, 1, 1, 1);
  }
  if (m_Fvf & kFvfSpecular) {
    gl::glEnableVertexAttribArray(3);
    gl::glVertexAttribPointer(3, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, ptr(at));
    at += 4;
  } else {
    gl::glDisableVertexAttribArray(3);
    gl::glVertexAttrib4f(3, 0, 0, 0, 0);
  }
  int sets = int((m_Fvf & kFvfTexCountMask) >> kFvfTexCountShift);
  // Each set is two floats. Sets beyond kMaxStages are not bound, and stages without a set read
  // the constant (0, 0, 0, 1).
  for (int i = 0; i < kMaxStages; ++i) {
    if (i < sets) {
      gl::glEnableVertexAttribArray(4 + i);
      gl::glVertexAttribPointer(4 + i, 2, GL_FLOAT, GL_FALSE, stride, ptr(at));
      at += 8;
    } else {
      gl::glDisableVertexAttribArray(4 + i);
      gl::glVertexAttrib4f(4 + i, 0, 0, 0, 1);
    }
  }
  return first;
}

Result GlDevice::DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t count) {
  if (count == 0) return kOk;
  // A lost device swallows draws as successes; Present is where the caller learns of the loss.
  if (!ApplyDraw()) return m_Lost ? kOk : kErrInvalidCall;
  GLsizei n = 0;
  GLenum mode = glPrimitive(type, count, &n);
  // Covering may move the stream's window, so the fields are pointed after it.
  m_Stream->Cover(m_StreamOffset + (uint64_t(startVertex) + uint64_t(n)) * m_Stride);
  GLint first = BindAttributes();
  gl::glDrawArrays(mode, first + GLint(startVertex), n);
  return kOk;
}

// The caller's vertex range goes unused; the real one is read from the indices themselves.
Result GlDevice::DrawIndexedPrimitive(PrimitiveType type, int baseVertex, uint32_t, uint32_t, uint32_t startIndex,
                                      uint32_t count) {
  if (count == 0) return kOk;
  if (!m_IndexBuffer || !m_IndexBuffer->Id()) return m_Lost ? kOk : kErrInvalidCall;
  GLsizei n = 0;
  GLenum mode = glPrimitive(type, count, &n);
  // Indices are 16 bits wide. Starting at index 6, two listed triangles need (6 + 6) * 2 = 24
  // bytes. The 64-bit sum keeps a large start from wrapping past the check.
  if ((uint64_t(startIndex) + uint64_t(n)) * 2 > m_IndexBuffer->GetSize()) return kErrInvalidCall;
  if (!ApplyDraw()) return m_Lost ? kOk : kErrInvalidCall;
  m_IndexBuffer->Cover((uint64_t(startIndex) + uint64_t(n)) * 2);
  uint32_t low = 0, high = 0;
  m_IndexBuffer->IndexRange(startIndex, uint32_t(n), &low, &high);
  int64_t lastVertex = int64_t(baseVertex) + int64_t(high);
  // The last vertex plus one is the number of vertices needed: base vertex 100 and highest index
  // 23 ask for 124. A negative base vertex can push that below zero, hence the clamp before the
  // unsigned cast.
  m_Stream->Cover(m_StreamOffset + uint64_t(std::max<int64_t>(lastVertex + 1, 0)) * m_Stride);
  // The stream's first vertex is added to baseVertex in the draw, so the indices need no rewriting
  // when the window moves. The low and high passed with them are the raw index values, before that
  // addition.
  GLint first = BindAttributes();
  m_Cache.BindElements(m_IndexBuffer->Id());
  uintptr_t at = uintptr_t(m_IndexBuffer->Base()) + uintptr_t(startIndex) * 2;
  // The range we know already spares the driver reading the indices back for it.
  gl::glDrawRangeElementsBaseVertex(mode, low, high, n, GL_UNSIGNED_SHORT, reinterpret_cast<const void*>(at),
                                    first + baseVertex);
  return kOk;
}

// Attaches the targets itself, so a clear straight after a target change reaches the new surfaces.
// Parts that the depth surface cannot hold are skipped without an error.
Result GlDevice::Clear(uint32_t flags, uint32_t colour, float z, uint32_t stencil) {
  if (m_Lost) return kOk;
  MakeCurrent();
  AttachTargets();
  GLbitfield bits = 0;
  if (flags & kClearTarget) {
    float c[4];
    colourToFloats(colour, c);
    gl::glClearColor(c[0], c[1], c[2], c[3]);
    // glClear obeys the write masks, so each part opens its own first. Going through the cache
    // lets the next draw notice the change and put its own mask back.
    m_Cache.ColorMask(0xF);
    bits |= GL_COLOR_BUFFER_BIT;
  }
  if ((flags & kClearZBuffer) && m_Depth) {
    gl::glClearDepth(std::clamp(z, 0.0f, 1.0f));
    m_Cache.DepthMask(true);
    bits |= GL_DEPTH_BUFFER_BIT;
  }
  if ((flags & kClearStencil) && m_Depth && m_Depth->m_Format == Format::D24S8) {
    gl::glClearStencil(GLint(stencil & 0xFF));
    m_Cache.StencilMask(0xFF);
    bits |= GL_STENCIL_BUFFER_BIT;
  }
  // Direct3D clears only the viewport's rectangle.
  gl::glEnable(GL_SCISSOR_TEST);
  // glClear ignores GL's viewport but obeys the scissor box. The test is switched off again
  // afterwards, or later draws would be cut to this rectangle.
  gl::glScissor(GLint(m_Viewport.x), GLint(m_Viewport.y), GLsizei(m_Viewport.width), GLsizei(m_Viewport.height));
  if (bits) gl::glClear(bits);
  gl::glDisable(GL_SCISSOR_TEST);
  return kOk;
}

Result GlDevice::Present(void*) {
  if (m_Lost) return kErrDeviceLost;
  if (!m_BackBuffer) return kErrInvalidCall;
  MakeCurrent();
  int w = m_Params.backBufferWidth, h = m_Params.backBufferHeight;
  // Blits are clipped by the scissor test as well.
  gl::glDisable(GL_SCISSOR_TEST);
  gl::glBindFramebuffer(GL_READ_FRAMEBUFFER, m_BackFbo);
  gl::glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_FrontFbo);
  // Copied at equal size because GL refuses to scale while resolving a multisampled source; any
  // stretching is left to the blit to the window.
  gl::glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  int dw = 0, dh = 0;
  // The drawable is measured in pixels and may differ from the back buffer, in which case the
  // picture is stretched with linear filtering.
  SDL_GL_GetDrawableSize(m_Window, &dw, &dh);
  gl::glBindFramebuffer(GL_READ_FRAMEBUFFER, m_FrontFbo);
  gl::glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // Our rows run from the top, the window's from the bottom.
  gl::glBlitFramebuffer(0, 0, w, h, 0, dh, dw, 0, GL_COLOR_BUFFER_BIT, w == dw && h == dh ? GL_NEAREST : GL_LINEAR);
  SDL_GL_SwapWindow(m_Window);
  m_TargetsDirty = true;
  return kOk;
}

// Reads the front copy, so it gives the last presented picture rather than what has been drawn
// since. Rows already run from the top and need no turning.
Result GlDevice::GetFrontBufferData(Surface* destination) {
  auto* s = static_cast<GlSurface*>(destination);
  int w = m_Params.backBufferWidth, h = m_Params.backBufferHeight;
  // The destination may be larger than the back buffer; the picture then fills its top left corner
  // and the rest stays as it was.
  if (!s || s->m_Kind != SurfaceKind::Plain || s->m_Format != Format::A8R8G8B8 || s->m_Width < w || s->m_Height < h)
    return kErrInvalidCall;
  MakeCurrent();
  gl::glBindFramebuffer(GL_READ_FRAMEBUFFER, m_FrontFbo);
  gl::glReadBuffer(GL_COLOR_ATTACHMENT0);
  gl::glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Row length counts pixels of the destination: an 800-wide picture in a 1024-wide surface starts
  // each row 4096 bytes after the last. It is set back to 0 below so that other reads are packed
  // tightly.
  gl::glPixelStorei(GL_PACK_ROW_LENGTH, s->m_Width);
  // This format and type pair packs each pixel as a 32-bit ARGB word, with blue in the lowest
  // byte, matching A8R8G8B8.
  gl::glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, s->m_Memory.data());
  gl::glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  gl::glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  m_TargetsDirty = true;
  return kOk;
}

}  // namespace raster
