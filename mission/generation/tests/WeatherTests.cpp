// Drawn weather and start times over many seeded draws.
#include <gtest/gtest.h>

#include "GenerationTestSupport.h"

namespace {

using namespace missiontest;

// SetUp calls StartGeneration before it touches the manager's data, and it fixes the seed so that
// the counts the tests compare come out the same on each run.
class WeatherTest : public GenerationTest {
 protected:
  void SetUp() override {
    GenerationTest::SetUp();
    StartGeneration();
    g_Shell.rnd->rndSetSeed(1234);
    manager->Data().m_Header.m_StartDate.m_Month = 7;
  }
  // The weather types drawn n times: counts of CLEAR .. INCLEMENT.
  std::array<int, 5> Draw(int type, int n) {
    std::array<int, 5> counts{};
    for (int i = 0; i < n; ++i) {
      manager->Generator().GenerateWeather(type, WEATHER_RANDOM);
      MissionDataClass& d = manager->Data();
      EXPECT_GE(d.m_WeatherType, 0);
      EXPECT_LE(d.m_WeatherType, 4);
      EXPECT_GE(d.m_ContrailAlt, 7000);
      EXPECT_LE(d.m_ContrailAlt, 10000);
      EXPECT_GE(d.m_StartWindSpeed, 0);
      // A failed EXPECT does not stop the loop, so the type is clamped here to keep a bad draw
      // from indexing outside the five counters.
      ++counts[std::clamp(d.m_WeatherType, 0, 4)];
    }
    return counts;
  }
};

// The chance at index k belongs to weather type k + 1, and whatever the four leave short of 100
// goes to type 0. The row {0, 0, 60, 0} thus gives type 3 in about 60 of 100 draws and type 0 in
// the rest. Over 400 draws a type with a 25 percent chance is practically certain to turn up.
TEST_F(WeatherTest, TheClimateTableDecidesAndATableOfAHundredNeverGivesClearSkies) {
  struct Case {
    std::array<int16_t, 4> chances;
    std::array<bool, 5> seen;  // CLEAR .. INCLEMENT
  } cases[] = {
      {{25, 25, 25, 25}, {false, true, true, true, true}},
      {{0, 0, 0, 0}, {true, false, false, false, false}},
      {{0, 0, 60, 0}, {true, false, false, true, false}},
  };
  for (const Case& c : cases) {
    std::copy(c.chances.begin(), c.chances.end(), ter.info.weather);
    auto counts = Draw(0, 400);
    for (int t = 0; t < 5; ++t) EXPECT_EQ(c.seen[t], counts[t] > 0) << "type " << t << " of " << c.chances[2];
  }
}

TEST_F(WeatherTest, WithoutAClimateOnlyAllWeatherTypesMeetOvercastAndRain) {
  // Without a terrain object there is no climate table, which leaves the month and the type's day
  // or night capability to matter.
  g_Mission.ter = nullptr;
  for (int month : {1, 4, 7, 10}) {
    manager->Data().m_Header.m_StartDate.m_Month = month;
    aircraftTypes.types[0]->mission.dayNight = AIRCRAFT_DAY_ONLY;
    auto fair = Draw(0, 300);
    EXPECT_EQ(0, fair[3] + fair[4]) << "day-only type in month " << month;
    aircraftTypes.types[0]->mission.dayNight = AIRCRAFT_NIGHT_ONLY;
    auto any = Draw(0, 300);
    if (month == 1) {
      EXPECT_GT(any[3] + any[4], 0) << "winter brings the worst to all-weather types";
    }
  }
  auto unknown = Draw(99, 300);
  EXPECT_EQ(0, unknown[3] + unknown[4]) << "a type without a record counts as fair-weather";
}

TEST_F(WeatherTest, AFixedTypeStaysAndStillGetsDrawnCloudsAndWind) {
  manager->Generator().GenerateWeather(0, WEATHER_OVERCAST);
  const MissionDataClass& d = manager->Data();
  // The argument counts one higher than the stored type, which starts at 0.
  EXPECT_EQ(WEATHER_OVERCAST - 1, d.m_WeatherType);
  EXPECT_GE(d.m_WeatherAlt, 3000);
  EXPECT_LT(d.m_WeatherAlt, 6000);
  EXPECT_GE(d.m_WeatherThickness, 200);
  // The factor turns knots into metres per second, so the least wind is 5 knots, about 2.57 m/s.
  EXPECT_GE(d.m_StartWindSpeed, 5 * 0.514444f);
  EXPECT_GE(d.m_HighLayerAlt, 6000);
}

TEST_F(WeatherTest, StartTimesFallInTheWindowOfTheTypesCapability) {
  struct Case {
    int capability;
    int firstMinute, lastMinute;  // of the day, the window may wrap past midnight
    bool someAtNight, someByDay;
  } cases[] = {
      {AIRCRAFT_NIGHT_ONLY, 16 * 60, 1 * 60 + 59, true, false},
      {AIRCRAFT_DAY_ONLY, 6 * 60 + 45, 13 * 60 + 59, false, true},
      {AIRCRAFT_DAY_AND_NIGHT, 6 * 60 + 45, 1 * 60 + 59, true, true},
  };
  for (const Case& c : cases) {
    aircraftTypes.types[0]->mission.dayNight = static_cast<int16_t>(c.capability);
    int night = 0, day = 0;
    for (int i = 0; i < 500; ++i) {
      TimeClass t = manager->Generator().GenerateStartTime(0);
      int m = t.m_Hour * 60 + t.m_Minute;
      // A window that starts later than it ends wraps past midnight. For 960 to 119, 23:30 (1410)
      // passes the first comparison and 01:00 (60) the second, while 12:00 (720) fails both.
      bool inside = c.firstMinute <= c.lastMinute ? (m >= c.firstMinute && m <= c.lastMinute)
                                                  : (m >= c.firstMinute || m <= c.lastMinute);
      ASSERT_TRUE(inside) << c.capability << ": " << t.m_Hour << ":" << t.m_Minute;
      (m >= 16 * 60 || m < 2 * 60 ? night : day)++;
    }
    EXPECT_EQ(c.someAtNight, night > 0) << c.capability;
    EXPECT_EQ(c.someByDay, day > 0) << c.capability;
    if (c.capability == AIRCRAFT_DAY_AND_NIGHT) {
      // One in ten of 500 draws is 50; the bounds of 20 and 85 leave room for chance.
      EXPECT_GT(night, 20) << "about one in ten";
      EXPECT_LT(night, 85);
    }
  }
  TimeClass none = manager->Generator().GenerateStartTime(42);
  EXPECT_EQ(0, none.m_Hour) << "no type record";
}

}  // namespace
