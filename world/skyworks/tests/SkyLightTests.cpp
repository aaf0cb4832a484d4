// The light of the time of day: states blended by the sun's height, the cloud deck,
// the high-altitude band and the colour modifier.
#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "IniFile.h"
#include "SkyLight.h"
#include "Wind.h"

namespace {

using skyworks::Rgb;
using skyworks::SkyLightClass;
using skyworks::SkyLightInputs;

// An environment file built in memory: never loaded, never saved.
class SkyLightTest : public CoreTest {
 protected:
  // The numbers the tests below work from: four light states by falling sun height, plus fog and
  // weather. Day1 and the broken-cover colours are left out, so reading has to fall back for them.
  void SetUp() override {
    CoreTest::SetUp();
    ini = new IniFileClass("memory.ini", 0, 1, 8192);
    State("Day", 0.3f, 1.0f, "0.2, 0.4, 0.8");
    State("Twilight1", 0.0f, 0.5f, "0.6, 0.3, 0.2");
    State("Twilight2", -0.1f, 0.2f, "0.2, 0.1, 0.2");
    State("Night", -0.2f, 0.0f, "0.0, 0.0, 0.1");
    ini->SetFloat("Fog", "StartClear", 0.5f);
    ini->SetFloat("Fog", "EndClear", 20000.0f);
    ini->SetFloat("Fog", "StartOvercast", -2.0f);
    ini->SetFloat("Fog", "EndOvercast", 0.6f);
    ini->SetString("Fog", "OvercastColor", "0.5, 0.5, 0.5");
    ini->SetFloat("Weather", "OvercastLight", 0.5f);
    ini->SetString("Weather", "OvercastHorizonColor", "0.8, 0.8, 0.8");
  }
  void TearDown() override {
    delete ini;
    CoreTest::TearDown();
  }
  // One level and one colour each fill two keys, so a state is described by three values.
  void State(const char* section, float height, float level, const char* color) {
    ini->SetFloat(section, "SunHeight", height);
    ini->SetFloat(section, "SunLightLevel", level);
    ini->SetFloat(section, "SunBrightness", level);
    ini->SetString(section, "SkyColor", color);
    ini->SetString(section, "SunColor", color);
  }
  // Keys a test adds itself must be set before this call, as the high-altitude test does.
  void Read() {
    light.ReadStates(*ini);
    light.ReadFogAndWeather(*ini);
    light.ReadHighAlt(*ini);
  }
  IniFileClass* ini = nullptr;
  SkyLightClass light;
};

TEST_F(SkyLightTest, FileValuesTakeTheirDefaultsAndConversions) {
  Read();
  // Fog distances above 1 in size are metres of the 80000 m sky.
  EXPECT_FLOAT_EQ(light.m_StartClear, 0.5f);
  // 20000 / 80000 = 0.25, while 0.5 above is already a fraction and stays. The -2 below is also
  // above 1 in size and keeps its sign: -2 / 80000 = -0.000025.
  EXPECT_FLOAT_EQ(light.m_EndClear, 0.25f);
  EXPECT_FLOAT_EQ(light.m_StartOvercast, -0.000025f);
  // Missing BrokenHorizonColor and BrokenFogColor come from the overcast ones.
  EXPECT_FLOAT_EQ(light.m_BrokenHorizonColor.g, 0.4f);
  // Both fallbacks come out at half the overcast value: 0.8 gives 0.4 and 0.5 gives 0.25.
  EXPECT_FLOAT_EQ(light.m_BrokenFogColor.b, 0.25f);
  // No Day1: a copy of Day.
  EXPECT_FLOAT_EQ(light.GetState(SkyLightClass::Day1).m_SunHeight, 0.3f);
  EXPECT_FLOAT_EQ(light.GetState(SkyLightClass::Day1).m_SkyColor.b, 0.8f);
  EXPECT_FLOAT_EQ(light.m_HighAltColorStart, 999999.0f);
}

TEST_F(SkyLightTest, SunHeightPicksAndBlendsTheStates) {
  Read();
  struct {
    float height, level;
    int twilight;
  } cases[] = {
      {0.3f, 1.0f, 0},    // exactly Day
      {0.9f, 1.0f, 0},    // above Day
      {-0.2f, 0.0f, 0},   // exactly Night
      {0.15f, 0.75f, 1},  // between Twilight1 and Day1 (= Day)
      {-0.05f, 0.35f, 1}, // between the twilights
      {-0.15f, 0.1f, 1},  // between Twilight2 and Night
  };
  // The blended levels are linear in height. At 0.15, halfway from Twilight1 (0.0, level 0.5) to
  // Day (0.3, level 1.0), the level is 0.75; at -0.05 it is halfway between 0.5 and 0.2. The
  // twilight flag is set in the blended cases and clear at or beyond the end states.
  for (const auto& c : cases) {
    SkyLightInputs in;
    in.sunHeight = c.height;
    in.horizonDistance = 10000.0f;
    light.Recompute(in);
    EXPECT_NEAR(light.GetCurrent().m_SunLightLevel, c.level, 1e-5f) << c.height;
    EXPECT_EQ(light.IsTwilight(), c.twilight) << c.height;
    EXPECT_FLOAT_EQ(light.GetSunVisibility(), 1.0f);
    // StartClear 0.5 times the horizon distance of 10000.
    EXPECT_FLOAT_EQ(light.GetFogStart(), 5000.0f);
    EXPECT_FLOAT_EQ(light.GetSunLightModifier(), 1.0f);  // HighAltColorStart out of reach
  }
}

// Depth is measured down from the deck's top. At 50 m above the base of a 200 m deck the eye is
// 150 m deep, and 150 / 100 is clamped to 1; the 40 m deck divides by its own thickness, 30 / 40 =
// 0.75. Inside the deck the level falls from 1 towards OvercastLight by that factor: 1 - 0.75 *
// 0.5 = 0.625. Below the deck the cloud factor is 0 again, yet the sun stays hidden.
TEST_F(SkyLightTest, TheOvercastDeckDimsTheLightByTheEyesDepthInIt) {
  Read();
  struct {
    float thickness, eyeAboveDeck, cloudFactor, visibility, level;
  } cases[] = {
      {200.0f, 50.0f, 1.0f, 0.0f, 0.5f},    // 150 m deep: 1.5, clamped to 1
      {200.0f, 250.0f, 0.0f, 1.0f, 1.0f},   // above the deck
      {40.0f, 10.0f, 0.75f, 0.25f, 0.625f}, // thin deck: 30 of 40 m
      {200.0f, -500.0f, 0.0f, 0.0f, 0.5f},  // well below: overcast light, no sun
  };
  for (const auto& c : cases) {
    SkyLightInputs in;
    in.sunHeight = 0.8f;
    in.cover = 3;
    in.deckAltitude = 1000.0f;
    in.deckThickness = c.thickness;
    // Counted from the deck's base, so 250 is above a 200 m deck whose top is at 1200.
    in.eyeAltitude = 1000.0f + c.eyeAboveDeck;
    in.horizonDistance = 10000.0f;
    light.Recompute(in);
    EXPECT_NEAR(light.GetCurrent().m_CloudFactor, c.cloudFactor, 1e-5f) << c.eyeAboveDeck;
    EXPECT_NEAR(light.GetSunVisibility(), c.visibility, 1e-5f) << c.eyeAboveDeck;
    EXPECT_NEAR(light.GetCurrent().m_SunLightLevel, c.level, 1e-5f) << c.eyeAboveDeck;
  }
}

TEST_F(SkyLightTest, TheHighAltitudeBandBlendsTheModifiers) {
  ini->SetFloat("HighAlt", "HighAltColorStart", 10000.0f);
  ini->SetFloat("HighAlt", "HighAltColorEnd", 20000.0f);
  ini->SetFloat("HighAlt", "SunLightModifier", 2.0f);
  ini->SetFloat("HighAlt", "AmbientModifier", 0.5f);
  ini->SetString("HighAlt", "HighAltSkyColor", "0, 0, 0");
  Read();
  SkyLightInputs in;
  in.sunHeight = 0.8f;
  // Halfway through the band. The modifiers start from 1, giving 1 + (2 - 1) * 0.5 = 1.5 and 1 -
  // 0.5 * 0.5 = 0.75, and the sky's blue falls from 0.8 halfway to 0.
  in.eyeAltitude = 15000.0f;
  light.Recompute(in);
  EXPECT_FLOAT_EQ(light.GetHighAltBlend(), 0.5f);
  EXPECT_FLOAT_EQ(light.GetSunLightModifier(), 1.5f);
  EXPECT_FLOAT_EQ(light.GetAmbientModifier(), 0.75f);
  EXPECT_FLOAT_EQ(light.GetCurrent().m_SkyColor.b, 0.4f);
  // Past the end of the band the blend must stop at 1 and not extrapolate.
  in.eyeAltitude = 30000.0f;
  light.Recompute(in);
  EXPECT_FLOAT_EQ(light.GetSunLightModifier(), 2.0f);  // exactly the file values
  EXPECT_FLOAT_EQ(light.GetAmbientModifier(), 0.5f);
}

TEST(ColorModifier, DarkensBrightensAndSaturates) {
  struct {
    float m, expected;
  } cases[] = {{1.5f, 0.6f}, {3.0f, 1.0f}, {2.0f, 1.0f}, {-1.0f, 0.0f}, {0.5f, 0.1f}, {1.0f, 0.2f}};
  for (const auto& c : cases) {
    Rgb out = skyworks::colorModify({0.2f, 0.2f, 0.2f}, c.m);
    EXPECT_NEAR(out.g, c.expected, 1e-6f) << c.m;
  }
}

// North is +y and east is +x, so 0 degrees gives (0, 10) and 90 gives (10, 0).
TEST(Wind, DirectionRunsClockwiseFromNorth) {
  skyworks::WindClass wind;
  wind.Set(0.0f, 10.0f, 0.0f);
  EXPECT_NEAR(wind.GetVelocity().x, 0.0f, 1e-5f);
  EXPECT_NEAR(wind.GetVelocity().y, 10.0f, 1e-5f);
  wind.Set(90.0f, 10.0f, 0.0f);
  EXPECT_NEAR(wind.GetVelocity().x, 10.0f, 1e-5f);
  EXPECT_NEAR(wind.GetVelocity().y, 0.0f, 1e-4f);
  wind.Set(-90.0f, 10.0f, 0.0f);  // brought into 0..360
  EXPECT_NEAR(wind.GetDirectionDegrees(), 270.0f, 1e-4f);
  // At 1e30 a float cannot register a step of 360, so wrapping by repeated subtraction would never
  // end.
  wind.Set(1e30f, -5.0f, 0.0f);  // no endless turning, no negative speed
  EXPECT_GE(wind.GetSpeed(), 0.0f);
}

using WindFile = CoreTest;

// Number 02 is absent, so 03 is not reached and the count is 1.
TEST_F(WindFile, ChangesAreCountedUntilTheFirstMissingNumber) {
  IniFileClass ini("memory.ini", 0, 1, 8192);
  ini.SetFloat("BaseWindSection", "WindChange[01].ChangeTime", 10.0f);
  ini.SetFloat("BaseWindSection", "WindChange[03].ChangeTime", 10.0f);
  skyworks::WindClass wind;
  wind.Read(ini);
  EXPECT_EQ(wind.GetChangeCount(), 1);
}

}  // namespace
