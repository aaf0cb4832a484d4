// Camera data and the radar detection arithmetic on small stand-in targets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "IniFile.h"
#include "ObjectWorld.h"
#include "SensorRoutines.h"
#include "TestTargets.h"
#include "core/CoreServices.h"

namespace {

// Starts and stops the core around each test and gives the world two distinct class flags, 0x10
// for air and 0x20 for ground. A fake target counts as one or the other by carrying the same bit.
class SensorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(1, coreInit(core));
    g_ObjWorld = {};
    g_ObjWorld.flags.air = 0x10;
    g_ObjWorld.flags.ground = 0x20;
  }
  void TearDown() override {
    g_ObjWorld = {};
    coreShutdown(core);
  }
  CoreServices core;
};

TEST_F(SensorTest, CameraDataReadsEveryKey) {
  IniFileClass ini("memory.ini", 0, 1, 8192);
  ini.SetString("Cam", "CameraFOV", "30");
  ini.SetString("Cam", "CameraPosition", "1, 2.5, -3");
  // The text gives heading first and pitch second, while the stored vector has pitch in x and
  // heading in y.
  ini.SetString("Cam", "CameraAngles", "90, 10, 0");
  ini.SetString("Cam", "SightTexture", "sight.tga");
  ini.SetString("Cam", "DualFOV", "TRUE");
  ini.SetString("Cam", "SearchFOV", "60");
  ini.SetString("Cam", "SearchTexture", "wide.tga");
  ini.SetString("Cam", "IRImage", "TRUE");
  ini.SetString("Cam", "SeekerGimbleLimit", "45");
  ini.SetString("Cam", "MaxSeekerRange", "20000");
  ini.SetString("Cam", "SeekerTrackRate", "12");
  ini.SetString("Cam", "TrackingGateType", "3");
  ini.SetString("Cam", "GimbleAngleDisplayType", "2");
  ini.SetString("Cam", "ShowTargetID", "TRUE");
  CameraDataClass cam;
  EXPECT_EQ(1, snsReadCameraData(ini, "Cam", &cam));
  EXPECT_EQ(CAMERA_GATE_TYPE_3 | CAMERA_GIMBAL_DISPLAY_2 | CAMERA_IR_IMAGE | CAMERA_DUAL_FOV | CAMERA_SHOW_TARGET_ID,
            cam.flags);
  EXPECT_FLOAT_EQ(30.0f, cam.fieldOfView);
  EXPECT_FLOAT_EQ(60.0f, cam.searchFieldOfView);
  EXPECT_FLOAT_EQ(2.5f, cam.position.y);
  EXPECT_NEAR(10.0 * M_PI / 180, cam.angles.x, 1e-6);  // pitch
  EXPECT_NEAR(M_PI / 2, cam.angles.y, 1e-6);           // heading
  EXPECT_STREQ("sight.tga", cam.sightTexture);
  EXPECT_STREQ("wide.tga", cam.searchTexture);
  EXPECT_FLOAT_EQ(20000.0f, cam.maxSeekerRange);
  EXPECT_FLOAT_EQ(12.0f, cam.seekerTrackRate);

  // Without DualFOV the wide view is not read even when its keys are there.
  ini.SetString("Cam", "DualFOV", "FALSE");
  ini.SetString("Cam", "ShowTargetID", "FALSE");
  // Type 4 sets no gate flag, so the gate bits vanish from the expected flags.
  ini.SetString("Cam", "TrackingGateType", "4");
  // Filling the record with 0x55 exposes any field the reader fails to write, including the
  // reserved bytes checked at the end.
  std::memset(&cam, 0x55, sizeof cam);
  EXPECT_EQ(0, snsReadCameraData(ini, "Cam", &cam));
  EXPECT_EQ(CAMERA_GIMBAL_DISPLAY_2 | CAMERA_IR_IMAGE, cam.flags);
  EXPECT_EQ(0.0f, cam.searchFieldOfView);
  EXPECT_STREQ("", cam.searchTexture);
  for (uint8_t b : cam.reserved) ASSERT_EQ(0, b);
}

TEST_F(SensorTest, PowerAndReturnSignal) {
  // A radar rated for strength S at R returns 0.25 (0.5 + 0.005 S) x cross-section there.
  float p = radarPowerFromRange(10000.0f, 50.0f);
  // The power carries the fourth power of the range: 0.25 x 0.75 x 10000^4 = 1.875e15. At that
  // size neighbouring floats are over 1e8 apart, hence the wide tolerance.
  EXPECT_NEAR(0.25 * 0.75 * 1e16, p, 1e9);
  // The first argument is the squared range, 1e8 for 10000. It is squared again in the division,
  // which leaves 0.1875 x 4 = 0.75.
  EXPECT_NEAR(0.25f * 0.75f * 4.0f, radarReturnSignal(1e8f, 4.0f, p), 1e-3f);
  // A cross-section of 10 counts as 6 here, 20 x 6 = 120, whereas the 4 above counts in full.
  EXPECT_FLOAT_EQ(120.0f, radarReturnSignal(0.5f, 10.0f, 20.0f));  // no division at 1 or less
  EXPECT_FLOAT_EQ(20.0f, radarReturnSignal(1.0f, 1.0f, 20.0f));
  EXPECT_FLOAT_EQ(0.0f, radarReturnSignal(4.0f, -1.0f, 20.0f));
}

