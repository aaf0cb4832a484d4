// Drawn weather, start times and the date's random value of generated missions. Every value
// comes from RND in a fixed order, so one seed gives one sky.
#include <cmath>

#include "GenerationMath.h"
#include "MissionControl.h"
#include "MissionGlobals.h"
#include "MissionWords.h"
#include "PercentChance.h"
#include "interfaces/ter.h"

namespace {

constexpr float kKnot = 0.514444f;  // m/s
constexpr float kTwoPi = 6.2831855f;

// Gives null when there is no type list or the index is refused, and callers then fall back to a
// default.
const AircraftTypeInfo* typeRecord(int index) {
  AircraftTypeInfo* type = nullptr;
  if (!g_Mission.aircraftTypes || !g_Mission.aircraftTypes->GetType(index, &type)) return nullptr;
  return type;
}

}  // namespace

int MissionGeneratorClass::DrawWeatherType(int aircraftType) {
  const TerrainInfo* info = g_Mission.ter ? g_Mission.ter->terGetTerrainInfo(nullptr) : nullptr;
  if (info) {
    const int16_t* chances = info->weather;
    // A matching season replaces the terrain's general chances; otherwise those stay in use.
    if (info->seasonCount > 0)
      if (const TerrainSeason* season = g_Mission.ter->terGetSeasonRecord(&m_Data.m_Header.m_StartDate))
        chances = season->weather;
    // Chances are added up until they pass the draw. With 20, 30, 10 and 5, a draw of 45 passes at
    // 50 and gives the second type, while a draw of 65 or more passes none and leaves the sky
    // clear.
    int d = mathRandomInt(100), sum = 0;
    for (int i = 0; i < 4; ++i) {
      sum += chances[i];
      if (sum > d) return WEATHER_SCATTERED + i;
    }
    return WEATHER_CLEAR;
  }
  // Without a climate: only all-weather types (capability 1 or 2) see the worst skies.
  const AircraftTypeInfo* type = typeRecord(aircraftType);
  int capability = type ? type->mission.dayNight : 0;
  bool fair = !(capability == 1 || capability == 2);
  // Fair types draw 0 to 2 and can reach 3 at most in winter, so they never get to the split at 4
  // below.
  int t = fair ? mathRandomInt(3) : mathRandomInt(5);
  int month = m_Data.m_Header.m_StartDate.m_Month;
  if (month == 12 || month <= 2) {
    if (rndPercentChance(75)) ++t;
  } else if ((month >= 3 && month <= 5) || (month >= 9 && month <= 11)) {
    if (t <= 1 && rndPercentChance(25)) ++t;
  } else if (t >= 2 && rndPercentChance(75)) {
    --t;
  }
  // An all-weather draw of 4 or 5 is split evenly between the two worst types, whichever of them
  // it was.
  if (t >= 4) t = !fair && rndPercentChance(50) ? 5 : 4;
  if (t < 1) t = 1;
  return t;
}

void MissionGeneratorClass::GenerateWeather(int aircraftType, int word) {
  int t = word != WEATHER_RANDOM ? word : DrawWeatherType(aircraftType);
  MissionDataClass& d = m_Data;
  // Stored one lower than the weather word used in the switches.
  d.m_WeatherType = t - 1;
  // Drawn before the switch whether or not the type uses them. Moving or skipping a draw would
  // change every later value for the same seed.
  float r1 = mathRandomFloat(800), r2 = mathRandomFloat(1), r3 = mathRandomFloat(2000);
  switch (t) {
    case WEATHER_SCATTERED:
    case WEATHER_BROKEN:
      d.m_WeatherAlt = 3000;
      d.m_WeatherThickness = mathRandomFloat(100);
      break;
    case WEATHER_OVERCAST:
      d.m_WeatherAlt = mathRandomFloat(3000) + 3000;
      d.m_WeatherThickness = r1 + 200;
      break;
    case WEATHER_INCLEMENT:
      d.m_WeatherAlt = mathRandomFloat(500) + 2500;
      d.m_WeatherThickness = r1 + 200;
      break;
    default:
      d.m_WeatherAlt = 3000;
      d.m_WeatherThickness = r1 + 200;
      break;
  }
  d.m_FogAmount = r2 < 0 ? 0 : r2 > 1 ? 1 : r2;
  // The chance of a high layer equals the fog amount, so 0.3 fog gives about 30 percent.
  d.m_HasHighLayer = mathRandomFloat(1) < r2 ? 1 : 0;
  d.m_HighLayerAlt = r3 + 6000;
  // Fog lowers the contrail level: 0 gives 10000, 0.5 gives 8500 and 1 gives 7000.
  d.m_ContrailAlt = 10000 - 3000 * d.m_FogAmount;
  d.m_StartWindDirection = mathRandomFloat(kTwoPi);
  // Ranges are written in knots and stored in metres per second. Inclement weather, for example,
  // blows at 5 to 20 knots.
  float speed = 0, gust = 0;
  switch (t) {
    case WEATHER_SCATTERED: speed = mathRandomFloat(5 * kKnot) + kKnot, gust = mathRandomFloat(10 * kKnot); break;
    case WEATHER_BROKEN: speed = mathRandomFloat(5 * kKnot) + 2 * kKnot, gust = mathRandomFloat(10 * kKnot); break;
    case WEATHER_OVERCAST:
      speed = mathRandomFloat(10 * kKnot) + 5 * kKnot, gust = mathRandomFloat(10 * kKnot) + 5 * kKnot;
      break;
    case WEATHER_INCLEMENT:
      speed = mathRandomFloat(15 * kKnot) + 5 * kKnot, gust = mathRandomFloat(15 * kKnot) + 5 * kKnot;
      break;
    default: speed = mathRandomFloat(5 * kKnot), gust = mathRandomFloat(5 * kKnot); break;
  }
  d.m_StartWindSpeed = speed;
  d.m_WindGustingAmount = gust;
}

TimeClass MissionGeneratorClass::GenerateStartTime(int aircraftType) {
  TimeClass t;
  t.m_Minute = mathRandomInt(60);
  t.m_Second = mathRandomInt(60);
  const AircraftTypeInfo* type = typeRecord(aircraftType);
  if (type) {
    int c = type->mission.dayNight;
    // A type able to fly by day and night starts late in about one case in ten.
    if (c == 2) c = rndPercentChance(10) ? 1 : 0;
    if (c == 1) {
      // Hours run from 16 to 25, so Normalize must follow to turn 24 and 25 into hours after
      // midnight.
      t.m_Hour = mathRandomInt(10) + 16;
    } else {
      t.m_Hour = mathRandomInt(8) + 6;
      // Keeps day starts from falling before 6:45 by moving them to the same minute after seven.
      if (t.m_Hour == 6 && t.m_Minute < 45) t.m_Hour = 7;
    }
  }
  t.Normalize();
  return t;
}

DateClass MissionGeneratorClass::PickDateInYear(int year) {
  DateClass d;
  d.m_Year = year;
  d.m_Month = 1 + mathRandomInt(12);
  // The day is set to 1 first so that the date is valid while GetDaysInMonth reads its month and
  // year.
  d.m_Day = 1;
  d.m_Day = 1 + mathRandomInt(d.GetDaysInMonth());
  d.Normalize();
  return d;
}

int MissionGeneratorClass::DateRandomValue(const DateClass& date) {
  // The 15th of March gives 20 * (90 + 15) = 2100 plus 0 to 19, so neighbouring days of a month
  // never share a value.
  return 20 * (30 * date.m_Month + date.m_Day) + mathRandomInt(20);
}
