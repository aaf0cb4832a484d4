// EnvironmentClass: the ENV service. Calendar and time of day, weather, wind,
// gravity, the standard atmosphere, the sun and moon and the light of the time of
// day, and the drawing of the sky, its lights and the clouds.
#pragma once
#include <string>
#include <vector>

#include "Atmosphere.h"
#include "Celestial.h"
#include "Clouds.h"
#include "DateClass.h"
#include "DrawSettings.h"
#include "MatrixClass.h"
#include "PositionClass.h"
#include "SkyDome.h"
#include "SkyLight.h"
#include "SkyQuads.h"
#include "StarCatalog.h"
#include "TimeClass.h"
#include "Wind.h"
#include "interfaces/env.h"

// The peers appear here only as pointers, so forward declarations are enough and this header need
// not include their headers.
class GFXInterface;
class VMGInterface;
class PTSInterface;
class RNDInterface;

namespace skyworks {

// Mixes values that stay as set up with two results, m_MoonLight and m_PhaseIndex. The index
// starts at -1, which is no valid position in a list of phases.
struct MoonSettings {
  float m_Size = 0.0f;
  float m_MaxLightLevel = 0.0f;
  Rgb m_LightColor;
  float m_OvercastAmbientModifier = 0.0f;
  float m_OvercastDirectModifier = 0.0f;
  int m_NumPhases = 29;
  DateClass m_NewMoonDate;
  std::string m_TextureFormat;  // empty: no phase textures
  float m_MoonLight = 0.0f;     // of the last recomputation
  int m_PhaseIndex = -1;
};

struct SunSettings {
  float m_SunAngle = 0.0f;
  // Kept beside m_SunAngle to spare the division, so whoever changes one must change the other.
  // The defaults agree, as 1 / (1 - 0) = 1, and an angle value of 0.75 would give 4. A value of 1
  // has no inverse.
  float m_InvSunAngle = 1.0f;  // 1 / (1 - SunAngle)
  float m_OvercastAmbientModifier = 0.0f;
  float m_OvercastDirectModifier = 0.0f;
  // Starts as a unit vector pointing straight up. SkyClass::FillColors uses the dot product with
  // the sun vector it is given as a blend weight, which stays at or below 1 only for unit length.
  VectorClass m_Direction{0.0f, 0.0f, 1.0f};  // towards the sun
};

class EnvironmentClass final : public ENVInterface {
 public:
  // Module start: peers may be null; each use is then skipped.
  void Start(GFXInterface* gfx, VMGInterface* vmg, PTSInterface* pts, RNDInterface* rnd);
  // Takes no arguments, so whatever must go back to a peer has to go through the stored pointers
  // while they are still set.
  void Stop();

  int envLoadEnvironment(const char* file) override;
  void envUnloadEnvironment() override;
  void envSetHorizonDistance(float metres) override;
  void envSetRotationAngleEx(int ignored, float degrees) override;
  void envSetWeather(const WeatherParams* weather) override;
  void envUpdate(float seconds) override;
  void envRenderSky(float viewRange) override;
  void envRenderCloudLayer() override;
  void envRenderForeground(int flares) override;
  void envPrepareClouds() override;
  void envBeginFrame(int flares) override;
  void envSetTime(const TimeClass* time) override;
  void envSetDate(const DateClass* date) override;
  TimeClass* envGetTime(TimeClass* out) override;
  DateClass* envGetDate(DateClass* out) override;
  void envAddSeconds(int seconds) override;
  void envAddDays(int days) override;
  void envSetRotationAngle(float degrees) override;
  void envSetSecondRotationAngle(float degrees) override;
  void envSetReferenceDirection(const VectorClass* direction) override;
  float envGetLightLevel() override;
  VectorClass* envGetReferenceDirection(VectorClass* out) override;
  LightClass* envGetSunLight() override;
  void envSetWind(float directionRadians, float speed, float gusting) override;
  float envGetWindDirection() override;
  VectorClass* envGetWindVelocity(VectorClass* out, const PositionClass* position) override;
  float envGetAirDensity(float altitude) override;
  float envGetAirPressure(float altitude) override;
  float envGetAirTemperature(float altitude) override;
  float envGetSpeedOfSound(float altitude) override;
  float envGetInverseSpeedOfSound(float altitude) override;
  float envGetDensityRatioRoot(float altitude) override;
  int envIsAboveCloudDeck(float altitude) override;
  int envIsBelowCloudDeck(float altitude) override;
  int envIsLineOfSightClear(const PositionClass* a, const PositionClass* b) override;
  void envSetContrailAltitude(float altitude) override;
  float envGetContrailAltitude() override;
  float envGetGravity() override;
  VectorClass* envGetGravityVector(VectorClass* out) override;
  void envSetAtmosphereAltitude(float altitude) override;
  void envRestoreAtmosphereAltitude() override;
  float envGetCurrentAirDensity() override;
  float envGetCurrentAirPressure() override;
  float envGetCurrentAirTemperature() override;
  float envGetCurrentSpeedOfSound() override;
  float envGetCurrentInverseSpeedOfSound() override;
  float envGetCurrentDensityRatioRoot() override;

