// The real Skyworks module, loaded through the DLL manager with the core services
// in this process, reading the sample environment of the run tree.
#include <gtest/gtest.h>

#include <cmath>

#include "DebugCapture.h"
#include "Environment.h"
#include "core/CoreServices.h"
#include "interfaces/env.h"

namespace {

// Drives the loaded module through the ENV pointer it registers, except in the last case, which
// builds an environment object of its own to reach what ENV hides. SetUp goes from core services
// to message capture, directories, library and interface, and TearDown undoes this from the
// interface back. Loading the environment file is left to each case through Load, so the
// missing-file case can begin without one. Date and time go in through SetClock, and the following
// envUpdate works out the sky for that moment.
class EnvironmentModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(1, coreInit(core));
    // The capture must be attached before the library loads, or the module's start message, which
    // the first case looks for, would be missed.
    capture.Attach(core.debug);
    core.files.fmgSetBaseDirectory(KESH_RUN_DIR "/Flight");
    core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
    ASSERT_EQ(1, core.dll.dllLoadLibrary("Skyworks.dll"));
    void* p = nullptr;
    core.interfaces.ifmGetInterface("ENV", &p);
    env = static_cast<ENVInterface*>(p);
    ASSERT_NE(nullptr, env);
  }
  void TearDown() override {
    // The interface is handed back before its library is freed, since env points to something the
    // module supplies. It is still null if SetUp ended before fetching it.
    if (env) {
      void* p = env;
      core.interfaces.ifmReleaseInterface("ENV", &p);
      EXPECT_EQ(1, core.dll.dllFreeLibrary("Skyworks.dll"));
    }
    coreShutdown(core);
  }
  // A failed assertion here marks the test as failed but returns only from this helper, not from
  // the test that called it.
  void Load() { ASSERT_EQ(1, env->envLoadEnvironment("Skyworks.ini")); }
  void SetClock(int y, int mo, int d, int h, int mi) {
    DateClass date;
    date.Set(y, mo, d);
    TimeClass time;
    time.Set(h, mi, 0);
    env->envSetDate(&date);
    env->envSetTime(&time);
  }

  CoreServices core;
  DebugCapture capture;
  ENVInterface* env = nullptr;
};

TEST_F(EnvironmentModuleTest, ReportsStartAndAMissingFile) {
  EXPECT_TRUE(capture.Contains("Skyworks DLL Initialized..."));
  EXPECT_EQ(0, env->envLoadEnvironment("NoSuchSky.ini"));
  EXPECT_TRUE(capture.Contains("...Environment File NoSuchSky.ini not found!"));
}

TEST_F(EnvironmentModuleTest, SampleFileGivesAtmosphereAndGravity) {
  Load();
  EXPECT_FLOAT_EQ(env->envGetAirDensity(0.0f), 1.225f);
  EXPECT_FLOAT_EQ(env->envGetAirTemperature(-100.0f), 288.16f);
  EXPECT_NEAR(env->envGetAirPressure(11000.0f), 22699.9f, 5.0f);  // 1976 standard
  EXPECT_FLOAT_EQ(env->envGetGravity(), 9.80665f);
  VectorClass g{};
  env->envGetGravityVector(&g);
  EXPECT_FLOAT_EQ(g.z, -9.80665f);
  // Two altitudes are set so that the restore has one to go back to: it drops 5000 m and returns
  // to 1000 m, where the current values must match reads by altitude.
  env->envSetAtmosphereAltitude(1000.0f);
  env->envSetAtmosphereAltitude(5000.0f);
  env->envRestoreAtmosphereAltitude();
  EXPECT_FLOAT_EQ(env->envGetCurrentAirDensity(), env->envGetAirDensity(1000.0f));
  EXPECT_FLOAT_EQ(env->envGetCurrentSpeedOfSound(), env->envGetSpeedOfSound(1000.0f));
  EXPECT_FLOAT_EQ(env->envGetCurrentInverseSpeedOfSound() * env->envGetCurrentSpeedOfSound(), 1.0f);
}

