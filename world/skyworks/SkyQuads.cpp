/*
 * Draws the sky's point and disc sprites as screen quads, through two classes that both take the
 * moment's light from QuadLight. StarFieldClass turns catalogue entries into drawable stars,
 * refreshes their size and direction a few at a time, and sends the visible ones out as one batch.
 * SunMoonClass loads its materials and sizes in Build, then draws moon, sun, flares and horizon
 * glow one quad at a time. DrawSun must run before DrawAfterScene in a frame, since it leaves the
 * sun's screen point, the offset to the centre and the flare intensity that the foreground flares
 * reuse.
 */
#include "SkyQuads.h"

#include <algorithm>
#include <cmath>

#include "IniFile.h"
#include "interfaces/rnd.h"

namespace skyworks {
namespace {

constexpr float kDegrees = 0.017453292f;
const float kWhite[3] = {1, 1, 1};

}  // namespace

// ---- stars ------------------------------------------------------------------------------

VectorClass StarFieldClass::Direction(float ra, float dec, const Matrix3& sky) {
  float r = ra * kDegrees, d = dec * kDegrees;
  VectorClass v{std::cos(r) * std::cos(d), std::sin(d), -std::cos(d) * std::sin(r)};
  return v * sky;
}

// Starts from an empty field, so it can be called again for another catalogue. New stars keep size
// 0 until UpdateStar reaches them, so a forced Update is the way to fill the whole sky at once.
void StarFieldClass::Build(GFXInterface* gfx, IniFileClass& ini, const DrawSettingsClass& d,
                           const StarCatalogClass& catalogue, const Matrix3& sky) {
  Release();
  readSkyMaterial(gfx, ini, d.m_StarMaterial, m_Material);
  m_SizeFactor = d.m_SizeFactor;
  m_SizeDeviation = d.m_SizeDeviation;
  m_MinSize = d.m_MinSize;
  m_MinHeight = d.m_MinHeight;
  m_InvMinHeight = d.m_InvMinHeight;
  m_Uv = d.m_TextureCoordinate;
  for (const StarRecord& r : catalogue.GetStars()) {
    StarDraw s;
    s.magnitude = r.magnitude;
    s.rightAscension = r.rightAscension;
    s.declination = r.declination;
    s.direction = Direction(r.rightAscension, r.declination, sky);
    // The clamp keeps an out-of-range class inside the colour table.
    const float* c = d.m_ClassColors[std::clamp(r.spectralClass, 0, DrawSettingsClass::kStarClasses - 1)];
    std::copy(c, c + 4, s.colour);
    m_Stars.push_back(s);
  }
  // m_StarUpdateRate is the time in seconds for one pass over the field: 3000 stars at a rate of
  // 10 give 300 stars per second. A rate of 0 leaves forced updates as the only refresh.
  m_PerSecond = d.m_StarUpdateRate > 0.0f ? static_cast<float>(m_Stars.size()) / d.m_StarUpdateRate : 0.0f;
  m_Quads.reserve(4 * m_Stars.size());
}

// Swapping with empty vectors gives the memory back, which clear() would not do. The cursor must
// return to 0 because it indexes m_Stars.
void StarFieldClass::Release() {
  std::vector<StarDraw>().swap(m_Stars);
  std::vector<ColorVertex>().swap(m_Quads);
  m_Cursor = 0;
  m_Carry = 0.0f;
}

// Works out how bright the sky is for this star (a, kept in 0..1) and turns what remains into a
// size. With a = 0 a star of magnitude 2 gets 4 times m_SizeFactor, with a = 0.3 it gets 1 times,
// and from a = 0.4 on it gets nothing.
void StarFieldClass::UpdateStar(StarDraw& s, const QuadLight& light, const Matrix3& sky) {
  float a = light.sunLightLevel;
  if (light.twilight) {
    float d = s.direction.Dot(light.sun);
    // Near the setting sun the sky is too bright for stars.
    if (d > 0.0f) a += 2.0f * a * d;
  }
  // Height darkens the sky: full daylight at highAlt 1 leaves a = 0.2, so stars brighter than
  // magnitude 4 show by day.
  a -= 0.8f * light.highAlt;
  a = std::clamp(a, 0.0f, 1.0f);
  s.size = ((0.6f - a) * 10.0f - s.magnitude) * m_SizeFactor;
  // The direction is renewed only for stars large enough to draw, which saves the trigonometry for
  // the rest. Below m_MinHeight the size shrinks in proportion to height, reaching 0 at z = 0.
  if (s.size > m_MinSize) {
    s.direction = Direction(s.rightAscension, s.declination, sky);
    if (s.direction.z < m_MinHeight) s.size *= s.direction.z * m_InvMinHeight;
  }
}

// A forced pass leaves cursor and carry alone, so the gradual refresh goes on where it was. The
// empty test also protects the modulo by the star count below.
void StarFieldClass::Update(float dt, int force, const QuadLight& light, const Matrix3& sky) {
  if (m_Stars.empty()) return;
  if (force) {
    for (StarDraw& s : m_Stars) UpdateStar(s, light, sky);
    return;
  }
  // Whole stars per frame; the fraction is carried so slow frames add up.
  m_Carry += dt * m_PerSecond;
  // At 300 stars per second a 5 ms frame makes 1.5: one star is updated and 0.5 is kept, so the
  // next such frame updates two.
  size_t n = static_cast<size_t>(m_Carry);
  m_Carry -= static_cast<float>(n);
  // After a long frame each star is updated at most once; the surplus is dropped, as the carry has
  // already been reduced.
  n = std::min(n, m_Stars.size());
  for (size_t i = 0; i < n; ++i) {
    UpdateStar(m_Stars[m_Cursor], light, sky);
    m_Cursor = (m_Cursor + 1) % m_Stars.size();
  }
}

void StarFieldClass::Draw(const SkyFrame& f, RNDInterface* rnd) {
  ScreenQuads q(f);
  if (!q.Valid() || m_Stars.empty()) return;
  m_Quads.clear();
  for (const StarDraw& star : m_Stars) {
    // The random reduction is drawn anew for each star and frame, which makes the stars twinkle;
    // the stored size is not changed.
    float s = (1.0f - rndFloat(rnd, m_SizeDeviation)) * star.size;
    if (s <= m_MinSize) continue;
    VectorClass p = q.Project(star.direction);
    if (!q.OnScreen(p, 0)) continue;
    float half = q.Camera()->ScaleByLodFactor(s) * static_cast<float>(q.Params()->right - q.Params()->left + 1);
    size_t at = m_Quads.size();
    // The quad's address is taken only after the resize, which may move the buffer.
    m_Quads.resize(at + 4);
    ScreenQuads::MakeQuad(&m_Quads[at], p, half, half, 1.0f, 0.0f, star.colour, star.colour[3], m_Uv);
  }
  if (m_Quads.empty()) return;
  GFXInterface* gfx = q.Gfx();
  gfx->gfxSetPrimitive3D(0);
  gfx->gfxSetPrimitiveMaterial(&m_Material);
  gfx->gfxBeginPrimitives(3);
  gfx->gfxAddQuads(static_cast<int>(m_Quads.size() / 4), m_Quads.data());
  gfx->gfxFlushPrimitives();
}

// ---- sun, moon and flares ------------------------------------------------------------------

void SunMoonClass::Build(GFXInterface* gfx, IniFileClass& ini, const DrawSettingsClass& d, float moonSize) {
  Release();
  readSkyMaterial(gfx, ini, d.m_DaySunMaterial, m_DaySun);
  readSkyMaterial(gfx, ini, d.m_SunFlareMaterial, m_SunFlare);
  readSkyMaterial(gfx, ini, d.m_TwilightFlareMaterial, m_TwilightFlare);
  readSkyMaterial(gfx, ini, d.m_TwilightHorizonGlowMaterial, m_Glow);
  readSkyMaterial(gfx, ini, d.m_TwilightLensFlareMaterial, m_TwilightLensFlare);
  readSkyMaterial(gfx, ini, d.m_HighAltSunFlareMaterial, m_HighAltFlare);
  readSkyMaterial(gfx, ini, d.m_MoonMaterial, m_Moon);
  // The template is only read: its frames load their own textures, and a texture the template
  // loaded would never be given back.
  MaterialClass tmpl;
  clearMaterial(tmpl);
  if (!d.m_TwilightSunMaterial.empty()) iniReadMaterial(&tmpl, &ini, d.m_TwilightSunMaterial.c_str(), 1);
  for (int k = 1; k <= d.m_TwilightSunAnimation; ++k) {
    MaterialClass m = tmpl;
    // Each frame starts without texture or renderer ids, so none copied from the template are
    // carried over.
    for (MaterialStage& s : m.m_Stages) s.m_TextureId = -1;
    m.m_RendererId = -1;
    std::string name = patternName("", d.m_TwilightSunFormat, k);
    setFirstTexture(m, name, -1);
    if (gfx) gfx->gfxPrepareMaterial(&m);
    m_TwilightFrames.push_back(m);
  }
  // Registered once the list stops moving.
  if (gfx)
    for (MaterialClass& m : m_TwilightFrames) gfx->gfxRegisterMaterial(&m);
  for (const LensFlareSettings& s : d.m_LensFlares) {
    m_Flares.push_back({s, MaterialClass{}});
    readSkyMaterial(gfx, ini, s.m_Material, m_Flares.back().material);
  }
  m_DaySunSize = d.m_DaySunSize;
  m_TwilightSunSize = d.m_TwilightSunSize;
  m_SunFlareSize = d.m_SunFlareSize;
  m_TwilightFlareSize = d.m_TwilightFlareSize;
  m_GlowSize = d.m_TwilightHorizonGlowSize;
  m_GlowAngle = d.m_TwilightHorizonGlowAngle;
  m_GlowMinHeight = d.m_TwilightHorizonGlowMinHeight;
  m_TwilightLensFlareSize = d.m_TwilightLensFlareSize;
  m_HighAltFlareSize = d.m_HighAltSunFlareSize;
  m_MoonSize = moonSize;
  m_MoonTexture = -1;
}

void SunMoonClass::Release() {
  std::vector<MaterialClass>().swap(m_TwilightFrames);
  std::vector<LensFlareDraw>().swap(m_Flares);
  m_MoonTexture = -1;
}

// A negative texture leaves the material as it is and merely makes DrawMoon skip the moon.
void SunMoonClass::SetMoonTexture(int texture, const std::string& name) {
  m_MoonTexture = texture;
  if (texture >= 0) setFirstTexture(m_Moon, name, texture);
}

void SunMoonClass::Quad(const ScreenQuads& q, MaterialClass* m, const VectorClass& s, float size, float angle,
                        const float* colour, float alpha) const {
  float hw, hh;
  q.HalfSize(size, &hw, &hh);
  ColorVertex quad[4];
  ScreenQuads::MakeQuad(quad, s, hw, hh, std::cos(angle), std::sin(angle), colour, alpha);
  q.Draw(m, quad);
}

void SunMoonClass::DrawMoon(const SkyFrame& f, const VectorClass& moon, const QuadLight& light) {
  ScreenQuads q(f);
  if (!q.Valid() || m_MoonTexture < 0) return;
  VectorClass s = q.Project(moon);
  if (!q.OnScreen(s, static_cast<int>(m_MoonSize))) return;
  // The moon fades as the sky brightens, and height counters that: a light level of 0.7 with
  // highAlt 0.2 gives alpha 0.5.
  float alpha = 1.0f - std::clamp(light.sunLightLevel - light.highAlt, 0.0f, 1.0f);
  Quad(q, &m_Moon, s, m_MoonSize, q.CameraRoll(), kWhite, alpha);
}

// Places flares on the line from the sun through the screen centre, using the values DrawSun
// stored. m_Dx and m_Dy are half the way to the centre, so position factor 0 is the sun, 2 the
// centre and 4 the mirrored point. With the sun at x = 200 and the centre at 400, factor 3 lands
// at 500.
void SunMoonClass::DrawFlares(const ScreenQuads& q, const QuadLight& light, bool foreground) {
  float len = std::sqrt(m_Dx * m_Dx + m_Dy * m_Dy);
  // With the sun at the screen centre the flares have no axis.
  if (!(len > 1.1920929e-7f)) return;
  m_AxisX = m_Dx / len;
  m_AxisY = m_Dy / len;
  float angle = std::atan2(m_AxisY, m_AxisX);
  for (LensFlareDraw& f : m_Flares) {
    if ((f.s.m_IsForeground != 0) != foreground) continue;
    float size = f.s.m_Size, alpha = f.s.m_Color[3];
    // All three fade modes grow with intensity, but mode 1 dims as the sun nears the centre while
    // 2 and 3 brighten. At intensity 0.8 the size factor is 1.3, and alpha is scaled by 0.2 for
    // mode 1 and 0.8 for the others. Any other mode keeps its size and alpha here.
    if (f.s.m_Fade == 1) {
      size *= m_Intensity + 0.5f;
      alpha *= 1.0f - m_Intensity;
    } else if (f.s.m_Fade == 2 || f.s.m_Fade == 3) {
      size *= m_Intensity + 0.5f;
      alpha *= m_Intensity;
    }
    alpha *= light.sunBrightness;
    if (f.s.m_Fade == 3 && light.highAlt > 0.0f) alpha *= 1.0f - light.highAlt;
    VectorClass at{m_SunX + f.s.m_PositionFactor * m_Dx, 0.0f, m_SunY + f.s.m_PositionFactor * m_Dy};
    Quad(q, &f.material, at, size, angle, f.s.m_Color, alpha);
  }
}

// Computed from the last on-screen sun, whether or not that flare was drawn. An index out of range
// leaves x and y untouched.
bool SunMoonClass::FlarePosition(size_t i, float* x, float* y) const {
  if (i >= m_Flares.size()) return false;
  *x = m_SunX + m_Flares[i].s.m_PositionFactor * m_Dx;
  *y = m_SunY + m_Flares[i].s.m_PositionFactor * m_Dy;
  return true;
}

void SunMoonClass::DrawSun(const SkyFrame& f, const QuadLight& light, int flares) {
  ScreenQuads q(f);
  if (!q.Valid()) return;
  float v = light.visibility, h = light.highAlt;
  VectorClass s = q.Project(light.sun);
  m_Visible = 0;
  if (!q.OnScreen(s, static_cast<int>(m_SunFlareSize))) return;
  m_Visible = 1;
  // Share of the twilight disc against the day disc. Brightness 0.7 at low altitude gives w = 0.3,
  // so the twilight disc is drawn at 0.3 and the day disc at 0.7, each times visibility.
  float w = std::clamp(1.0f - light.sunBrightness - h, 0.0f, 1.0f);
  const CameraParams& p = *q.Params();
  float cx = static_cast<float>(p.left + p.right) / 2.0f, cy = static_cast<float>(p.top + p.bottom) / 2.0f;
  m_SunX = s.x;
  m_SunY = s.z;
  m_Dx = (cx - s.x) / 2.0f;
  m_Dy = (cy - s.z) / 2.0f;
  float k = 1.0f / (q.Camera()->GetAspect() * q.Camera()->ScaleByLodFactor(static_cast<float>(p.bottom - p.top)));
  // Equals the visibility with the sun at the screen centre and falls linearly with the horizontal
  // and vertical offsets. It can go below zero, hence the tests for a positive value before flares
  // are drawn.
  m_Intensity = (1.0f - std::fabs(m_Dx) * k - std::fabs(m_Dy) * k) * v;

  float t = std::clamp(light.twilightLensFlare - h, 0.0f, 1.0f);
  if (t < 1.0f && m_Intensity > 0.0f) {
    float c = m_Intensity * (1.0f - t);
    // The flare vanishes by shrinking, since its alpha stays between 0.5 and 1: c = 0.8 at full
    // brightness and visibility gives 0.9.
    float alpha = std::clamp((c * light.sunBrightness * v + 1.0f) * 0.5f, 0.5f, 1.0f);
    Quad(q, &m_SunFlare, s, c * m_SunFlareSize, 0.0f, kWhite, alpha);
  }
  if (flares) {
    if (h > 0.0f && m_HighAltFlareSize > 0.0f) Quad(q, &m_HighAltFlare, s, m_HighAltFlareSize, 0.0f, kWhite, h);
    if (m_Intensity > 0.0f && light.sunBrightness > 0.0f) DrawFlares(q, light, false);
  }
  float roll = q.CameraRoll();
  if (w > 0.0f && !m_TwilightFrames.empty() && q.OnScreen(s, static_cast<int>(m_TwilightSunSize))) {
    int frames = static_cast<int>(m_TwilightFrames.size());
    // With 8 frames, w = 0.5 picks index 4; w = 1 would give 8 and is clamped to 7.
    int frame = std::clamp(static_cast<int>(static_cast<float>(frames) * w), 0, frames - 1);
    Quad(q, &m_TwilightFrames[static_cast<size_t>(frame)], s, m_TwilightSunSize, roll, kWhite,
         std::clamp(w * v, 0.0f, 1.0f));
  }
  if (w < 1.0f && q.OnScreen(s, static_cast<int>(m_DaySunSize)))
    Quad(q, &m_DaySun, s, m_DaySunSize, 0.0f, kWhite, std::clamp((1.0f - w) * v, 0.0f, 1.0f));
}

// Reuses the sun point of the last DrawSun instead of projecting again. The flares switch governs
// the lens flares, while the twilight flare is drawn without it.
void SunMoonClass::DrawAfterScene(const SkyFrame& f, const QuadLight& light, int flares) {
  ScreenQuads q(f);
  // The flares of a sun that is off screen would hang where it last was.
  if (!q.Valid() || !m_Visible) return;
  float v = light.visibility;
  float b = std::clamp(light.twilightLensFlare - light.highAlt, 0.0f, 1.0f);
  VectorClass s{m_SunX, 0.0f, m_SunY};
  if (flares) {
    if (m_Intensity > 0.0f && light.sunBrightness > 0.0f) DrawFlares(q, light, true);
    if (b > 0.0f && m_TwilightLensFlareSize > 0.0f)
      Quad(q, &m_TwilightLensFlare, s, m_TwilightLensFlareSize, 0.0f, kWhite, std::clamp(b * v, 0.0f, 1.0f));
  }
  if (b > 0.0f && m_TwilightFlareSize > 0.0f)
    Quad(q, &m_TwilightFlare, s, m_TwilightFlareSize, q.CameraRoll(), kWhite, std::clamp(b * v, 0.0f, 1.0f));
}

// Puts the glow at the sun's compass direction but at the horizon's height, so it stays on the
// horizon as the sun sinks past it. It does not depend on DrawSun having found the sun on screen.
void SunMoonClass::DrawHorizonGlow(const SkyFrame& f, const QuadLight& light, float drop) {
  ScreenQuads q(f);
  if (!q.Valid() || !(m_GlowAngle > 0.0f && m_GlowSize > 0.0f)) return;
  // d is how far the horizon's drop exceeds the minimum, and e is the sun's distance from the
  // horizon. With a glow angle of 0.2, drop -0.05 and sun height 0.05, e is 0.1 and the glow has
  // half strength.
  float d = -(drop + m_GlowMinHeight), e = std::fabs(light.sun.z - drop);
  if (!(d > 0.0f && e < m_GlowAngle)) return;
  VectorClass flat{light.sun.x, light.sun.y, 0.0f};
  if (flat.Length() > 0.0f) flat.Normalize();
  VectorClass s = q.Project(VectorClass{flat.x, flat.y, drop});
  if (!q.OnScreen(s, static_cast<int>(m_GlowSize))) return;
  float alpha = (m_GlowAngle - e) / m_GlowAngle * light.visibility;
  // Fades the glow in just past the minimum instead of letting it pop up. Since d is positive
  // here, a minimum of 0 never reaches the division.
  if (d < m_GlowMinHeight) alpha *= d / m_GlowMinHeight;
  Quad(q, &m_Glow, s, m_GlowSize, q.CameraRoll(), kWhite, alpha);
}

}  // namespace skyworks
