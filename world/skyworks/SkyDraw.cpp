/*
 * Holds the helpers the sky code draws with: axes for particles that face the screen, materials
 * read from the ini file, random rolls and textured screen quads. A ScreenQuads is built from one
 * SkyFrame and takes its viewport and orientation from the camera at that moment. A quad then goes
 * through Project for its centre, HalfSize for its extents, MakeQuad for its corners and Draw for
 * the batch. Project, OnScreen and HalfSize use the camera unchecked, so Valid() has to be tested
 * first.
 */
#include "SkyDraw.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "IniFile.h"
#include "interfaces/rnd.h"

namespace skyworks {

void SkyFrame::BuildAxes() {
  const VectorClass& f = orientation.Forward();
  // Forward crossed with world up: forward (0,1,0) gives right (1,0,0) and up (0,0,1). Looking
  // straight up or down leaves almost no length, so the vector is not normalized and both axes
  // stay near zero.
  VectorClass r{f.y, -f.x, 0.0f};
  if (r.Length() > 1.1920929e-7f) r.Normalize();
  right = r;
  // R x forward.
  up = {r.y * f.z - r.z * f.y, r.z * f.x - r.x * f.z, r.x * f.y - r.y * f.x};
}

void clearMaterial(MaterialClass& m) {
  std::memset(&m, 0, sizeof m);
  for (MaterialStage& s : m.m_Stages) s.m_TextureId = -1;
  m.m_RendererId = -1;
  matInitPasses(&m);
}

int readSkyMaterial(GFXInterface* gfx, IniFileClass& ini, const std::string& section, MaterialClass& out) {
  clearMaterial(out);
  if (section.empty()) return 0;
  if (!gfx) return iniReadMaterial(&out, &ini, section.c_str(), 1) ? 1 : 0;
  if (!gfx->gfxReadMaterial(&out, &ini, section.c_str(), 1)) return 0;
  gfx->gfxRegisterMaterial(&out);
  return 1;
}

std::string patternName(const std::string& workDir, const std::string& pattern, int a, int b, int c) {
  char name[260];
  // The patterns are data: at most three integer conversions are handed over.
  std::snprintf(name, sizeof name, pattern.c_str(), a, b, c);
  if (workDir.empty()) return name;
  std::string full = workDir;
  if (full.back() != '\\' && full.back() != '/') full += '\\';
  return full + name;
}

void setFirstTexture(MaterialClass& m, const std::string& name, int texture) {
  if (m.m_NumTextureStages < 1) {
    m.m_NumTextureStages = 1;
    matInitPasses(&m);
  }
  MaterialStage& s = m.m_Stages[0];
  std::snprintf(s.m_TextureName, sizeof s.m_TextureName, "%s", name.c_str());
  s.m_TextureId = texture;
}

float rndFloat(RNDInterface* rnd, float x) { return rnd ? rnd->rndGetFloat(x) : x * 0.5f; }

bool chance(RNDInterface* rnd, float percent) {
  // The fraction is cut off first, so 0.9 percent never succeeds. Without a generator the roll is
  // a fixed 50, which makes the answer repeatable: true from 50 percent upwards.
  int p = static_cast<int>(percent);
  if (p >= 100) return true;
  if (p <= 0) return false;
  return (rnd ? rnd->rndGetInt(100) : 50) <= p;
}

float deviate(RNDInterface* rnd, float value, float k) {
  if (value > 0.0f && k > 0.0f && k <= 1.0f) return value * (k * (rndFloat(rnd, 2.0f) - 1.0f) + 1.0f);
  return value;
}

// ---- screen quads ----------------------------------------------------------------------

ScreenQuads::ScreenQuads(const SkyFrame& f) : m_Gfx(f.gfx), m_Camera(f.camera) {
  if (!m_Gfx) m_Camera = nullptr;
  if (m_Camera) {
    m_Camera->GetParams(&m_Params);
    m_Camera->GetOrientation(&m_Orientation);
    if (!m_Params) m_Camera = nullptr;
  }
}

VectorClass ScreenQuads::Project(const VectorClass& p) const {
  VectorClass s{};
  m_Camera->ProjectPoint(&s, &p);
  return s;
}

bool ScreenQuads::OnScreen(const VectorClass& s, int margin) const {
  return m_Camera->IsOnScreenMargin(&s, margin) != 0;
}

void ScreenQuads::HalfSize(float size, float* hw, float* hh) const {
  float w = 0.0f, h = 0.0f;
  m_Camera->GetViewSizeAt(size, &w, &h);
  // The viewport edges are inclusive: 0 to 1023 is 1024 pixels. Both extents are scaled by the
  // width, since the size is a share of the width.
  float width = static_cast<float>(m_Params->right - m_Params->left + 1);
  *hw = w * width;
  *hh = h * width;
}

// Each corner is scaled first and then turned about s. With cosA 0 and sinA 1 the top left corner
// lands at (s.x + hh, s.z - hw), a clockwise quarter turn because y grows downwards.
void ScreenQuads::MakeQuad(ColorVertex* q, const VectorClass& s, float hw, float hh, float cosA, float sinA,
                           const float* colour, float alpha, float uv) {
  // Corners in screen space (y grows downwards): top left, top right, bottom right, bottom left.
  static const float kCorner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (int k = 0; k < 4; ++k) {
    float x = kCorner[k][0] * hw, y = kCorner[k][1] * hh;
    ColorVertex& v = q[k];
    v.position[0] = s.x + x * cosA - y * sinA;
    v.position[1] = 0.0f;
    v.position[2] = s.z + x * sinA + y * cosA;
    v.colour[0] = colour[0];
    v.colour[1] = colour[1];
    v.colour[2] = colour[2];
    v.colour[3] = alpha;
    v.uv[0] = kCorner[k][0] > 0 ? uv : 0.0f;
    v.uv[1] = kCorner[k][1] > 0 ? uv : 0.0f;
  }
}

void ScreenQuads::Draw(MaterialClass* m, const ColorVertex* quad) const {
  m_Gfx->gfxSetPrimitive3D(0);
  m_Gfx->gfxSetPrimitiveMaterial(m);
  m_Gfx->gfxBeginPrimitives(3);
  m_Gfx->gfxAddQuads(1, quad);
  m_Gfx->gfxFlushPrimitives();
}

float ScreenQuads::CameraRoll() const { return std::atan2(m_Orientation.Right().z, m_Orientation.Up().z); }

}  // namespace skyworks