TEST_F(EnvironmentModuleTest, TheUpdatePlacesTheSunByDateTimeAndLatitude) {
  Load();
  SetClock(2026, 1, 1, 12, 0);
  env->envUpdate(0.0f);
  VectorClass sun{};
  env->envGetReferenceDirection(&sun);
  // The noon sun is in the south, hence the negative y. The numbers fit latitude 34 and a sun 23.5
  // degrees south of the equator: 90 - 34 - 23.5 = 32.5 degrees up, with cosine 0.843 and sine
  // 0.537.
  EXPECT_NEAR(sun.y, -0.843f, 0.002f);
  EXPECT_NEAR(sun.z, 0.537f, 0.002f);
  EXPECT_GT(env->envGetLightLevel(), 0.99f);  // full day

  SetClock(2026, 1, 1, 0, 0);
  env->envUpdate(0.0f);
  env->envRenderSky(10000.0f);
  env->envGetReferenceDirection(&sun);
  // At midnight the same sun is 34 - 23.5 - 90 = -79.5 degrees high, whose sine is -0.983.
  EXPECT_NEAR(sun.z, -0.983f, 0.002f);
  EXPECT_LT(env->envGetLightLevel(), 0.2f);  // night: at most the moon's share
  EXPECT_EQ(nullptr, env->envGetSunLight());

  env->envSetRotationAngle(-34.0f);  // the southern latitude: high summer sun
  SetClock(2026, 1, 1, 12, 0);
  env->envUpdate(0.0f);
  env->envGetReferenceDirection(&sun);
  EXPECT_NEAR(sun.z, 0.983f, 0.002f);  // 79.5 degrees up

  // Read back with no update in between, so the forced direction is what comes out rather than one
  // computed from the clock.
  VectorClass forced{1.0f, 0.0f, 0.0f};
  env->envSetReferenceDirection(&forced);
  env->envGetReferenceDirection(&sun);
  EXPECT_FLOAT_EQ(sun.x, 1.0f);
}

TEST_F(EnvironmentModuleTest, SecondsCarryAtMostOneDayPerRecomputation) {
  Load();
  SetClock(2026, 12, 31, 23, 0);
  // From 23:00, 25 hours more make 48, which passes two midnights. Just one day reaches the date,
  // turning 31 December 2026 into 1 January 2027, and the hour ends at 0.
  env->envUpdate(25.0f * 3600.0f);
  DateClass date;
  TimeClass time;
  env->envGetDate(&date);
  env->envGetTime(&time);
  EXPECT_EQ(2027, date.m_Year);
  EXPECT_EQ(1, date.m_Month);
  EXPECT_EQ(1, date.m_Day);
  EXPECT_EQ(0, time.m_Hour);
  env->envAddSeconds(86400);  // carried days stay out of the date
  env->envGetDate(&date);
  EXPECT_EQ(1, date.m_Day);
  // Unlike the seconds added above, whole days do move the date: 1 January plus 31 days is 1
  // February.
  env->envAddDays(31);
  env->envGetDate(&date);
  EXPECT_EQ(2, date.m_Month);
  EXPECT_EQ(1, date.m_Day);
}

TEST_F(EnvironmentModuleTest, WeatherDeckAndLineOfSight) {
  Load();
  WeatherParams w{3, 0, 1000.0f, 200.0f, 0.0f, 0.3f};
  env->envSetWeather(&w);
  EXPECT_EQ(0, env->envIsAboveCloudDeck(900.0f));
  EXPECT_EQ(1, env->envIsAboveCloudDeck(1100.0f));
  EXPECT_EQ(1, env->envIsBelowCloudDeck(900.0f));
  PositionClass a{0, 0, 500}, b{0, 0, 1500}, c{0, 0, 1000};
  EXPECT_EQ(0, env->envIsLineOfSightClear(&a, &b));
  EXPECT_EQ(1, env->envIsLineOfSightClear(&c, &b));  // strictly between only

  // The altitude stays at 1000 m and only the cover changes from 3 to 2. Without a deck both side
  // tests answer 1, even at 900 and 1100 m, where the overcast deck would give 0, and the sight
  // line blocked before is clear.
  WeatherParams broken{2, 0, 1000.0f, 200.0f, 0.0f, 0.3f};
  env->envSetWeather(&broken);
  EXPECT_EQ(1, env->envIsAboveCloudDeck(900.0f));
  EXPECT_EQ(1, env->envIsBelowCloudDeck(1100.0f));
  EXPECT_EQ(1, env->envIsLineOfSightClear(&a, &b));
}

