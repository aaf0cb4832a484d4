// SkyLightClass: the light of the time of day. From the sun's height it blends the
// five sky-light states of the file; weather, the cloud deck and the high-altitude
// band then bend colours, fog and light into one current state.
#pragma once
#include "VectorClass.h"

class IniFileClass;

namespace skyworks {

struct Rgb {
  float r = 0.0f, g = 0.0f, b = 0.0f;
};

struct LightStateClass {
  float m_SunHeight = 0.0f;  // z of the sun direction at which the state applies
  float m_SunBrightness = 0.0f;
  float m_SunLightLevel = 0.0f;
  float m_SunRadiance = 0.0f;
  float m_TwilightLensFlare = 0.0f;
  Rgb m_SunColor, m_AmbientColor, m_SkyColor, m_HorizonColor, m_FogColor;
  Rgb m_HorizonCloudColor;  // computed
  Rgb m_SunSpecularColor;
  float m_CloudFactor = 0.0f;  // computed
};

// Everything of the moment the recomputation reads.
struct SkyLightInputs {
  float sunHeight = 0.0f;
  float eyeAltitude = 0.0f;
  int cover = 0;         // 0..4
  int weatherKind = -1;  // -1 none
  float deckAltitude = 0.0f;
  float deckThickness = 1.0f;
  float fogAmount = 0.0f;
  float horizonDistance = 0.0f;
  float moonLightShare = 0.0f;
};

// m <= 0 black; up to 1 darker; up to 2 towards white; 2 and above white.
Rgb colorModify(const Rgb& c, float m);

class SkyLightClass {
 public:
  enum State { Day, Day1, Twilight1, Twilight2, Night, StateCount };

  // Sections 2 to 5 and HighAlt of the environment file. Colours keep their
  // earlier value when a key is missing.
  void ReadStates(IniFileClass& ini);
  void ReadFogAndWeather(IniFileClass& ini);
  void ReadHighAlt(IniFileClass& ini);
  void Recompute(const SkyLightInputs& in);

  const LightStateClass& GetState(State s) const { return m_States[s]; }
  LightStateClass& MutableState(State s) { return m_States[s]; }
  const LightStateClass& GetCurrent() const { return m_Current; }
  float GetFogStart() const { return m_FogStart; }
  float GetFogEnd() const { return m_FogEnd; }
  float GetSunVisibility() const { return m_SunVisibility; }
  int IsTwilight() const { return m_Twilight; }
  const Rgb& GetSkyTint() const { return m_SkyTint; }
  const Rgb& GetHorizonTint() const { return m_HorizonTint; }
  float GetHighAltBlend() const { return m_HighAltBlend; }
  float GetSunLightModifier() const { return m_SunLightModifier; }
  float GetAmbientModifier() const { return m_AmbientModifier; }
  float GetSpecularModifier() const { return m_SpecularModifier; }
  float GetHighAltColorStart() const { return m_HighAltColorStart; }

  // File values, as read (fog distances as fractions of the sky distance).
  float m_StartClear = 0, m_EndClear = 0, m_StartOvercast = 0, m_EndOvercast = 0;
  float m_StartInclement = 0, m_EndInclement = 0, m_StartCloud = 0, m_EndCloud = 0;  // cloud: metres
  Rgb m_OvercastColor, m_InclementColor, m_CloudColor, m_HazeFogColor, m_BrokenFogColor;
  float m_OvercastLight = 0, m_InclementLight = 0;
  Rgb m_OvercastHorizonColor, m_InclementHorizonColor, m_BrokenHorizonColor;
  float m_HighAltColorStart = 999999.0f, m_HighAltColorEnd = 0.0f;
  Rgb m_HighAltSkyColor, m_HighAltHorizonColor, m_HighAltFogColor;
  float m_FileSunLightModifier = 0, m_FileAmbientModifier = 0, m_FileSpecularModifier = 0;

 private:
  void DeckFactors(const SkyLightInputs& in, Rgb& a, Rgb& b, Rgb& c, float& t, float& u);
  void BlendByHeight(const SkyLightInputs& in, const Rgb& a, const Rgb& b, const Rgb& c);

  LightStateClass m_States[StateCount];
  LightStateClass m_Current;
  float m_FogStart = 0.0f, m_FogEnd = 0.0f;
  float m_SunVisibility = 1.0f;
  int m_Twilight = 0;
  Rgb m_SkyTint, m_HorizonTint;
  float m_HighAltBlend = 0.0f;
  float m_SunLightModifier = 1.0f, m_AmbientModifier = 1.0f, m_SpecularModifier = 1.0f;
};

}  // namespace skyworks
