// The environment with the sample file over the recording engine of SkyFakes.h.
#pragma once
#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "Environment.h"
#include "SkyFakes.h"

// Runs an environment on the fakes, loaded from the sample file before each test. A test sets the
// view, clock and weather, calls Frame, then reads the records in gfx. The camera is attached
// before the environment starts, and the environment stops before the core shuts down.
class SkyTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    core.files.fmgSetBaseDirectory(KESH_RUN_DIR "/Flight");
    gfx.camera = &camera;
    env.Start(&gfx, nullptr, nullptr, &rnd);
    ASSERT_EQ(1, env.envLoadEnvironment("Skyworks.ini"));
  }
  void TearDown() override {
    env.Stop();
    CoreTest::TearDown();
  }
  // Rows right, forward, up for a view along f.
  static MatrixClass Look(VectorClass f) {
    f.Normalize();
    VectorClass r{f.y, -f.x, 0.0f};
    // Straight up or down leaves no horizontal part, so x serves as right. Looking up (0, 0, 1)
    // then gives up = (0, -1, 0).
    if (r.Length() < 1e-6f) r = {1, 0, 0};
    r.Normalize();
    VectorClass u{r.y * f.z - r.z * f.y, r.z * f.x - r.x * f.z, r.x * f.y - r.y * f.x};
    return {{r, f, u}};
  }
  void Place(double x, double y, double z, VectorClass forward) {
    camera.position = {x, y, z};
    camera.orientation = Look(forward);
  }
  void Clock(int y, int mo, int d, int h, int mi = 0) {
    DateClass date;
    date.Set(y, mo, d);
    TimeClass time;
    time.Set(h, mi, 0);
    env.envSetDate(&date);
    env.envSetTime(&time);
  }
  void Weather(int cover, float altitude, float thickness = 200.0f, float fog = 0.5f) {
    WeatherParams w{cover, 0, altitude, thickness, 0.0f, fog};
    env.envSetWeather(&w);
  }
  // One frame in the flight engine's order.
  void Frame(float dt = 0.02f, int flares = 1) {
    env.envUpdate(dt);
    env.envRenderSky(40000.0f);
    env.envRenderCloudLayer();
    env.envRenderForeground(flares);
    env.envPrepareClouds();
    env.envBeginFrame(flares);
  }

  skyfake::FakeGfx gfx;
  skyfake::FakeCamera camera;
  skyfake::FakeRnd rnd;
  // Declared last so that it is destroyed first, while the fakes it was started with still exist.
  skyworks::EnvironmentClass env;
};
