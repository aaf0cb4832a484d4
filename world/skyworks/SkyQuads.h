// What the sky draws as screen quads: the star field, the moon disc, the sun
// disc (day and twilight forms), its flares, the twilight glow and the lens flares.
// Sizes are shares of the viewport width, as the camera's view size gives them.
#pragma once
#include <string>
#include <vector>

#include "Celestial.h"
#include "DrawSettings.h"
#include "MaterialClass.h"
#include "SkyDraw.h"
#include "StarCatalog.h"

class IniFileClass;
class RNDInterface;

namespace skyworks {

// The light of the moment the quads read.
struct QuadLight {
  float sunLightLevel = 0.0f;
  float sunBrightness = 0.0f;
  float twilightLensFlare = 0.0f;
  float visibility = 1.0f;  // of the sun
  float highAlt = 0.0f;     // the high-altitude blend factor h
  int twilight = 0;
  VectorClass sun{0, 0, 1};
};

struct StarDraw {
  float size = 0.0f;
  float magnitude = 0.0f;
  float rightAscension = 0.0f, declination = 0.0f;
  VectorClass direction{0, 0, 1};
  float colour[4] = {1, 1, 1, 1};
};

class StarFieldClass {
 public:
  void Build(GFXInterface* gfx, IniFileClass& ini, const DrawSettingsClass& d, const StarCatalogClass& catalogue,
             const Matrix3& sky);
  void Release();
  // All stars when forced, else dt x stars per second from the cursor on.
  void Update(float dt, int force, const QuadLight& light, const Matrix3& sky);
  void Draw(const SkyFrame& f, RNDInterface* rnd);

  const std::vector<StarDraw>& Stars() const { return m_Stars; }
  static VectorClass Direction(float ra, float dec, const Matrix3& sky);

 private:
  void UpdateStar(StarDraw& s, const QuadLight& light, const Matrix3& sky);

  MaterialClass m_Material{};
  std::vector<StarDraw> m_Stars;
  std::vector<ColorVertex> m_Quads;
  float m_PerSecond = 0.0f, m_Carry = 0.0f;
  size_t m_Cursor = 0;
  float m_SizeFactor = 0, m_SizeDeviation = 0, m_MinSize = 0, m_MinHeight = 0, m_InvMinHeight = 0, m_Uv = 0;
};

struct LensFlareDraw {
  LensFlareSettings s;
  MaterialClass material{};
};

class SunMoonClass {
 public:
  void Build(GFXInterface* gfx, IniFileClass& ini, const DrawSettingsClass& d, float moonSize);
  void Release();
  // The moon material's phase texture; -1 for none.
  void SetMoonTexture(int texture, const std::string& name);
  int MoonTexture() const { return m_MoonTexture; }

  void DrawMoon(const SkyFrame& f, const VectorClass& moon, const QuadLight& light);
  // Sun disc and the flares behind the scene.
  void DrawSun(const SkyFrame& f, const QuadLight& light, int flares);
  // A frame without a sun draw has no sun on screen.
  void Hide() { m_Visible = 0; }
  // After the scene: the foreground lens flares and the twilight flares.
  void DrawAfterScene(const SkyFrame& f, const QuadLight& light, int flares);
  // The twilight glow on the horizon under the sun; drop = -tan(dip).
  void DrawHorizonGlow(const SkyFrame& f, const QuadLight& light, float drop);

  // Of the last sun draw: the sun's screen point, half the way to the centre, the
  // flare intensity.
  float SunX() const { return m_SunX; }
  float SunY() const { return m_SunY; }
  float Dx() const { return m_Dx; }
  float Dy() const { return m_Dy; }
  float Intensity() const { return m_Intensity; }
  // Screen centre of the flare drawn for entry i at the last sun draw.
  bool FlarePosition(size_t i, float* x, float* y) const;
  size_t FlareCount() const { return m_Flares.size(); }

 private:
  void Quad(const ScreenQuads& q, MaterialClass* m, const VectorClass& s, float size, float angle,
            const float* colour, float alpha) const;
  void DrawFlares(const ScreenQuads& q, const QuadLight& light, bool foreground);

  MaterialClass m_DaySun{}, m_SunFlare{}, m_TwilightFlare{}, m_Glow{}, m_TwilightLensFlare{}, m_HighAltFlare{};
  MaterialClass m_Moon{};
  std::vector<MaterialClass> m_TwilightFrames;
  std::vector<LensFlareDraw> m_Flares;
  float m_DaySunSize = 0, m_TwilightSunSize = 0, m_SunFlareSize = 0, m_TwilightFlareSize = 0;
  float m_GlowSize = 0, m_GlowAngle = 0, m_GlowMinHeight = 0, m_TwilightLensFlareSize = 0, m_HighAltFlareSize = 0;
  float m_MoonSize = 0;
  int m_MoonTexture = -1;
  float m_SunX = 0, m_SunY = 0, m_Dx = 0, m_Dy = 0, m_Intensity = 0;
  float m_AxisX = 1, m_AxisY = 0;
  int m_Visible = 0;  // the sun was on screen at the last sun draw
};

}  // namespace skyworks
