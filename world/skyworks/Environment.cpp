/*
 * Ties the sky together: it keeps the date, time, weather and eye, and passes them to the
 * celestial, light, wind, cloud and drawing objects it owns. Start stores the engine interfaces,
 * envLoadEnvironment reads the file and builds the drawing, and envSetWeather picks the cover. In
 * a frame, envUpdate advances the clock and recomputes the light when forced or due. envRenderSky
 * then stores the deck flags, view range, moon share and scene colour that the other render calls
 * read, so those calls work with the values of its last run.
 */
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

// Covers 3 and 4, Overcast and Inclement, have the flat deck; the others have no deck to be above
// or below.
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
  // -1 means the side is unknown, which matches neither 0 nor 1, so the first envUpdate outside
  // the deck band forces a recomputation.
  m_DeckSide = -1;
  m_EffectHandles[0] = m_EffectHandles[1] = -1;
  m_MoonLightShare = 0.0f;
  m_EyePosition = {};
  m_EyeOrientation = MatrixClass::Identity();
  m_EyeVelocity = {};
}

void EnvironmentClass::Stop() {
  // Must come before the pointers are cleared, because textures, lights and meshes are given back
  // through m_Gfx.
  envUnloadEnvironment();
  m_Gfx = nullptr;
  m_Vmg = nullptr;
  m_Pts = nullptr;
  m_Rnd = nullptr;
}

// ---- The environment file -------------------------------------------------------------

int EnvironmentClass::envLoadEnvironment(const char* file) {
  // A null or missing file answers 0 before anything is touched, so an environment that is already
  // loaded stays in use.
  if (!file || !g_Shell.fmg || !g_Shell.fmg->fmgFileExists(file, 0)) {
    shellPrintf("...Environment File %s not found!", file ? file : "");
    return 0;
  }
  // The old environment goes first: ReadDrawing overwrites the light pointers and appends to the
  // reflection textures, so loading on top would lose the old lights and shift the texture
  // indexes.
  if (m_Loaded) envUnloadEnvironment();
  IniFileClass ini(file, 0, 0, 0);
  ReadFile(ini);
  m_Loaded = 1;
  // Makes the next envUpdate recompute at once instead of waiting for the update interval.
  m_Force = 1;
  m_Elapsed = 0.0f;
  return 1;
}

// The order matters in places. The rotation angles and the star data must be set before
// ReadDrawing builds the star field, the moon's size must be known before the sun and moon are
// built, and m_Draw must be read before ReadDrawing uses its names and counts.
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
  ReadDrawing(ini);
  char name[260];
  ini.GetString("Weather", "InclementEffect", "", name, sizeof name);
  // Without m_Pts the effect is -1, which envUpdate takes as no weather effect.
  m_InclementEffect = m_Pts ? m_Pts->ptsGetEffectId(name) : -1;
  m_LayerEdgeThickness = ini.GetFloat("CloudLayer", "LayerEdgeThickness", 100.0f);
  m_Light.ReadHighAlt(ini);
}

void EnvironmentClass::ReadMoon(IniFileClass& ini) {
  const char* s = "Moon";
  m_Moon.m_Size = ini.GetFloat(s, "MoonSize", 0.0f);
  m_Moon.m_MaxLightLevel = ini.GetFloat(s, "MoonMaxLightLevel", 0.0f);
  // The present colour is the starting value and is replaced only when the read reports success,
  // so a missing key keeps it.
  float c[3] = {m_Moon.m_LightColor.r, m_Moon.m_LightColor.g, m_Moon.m_LightColor.b};
  if (iniReadColor3(c, &ini, s, "MoonLightColor")) m_Moon.m_LightColor = {c[0], c[1], c[2]};
  m_Moon.m_OvercastAmbientModifier = ini.GetFloat(s, "OvercastAmbientModifier", 0.0f);
  m_Moon.m_OvercastDirectModifier = ini.GetFloat(s, "OvercastDirectModifier", 0.0f);
  m_Moon.m_NumPhases = ini.GetInt(s, "NumMoonPhase", 29);
  m_Moon.m_NewMoonDate = iniGetDate(&ini, s, "NewMoonDate");
  char format[260];
  ini.GetString(s, "MoonTextureFormat", "", format, sizeof format);
  m_Moon.m_TextureFormat = format;
  // No phase is chosen yet; RecomputeLight sets the index and the moon light from the date.
  m_Moon.m_PhaseIndex = -1;
  m_Moon.m_MoonLight = 0.0f;
}