TEST_F(EnvironmentModuleTest, WindFromTheCallAndTheContrailAltitude) {
  Load();
  const float pi = 3.14159265f;
  // Angle 0 blows towards +y and a quarter turn towards +x, so x follows the sine of the angle and
  // y the cosine.
  env->envSetWind(0.0f, 10.0f, 0.0f);
  VectorClass v{};
  env->envGetWindVelocity(&v, nullptr);
  EXPECT_NEAR(v.x, 0.0f, 1e-4f);
  EXPECT_NEAR(v.y, 10.0f, 1e-4f);
  env->envSetWind(pi / 2, 10.0f, 0.0f);
  env->envGetWindVelocity(&v, nullptr);
  EXPECT_NEAR(v.x, 10.0f, 1e-4f);
  EXPECT_NEAR(env->envGetWindDirection(), pi / 2, 1e-5f);
  EXPECT_FLOAT_EQ(0.0f, env->envGetContrailAltitude());
  env->envSetContrailAltitude(8500.0f);
  EXPECT_FLOAT_EQ(8500.0f, env->envGetContrailAltitude());
}

// No renderer is loaded here: every drawing operation must pass quietly.
TEST_F(EnvironmentModuleTest, DrawingWithoutARendererDoesNothing) {
  Load();
  WeatherParams w{3, 0, 1500.0f, 200.0f, 0.0f, 0.6f};
  env->envSetWeather(&w);
  env->envUpdate(0.1f);
  env->envRenderSky(40000.0f);
  env->envRenderCloudLayer();
  env->envRenderForeground(1);
  env->envPrepareClouds();
  env->envBeginFrame(1);
  EXPECT_EQ(nullptr, env->envGetSunLight());
  // The capture has run since SetUp, so this also covers messages from loading the module and the
  // file, not just from the drawing calls.
  EXPECT_EQ(0, capture.Count("Failed"));
}

// The environment object itself, for what ENV does not show: the file's sections.
TEST_F(EnvironmentModuleTest, SampleFileReadsEverySectionTheEnvironmentUses) {
  // This object is separate from the one behind env and is started with four null pointers, so
  // only what comes from the file is checked.
  skyworks::EnvironmentClass e;
  e.Start(nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(1, e.envLoadEnvironment("Skyworks.ini"));
  EXPECT_EQ(18u, e.GetStars().GetStars().size());
  const skyworks::StarRecord& sirius = e.GetStars().GetStars()[0];
  EXPECT_FLOAT_EQ(sirius.rightAscension, 101.287f);
  EXPECT_FLOAT_EQ(sirius.magnitude, -1.46f);
  // Classes count along the usual spectral order O, B, A, so A is 2 and the O star below is 0.
  EXPECT_EQ(2, sirius.spectralClass);  // A
  EXPECT_EQ(0, e.GetStars().GetStars()[16].spectralClass);  // O
  EXPECT_FLOAT_EQ(60.0f, e.GetUpdateRate());
  EXPECT_EQ(29, e.GetMoon().m_NumPhases);
  EXPECT_EQ(2000, e.GetMoon().m_NewMoonDate.m_Year);
  EXPECT_EQ(2, e.GetWind().GetChangeCount());
  EXPECT_FLOAT_EQ(100.0f, e.GetLayerEdgeThickness());
  EXPECT_FLOAT_EQ(12000.0f, e.GetSkyLight().GetHighAltColorStart());
  EXPECT_FLOAT_EQ(0.35f, e.GetSkyLight().GetState(skyworks::SkyLightClass::Day).m_SunHeight);
  const skyworks::DrawSettingsClass& draw = e.GetDrawSettings();
  EXPECT_EQ(2u, draw.m_LensFlares.size());
  EXPECT_EQ(3, draw.m_LensFlares[1].m_Fade);
  // Sets are indexed by cover: the file describes clouds for cover 4 and none for cover 0.
  EXPECT_EQ(1, draw.m_CloudSets[4].m_Present);
  EXPECT_EQ(0, draw.m_CloudSets[0].m_Present);
  EXPECT_FLOAT_EQ(1.0f, draw.m_ClassColors[0][2]);
  // Stopped inside the test, while the core services still run; TearDown shuts them down
  // afterwards.
  e.Stop();
}

}  // namespace
