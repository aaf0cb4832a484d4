// The OpenGL state the device last set, so that a draw sends only what differs
// from the draw before. Every change of GL state that the device's draws depend
// on goes through here; what is not known (after Forget) is always sent.
#pragma once
#include <cstdint>

#include "GlFunctions.h"
#include "RasterTypes.h"

namespace raster {

enum class GlCap : int { Blend, CullFace, DepthTest, PolygonOffset, StencilTest, Multisample, Count };

// The vertex fields of one stream as the attributes point at them.
struct GlVertexLayout {
  GLuint buffer;
  uintptr_t offset;
  uint32_t stride, fvf;
  bool operator==(const GlVertexLayout& o) const {
    return buffer == o.buffer && offset == o.offset && stride == o.stride && fvf == o.fvf;
  }
};

class GlStateCache {
 public:
  // The texture unit that uploads bind to; no program samples it.
  static constexpr int kUploadUnit = kMaxStages;

  GlStateCache() { Forget(); }
  // Nothing is known: the next call of each kind goes to GL.
  void Forget();

  void Enable(GlCap cap, bool on);
  void BlendFunc(GLenum source, GLenum destination);
  void CullFace(GLenum face);
  void DepthFunc(GLenum func);
  void DepthMask(bool write);
  void ColorMask(uint32_t rgba);  // bits 0..3 red, green, blue, alpha
  void PolygonOffset(float units);
  void PolygonMode(GLenum mode);
  void StencilFunc(int face, GLenum func, GLint ref, GLuint mask);  // face 0 front, 1 back
  void StencilOp(int face, GLenum fail, GLenum depthFail, GLenum pass);
  void StencilMask(GLuint mask);
  void Viewport(GLint x, GLint y, GLsizei width, GLsizei height);
  void DepthRange(float nearZ, float farZ);
  void UseProgram(GLuint program);
  void BindTexture(int unit, GLuint texture);
  // False when the attributes already point so; the caller then sets nothing.
  bool ChangeLayout(const GlVertexLayout& layout);
  void BindElements(GLuint buffer);

  // GL names about to be deleted: GL unbinds them, and a new object may get the name.
  void ForgetTexture(GLuint texture);
  void ForgetBuffer(GLuint buffer);
  void ForgetProgram(GLuint program);

 private:
  // Forget fills every value with one GL never takes (and NaN for the floats).
  static constexpr GLuint kUnknown = ~0u;
  struct Stencil {
    GLenum func, fail, depthFail, pass;
    GLint ref;
    GLuint mask;
  };
  int8_t m_Caps[int(GlCap::Count)];
  GLenum m_BlendSource, m_BlendDestination, m_CullFace, m_DepthFunc, m_PolygonMode;
  GLuint m_DepthMask, m_ColorMask, m_StencilMask;
  float m_PolygonOffset;
  Stencil m_Stencil[2];
  GLint m_Viewport[4];
  float m_DepthRange[2];
  GLuint m_Program;
  int m_ActiveUnit;
  GLuint m_Textures[kMaxStages + 1];
  GlVertexLayout m_Layout;
  GLuint m_Elements;
};

}  // namespace raster