void EnvironmentClass::ReadSun(IniFileClass& ini) {
  const char* s = "Sun";
  m_Sun.m_SunAngle = ini.GetFloat(s, "SunAngle", 0.0f);
  // The inverse of the span from SunAngle to 1, the cosine of looking straight at the sun. A
  // SunAngle of 0.9 gives 10; exactly 1 leaves no span and gives 0 instead of a division by zero.
  m_Sun.m_InvSunAngle = m_Sun.m_SunAngle != 1.0f ? 1.0f / (1.0f - m_Sun.m_SunAngle) : 0.0f;
  m_Sun.m_OvercastAmbientModifier = ini.GetFloat(s, "OvercastAmbientModifier", 0.0f);
  m_Sun.m_OvercastDirectModifier = ini.GetFloat(s, "OvercastDirectModifier", 0.0f);
}

void EnvironmentClass::ReadStars(IniFileClass& ini) {
  char name[260];
  ini.GetString("Stars", "StarDataFile", "", name, sizeof name);
  // Freed before the name is tested, so a file that names no star data leaves the catalogue empty.
  m_Stars.Free();
  if (!name[0]) return;
  // Relative to the current directory of the file manager, as the file has always said.
  char path[264];
  // A name that starts with a slash, backslash or dot is used as it stands; any other gets a
  // prefix, so stars.dat becomes .\stars.dat. The path buffer is four bytes larger than the
  // name's, which leaves room for the two added characters.
  bool rooted = name[0] == '\\' || name[0] == '/' || name[0] == '.';
  snprintf(path, sizeof path, "%s%s", rooted ? "" : ".\\", name);
  m_Stars.Load(path);
}

// Texture names are left relative: the engine's texture search starts in the
// current directory, which is the working directory the patterns are meant for.
void EnvironmentClass::ReadDrawing(IniFileClass& ini) {
  if (m_Gfx) {
    // Both lights belong to this class until envUnloadEnvironment releases them; without m_Gfx
    // they are not created here.
    m_MoonLight = m_Gfx->gfxCreateLight(LIGHT_DIRECTIONAL);
    m_SunLight = m_Gfx->gfxCreateLight(LIGHT_DIRECTIONAL);
  }
  m_SunMoon.Build(m_Gfx, ini, m_Draw, m_Moon.m_Size);
  m_Sky.Build(m_Gfx, ini, m_Draw, "");
  int levels = m_Draw.m_NumSunLightLevel, count = m_Draw.m_NumReflectionLevel;
  if (m_Gfx && levels > 0 && count > 0 && !m_Draw.m_ReflectionFormat.empty()) {
    // The nesting fixes the layout that ChooseReflection indexes: kind outermost, then level, then
    // the count textures of one set side by side. Each handle is pushed even if it is negative,
    // because a skipped one would shift those after it. The release loop tests for negative
    // handles instead.
    for (int kind = 0; kind < 3; ++kind)
      for (int level = 0; level < levels; ++level)
        for (int r = 0; r < count; ++r)
          m_ReflectionTextures.push_back(
              m_Gfx->gfxLoadTexture(patternName("", m_Draw.m_ReflectionFormat, kind, level, r).c_str(), 1, 1, 1));
  }
  // No set is chosen, so the next ChooseReflection hands one to the engine even if its number
  // equals the last one used.
  m_ReflectionChoice = -1;
  m_StarField.Build(m_Gfx, ini, m_Draw, m_Stars, m_Celestial.GetSkyRotation());
  m_CloudLayer.ReadMaterial(m_Gfx, ini, m_Draw, "");
  // The cloud sets of all covers are allocated at load; envSetWeather later only sets up the one
  // in use.
  for (int k = 0; k < DrawSettingsClass::kCovers; ++k) m_CloudSets[k].Allocate(m_Gfx, ini, m_Draw);
}

