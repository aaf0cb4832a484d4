/*
 * Fills a DrawSettingsClass from the environment file, one section at a time, starting at Read.
 * Scalars and names are stored with a default for a missing key, and material names stay plain
 * strings for whoever builds the drawing later. Lens flares and cloud sets are emptied or reset
 * before they are read, so a second Read does not add to the first. A few values are derived here:
 * inverses guarded against zero, a doubled flare position and the largest cloud count.
 */
#include "DrawSettings.h"

#include <algorithm>
#include <cstdio>
#include <strings.h>

#include "IniFile.h"
#include "IniValues.h"

namespace skyworks {
namespace {

// GetString writes into a fixed buffer whose size goes with it; the return copies the text into a
// string, so nothing points at the buffer after the call.
std::string Text(IniFileClass& ini, const char* section, const char* key, const char* fallback = "") {
  char buffer[260];
  ini.GetString(section, key, fallback, buffer, sizeof buffer);
  return buffer;
}

// The order is the cover number used elsewhere, 0 Clear to 4 Inclement, and each word completes a
// section name such as CloudsBroken. Reordering the words would give covers each other's clouds.
const char* const kCoverWords[DrawSettingsClass::kCovers] = {"Clear", "Scattered", "Broken", "Overcast", "Inclement"};

}  // namespace

void DrawSettingsClass::Read(IniFileClass& ini) {
  m_MoonMaterial = Text(ini, "Moon", "MoonMaterial");
  ReadSun(ini);
  ReadLensFlares(ini);
  ReadSky(ini);
  m_NumSunLightLevel = ini.GetInt("Reflection", "NumSunLightLevel", 0);
  m_NumReflectionLevel = ini.GetInt("Reflection", "NumReflectionLevel", 0);
  m_ReflectionFormat = Text(ini, "Reflection", "TextureNameFormat");
  ReadStars(ini);
  m_TopTexture = Text(ini, "CloudLayer", "TopTexture");
  m_BottomTexture = Text(ini, "CloudLayer", "BottomTexture");
  m_CloudLayerMaterial = Text(ini, "CloudLayer", "Material");
  m_TileCount = ini.GetInt("CloudLayer", "TileCount", 0);
  m_NearTileCount = ini.GetInt("CloudLayer", "NearTileCount", 6);
  m_TileSize = ini.GetFloat("CloudLayer", "TileSize", 1.0f);
  // A tile size of 0 gives an inverse of 0 instead of a division by zero; a size of 4 gives 0.25.
  m_InvTileSize = m_TileSize != 0.0f ? 1.0f / m_TileSize : 0.0f;
  ReadClouds(ini);
}

void DrawSettingsClass::ReadSun(IniFileClass& ini) {
  const char* s = "Sun";
  m_DaySunMaterial = Text(ini, s, "DaySunMaterial");
  m_TwilightSunMaterial = Text(ini, s, "TwilightSunMaterial");
  m_TwilightSunAnimation = ini.GetInt(s, "TwilightSunAnimation", 0);
  m_TwilightSunFormat = Text(ini, s, "TwilightSunFormat");
  m_DaySunSize = ini.GetFloat(s, "DaySunSize", 0.0f);
  m_TwilightSunSize = ini.GetFloat(s, "TwilightSunSize", 0.0f);
  m_SunFlareMaterial = Text(ini, s, "SunFlareMaterial");
  m_SunFlareSize = ini.GetFloat(s, "SunFlareSize", 0.0f);
  m_TwilightFlareMaterial = Text(ini, s, "TwilightFlareMaterial");
  m_TwilightFlareSize = ini.GetFloat(s, "TwilightFlareSize", 0.0f);
  m_TwilightHorizonGlowMaterial = Text(ini, s, "TwilightHorizonGlowMaterial");
  m_TwilightHorizonGlowSize = ini.GetFloat(s, "TwilightHorizonGlowSize", 0.0f);
  m_TwilightHorizonGlowAngle = ini.GetFloat(s, "TwilightHorizonGlowAngle", 0.0f);
  m_TwilightHorizonGlowMinHeight = ini.GetFloat(s, "TwilightHorizonGlowMinHeight", 0.0f);
  m_TwilightLensFlareMaterial = Text(ini, s, "TwilightLensFlareMaterial");
  m_TwilightLensFlareSize = ini.GetFloat(s, "TwilightLensFlareSize", 0.0f);
  m_HighAltSunFlareMaterial = Text(ini, s, "HighAltSunFlareMaterial");
  m_HighAltSunFlareSize = ini.GetFloat(s, "HighAltSunFlareSize", 0.0f);
}

void DrawSettingsClass::ReadLensFlares(IniFileClass& ini) {
  m_LensFlares.clear();
  // Sections are numbered from LensFlare001 without gaps. The first missing number ends the list,
  // so with 001, 002 and 004 in the file only two flares are read.
  for (int n = 1;; ++n) {
    char section[32];
    snprintf(section, sizeof section, "LensFlare%03d", n);
    if (!ini.SectionExists(section)) break;
    LensFlareSettings f;
    // The stored factor is twice the file's value: the default 1.2 becomes 2.4, which matches the
    // default in LensFlareSettings.
    f.m_PositionFactor = 2.0f * ini.GetFloat(section, "PositionFactor", 1.2f);
    f.m_Size = ini.GetFloat(section, "Size", 0.0f);
    std::string fade = Text(ini, section, "Fade");
    // The comparison ignores case. Any other text, or none, leaves the fade at 0, and
    // FadeAtHighAlt is looked at only for REVERSE.
    if (!strcasecmp(fade.c_str(), "NORMAL")) f.m_Fade = 1;
    else if (!strcasecmp(fade.c_str(), "REVERSE")) f.m_Fade = ini.GetBool(section, "FadeAtHighAlt", 0) ? 3 : 2;
    f.m_IsForeground = ini.GetBool(section, "IsForeground", 1);
    iniReadColor4(f.m_Color, &ini, section, "Color");
    f.m_Material = Text(ini, section, "Material");
    m_LensFlares.push_back(f);
  }
}

void DrawSettingsClass::ReadSky(IniFileClass& ini) {
  const char* s = "Sky";
  m_SkyDistance = ini.GetFloat(s, "SkyDistance", 80000.0f);
  m_SkyHeightPosition = ini.GetFloat(s, "SkyHeightPosition", 0.0f);
  m_SkyPanelHeight = ini.GetFloat(s, "SkyPanelHeight", 10000.0f);
  m_HorizonVertexHeight = ini.GetFloat(s, "HorizonVertexHeight", 0.15f);
  m_SkyPanelCount = ini.GetInt(s, "SkyPanelCount", 8);
  m_SkyMaterial = Text(ini, s, "SkyMaterial");
  m_HorizonCloud = Text(ini, s, "HorizonCloud");
  m_HorizonCloudTexture = Text(ini, s, "HorizonCloudTexture");
}

void DrawSettingsClass::ReadStars(IniFileClass& ini) {
  const char* s = "Stars";
  m_StarMaterial = Text(ini, s, "StarMaterial");
  m_StarUpdateRate = ini.GetFloat(s, "UpdateRate", 60.0f);
  m_SizeFactor = ini.GetFloat(s, "SizeFactor", 0.0f);
  m_SizeDeviation = ini.GetFloat(s, "SizeDeviation", 0.0f);
  m_MinSize = ini.GetFloat(s, "MinSize", 0.0f);
  m_MinHeight = ini.GetFloat(s, "MinHeight", 0.0f);
  // Stays 0 when MinHeight is 0, so the division never sees a zero.
  m_InvMinHeight = m_MinHeight != 0.0f ? 1.0f / m_MinHeight : 0.0f;
  m_TextureCoordinate = ini.GetFloat(s, "TextureCoordinate", 0.0f);
  // One letter per star class, in the order m_ClassColors is indexed: row 0 comes from OClassColor
  // and row 6 from MClassColor. kStarClasses must not exceed the seven letters.
  const char letters[] = "OBAFGKM";
  for (int c = 0; c < kStarClasses; ++c) {
    char key[32];
    snprintf(key, sizeof key, "%cClassColor", letters[c]);
    iniReadColor4(m_ClassColors[c], &ini, s, key);
  }
}

void DrawSettingsClass::ReadClouds(IniFileClass& ini) {
  // Starts again from 0 so that a file with fewer clouds can lower the maximum left by an earlier
  // read.
  m_LargestMaxClouds = 0;
  for (int c = 0; c < kCovers; ++c) {
    char section[32];
    snprintf(section, sizeof section, "Clouds%s", kCoverWords[c]);
    CloudSetSettings& set = m_CloudSets[c];
    // The reset comes before the section test, so a cover without a section ends with m_Present 0
    // and the struct's defaults, not the previous file's values.
    set = CloudSetSettings{};
    if (!ini.SectionExists(section)) continue;
    set.m_Present = 1;
    set.m_MaxClouds = ini.GetInt(section, "MaxClouds", 50);
    set.m_MaxCloudParticles = ini.GetInt(section, "MaxCloudParticles", 50);
    set.m_VerticalSize = ini.GetFloat(section, "3DCloudVerticalSize", 1000.0f);
    set.m_HorizontalSize = ini.GetFloat(section, "3DCloudHorizontalSize", 1000.0f);
    set.m_SizeDeviation = ini.GetFloat(section, "3DCloudSizeDeviation", 0.8f);
    set.m_ParticleSize = ini.GetFloat(section, "ParticleSize", 300.0f);
    set.m_ParticleSizeDeviation = ini.GetFloat(section, "ParticleSizeDeviation", 0.4f);
    // Clamped on reading: 0 becomes 0.1 and 3 becomes 1.
    set.m_ParticleDensity = std::clamp(ini.GetFloat(section, "3DCloudParticleDensity", 0.6f), 0.1f, 1.0f);
    set.m_MinBaseAltitude = ini.GetFloat(section, "MinBaseAltitude", 1000.0f);
    set.m_MaxBaseAltitude = ini.GetFloat(section, "MaxBaseAltitude", 2250.0f);
    set.m_UseBottomRow = ini.GetBool(section, "UseBottomRow", 1);
    set.m_Material = Text(ini, section, "3DCloudMaterial", "CloudMaterial");
    // Only covers that have a section count here; an absent cover's default of 50 is skipped by
    // the continue above.
    m_LargestMaxClouds = std::max(m_LargestMaxClouds, set.m_MaxClouds);
  }
}

}  // namespace skyworks