// With 1000 as the clutter height, an air target's signal is zero up to 1000 and grows linearly to
// full at 3000: at 2500 it is 10 x 1500 / 2000 = 7.5. Ground targets keep theirs at every height.
TEST_F(SensorTest, GroundClutterHidesLowAirTargets) {
  FakeTargetObject air, ground;
  air.SetFlags(0x10);
  ground.SetFlags(0x20);
  struct Case {
    float height, air, ground;
  } cases[] = {{500, 0, 10}, {999, 0, 10}, {1000, 0, 10}, {2000, 5, 10}, {2500, 7.5f, 10}, {3000, 10, 10}, {9000, 10, 10}};
  for (const Case& c : cases) {
    air.height = ground.height = c.height;
    EXPECT_NEAR(c.air, radarApplyGroundClutter(10.0f, 1000.0f, &air), 1e-4f) << c.height;
    EXPECT_FLOAT_EQ(c.ground, radarApplyGroundClutter(10.0f, 1000.0f, &ground)) << c.height;
  }
  air.height = 0.0f;
  EXPECT_FLOAT_EQ(-2.0f, radarApplyGroundClutter(-2.0f, 1000.0f, &air)) << "no signal comes back as it came";
}

TEST_F(SensorTest, JammingSubtractsTheStrengthAgainstTheObserver) {
  FakeTargetObject target, observer;
  target.jammingStrength = 30.0f;
  EXPECT_FLOAT_EQ(20.0f, radarApplyJamming(20.0f, &observer, &target)) << "jammer off";
  target.jamming = 1;
  // 20 - 30 = -10: the result is not clamped at zero. A signal that is already zero stays zero,
  // with nothing subtracted.
  EXPECT_FLOAT_EQ(-10.0f, radarApplyJamming(20.0f, &observer, &target));
  EXPECT_EQ(&observer, target.lastObserver);
  EXPECT_FLOAT_EQ(0.0f, radarApplyJamming(0.0f, &observer, &target));
  EXPECT_FLOAT_EQ(20.0f, radarApplyJamming(20.0f, &observer, nullptr));
}

TEST_F(SensorTest, LookDownAgainstTheGround) {
  FakeTargetObject t;
  struct Case {
    VectorClass d;
    float height;
    int hasInfo, expected;
  } cases[] = {
      {{300, 0, -100}, 5000, 1, 1},    // 18 degrees down: steeper than 15
      {{1000, 0, -100}, 5000, 1, 0},   // shallow and high
      {{1000, 0, -100}, 500, 1, 1},    // shallow but low over the ground
      {{300, 0, 100}, 500, 1, 0},      // above the radar
      {{300, 0, 0}, 500, 1, 0},
      {{300, 0, -100}, 500, 0, 0},     // no info interface
  };
  for (const Case& c : cases) {
    t.height = c.height;
    t.hasInfo = c.hasInfo;
    // The function takes the squared length of the offset, so it has to be computed from the same
    // vector.
    float r2 = c.d.Dot(c.d);
    EXPECT_EQ(c.expected, radarIsLookDown(&t, &c.d, r2)) << c.d.x << " " << c.d.z << " " << c.height;
  }
  VectorClass d{0, 0, -1};
  EXPECT_EQ(0, radarIsLookDown(nullptr, &d, 1.0f));
}

// The speed tested is the velocity projected on the unit line of sight: 100 x 0.6 = 60 passes 50
// but not 60.5. For the crossing target, 80 x 0.6 - 60 x 0.8 = 0.
TEST_F(SensorTest, DopplerGateOnTheRadialSpeed) {
  FakeTargetObject t;
  VectorClass n{0.6f, 0.8f, 0.0f};
  t.velocity = {100, 0, 0};  // 60 along the line of sight
  EXPECT_EQ(1, radarPassesDopplerGate(&t, &n, 50.0f));
  EXPECT_EQ(0, radarPassesDopplerGate(&t, &n, 60.5f));
  t.velocity = {-100, 0, 0};
  EXPECT_EQ(1, radarPassesDopplerGate(&t, &n, 50.0f)) << "closing or opening alike";
  t.velocity = {80, -60, 0};  // across the beam
  EXPECT_EQ(0, radarPassesDopplerGate(&t, &n, 1.0f));
  // Without motion data even a gate of -1 fails, though any speed would exceed it.
  t.hasMotion = 0;
  EXPECT_EQ(0, radarPassesDopplerGate(&t, &n, -1.0f));
}

}  // namespace
