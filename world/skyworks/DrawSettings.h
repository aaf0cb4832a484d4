// DrawSettingsClass: what the environment file says about the sky, sun frames and
// flares, stars, reflections, the cloud layer and the 3D clouds. Read with every
// default now; the drawing that uses it comes with the graphics engine. Material
// sections are kept by name until the engine can read them.
#pragma once
#include <string>
#include <vector>

class IniFileClass;

namespace skyworks {

struct LensFlareSettings {
  float m_PositionFactor = 2.4f;  // the file's value doubled
  float m_Size = 0.0f;
  int m_Fade = 0;  // 0 none, 1 normal, 2 reverse, 3 reverse that fades at high altitude
  int m_IsForeground = 1;
  float m_Color[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  std::string m_Material;
};

struct CloudSetSettings {
  int m_Present = 0;
  int m_MaxClouds = 50;
  int m_MaxCloudParticles = 50;
  float m_VerticalSize = 1000.0f;
  float m_HorizontalSize = 1000.0f;
  float m_SizeDeviation = 0.8f;
  float m_ParticleSize = 300.0f;
  float m_ParticleSizeDeviation = 0.4f;
  float m_ParticleDensity = 0.6f;  // 0.1..1
  float m_MinBaseAltitude = 1000.0f;
  float m_MaxBaseAltitude = 2250.0f;
  int m_UseBottomRow = 1;
  std::string m_Material = "CloudMaterial";
};

class DrawSettingsClass {
 public:
  static constexpr int kCovers = 5;
  static constexpr int kStarClasses = 7;

  void Read(IniFileClass& ini);

  // Sun.
  std::string m_DaySunMaterial, m_TwilightSunMaterial, m_TwilightSunFormat;
  int m_TwilightSunAnimation = 0;
  float m_DaySunSize = 0, m_TwilightSunSize = 0, m_SunFlareSize = 0, m_TwilightFlareSize = 0;
  float m_TwilightHorizonGlowSize = 0, m_TwilightHorizonGlowAngle = 0, m_TwilightHorizonGlowMinHeight = 0;
  float m_TwilightLensFlareSize = 0, m_HighAltSunFlareSize = 0;
  std::string m_SunFlareMaterial, m_TwilightFlareMaterial, m_TwilightHorizonGlowMaterial;
  std::string m_TwilightLensFlareMaterial, m_HighAltSunFlareMaterial;
  std::vector<LensFlareSettings> m_LensFlares;
  // Moon.
  std::string m_MoonMaterial;
  // Sky.
  float m_SkyDistance = 80000, m_SkyHeightPosition = 0, m_SkyPanelHeight = 10000, m_HorizonVertexHeight = 0.15f;
  int m_SkyPanelCount = 8;
  std::string m_SkyMaterial, m_HorizonCloud, m_HorizonCloudTexture;
  // Reflections.
  int m_NumSunLightLevel = 0, m_NumReflectionLevel = 0;
  std::string m_ReflectionFormat;
  // Stars.
  std::string m_StarMaterial;
  float m_StarUpdateRate = 60, m_SizeFactor = 0, m_SizeDeviation = 0, m_MinSize = 0, m_MinHeight = 0;
  float m_InvMinHeight = 0;
  float m_TextureCoordinate = 0;
  float m_ClassColors[kStarClasses][4] = {};
  // Cloud layer.
  std::string m_TopTexture, m_BottomTexture, m_CloudLayerMaterial;
  int m_TileCount = 0, m_NearTileCount = 6;
  float m_TileSize = 1, m_InvTileSize = 1;
  // The 3D clouds of each cover, Clear to Inclement.
  CloudSetSettings m_CloudSets[kCovers];
  int m_LargestMaxClouds = 0;

 private:
  void ReadSun(IniFileClass& ini);
  void ReadLensFlares(IniFileClass& ini);
  void ReadSky(IniFileClass& ini);
  void ReadStars(IniFileClass& ini);
  void ReadClouds(IniFileClass& ini);
};

}  // namespace skyworks