// Also runs from Stop, whether or not a file was loaded, and m_Gfx may be null, hence the test
// before the direct engine calls.
void EnvironmentClass::envUnloadEnvironment() {
  for (CloudSetClass& set : m_CloudSets) set.Release(m_Gfx);
  m_CloudLayer.Release(m_Gfx);
  m_StarField.Release();
  m_Sky.Release(m_Gfx);
  m_Sky.ForgetRadius();
  m_SunMoon.Release();
  if (m_Gfx) {
    for (int t : m_ReflectionTextures)
      if (t >= 0) m_Gfx->gfxReleaseTexture(t);
    if (m_MoonPhaseLoaded >= 0 && m_SunMoon.MoonTexture() >= 0) m_Gfx->gfxReleaseTexture(m_SunMoon.MoonTexture());
    m_Gfx->gfxReleaseLight(&m_SunLight);
    m_Gfx->gfxReleaseLight(&m_MoonLight);
  }
  // Cleared outside the m_Gfx test, so that later null tests on the lights hold in either case.
  m_SunLight = m_MoonLight = nullptr;
  m_MoonPhaseLoaded = -1;
  // Swapping with an empty vector gives back the storage, which clear() would keep.
  std::vector<int>().swap(m_ReflectionTextures);
  m_ReflectionChoice = -1;
  m_Stars.Free();
  m_Atmosphere.Free();
  m_Wind.Free();
  // Memory goes back now, while the module's shell still has its allocator.
  m_Moon.m_TextureFormat = std::string();
  // Assigning a fresh object drops the names and flares of the old file and returns the settings
  // to their defaults.
  m_Draw = DrawSettingsClass{};
  m_Loaded = 0;
}

// ---- Calendar -----------------------------------------------------------------------

