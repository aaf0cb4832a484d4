/*
 * Works out the colours, fog distances and sun strength of the sky from the sun's height, the
 * cloud cover and the eye's altitude. The Read methods load the five light states and the fog,
 * weather and high-altitude settings, and have to run before Recompute. Recompute picks daytime
 * target colours, lets DeckFactors bend them towards the cloud deck, and hands them to
 * BlendByHeight, which mixes them with the states into m_Current. In-cloud and high-altitude
 * corrections are then laid over that result. m_Current also carries over between calls, because
 * the previous light level dims the cloud colour of the next one.
 */
#include "SkyLight.h"

#include <algorithm>
#include <cmath>

#include "IniFile.h"
#include "IniValues.h"

namespace skyworks {
namespace {

// ReadStates indexes this table by state, so its order must match the state enumeration.
const char* const kStateSections[SkyLightClass::StateCount] = {"Day", "Day1", "Twilight1", "Twilight2", "Night"};
const Rgb kWhite{1.0f, 1.0f, 1.0f};

// Leaves c as it was unless the key gives three parts.
void ReadColor(IniFileClass& ini, const char* section, const char* key, Rgb& c) {
  float v[3] = {c.r, c.g, c.b};
  if (iniReadColor3(v, &ini, section, key)) c = {v[0], v[1], v[2]};
}

Rgb Lerp(const Rgb& x, const Rgb& y, float f) {
  return {(1 - f) * x.r + f * y.r, (1 - f) * x.g + f * y.g, (1 - f) * x.b + f * y.b};
}
Rgb Scale(const Rgb& c, float s) { return {c.r * s, c.g * s, c.b * s}; }
float Lerp(float x, float y, float f) { return (1 - f) * x + f * y; }

// SunHeight, the horizon cloud colour and the cloud factor stay those of p.
LightStateClass Blend(const LightStateClass& p, const LightStateClass& q, float f) {
  LightStateClass r = p;
  r.m_SunBrightness = Lerp(p.m_SunBrightness, q.m_SunBrightness, f);
  r.m_SunLightLevel = Lerp(p.m_SunLightLevel, q.m_SunLightLevel, f);
  r.m_SunRadiance = Lerp(p.m_SunRadiance, q.m_SunRadiance, f);
  r.m_TwilightLensFlare = Lerp(p.m_TwilightLensFlare, q.m_TwilightLensFlare, f);
  r.m_SunColor = Lerp(p.m_SunColor, q.m_SunColor, f);
  r.m_AmbientColor = Lerp(p.m_AmbientColor, q.m_AmbientColor, f);
  r.m_SkyColor = Lerp(p.m_SkyColor, q.m_SkyColor, f);
  r.m_HorizonColor = Lerp(p.m_HorizonColor, q.m_HorizonColor, f);
  r.m_FogColor = Lerp(p.m_FogColor, q.m_FogColor, f);
  r.m_SunSpecularColor = Lerp(p.m_SunSpecularColor, q.m_SunSpecularColor, f);
  return r;
}

// Zero-width bands (Day1 a copy of Day) give the upper state.
float Fraction(float s, float low, float high) { return high != low ? (s - low) / (high - low) : 1.0f; }

bool DeckCover(int cover) { return cover == 3 || cover == 4; }

}  // namespace

Rgb colorModify(const Rgb& c, float m) {
  if (m <= 0.0f) return {};
  if (m <= 1.0f) return Scale(c, m);
  if (m < 2.0f) {
    float k = m - 1.0f;
    return {c.r + k * (1 - c.r), c.g + k * (1 - c.g), c.b + k * (1 - c.b)};
  }
  return kWhite;
}

void SkyLightClass::ReadStates(IniFileClass& ini) {
  bool hasDay1 = ini.SectionExists("Day1");
  for (int s = 0; s < StateCount; ++s) {
    // The copy needs Day to be filled already, so Day must come before Day1 in the enumeration.
    if (s == Day1 && !hasDay1) {
      m_States[Day1] = m_States[Day];
      continue;
    }
    const char* sec = kStateSections[s];
    LightStateClass& st = m_States[s];
    // A missing number becomes 0, while a missing colour keeps what the state held before, so a
    // second load can retain colours of the first.
    st.m_SunHeight = ini.GetFloat(sec, "SunHeight", 0.0f);
    st.m_SunBrightness = ini.GetFloat(sec, "SunBrightness", 0.0f);
    st.m_SunLightLevel = ini.GetFloat(sec, "SunLightLevel", 0.0f);
    st.m_SunRadiance = ini.GetFloat(sec, "SunRadiance", 0.0f);
    st.m_TwilightLensFlare = ini.GetFloat(sec, "TwilightLensFlare", 0.0f);
    ReadColor(ini, sec, "SunColor", st.m_SunColor);
    ReadColor(ini, sec, "AmbientColor", st.m_AmbientColor);
    ReadColor(ini, sec, "SkyColor", st.m_SkyColor);
    ReadColor(ini, sec, "HorizonColor", st.m_HorizonColor);
    ReadColor(ini, sec, "FogColor", st.m_FogColor);
    ReadColor(ini, sec, "SunSpecularColor", st.m_SunSpecularColor);
  }
}

void SkyLightClass::ReadFogAndWeather(IniFileClass& ini) {
  m_StartClear = ini.GetFloat("Fog", "StartClear", 0.0f);
  m_EndClear = ini.GetFloat("Fog", "EndClear", 0.0f);
  m_StartOvercast = ini.GetFloat("Fog", "StartOvercast", 0.0f);
  m_EndOvercast = ini.GetFloat("Fog", "EndOvercast", 0.0f);
  ReadColor(ini, "Fog", "OvercastColor", m_OvercastColor);
  m_StartInclement = ini.GetFloat("Fog", "StartInclement", 0.0f);
  m_EndInclement = ini.GetFloat("Fog", "EndInclement", 0.0f);
  ReadColor(ini, "Fog", "InclementColor", m_InclementColor);
  m_StartCloud = ini.GetFloat("Fog", "StartCloud", 0.0f);
  m_EndCloud = ini.GetFloat("Fog", "EndCloud", 0.0f);
  ReadColor(ini, "Fog", "CloudColor", m_CloudColor);
  ReadColor(ini, "Fog", "HazeFogColor", m_HazeFogColor);

  // Fog distances may be metres or fractions of the sky distance.
  float sky = ini.GetFloat("Sky", "SkyDistance", 80000.0f);
  // With a sky distance of 80000, a value of 40000 becomes 0.5, while 1.0 or less is taken as a
  // fraction already. StartCloud and EndCloud are left out because Recompute blends them directly
  // with distances that are already multiplied by the horizon distance.
  for (float* v : {&m_StartClear, &m_EndClear, &m_StartOvercast, &m_EndOvercast, &m_StartInclement, &m_EndInclement})
    if (std::fabs(*v) > 1.0f && sky != 0.0f) *v /= sky;

  m_OvercastLight = ini.GetFloat("Weather", "OvercastLight", 0.0f);
  m_InclementLight = ini.GetFloat("Weather", "InclementLight", 0.0f);
  ReadColor(ini, "Weather", "OvercastHorizonColor", m_OvercastHorizonColor);
  ReadColor(ini, "Weather", "InclementHorizonColor", m_InclementHorizonColor);
  // The fallbacks for broken cover are built from the overcast colours and OvercastLight, so those
  // have to be read first. A part of 0.6 with a light of 0.5 gives 0.3.
  if (ini.KeyExists("Weather", "BrokenHorizonColor"))
    ReadColor(ini, "Weather", "BrokenHorizonColor", m_BrokenHorizonColor);
  else
    m_BrokenHorizonColor = Scale(m_OvercastHorizonColor, m_OvercastLight);
  if (ini.KeyExists("Fog", "BrokenFogColor"))
    ReadColor(ini, "Fog", "BrokenFogColor", m_BrokenFogColor);
  else
    m_BrokenFogColor = Scale(m_OvercastColor, m_OvercastLight);
}

void SkyLightClass::ReadHighAlt(IniFileClass& ini) {
  m_HighAltColorStart = ini.GetFloat("HighAlt", "HighAltColorStart", 999999.0f);
  m_HighAltColorEnd = ini.GetFloat("HighAlt", "HighAltColorEnd", 0.0f);
  ReadColor(ini, "HighAlt", "HighAltSkyColor", m_HighAltSkyColor);
  ReadColor(ini, "HighAlt", "HighAltHorizonColor", m_HighAltHorizonColor);
  ReadColor(ini, "HighAlt", "HighAltFogColor", m_HighAltFogColor);
  // The file's modifiers are stored apart from the active ones, which Recompute resets to 1 and
  // moves towards these values as the eye climbs.
  m_FileSunLightModifier = ini.GetFloat("HighAlt", "SunLightModifier", 0.0f);
  m_FileAmbientModifier = ini.GetFloat("HighAlt", "AmbientModifier", 0.0f);
  m_FileSpecularModifier = ini.GetFloat("HighAlt", "SpecularModifier", 0.0f);
}

// Step 5: how deep the eye is in the deck (u) and what the deck does to colours and fog.
void SkyLightClass::DeckFactors(const SkyLightInputs& in, Rgb& a, Rgb& b, Rgb& c, float& t, float& u) {
  // Other covers leave t at 1 and u at 0 as Recompute set them, which means full light and no
  // cloud around the eye.
  if (!DeckCover(in.cover)) return;
  bool overcast = in.cover == 3;
  float thickness = in.deckThickness;
  auto depthFactor = [thickness](float depth) {
    if (depth <= 0.0f) return 0.0f;
    // A deck of 100 or more reaches full effect 100 units in; a thinner one uses the share of its
    // thickness. With thickness 400 and the eye 350 above the deck altitude, the depth is 50 and u
    // is 0.5. Neither caller passes a depth above the thickness, so the ratio stays within 1 and a
    // zero thickness returns before the division.
    float f = thickness < 100.0f ? depth / thickness : std::min(depth * 0.01f, 1.0f);
    return std::max(f, 0.0f);
  };
  // Moves the inclement fog band nearer without changing its width. Start 0.3, end 0.5 and a fog
  // amount of 1 give n = 0.1, so the band runs from 0.2 to 0.4 of the horizon distance.
  float n = in.fogAmount * (m_EndInclement - m_StartInclement) * 0.5f;
  float e, f;
  if (overcast) {
    e = m_StartOvercast * in.fogAmount * in.horizonDistance;
    f = m_EndOvercast * in.horizonDistance;
  } else {
    e = in.horizonDistance * (m_StartInclement - n);
    f = in.horizonDistance * (m_EndInclement - n);
  }
  if (in.eyeAltitude > in.deckAltitude) {
    // Above the deck the effect fades with height: u is largest just over the deck altitude and 0
    // once the eye is a full thickness higher, where the clear-sky values stay untouched.
    u = depthFactor(thickness - (in.eyeAltitude - in.deckAltitude));
    if (u <= 0.0f) return;
    if (overcast) {
      a = Lerp(a, m_OvercastColor, u);
      c = Lerp(c, m_OvercastColor, u);
      b = Lerp(b, m_OvercastHorizonColor, u);
      t = 1.0f - u * (1.0f - m_OvercastLight);
    } else {
      a = Lerp(a, m_InclementColor, u);
      b = Lerp(b, m_InclementColor, u);
      c = Lerp(c, m_InclementColor, u);
      t = 1.0f - u * (1.0f - m_InclementLight);
    }
    m_SunVisibility = 1.0f - u;
    m_FogStart = (1.0f - u) * m_FogStart + u * e;
    m_FogEnd = (1.0f - u) * m_FogEnd + u * f;
  } else {
    // At or below the deck altitude the deck's colours, light and fog apply in full whatever u is.
    // Here u only feeds the in-cloud step of Recompute, and it falls to 0 well below the deck.
    u = depthFactor(thickness - (in.deckAltitude - in.eyeAltitude));
    if (overcast) {
      t = m_OvercastLight;
      a = c = m_OvercastColor;
      b = m_OvercastHorizonColor;
    } else {
      t = m_InclementLight;
      a = b = c = m_InclementColor;
    }
    m_FogStart = e;
    m_FogEnd = f;
    m_SunVisibility = 0.0f;
  }
}

// Step 6: the states of the file blended by the sun's height.
void SkyLightClass::BlendByHeight(const SkyLightInputs& in, const Rgb& a, const Rgb& b, const Rgb& c) {
  const LightStateClass& day = m_States[Day];
  const LightStateClass& day1 = m_States[Day1];
  const LightStateClass& tw1 = m_States[Twilight1];
  const LightStateClass& tw2 = m_States[Twilight2];
  const LightStateClass& night = m_States[Night];
  float s = in.sunHeight;
  bool underDeck = DeckCover(in.cover) && in.eyeAltitude <= in.deckAltitude;
  m_Twilight = 0;
  if (s >= day.m_SunHeight) {
    m_Current = day;
    m_Current.m_SkyColor = a;
    m_Current.m_HorizonColor = b;
    m_Current.m_FogColor = c;
    m_Current.m_HorizonCloudColor = kWhite;
  } else if (s <= night.m_SunHeight) {
    m_Current = night;
    // Under broken cover or a deck the night horizon takes the fog colour, so that horizon,
    // horizon clouds and fog match.
    if (in.cover == 2 || underDeck) {
      m_Current.m_HorizonColor = night.m_FogColor;
      m_Current.m_HorizonCloudColor = night.m_FogColor;
    } else {
      m_Current.m_HorizonCloudColor = m_Current.m_HorizonColor;
    }
  } else if (underDeck) {
    // Under a deck the twilight states are skipped and night runs straight into day. With Day at
    // 10 and Night at -10, a sun height of 0 gives an even mix.
    float f = std::clamp(Fraction(s, night.m_SunHeight, day.m_SunHeight), 0.0f, 1.0f);
    m_Current = Blend(night, day, f);
    m_Current.m_SkyColor = Lerp(night.m_SkyColor, a, f);
    m_Current.m_FogColor = Lerp(night.m_FogColor, c, f);
    m_Current.m_HorizonColor = Lerp(night.m_FogColor, b, f);
    m_Current.m_HorizonCloudColor = Lerp(night.m_FogColor, kWhite, f);
  } else {
    m_Twilight = 1;
    Rgb tint;
    float tintFraction = 0.0f;
    // When Day1 is a copy of Day this band is empty, because s is already below Day's height, and
    // the next test takes over.
    if (s >= day1.m_SunHeight) {
      float f = Fraction(s, day1.m_SunHeight, day.m_SunHeight);
      m_Current = Blend(day1, day, f);
      m_Current.m_SkyColor = Lerp(day1.m_SkyColor, a, f);
      m_Current.m_HorizonColor = Lerp(day1.m_HorizonColor, b, f);
      m_Current.m_FogColor = Lerp(day1.m_FogColor, c, f);
      tint = day1.m_SunColor;
      tintFraction = f;
    } else if (s > tw1.m_SunHeight) {
      m_Current = Blend(tw1, day1, Fraction(s, tw1.m_SunHeight, day1.m_SunHeight));
      tint = tw1.m_SunColor;
    } else if (s < tw2.m_SunHeight) {
      // The fraction grows as the sun sinks, so the mix leaves Twilight2 and arrives at Night.
      m_Current = Blend(tw2, night, Fraction(s, tw2.m_SunHeight, night.m_SunHeight));
      tint = tw2.m_SunColor;
    } else {
      m_Current = Blend(tw1, tw2, Fraction(s, tw1.m_SunHeight, tw2.m_SunHeight));
      tint = m_Current.m_SunColor;
    }
    // The sun's tint fades out on the way from Day1 to Day: a radiance of 0.8 at f = 0.75 leaves
    // 0.2. In the lower bands tintFraction is 0 and the radiance counts in full.
    float r = (1.0f - tintFraction) * m_Current.m_SunRadiance;
    // The two tints are written only on this path and keep older values otherwise. m_Twilight ends
    // as 1 only when they are fresh and the cover is below 2.
    m_SkyTint = Lerp(m_Current.m_SkyColor, tint, r);
    m_HorizonTint = Lerp(m_Current.m_HorizonColor, tint, r);
    if (in.cover >= 2) {
      m_Twilight = 0;
      m_Current.m_HorizonCloudColor = m_Current.m_HorizonColor;
    } else {
      // Uses the brightness before Recompute multiplies it by the sun's visibility. Blend only
      // copies the first state's cloud colour, so it has to be set here.
      m_Current.m_HorizonCloudColor = Lerp(m_Current.m_HorizonColor, kWhite, m_Current.m_SunBrightness);
    }
  }
}

void SkyLightClass::Recompute(const SkyLightInputs& in) {
  // Step 2.
  m_SunVisibility = 1.0f;
  // Fog starts from the clear values on every call because the later steps blend into these
  // members in place.
  m_FogStart = m_StartClear * in.horizonDistance;
  m_FogEnd = m_EndClear * in.horizonDistance;
  float t = 1.0f, u = 0.0f;
  // Step 3: target colours.
  Rgb a = m_States[Day].m_SkyColor, b = m_States[Day].m_HorizonColor, c = m_States[Day].m_FogColor;
  // Broken cover takes precedence over the haze colour, and neither changes the sky target a.
  if (in.cover == 2) {
    c = m_BrokenFogColor;
    b = m_BrokenHorizonColor;
  } else if (in.weatherKind != -1) {
    b = c = m_HazeFogColor;
  }
  // Step 4: the high-altitude band.
  float h = 0.0f;
  m_SunLightModifier = m_AmbientModifier = m_SpecularModifier = 1.0f;
  // With a band from 10000 to 20000, an eye at 15000 gives h = 0.5. If the end is not above the
  // start, h jumps straight to 1 and the division is never reached. The sky colour waits until
  // after BlendByHeight, so that it also covers night and twilight.
  if (m_HighAltColorStart < in.eyeAltitude) {
    if (in.eyeAltitude < m_HighAltColorEnd) {
      h = (in.eyeAltitude - m_HighAltColorStart) / (m_HighAltColorEnd - m_HighAltColorStart);
      c = Lerp(c, m_HighAltFogColor, h);
      b = Lerp(b, m_HighAltHorizonColor, h);
    } else {
      h = 1.0f;
      c = m_HighAltFogColor;
      b = m_HighAltHorizonColor;
    }
  }
  DeckFactors(in, a, b, c, t, u);
  // The light of the previous recomputation dims the cloud colour.
  float k = std::clamp(in.moonLightShare + m_Current.m_SunLightLevel, 0.0f, 1.0f);
  BlendByHeight(in, a, b, c);
  // Step 7: inside the deck.
  if (u > 0.0f) {
    Rgb cloud = Scale(in.cover == 3 ? m_OvercastColor : m_InclementColor, k);
    m_Current.m_FogColor = Lerp(m_Current.m_FogColor, cloud, u);
    m_Current.m_HorizonColor = Lerp(m_Current.m_HorizonColor, cloud, u);
    m_Current.m_SkyColor = Lerp(m_Current.m_SkyColor, cloud, u);
    m_FogStart = Lerp(m_FogStart, m_StartCloud, u);
    m_FogEnd = Lerp(m_FogEnd, m_EndCloud, u);
    float gap = std::fabs(in.eyeAltitude - in.deckAltitude);
    // Close to the deck altitude the fog closes in: a gap of 25 leaves a quarter of both
    // distances, and a gap of 0 brings both to 0.
    if (gap < 100.0f) {
      m_FogStart *= gap * 0.01f;
      m_FogEnd *= gap * 0.01f;
    }
  }
  // Step 8.
  m_Current.m_CloudFactor = u;
  // BlendByHeight fills m_Current afresh on each call, so these factors do not build up from one
  // call to the next.
  m_Current.m_SunBrightness *= m_SunVisibility;
  m_Current.m_SunLightLevel *= t;
  // Step 9.
  m_HighAltBlend = h;
  if (h > 0.0f) {
    m_Current.m_SkyColor = Lerp(m_Current.m_SkyColor, m_HighAltSkyColor, h);
    // Moves from 1 to the file's value with h: a file value of 1.5 at h = 0.5 gives 1.25.
    m_SunLightModifier = 1.0f + h * (m_FileSunLightModifier - 1.0f);
    m_AmbientModifier = 1.0f + h * (m_FileAmbientModifier - 1.0f);
    m_SpecularModifier = 1.0f + h * (m_FileSpecularModifier - 1.0f);
  }
}

}  // namespace skyworks