  // For the tests and the other parts of the module.
  const SkyLightClass& GetSkyLight() const { return m_Light; }
  const CelestialFrameClass& GetCelestial() const { return m_Celestial; }
  const StarCatalogClass& GetStars() const { return m_Stars; }
  const MoonSettings& GetMoon() const { return m_Moon; }
  float GetUpdateRate() const { return m_UpdateRate; }
  int GetCover() const { return m_Cover; }
  int GetWeatherKind() const { return m_WeatherKind; }
  int GetInclementEffect() const { return m_InclementEffect; }
  float GetLayerEdgeThickness() const { return m_LayerEdgeThickness; }
  const WindClass& GetWind() const { return m_Wind; }
  const DrawSettingsClass& GetDrawSettings() const { return m_Draw; }
  const SkyClass& GetSky() const { return m_Sky; }
  // The index is not checked: cover must lie from 0 to DrawSettingsClass::kCovers - 1. Unlike its
  // neighbours, this getter hands out a reference through which the caller can change the set.
  CloudSetClass& GetCloudSet(int cover) { return m_CloudSets[cover]; }
  const CloudLayerClass& GetCloudLayer() const { return m_CloudLayer; }
  const StarFieldClass& GetStarField() const { return m_StarField; }
  const SunMoonClass& GetSunMoon() const { return m_SunMoon; }
  const Rgb& GetSceneLightColor() const { return m_SceneLightColor; }
  float GetMoonLightShare() const { return m_MoonLightShare; }
  // Returns the stored flag, whereas the private EyeAboveDeck() works the answer out from the
  // present eye position. The two can differ once the eye has moved and the flag has not yet been
  // renewed.
  int IsEyeAboveDeck() const { return m_EyeAboveDeck; }
  // The eye of the frame, when no view manager gives one.
  void SetEye(const PositionClass& position, const MatrixClass& orientation);

 private:
  void ReadFile(IniFileClass& ini);
  void ReadMoon(IniFileClass& ini);
  void ReadSun(IniFileClass& ini);
  void ReadStars(IniFileClass& ini);
  void ReadEye();
  void Recompute();
  void RecomputeLight();
  void TimeChanged();
  void ReadDrawing(IniFileClass& ini);
  void UpdateMoonTexture();
  void ChooseReflection();
  void SunLight(const Rgb& ambient);
  void MoonLight();
  void FrameBegin();
  QuadLight LightForQuads() const;
  CloudLight LightForClouds() const;
  int AboveDeck(float altitude) const;
  int BelowDeck(float altitude) const;
  // The altitude is the z of the eye position, narrowed to float for the deck test.
  int EyeAboveDeck() const { return AboveDeck(static_cast<float>(m_EyePosition.z)); }

  // SkyClass::Release forgets its meshes without giving them back when it gets a null graphics
  // pointer, so this one must still be set when the sky is released.
  GFXInterface* m_Gfx = nullptr;
  VMGInterface* m_Vmg = nullptr;
  PTSInterface* m_Pts = nullptr;
  RNDInterface* m_Rnd = nullptr;

  // Control.
  int m_Force = 1;
  float m_Elapsed = 0.0f;
  float m_UpdateRate = 60.0f;
  // envUpdate takes fractional seconds while envAddSeconds takes whole ones. At 0.25 seconds a
  // frame, the first three frames make no whole second, and without this remainder their time
  // would be lost.
  float m_Fraction = 0.0f;  // seconds not yet moved into the time of day
  // Because -1 equals neither real side, the first comparison with 0 or 1 finds a difference.
  int m_DeckSide = -1;      // -1 unknown, 0 below, 1 above
  float m_ViewRange = 0.0f;
  int m_Loaded = 0;

  // Components.
  CelestialFrameClass m_Celestial;
  SunSettings m_Sun;
  MoonSettings m_Moon;
  WindClass m_Wind;
  AtmosphereClass m_Atmosphere;
  StarCatalogClass m_Stars;
  SkyLightClass m_Light;
  DrawSettingsClass m_Draw;
  // Takes its colours from a SkyLightClass through FillColors, so the light has to be computed
  // before the sky is coloured.
  SkyClass m_Sky;
  StarFieldClass m_StarField;
  SunMoonClass m_SunMoon;
  CloudLayerClass m_CloudLayer;
  // One set for each cover, held by value, so a cover number is directly the index.
  CloudSetClass m_CloudSets[DrawSettingsClass::kCovers];
  // A flat list stands for three indices, so filling and lookup must use the same order and the
  // same extents.
  std::vector<int> m_ReflectionTextures;  // kind, light level, reflection level
  int m_ReflectionChoice = -1;
  int m_MoonPhaseLoaded = -1;
  // Null until a light exists, so a reader has to test both this pointer and the moon's before
  // use.
  LightClass* m_SunLight = nullptr;
  LightClass* m_MoonLight = nullptr;
  // SkyClass::DrawUpper and DrawLower return at once while the camera in here is null, so it must
  // be filled before they are called.
  SkyFrame m_Frame;  // the eye and camera of the drawing

  // Calendar.
  DateClass m_Date;
  TimeClass m_Time;

  // Weather.
  int m_Cover = 0;
  int m_WeatherKind = -1;
  float m_DeckAltitude = 0.0f;
  float m_DeckThickness = 1.0f;
  float m_FogAmount = 0.0f;
  // Above and below are two flags from two tests, AboveDeck and BelowDeck, and both start at 1.
  // Neither may be replaced by the negation of the other.
  int m_EyeAboveDeck = 1;
  int m_EyeBelowDeck = 1;
  float m_LayerEdgeThickness = 100.0f;

  // Light.
  float m_MoonLightShare = 0.0f;
  Rgb m_SceneLightColor;

  float m_HorizonDistance = 0.0f;
  float m_ContrailAltitude = 0.0f;
  int m_InclementEffect = -1;
  int m_EffectHandles[2] = {-1, -1};

  // The eye of the frame.
  PositionClass m_EyePosition{};
  // Identity rather than zeros, so that the orientation is a valid rotation even before an eye has
  // been given.
  MatrixClass m_EyeOrientation = MatrixClass::Identity();
  VectorClass m_EyeVelocity{};
};

}  // namespace skyworks