void EnvironmentClass::TimeChanged() {
  // Frame time not yet added to the clock is dropped, so the clock goes on from the value just
  // set, and the next envUpdate recomputes without waiting for the interval.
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

// The stored time moves only in Recompute, so between recomputations it lags by the seconds
// gathered in m_Fraction, about a minute at most with the default interval of 60 and short frames.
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

void EnvironmentClass::envSetHorizonDistance(float metres) {
  // The distance is kept for the light inputs as well as for the sky's radius. Nothing is forced
  // here, so the light takes it up at its next recomputation.
  m_HorizonDistance = metres;
  m_Sky.SetRadius(metres);
}

// The first argument is ignored; the call equals envSetRotationAngle.
void EnvironmentClass::envSetRotationAngleEx(int, float degrees) { envSetRotationAngle(degrees); }

void EnvironmentClass::envSetRotationAngle(float degrees) { m_Celestial.SetLatitude(degrees); }

void EnvironmentClass::envSetSecondRotationAngle(float degrees) { m_Celestial.SetInclination(degrees); }

// The reference direction is the sun's direction. A value set here lasts until the next
// RecomputeLight replaces it with the computed one.
void EnvironmentClass::envSetReferenceDirection(const VectorClass* direction) {
  if (direction) m_Sun.m_Direction = *direction;
}

VectorClass* EnvironmentClass::envGetReferenceDirection(VectorClass* out) {
  if (out) *out = m_Sun.m_Direction;
  return out;
}

// The moon's share is the one MoonLight stored in the last envRenderSky. The sum is not clamped
// here, unlike in LightForClouds.
float EnvironmentClass::envGetLightLevel() { return m_MoonLightShare + m_Light.GetCurrent().m_SunLightLevel; }

// Callers must expect null: it is the answer when the sun gives no light and also when no light
// was created.
LightClass* EnvironmentClass::envGetSunLight() {
  return m_Light.GetCurrent().m_SunLightLevel > 0.0f ? m_SunLight : nullptr;
}

void EnvironmentClass::RecomputeLight() {
  // The moon's phase by true days since the reference new moon.
  MoonPhaseResult moon = moonPhase(m_Date, m_Moon.m_NewMoonDate, m_Moon.m_NumPhases, m_Moon.m_MaxLightLevel);
  m_Moon.m_MoonLight = moon.moonLight;
  m_Celestial.SetMoonPhase(moon.phase);
  // Indexes 0, 1 and the count are too thin a crescent for a disc.
  m_Moon.m_PhaseIndex = moon.index >= 2 && moon.index < m_Moon.m_NumPhases ? moon.index : -1;
  // Needs the phase index set just above, since it compares that index with the one loaded.
  UpdateMoonTexture();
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
  // This share dates from the last envRenderSky, so it belongs to the sun level before this
  // recomputation.
  in.moonLightShare = m_MoonLightShare;
  m_Light.Recompute(in);
  // Comes after Recompute because the sky colours are filled from the light state it has just
  // produced.
  m_Sky.FillColors(m_Light, m_Sun.m_Direction);
}

// The texture is kept per phase index; the phase itself is recomputed every time.
void EnvironmentClass::UpdateMoonTexture() {
  // Without a texture pattern the index is -1 whatever the phase, which leads to no texture.
  int index = m_Moon.m_TextureFormat.empty() ? -1 : m_Moon.m_PhaseIndex;
  if (index == m_MoonPhaseLoaded) return;
  if (m_Gfx && m_MoonPhaseLoaded >= 0 && m_SunMoon.MoonTexture() >= 0)
    m_Gfx->gfxReleaseTexture(m_SunMoon.MoonTexture());
  // Recorded before the texture is loaded, and also when nothing can be loaded, so the same phase
  // is not tried again at each recomputation.
  m_MoonPhaseLoaded = index;
  if (index < 0 || !m_Gfx) {
    m_SunMoon.SetMoonTexture(-1, "");
    return;
  }
  std::string name = patternName("", m_Moon.m_TextureFormat, index);
  m_SunMoon.SetMoonTexture(m_Gfx->gfxLoadTexture(name.c_str(), 1, 2, 1), name);
}

void EnvironmentClass::Recompute() {
  // Only whole seconds enter the clock and the rest waits in m_Fraction: 61.7 gathered seconds add
  // 61 and leave 0.7. Without the remainder the clock would lose part of a second each time.
  int whole = static_cast<int>(m_Fraction);
  m_Time.AddSeconds(whole);
  // At most one day moves into the date per recomputation.
  if (m_Time.GetDays() != 0) m_Date.NextDay();
  m_Fraction -= static_cast<float>(whole);
  // The date and time must be up to date before this, and RecomputeLight must follow it because it
  // reads the new sun direction.
  m_Celestial.Compute(m_Date.GetDayOfYear(), m_Time.GetTotalSeconds());
  RecomputeLight();
}

// ---- Per frame ------------------------------------------------------------------------

void EnvironmentClass::SetEye(const PositionClass& position, const MatrixClass& orientation) {
  // A position set here lasts only until the next FrameBegin if m_Vmg or a camera is present,
  // since ReadEye then overwrites it.
  m_EyePosition = position;
  m_EyeOrientation = orientation;
}

void EnvironmentClass::ReadEye() {
  CameraClass* camera = m_Gfx ? m_Gfx->gfxGetCurrentCamera() : nullptr;
  m_Frame.camera = camera;
  m_Frame.gfx = m_Gfx;
  // m_Vmg goes before the camera and is the only source of velocity. With neither, the eye stays
  // where it was last set.
  if (m_Vmg) {
    m_Vmg->vmgGetViewPosition(&m_EyePosition);
    m_Vmg->vmgGetViewOrientation(&m_EyeOrientation);
    m_Vmg->vmgGetViewVelocity(&m_EyeVelocity);
  } else if (camera) {
    // The velocity keeps its last value.
    camera->GetPosition(&m_EyePosition);
    camera->GetOrientation(&m_EyeOrientation);
  }
}

// Copies the eye into the frame that the drawing objects receive. The axes are built last because
// they depend on the orientation. envRenderCloudLayer and envPrepareClouds do not call this and
// use the frame left by an earlier call.
void EnvironmentClass::FrameBegin() {
  ReadEye();
  m_Frame.eye = m_EyePosition;
  m_Frame.orientation = m_EyeOrientation;
  m_Frame.BuildAxes();
}

QuadLight EnvironmentClass::LightForQuads() const {
  const LightStateClass& c = m_Light.GetCurrent();
  QuadLight q;
  q.sunLightLevel = c.m_SunLightLevel;
  q.sunBrightness = c.m_SunBrightness;
  q.twilightLensFlare = c.m_TwilightLensFlare;
  q.visibility = m_Light.GetSunVisibility();
  q.highAlt = m_Light.GetHighAltBlend();
  q.twilight = m_Light.IsTwilight();
  q.sun = m_Sun.m_Direction;
  return q;
}

CloudLight EnvironmentClass::LightForClouds() const {
  CloudLight l;
  l.level = std::clamp(m_MoonLightShare + m_Light.GetCurrent().m_SunLightLevel, 0.0f, 1.0f);
  l.sun = m_Sun.m_Direction;
  // The scene colour is what SunLight stored in the last envRenderSky, so the clouds follow the
  // light of that call.
  l.scene[0] = m_SceneLightColor.r;
  l.scene[1] = m_SceneLightColor.g;
  l.scene[2] = m_SceneLightColor.b;
  return l;
}

// Picks one set of reflection textures by sun level and cover, and tells the engine only when the
// choice changes.
void EnvironmentClass::ChooseReflection() {
  int levels = m_Draw.m_NumSunLightLevel, count = m_Draw.m_NumReflectionLevel;
  if (!m_Gfx || m_ReflectionTextures.empty() || levels <= 0 || count <= 0) return;
  // Full sun is level 0 and darkness the last one. With 4 levels, a sun level of 0.3 gives 2.8,
  // cut to 2, and a sun level of 0 gives 4, which the clamp brings back to 3.
  int level = std::clamp(static_cast<int>((1.0f - m_Light.GetCurrent().m_SunLightLevel) * static_cast<float>(levels)),
                         0, levels - 1);
  // Kind 0 serves a clear sky and an eye above the deck, 1 the scattered and broken covers, and 2
  // an eye that is not above the deck.
  int kind = 0;
  if (m_Cover == 1 || m_Cover == 2) kind = 1;
  else if (DeckCover(m_Cover)) kind = EyeAboveDeck() ? 0 : 2;
  int choice = level + levels * kind;
  if (choice == m_ReflectionChoice) return;
  m_ReflectionChoice = choice;
  // Follows the load order of ReadDrawing. With 4 levels and 3 textures a set, level 2 of kind 1
  // is choice 6, whose handles start at index 18.
  m_Gfx->gfxSetReflectionTextures(choice, count, &m_ReflectionTextures[static_cast<size_t>(choice * count)]);
}

void EnvironmentClass::envUpdate(float dt) {
  m_Elapsed += dt;
  m_Fraction += dt;
  FrameBegin();
  float altitude = static_cast<float>(m_EyePosition.z);
  // The light takes the eye's altitude as an input, so above this height it is recomputed each
  // frame instead of once per interval.
  if (m_Light.GetHighAltColorStart() < altitude) m_Force = 1;
  // Inside the deck band the side is unknown and every frame recomputes; once the
  // eye is clear of the band the side is known and only a change forces.
  if (std::fabs(altitude - m_DeckAltitude) < m_DeckThickness) {
    m_Force = 1;
    m_DeckSide = -1;
  } else {
    int side = m_DeckAltitude < altitude ? 1 : 0;
    // Leaving the band compares the new side with -1, so the first frame outside it recomputes
    // too. With a deck at 3000 and a thickness of 200, that is the first frame at 3200 or above,
    // or at 2800 or below.
    if (side != m_DeckSide) m_Force = 1;
    m_DeckSide = side;
  }
  if (m_CloudSets[m_Cover].IsBuilt()) {
    // Only the set of the present cover drifts, by the velocity from before this frame's
    // m_Wind.Update.
    const VectorClass& w = m_Wind.GetVelocity();
    m_CloudSets[m_Cover].Drift(w.x * dt, w.y * dt);
  }
  // Saved now because the block below may clear m_Force, while the star field still has to learn
  // that this update was forced.
  int forced = m_Force;
  if (m_Force || m_Elapsed > m_UpdateRate) {
    Recompute();
    // The force is dropped only while the eye is below the high-altitude start; above it, the flag
    // stays set for the next frame.
    if (m_Light.GetHighAltColorStart() > altitude) m_Force = 0;
    m_Elapsed = 0.0f;
  }
  // The stars are updated under the same condition that envRenderForeground uses to draw them:
  // less than full sun, or an eye above the high-altitude start.
  if (m_Light.GetCurrent().m_SunLightLevel < 1.0f || m_Light.GetHighAltColorStart() < altitude)
    m_StarField.Update(dt, forced, LightForQuads(), m_Celestial.GetSkyRotation());
  m_Wind.Update(dt, m_Rnd);
  const LightStateClass& light = m_Light.GetCurrent();
  if (m_Gfx) {
    m_Gfx->gfxSetWindVelocity(&m_Wind.GetVelocity());
    m_Gfx->gfxSetFogRange(m_Light.GetFogStart(), m_Light.GetFogEnd());
    VectorClass sky = ToVector(light.m_SkyColor), fog = ToVector(light.m_FogColor);
    // Looking level or upwards clears the background to the sky colour, looking downwards to the
    // fog colour.
    m_Gfx->gfxSetBackgroundColor(m_EyeOrientation.Forward().z >= 0.0f ? &sky : &fog);
    m_Gfx->gfxSetFogColor(&fog);
    if (light.m_SunLightLevel > 0.0f) {
      m_Gfx->gfxSetShadowEnable(1);
      m_Gfx->gfxSetShadowDarkness(light.m_SunLightLevel);
    } else {
      m_Gfx->gfxSetShadowEnable(0);
    }
  }
  ChooseReflection();
  // Only the Inclement cover has the effect, and only while the eye is not above the deck. Two are
  // placed, each with its own handle, so neither call replaces the other's.
  if (m_InclementEffect >= 0 && !EyeAboveDeck() && m_Cover == 4 && m_Pts) {
    ParticleEffectParams p{};
    p.size = 1.0f;
    const VectorClass& v = m_EyeVelocity;
    // Leads the eye by 0.6 of its velocity and sits 20 units higher: at a speed of 100 the effect
    // lies 60 units ahead along the path.
    p.position[0] = m_EyePosition.x + 0.6 * v.x;
    p.position[1] = m_EyePosition.y + 0.6 * v.y;
    p.position[2] = m_EyePosition.z + 0.6 * v.z + 20.0;
    m_Pts->ptsCreateEffect(&m_EffectHandles[0], m_InclementEffect, &p, 0.0f);
    const VectorClass& f = m_EyeOrientation.Forward();
    // The second effect lies 10 units along the view, which may differ from the direction of
    // travel.
    p.position[0] = m_EyePosition.x + 10.0 * f.x;
    p.position[1] = m_EyePosition.y + 10.0 * f.y;
    p.position[2] = m_EyePosition.z + 10.0 * f.z;
    m_Pts->ptsCreateEffect(&m_EffectHandles[1], m_InclementEffect, &p, 0.0f);
  }
}

void EnvironmentClass::envRenderSky(float viewRange) {
  FrameBegin();
  float altitude = static_cast<float>(m_EyePosition.z);
  // These two flags and the view range are stored for envRenderCloudLayer, envRenderForeground,
  // envPrepareClouds and envBeginFrame, which do not work them out again.
  m_EyeAboveDeck = AboveDeck(altitude);
  m_EyeBelowDeck = BelowDeck(altitude);
  m_ViewRange = viewRange;
  const LightStateClass& light = m_Light.GetCurrent();

  // The sun's ambient: brighter while looking into the sun, dimmer under the deck.
  Rgb ambient = light.m_AmbientColor;
  float scale = 1.0f;
  if (m_EyeAboveDeck) {
    // The value is negative only when the view is closer to the sun than SunAngle allows. With
    // SunAngle 0.9 and the view straight at the sun it is -0.1; times the inverse 10 and a
    // brightness of 0.5, the scale becomes 0.5. At the edge of the span the scale is still 1, so
    // there is no jump.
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
  // SunLight needs the finished ambient for the scene colour and compares the sun with the moon
  // share of the previous frame; MoonLight then stores the new share.
  SunLight(ambient);
  MoonLight();
}

namespace {

// A directional light towards -towards: specular above the deck, else the overcast's cut of the
// diffuse and no specular. Answers the diffuse it set.
Rgb fillDirectional(LightClass* light, const VectorClass& towards, Rgb diffuse, const Rgb& specular, int aboveDeck,
                    float overcastModifier) {
  LightData* d = nullptr;
  light->GetData(&d);
  // Without light data nothing is submitted and the diffuse comes back without the overcast's cut.
  if (!d) return diffuse;
  d->type = LIGHT_DIRECTIONAL;
  // The light's direction runs from the source into the scene, so the vector towards the source is
  // negated.
  d->direction[0] = -towards.x;
  d->direction[1] = -towards.y;
  d->direction[2] = -towards.z;
  if (aboveDeck) {
    d->specularOn = 1;
    d->specular[0] = specular.r;
    d->specular[1] = specular.g;
    d->specular[2] = specular.b;
  } else {
    d->specularOn = 0;
    // Changes the returned value as well as the light, so the scene colour built from it in
    // SunLight darkens under the deck too.
    diffuse = {diffuse.r * overcastModifier, diffuse.g * overcastModifier, diffuse.b * overcastModifier};
  }
  d->diffuse[0] = diffuse.r;
  d->diffuse[1] = diffuse.g;
  d->diffuse[2] = diffuse.b;
  light->Submit();
  return diffuse;
}

}  // namespace

void EnvironmentClass::SunLight(const Rgb& ambient) {
  const LightStateClass& light = m_Light.GetCurrent();
  float level = light.m_SunLightLevel;
  Rgb diffuse;
  // The sun's light is refilled only while it outshines the moon's share; otherwise it is left as
  // it was and the diffuse keeps the default of Rgb.
  if (m_SunLight && level > m_MoonLightShare) {
    LightData* d = nullptr;
    m_SunLight->GetData(&d);
    if (d) {
      Rgb spec = colorModify(light.m_SunSpecularColor, m_Light.GetSpecularModifier());
      diffuse = fillDirectional(m_SunLight, m_Sun.m_Direction,
                                {light.m_SunColor.r * level, light.m_SunColor.g * level, light.m_SunColor.b * level},
                                {spec.r * level, spec.g * level, spec.b * level}, m_EyeAboveDeck,
                                m_Sun.m_OvercastDirectModifier);
    }
  }
  // Applied after the light was submitted, so this modifier reaches the scene colour only and not
  // the sun's own light.
  diffuse = colorModify(diffuse, m_Light.GetSunLightModifier());
  // Each channel is held to 0..1: a diffuse of 0.8 and an ambient of 0.5 give 1, not 1.3.
  m_SceneLightColor = {std::clamp(diffuse.r + ambient.r, 0.0f, 1.0f), std::clamp(diffuse.g + ambient.g, 0.0f, 1.0f),
                       std::clamp(diffuse.b + ambient.b, 0.0f, 1.0f)};
}

void EnvironmentClass::MoonLight() {
  float level = m_Light.GetCurrent().m_SunLightLevel;
  // The moon fills what the sun leaves. With a sun level of 0.25 and a moon light of 0.4 the share
  // is 0.3, so the moon is lit; at a sun level of 0.5 the share is 0.2 and the function returns.
  // The share is stored before that test because the light level and the clouds use it in both
  // cases.
  m_MoonLightShare = (1.0f - level) * m_Moon.m_MoonLight;
  if (!m_MoonLight || !(m_MoonLightShare > level)) return;
  // The strength is the full moon light, not the share, which only decides whether the light is
  // set.
  float k = m_Moon.m_MoonLight;
  Rgb diffuse{m_Moon.m_LightColor.r * k, m_Moon.m_LightColor.g * k, m_Moon.m_LightColor.b * k};
  fillDirectional(m_MoonLight, m_Celestial.GetMoonDirection(), diffuse, diffuse, m_EyeAboveDeck,
                  m_Moon.m_OvercastDirectModifier);
}

// Draws the deck and the near clouds; envPrepareClouds handles the deck's position and the far
// clouds. For covers without a deck m_EyeBelowDeck is 1, so their clouds are drawn at any
// altitude.
void EnvironmentClass::envRenderCloudLayer() {
  const CloudLight light = LightForClouds();
  if (DeckCover(m_Cover)) m_CloudLayer.Draw(m_Frame, m_ViewRange, light.level);
  if (m_EyeBelowDeck) m_CloudSets[m_Cover].NearPass(m_Frame, light);
}

void EnvironmentClass::envRenderForeground(int flares) {
  FrameBegin();
  float altitude = static_cast<float>(m_EyePosition.z);
  // Comes before both sky draws, so that the upper and lower parts use the same horizon.
  m_Sky.UpdateHorizon(altitude, m_Light.GetHighAltBlend());
  m_Sky.DrawUpper(m_Frame);
  // Hidden first and drawn again only if the tests below pass, so under the deck neither the sun
  // nor the moon is drawn here.
  m_SunMoon.Hide();
  if (m_EyeAboveDeck) {
    QuadLight q = LightForQuads();
    if (q.sunLightLevel < 1.0f || m_Light.GetHighAltColorStart() < altitude) {
      m_StarField.Draw(m_Frame, m_Rnd);
      m_SunMoon.DrawMoon(m_Frame, m_Celestial.GetMoonDirection(), q);
    }
    if (q.visibility > 0.0f && q.sunLightLevel > 0.0f) m_SunMoon.DrawSun(m_Frame, q, flares);
  }
  // Drawn after the stars, moon and sun, and told whether the eye is below the deck.
  m_Sky.DrawLower(m_Frame, m_EyeBelowDeck);
}

void EnvironmentClass::envPrepareClouds() {
  QuadLight q = LightForQuads();
  // The radius test guards the division in the call below; the glow takes the horizon's drop as a
  // fraction of the radius.
  if (q.visibility > 0.0f && q.sunLightLevel > 0.0f && m_Sky.GetRadius() != 0.0f)
    m_SunMoon.DrawHorizonGlow(m_Frame, q, m_Sky.GetHorizonDrop() / m_Sky.GetRadius());
  if (DeckCover(m_Cover)) m_CloudLayer.Position(m_Frame);
  if (m_EyeBelowDeck) m_CloudSets[m_Cover].FarPass(m_Frame, LightForClouds());
}

void EnvironmentClass::envBeginFrame(int flares) {
  FrameBegin();
  QuadLight q = LightForQuads();
  // Asks for sun brightness, where envRenderForeground asks for sun light level, and uses the deck
  // flag of the last envRenderSky.
  if (m_EyeAboveDeck && q.sunBrightness > 0.0f && q.visibility > 0.0f) m_SunMoon.DrawAfterScene(m_Frame, q, flares);
}

// ---- Weather and wind ---------------------------------------------------------------

void EnvironmentClass::envSetWeather(const WeatherParams* weather) {
  if (!weather) return;
  // The clamp keeps m_Cover a valid index into m_CloudSets, which several methods use without a
  // test of their own.
  m_Cover = std::clamp(static_cast<int>(weather->cover), 0, 4);
  m_DeckAltitude = weather->cloudAltitude;
  m_DeckThickness = weather->cloudThickness;
  m_FogAmount = weather->fog;
  // A clear sky with fog below 0.5 counts as no weather and builds nothing. From 0.5 on it carries
  // on as a weather kind, though without deck or 3D clouds.
  if (m_Cover == 0 && m_FogAmount < 0.5f) {
    m_WeatherKind = -1;
    return;
  }
  m_WeatherKind = weather->cover;
  m_Sky.SelectCover(m_Gfx, m_Cover);
  if (m_Cover > 2) m_CloudLayer.Build(m_Gfx, m_Cover, m_DeckAltitude);
  if (m_Cover != 0) m_CloudSets[m_Cover].SetUp(*weather, m_Cover, m_FogAmount, m_Rnd);
}

void EnvironmentClass::envSetWind(float directionRadians, float speed, float gusting) {
  // Callers give radians while the wind object works in degrees; envGetWindDirection converts
  // back.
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

// Without a deck both tests answer 1, so the eye counts as above and below at once and neither the
// sun nor the clouds are held back. With a deck both comparisons are strict, and an altitude
// exactly on it answers 0 to both.
int EnvironmentClass::AboveDeck(float altitude) const { return !DeckCover(m_Cover) || altitude > m_DeckAltitude; }
int EnvironmentClass::BelowDeck(float altitude) const { return !DeckCover(m_Cover) || altitude < m_DeckAltitude; }
int EnvironmentClass::envIsAboveCloudDeck(float altitude) { return AboveDeck(altitude); }
int EnvironmentClass::envIsBelowCloudDeck(float altitude) { return BelowDeck(altitude); }

int EnvironmentClass::envIsLineOfSightClear(const PositionClass* a, const PositionClass* b) {
  // A missing end point counts as a clear line.
  if (!a || !b) return 1;
  if (DeckCover(m_Cover)) {
    double low = std::min(a->z, b->z), high = std::max(a->z, b->z);
    // The deck blocks only when it lies strictly between the two heights: with a deck at 3000,
    // points at 1000 and 5000 are cut off, while one exactly at 3000 is not. Otherwise the 3D
    // clouds of the cover decide.
    if (low < m_DeckAltitude && m_DeckAltitude < high) return 0;
  }
  return m_CloudSets[m_Cover].LineOfSight(*a, *b);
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
