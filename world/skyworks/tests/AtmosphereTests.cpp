// The standard atmosphere tables against the published U.S. Standard Atmosphere,
// 1976 (NOAA/NASA/USAF, NOAA-S/T 76-1562), Table I, by geometric altitude.
#include <gtest/gtest.h>

#include <cmath>

#include "Atmosphere.h"
#include "CoreFixture.h"

namespace {

using skyworks::AtmosphereClass;

struct IsaRow {
  float altitude;     // m, geometric
  double temperature; // K
  double pressure;    // Pa
  double density;     // kg/m3
  double sound;       // m/s
};

// U.S. Standard Atmosphere 1976, Table I (geometric altitude).
constexpr IsaRow kIsa1976[] = {
    {0, 288.150, 101325.0, 1.2250, 340.294},     {1000, 281.651, 89876.3, 1.1117, 336.435},
    {2000, 275.154, 79501.4, 1.0066, 332.532},   {3000, 268.659, 70121.2, 0.90925, 328.583},
    {5000, 255.676, 54048.3, 0.73643, 320.545},  {8000, 236.215, 35651.6, 0.52579, 308.105},
    {10000, 223.252, 26499.9, 0.41351, 299.532}, {11000, 216.774, 22699.9, 0.36480, 295.154},
    {15000, 216.650, 12111.8, 0.19476, 295.069}, {20000, 216.650, 5529.31, 0.088910, 295.069},
    {25000, 221.552, 2549.22, 0.040084, 298.389}, {30000, 226.509, 1197.03, 0.018410, 301.709},
    {40000, 250.350, 287.143, 0.0039957, 317.189}, {50000, 270.650, 79.7790, 0.0010269, 329.799},
    {60000, 247.021, 21.9587, 0.00030968, 315.070},
};

class AtmosphereTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    atm.Build();
  }
  void TearDown() override {
    atm.Free();
    CoreTest::TearDown();
  }
  AtmosphereClass atm;
};

TEST_F(AtmosphereTest, AgreesWithThe1976StandardAtmosphereTable) {
  for (const IsaRow& row : kIsa1976) {
    SCOPED_TRACE(row.altitude);
    // Points every 500 m carry the published values; 288.16 K at sea level is the
    // tables' own base, 0.0035 % above the standard's.
    EXPECT_NEAR(atm.Get(AtmosphereClass::Temperature, row.altitude), row.temperature * 288.16 / 288.15, 0.01);
    EXPECT_NEAR(atm.Get(AtmosphereClass::Pressure, row.altitude) / row.pressure, 1.0, 2e-4);
    EXPECT_NEAR(atm.Get(AtmosphereClass::Density, row.altitude) / row.density, 1.0, 3e-4);
    // The tables' 20.061 sqrt(T) runs 0.07 % above the standard's sqrt(gamma R T)
    // (20.0468 sqrt(T)); the flight model has always been tuned with it.
    EXPECT_NEAR(atm.Get(AtmosphereClass::SpeedOfSound, row.altitude) / row.sound, 1.0007, 1e-4);
    float sound = atm.Get(AtmosphereClass::SpeedOfSound, row.altitude);
    EXPECT_NEAR(atm.Get(AtmosphereClass::InverseSpeedOfSound, row.altitude) * sound, 1.0, 1e-5);
    EXPECT_NEAR(atm.Get(AtmosphereClass::DensityRatioRoot, row.altitude), std::sqrt(row.density / 1.225), 2e-4);
  }
}

TEST_F(AtmosphereTest, AltitudesOutsideTheTableTakeTheEndValues) {
  EXPECT_FLOAT_EQ(atm.Get(AtmosphereClass::Density, -100.0f), 1.225f);
  EXPECT_FLOAT_EQ(atm.Get(AtmosphereClass::Pressure, -100.0f), 101325.0f);
  EXPECT_FLOAT_EQ(atm.Get(AtmosphereClass::Temperature, -100.0f), 288.16f);
  for (int t = 0; t < AtmosphereClass::TableCount; ++t) {
    auto table = static_cast<AtmosphereClass::Table>(t);
    EXPECT_EQ(atm.Get(table, 70000.0f), atm.Get(table, 63500.0f)) << t;
  }
}

TEST_F(AtmosphereTest, PositionedReadsInterpolateAndRestoreOneLevel) {
  atm.SetAltitude(1250.0f);  // half way between the 1000 m and 1500 m points
  float expected = atm.Get(AtmosphereClass::Pressure, 1250.0f);
  EXPECT_NEAR(atm.GetCurrent(AtmosphereClass::Pressure), expected, 0.05f);
  atm.SetAltitude(9000.0f);
  EXPECT_NEAR(atm.GetCurrent(AtmosphereClass::Density), atm.Get(AtmosphereClass::Density, 9000.0f), 1e-6f);
  atm.RestoreAltitude();
  EXPECT_NEAR(atm.GetCurrent(AtmosphereClass::Pressure), expected, 0.05f);

  struct {
    float altitude, value;
  } ends[] = {{-50.0f, atm.Get(AtmosphereClass::Temperature, 0.0f)},
              {63500.0f, atm.Get(AtmosphereClass::Temperature, 63500.0f)},
              {1e9f, atm.Get(AtmosphereClass::Temperature, 63500.0f)},
              {NAN, atm.Get(AtmosphereClass::Temperature, 0.0f)}};
  for (const auto& e : ends) {
    atm.SetAltitude(e.altitude);
    EXPECT_FLOAT_EQ(atm.GetCurrent(AtmosphereClass::Temperature), e.value) << e.altitude;
  }
}

TEST(Gravity, IsTheAccelerationAlongTheForceVector) {
  AtmosphereClass atm;
  atm.SetGravity(9.80665f, {0.0f, 0.0f, -1.0f});
  EXPECT_FLOAT_EQ(atm.GetGravity(), 9.80665f);
  EXPECT_FLOAT_EQ(atm.GetGravityVector().z, -9.80665f);
  EXPECT_FLOAT_EQ(atm.GetGravityVector().x, 0.0f);
}

}  // namespace
