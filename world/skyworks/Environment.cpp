#include "Environment.h"

#include <algorithm>
#include <cmath>

#include "IniFile.h"
#include "IniValues.h"
#include "Shell.h"
#include "interfaces/gfx.h"
#include "interfaces/pts.h"
#include "interfaces/rnd.h"
#include "interfaces/vmg.h"

namespace skyworks {
namespace {

constexpr float kDegrees = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;

VectorClass ToVector(const Rgb& c) { return {c.r, c.g, c.b}; }

bool DeckCover(int cover) { return cover == 3 || cover == 4; }

}  // namespace

void EnvironmentClass::Start(GFXInterface* gfx, VMGInterface* vmg, PTSInterface* pts, RNDInterface* rnd) {
  m_Gfx = gfx;
  m_Vmg = vmg;
  m_Pts = pts;
  m_Rnd = rnd;
  m_Cover = 0;
  m_DeckAltitude = 0.0f;
  m_DeckThickness = 1.0f;
  m_WeatherKind = -1;
  m_DeckSide = -1;
  m_EffectHandles[0] = m_EffectHandles[1] = -1;
  m_MoonLightShare = 0.0f;
  m_EyePosition = {};
  m_EyeOrientation = MatrixClass::Identity();
  m_EyeVelocity = {};
  m_DrawingReported = 0;
}

void EnvironmentClass::Stop() {
  envUnloadEnvironment();
  m_Gfx = nullptr;
  m_Vmg = nullptr;
  m_Pts = nullptr;
  m_Rnd = nullptr;
}

void EnvironmentClass::DrawingNotBuilt() {
  if (m_DrawingReported) return;
  m_DrawingReported = 1;
  shellPrintf("Skyworks: drawing is not built yet");
}

// ---- The environment file -------------------------------------------------------------

int EnvironmentClass::envLoadEnvironment(const char* file) {
  if (!file || !g_Shell.fmg || !g_Shell.fmg->fmgFileExists(file, 0)) {
    shellPrintf("...Environment File %s not found!", file ? file : "");
    return 0;
  }
  if (m_Loaded) envUnloadEnvironment();
  IniFileClass ini(file, 0, 0, 0);
  ReadFile(ini);
  m_Loaded = 1;
  m_Force = 1;
  m_Elapsed = 0.0f;
  return 1;
}

void EnvironmentClass::ReadFile(IniFileClass& ini) {
  m_UpdateRate = ini.GetFloat("Skyworks", "UpdateRate", 60.0f);
  envSetSecondRotationAngle(ini.GetFloat("Skyworks", "InclinationAngle", 23.5f));
  envSetRotationAngle(ini.GetFloat("Skyworks", "Latitude", 34.0f));
  m_Light.ReadStates(ini);
  m_Light.ReadFogAndWeather(ini);
  ReadMoon(ini);
  ReadSun(ini);
  m_Wind.Read(ini);
  m_Atmosphere.Build();
  VectorClass force = iniGetVector3(&ini, "Gravity", "ForceVector");
  m_Atmosphere.SetGravity(ini.GetFloat("Gravity", "Acceleration", 0.0f), force);
  ReadStars(ini);
  m_Draw.Read(ini);
  char name[260];
  ini.GetString("Weather", "InclementEffect", "", name, sizeof name);
  m_InclementEffect = m_Pts ? m_Pts->ptsGetEffectId(name) : -1;
  m_LayerEdgeThickness = ini.GetFloat("CloudLayer", "LayerEdgeThickness", 100.0f);
  m_Light.ReadHighAlt(ini);
}

void EnvironmentClass::ReadMoon(IniFileClass& ini) {
  const char* s = "Moon";
  m_Moon.m_Size = ini.GetFloat(s, "MoonSize", 0.0f);
  m_Moon.m_MaxLightLevel = ini.GetFloat(s, "MoonMaxLightLevel", 0.0f);
  float c[3] = {m_Moon.m_LightColor.r, m_Moon.m_LightColor.g, m_Moon.m_LightColor.b};
  if (iniReadColor3(c, &ini, s, "MoonLightColor")) m_Moon.m_LightColor = {c[0], c[1], c[2]};
  m_Moon.m_OvercastAmbientModifier = ini.GetFloat(s, "OvercastAmbientModifier", 0.0f);
  m_Moon.m_OvercastDirectModifier = ini.GetFloat(s, "OvercastDirectModifier", 0.0f);
  m_Moon.m_NumPhases = ini.GetInt(s, "NumMoonPhase", 29);
  m_Moon.m_NewMoonDate = iniGetDate(&ini, s, "NewMoonDate");
  char format[260];
  ini.GetString(s, "MoonTextureFormat", "", format, sizeof format);
  m_Moon.m_TextureFormat = format;
  m_Moon.m_PhaseIndex = -1;
  m_Moon.m_MoonLight = 0.0f;
}

void EnvironmentClass::ReadSun(IniFileClass& ini) {
  const char* s = "Sun";
  m_Sun.m_SunAngle = ini.GetFloat(s, "SunAngle", 0.0f);
  m_Sun.m_InvSunAngle = m_Sun.m_SunAngle != 1.0f ? 1.0f / (1.0f - m_Sun.m_SunAngle) : 0.0f;
  m_Sun.m_OvercastAmbientModifier = ini.GetFloat(s, "OvercastAmbientModifier", 0.0f);
  m_Sun.m_OvercastDirectModifier = ini.GetFloat(s, "OvercastDirectModifier", 0.0f);
}

void EnvironmentClass::ReadStars(IniFileClass& ini) {
  char name[260];
  ini.GetString("Stars", "StarDataFile", "", name, sizeof name);
  m_Stars.Free();
  if (!name[0]) return;
  // Relative to the current directory of the file manager, as the file has always said.
  char path[264];
  bool rooted = name[0] == '\\' || name[0] == '/' || name[0] == '.';
  snprintf(path, sizeof path, "%s%s", rooted ? "" : ".\\", name);
  m_Stars.Load(path);
}

void EnvironmentClass::envUnloadEnvironment() {
  m_Stars.Free();
  m_Atmosphere.Free();
  m_Wind.Free();
  // Memory goes back now, while the module's shell still has its allocator.
  m_Moon.m_TextureFormat = std::string();
  m_Draw = DrawSettingsClass{};
  m_Loaded = 0;
}

// ---- Calendar -----------------------------------------------------------------------

void EnvironmentClass::TimeChanged() {
  m_Elapsed = 0.0f;
  m_Fraction = 0.0f;
  m_Force = 1;
}

void EnvironmentClass::envSetTime(const TimeClass* time) {
  if (!time) return;
  m_Time.m_Hour = time->m_Hour;
  m_Time.m_Minute = time->m_Minute;
  m_Time.m_Second = time->m_Second;
  m_Time.m_Days = time->m_Days;
  TimeChanged();
}

void EnvironmentClass::envSetDate(const DateClass* date) {
  if (!date) return;
  m_Date.Set(date->m_Year, date->m_Month, date->m_Day);
  TimeChanged();
}

TimeClass* EnvironmentClass::envGetTime(TimeClass* out) {
  if (out) *out = m_Time;
  return out;
}

DateClass* EnvironmentClass::envGetDate(DateClass* out) {
  if (out) *out = m_Date;
  return out;
}

void EnvironmentClass::envAddSeconds(int seconds) {
  m_Time.AddSeconds(seconds);
  TimeChanged();
}

void EnvironmentClass::envAddDays(int days) {
  m_Date.AddDays(days);
  TimeChanged();
}

// ---- Sky frame ------------------------------------------------------------------------

void EnvironmentClass::envSetHorizonDistance(float metres) { m_HorizonDistance = metres; }

void EnvironmentClass::envSetRotationAngleEx(int, float degrees) { envSetRotationAngle(degrees); }

void EnvironmentClass::envSetRotationAngle(float degrees) { m_Celestial.SetLatitude(degrees); }

void EnvironmentClass::envSetSecondRotationAngle(float degrees) { m_Celestial.SetInclination(degrees); }

void EnvironmentClass::envSetReferenceDirection(const VectorClass* direction) {
  if (direction) m_Sun.m_Direction = *direction;
}

VectorClass* EnvironmentClass::envGetReferenceDirection(VectorClass* out) {
  if (out) *out = m_Sun.m_Direction;
  return out;
}

float EnvironmentClass::envGetLightLevel() { return m_MoonLightShare + m_Light.GetCurrent().m_SunLightLevel; }

// No light exists until the graphics engine can make one.
LightClass* EnvironmentClass::envGetSunLight() { return nullptr; }

void EnvironmentClass::RecomputeLight() {
  // The moon's phase by true days since the reference new moon.
  MoonPhaseResult moon = moonPhase(m_Date, m_Moon.m_NewMoonDate, m_Moon.m_NumPhases, m_Moon.m_MaxLightLevel);
  m_Moon.m_MoonLight = moon.moonLight;
  m_Celestial.SetMoonPhase(moon.phase);
  // Phase textures (index 2 .. count-1) are the sky's, which waits for the graphics engine.
  m_Moon.m_PhaseIndex = moon.index >= 2 && moon.index < m_Moon.m_NumPhases ? moon.index : -1;
  m_Sun.m_Direction = m_Celestial.GetSunDirection();

  SkyLightInputs in;
  in.sunHeight = m_Sun.m_Direction.z;
  in.eyeAltitude = static_cast<float>(m_EyePosition.z);
  in.cover = m_Cover;
  in.weatherKind = m_WeatherKind;
  in.deckAltitude = m_DeckAltitude;
  in.deckThickness = m_DeckThickness;
  in.fogAmount = m_FogAmount;
  in.horizonDistance = m_HorizonDistance;
  in.moonLightShare = m_MoonLightShare;
  m_Light.Recompute(in);
}

void EnvironmentClass::Recompute() {
  int whole = static_cast<int>(m_Fraction);
  m_Time.AddSeconds(whole);
  // At most one day moves into the date per recomputation.
  if (m_Time.GetDays() != 0) m_Date.NextDay();
  m_Fraction -= static_cast<float>(whole);
  m_Celestial.Compute(m_Date.GetDayOfYear(), m_Time.GetTotalSeconds());
  RecomputeLight();
}

// ---- Per frame ------------------------------------------------------------------------

void EnvironmentClass::SetEye(const PositionClass& position, const MatrixClass& orientation) {
  m_EyePosition = position;
  m_EyeOrientation = orientation;
}

void EnvironmentClass::ReadEye() {
  // Without a view manager the eye stays where SetEye (or the last frame) put it:
  // the camera's own placement belongs to the graphics engine.
  if (!m_Vmg) return;
  m_Vmg->vmgGetViewPosition(&m_EyePosition);
  m_Vmg->vmgGetViewOrientation(&m_EyeOrientation);
  m_Vmg->vmgGetViewVelocity(&m_EyeVelocity);
}

void EnvironmentClass::envUpdate(float dt) {
  m_Elapsed += dt;
  m_Fraction += dt;
  ReadEye();
  float altitude = static_cast<float>(m_EyePosition.z);
  if (m_Light.GetHighAltColorStart() < altitude) m_Force = 1;
  // Inside the deck band the side is unknown and every frame recomputes; once the
  // eye is clear of the band the side is known and only a change forces.
  if (std::fabs(altitude - m_DeckAltitude) < m_DeckThickness) {
    m_Force = 1;
    m_DeckSide = -1;
  } else {
    int side = m_DeckAltitude < altitude ? 1 : 0;
    if (side != m_DeckSide) m_Force = 1;
    m_DeckSide = side;
  }
  if (m_Force || m_Elapsed > m_UpdateRate) {
    Recompute();
    if (m_Light.GetHighAltColorStart() > altitude) m_Force = 0;
    m_Elapsed = 0.0f;
  }
  m_Wind.Update(dt, m_Rnd);
  const LightStateClass& light = m_Light.GetCurrent();
  if (m_Gfx) {
    m_Gfx->gfxSetWindVelocity(&m_Wind.GetVelocity());
    m_Gfx->gfxSetFogRange(m_Light.GetFogStart(), m_Light.GetFogEnd());
    VectorClass sky = ToVector(light.m_SkyColor), fog = ToVector(light.m_FogColor);
    m_Gfx->gfxSetBackgroundColor(m_EyeOrientation.Forward().z >= 0.0f ? &sky : &fog);
    m_Gfx->gfxSetFogColor(&fog);
    if (light.m_SunLightLevel > 0.0f) {
      m_Gfx->gfxSetShadowEnable(1);
      m_Gfx->gfxSetShadowDarkness(light.m_SunLightLevel);
    } else {
      m_Gfx->gfxSetShadowEnable(0);
    }
  }
  if (m_InclementEffect >= 0 && !EyeAboveDeck() && m_Cover == 4 && m_Pts) {
    ParticleEffectParams p{};
    p.size = 1.0f;
    const VectorClass& v = m_EyeVelocity;
    p.position[0] = m_EyePosition.x + 0.6 * v.x;
    p.position[1] = m_EyePosition.y + 0.6 * v.y;
    p.position[2] = m_EyePosition.z + 0.6 * v.z + 20.0;
    m_Pts->ptsCreateEffect(&m_EffectHandles[0], m_InclementEffect, &p, 0.0f);
    const VectorClass& f = m_EyeOrientation.Forward();
    p.position[0] = m_EyePosition.x + 10.0 * f.x;
    p.position[1] = m_EyePosition.y + 10.0 * f.y;
    p.position[2] = m_EyePosition.z + 10.0 * f.z;
    m_Pts->ptsCreateEffect(&m_EffectHandles[1], m_InclementEffect, &p, 0.0f);
  }
}

void EnvironmentClass::envRenderSky(float viewRange) {
  ReadEye();
  float altitude = static_cast<float>(m_EyePosition.z);
  m_EyeAboveDeck = AboveDeck(altitude);
  m_EyeBelowDeck = BelowDeck(altitude);
  m_ViewRange = viewRange;
  const LightStateClass& light = m_Light.GetCurrent();

  // The sun's ambient: brighter while looking into the sun, dimmer under the deck.
  Rgb ambient = light.m_AmbientColor;
  float scale = 1.0f;
  if (m_EyeAboveDeck) {
    float a = m_Sun.m_SunAngle - m_EyeOrientation.Forward().Dot(m_Sun.m_Direction);
    if (a < 0.0f) scale = 1.0f + a * m_Sun.m_InvSunAngle * light.m_SunBrightness;
  } else {
    scale = m_Sun.m_OvercastAmbientModifier;
  }
  ambient = {ambient.r * scale, ambient.g * scale, ambient.b * scale};
  ambient = colorModify(ambient, m_Light.GetAmbientModifier());
  if (m_Gfx) {
    VectorClass v = ToVector(ambient);
    m_Gfx->gfxSetAmbientColor(&v);
  }
  // No sun light object yet: its diffuse stays black.
  m_SceneLightColor = {std::clamp(ambient.r, 0.0f, 1.0f), std::clamp(ambient.g, 0.0f, 1.0f),
                       std::clamp(ambient.b, 0.0f, 1.0f)};
  m_MoonLightShare = (1.0f - light.m_SunLightLevel) * m_Moon.m_MoonLight;
}

void EnvironmentClass::envRenderCloudLayer() { DrawingNotBuilt(); }
void EnvironmentClass::envRenderForeground(int) { DrawingNotBuilt(); }
void EnvironmentClass::envPrepareClouds() { DrawingNotBuilt(); }
void EnvironmentClass::envBeginFrame(int) { DrawingNotBuilt(); }

// ---- Weather and wind ---------------------------------------------------------------

void EnvironmentClass::envSetWeather(const WeatherParams* weather) {
  if (!weather) return;
  m_Cover = std::clamp(static_cast<int>(weather->cover), 0, 4);
  m_DeckAltitude = weather->cloudAltitude;
  m_DeckThickness = weather->cloudThickness;
  m_FogAmount = weather->fog;
  if (m_Cover == 0 && m_FogAmount < 0.5f) {
    m_WeatherKind = -1;
    return;
  }
  m_WeatherKind = weather->cover;
  // The sky's cover, the cloud layer and the cloud sets are drawing, still to come.
}

void EnvironmentClass::envSetWind(float directionRadians, float speed, float gusting) {
  m_Wind.Set(directionRadians * kRadiansToDegrees, speed, gusting);
}

float EnvironmentClass::envGetWindDirection() { return m_Wind.GetDirectionDegrees() * kDegrees; }

VectorClass* EnvironmentClass::envGetWindVelocity(VectorClass* out, const PositionClass*) {
  if (out) *out = m_Wind.GetVelocity();
  return out;
}

// ---- Atmosphere and gravity ------------------------------------------------------------

float EnvironmentClass::envGetAirDensity(float z) { return m_Atmosphere.Get(AtmosphereClass::Density, z); }
float EnvironmentClass::envGetAirPressure(float z) { return m_Atmosphere.Get(AtmosphereClass::Pressure, z); }
float EnvironmentClass::envGetAirTemperature(float z) { return m_Atmosphere.Get(AtmosphereClass::Temperature, z); }
float EnvironmentClass::envGetSpeedOfSound(float z) { return m_Atmosphere.Get(AtmosphereClass::SpeedOfSound, z); }
float EnvironmentClass::envGetInverseSpeedOfSound(float z) {
  return m_Atmosphere.Get(AtmosphereClass::InverseSpeedOfSound, z);
}
float EnvironmentClass::envGetDensityRatioRoot(float z) {
  return m_Atmosphere.Get(AtmosphereClass::DensityRatioRoot, z);
}

int EnvironmentClass::AboveDeck(float altitude) const { return !DeckCover(m_Cover) || altitude > m_DeckAltitude; }
int EnvironmentClass::BelowDeck(float altitude) const { return !DeckCover(m_Cover) || altitude < m_DeckAltitude; }
int EnvironmentClass::envIsAboveCloudDeck(float altitude) { return AboveDeck(altitude); }
int EnvironmentClass::envIsBelowCloudDeck(float altitude) { return BelowDeck(altitude); }

int EnvironmentClass::envIsLineOfSightClear(const PositionClass* a, const PositionClass* b) {
  if (!a || !b) return 1;
  if (DeckCover(m_Cover)) {
    double low = std::min(a->z, b->z), high = std::max(a->z, b->z);
    if (low < m_DeckAltitude && m_DeckAltitude < high) return 0;
  }
  // The 3D clouds' own test comes with the clouds.
  return 1;
}

void EnvironmentClass::envSetContrailAltitude(float altitude) { m_ContrailAltitude = altitude; }
float EnvironmentClass::envGetContrailAltitude() { return m_ContrailAltitude; }
float EnvironmentClass::envGetGravity() { return m_Atmosphere.GetGravity(); }

VectorClass* EnvironmentClass::envGetGravityVector(VectorClass* out) {
  if (out) *out = m_Atmosphere.GetGravityVector();
  return out;
}

void EnvironmentClass::envSetAtmosphereAltitude(float altitude) { m_Atmosphere.SetAltitude(altitude); }
void EnvironmentClass::envRestoreAtmosphereAltitude() { m_Atmosphere.RestoreAltitude(); }
float EnvironmentClass::envGetCurrentAirDensity() { return m_Atmosphere.GetCurrent(AtmosphereClass::Density); }
float EnvironmentClass::envGetCurrentAirPressure() { return m_Atmosphere.GetCurrent(AtmosphereClass::Pressure); }
float EnvironmentClass::envGetCurrentAirTemperature() {
  return m_Atmosphere.GetCurrent(AtmosphereClass::Temperature);
}
float EnvironmentClass::envGetCurrentSpeedOfSound() { return m_Atmosphere.GetCurrent(AtmosphereClass::SpeedOfSound); }
float EnvironmentClass::envGetCurrentInverseSpeedOfSound() {
  return m_Atmosphere.GetCurrent(AtmosphereClass::InverseSpeedOfSound);
}
float EnvironmentClass::envGetCurrentDensityRatioRoot() {
  return m_Atmosphere.GetCurrent(AtmosphereClass::DensityRatioRoot);
}

}  // namespace skyworks
