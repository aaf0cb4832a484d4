// ENV: the environment. Date and time of day, sun and moon, sky, stars, fog, clouds, wind,
// the standard atmosphere and gravity. Angles are degrees unless said; altitudes metres.
#pragma once
#include <cstdint>
#include "forward.h"

class LightClass;

struct WeatherParams {
  int32_t cover;           // 0 clear, 1 scattered, 2 broken, 3 overcast, 4 inclement; clamped
  int32_t highLayer;       // not read
  float cloudAltitude;     // metres
  float cloudThickness;    // metres
  float highLayerAltitude; // not read
  float fog;               // 0..1
};

class ENVInterface {
 public:
  // 0 when the file does not exist. Expects an unloaded environment.
  virtual int envLoadEnvironment(const char* file) = 0;
  virtual void envUnloadEnvironment() = 0;
  virtual void envSetHorizonDistance(float metres) = 0;
  // As envSetRotationAngle; the first argument is ignored.
  virtual void envSetRotationAngleEx(int ignored, float degrees) = 0;
  virtual void envSetWeather(const WeatherParams* weather) = 0;
  // Once per frame, after the view manager has placed the eye.
  virtual void envUpdate(float seconds) = 0;
  // Before the terrain; draws nothing.
  virtual void envRenderSky(float viewRange) = 0;
  virtual void envRenderCloudLayer() = 0;
  virtual void envRenderForeground(int flares) = 0;
  virtual void envPrepareClouds() = 0;
  // After the frame's scene is drawn.
  virtual void envBeginFrame(int flares) = 0;
  virtual void envSetTime(const TimeClass* time) = 0;
  virtual void envSetDate(const DateClass* date) = 0;
  virtual TimeClass* envGetTime(TimeClass* out) = 0;
  virtual DateClass* envGetDate(DateClass* out) = 0;
  // Carried days do not move into the date.
  virtual void envAddSeconds(int seconds) = 0;
  virtual void envAddDays(int days) = 0;
  // The latitude; takes effect at the next recomputation.
  virtual void envSetRotationAngle(float degrees) = 0;
  // The axial tilt.
  virtual void envSetSecondRotationAngle(float degrees) = 0;
  // Overrides the sun direction until the next recomputation.
  virtual void envSetReferenceDirection(const VectorClass* direction) = 0;
  // Moon share + sun light level, not clamped.
  virtual float envGetLightLevel() = 0;
  // Unit vector towards the sun.
  virtual VectorClass* envGetReferenceDirection(VectorClass* out) = 0;
  // Owned by the environment; valid until envUnloadEnvironment. Null while the sun gives no
  // light.
  virtual LightClass* envGetSunLight() = 0;
  virtual void envSetWind(float directionRadians, float speed, float gusting) = 0;
  // Radians.
  virtual float envGetWindDirection() = 0;
  // (x, y, 0) in m/s; the position is not read.
  virtual VectorClass* envGetWindVelocity(VectorClass* out, const PositionClass* position) = 0;
  virtual float envGetAirDensity(float altitude) = 0;
  virtual float envGetAirPressure(float altitude) = 0;
  virtual float envGetAirTemperature(float altitude) = 0;
  virtual float envGetSpeedOfSound(float altitude) = 0;
  virtual float envGetInverseSpeedOfSound(float altitude) = 0;
  virtual float envGetDensityRatioRoot(float altitude) = 0;
  // Both 1 under a cover below overcast.
  virtual int envIsAboveCloudDeck(float altitude) = 0;
  virtual int envIsBelowCloudDeck(float altitude) = 0;
  virtual int envIsLineOfSightClear(const PositionClass* a, const PositionClass* b) = 0;
  virtual void envSetContrailAltitude(float altitude) = 0;
  // 0 until set.
  virtual float envGetContrailAltitude() = 0;
  virtual float envGetGravity() = 0;
  virtual VectorClass* envGetGravityVector(VectorClass* out) = 0;
  // Saves the current table position (one level), then positions every table at altitude.
  virtual void envSetAtmosphereAltitude(float altitude) = 0;
  virtual void envRestoreAtmosphereAltitude() = 0;
  // The tables at the current position.
  virtual float envGetCurrentAirDensity() = 0;
  virtual float envGetCurrentAirPressure() = 0;
  virtual float envGetCurrentAirTemperature() = 0;
  virtual float envGetCurrentSpeedOfSound() = 0;
  virtual float envGetCurrentInverseSpeedOfSound() = 0;
  virtual float envGetCurrentDensityRatioRoot() = 0;

 protected:
  ~ENVInterface() = default;
};
