// The sky through the real engine: the Renderer and Skyworks modules loaded through
// the DLL manager draw whole frames on llvmpipe, headless; the screenshots are
// compared with stored references pixel by pixel. KESH_UPDATE_SKY_REFERENCES=1
// writes the references instead (look at them before keeping them).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "CoreAccess.h"
#include "DateClass.h"
#include "TestPicture.h"
#include "TimeClass.h"
#include "core/CoreServices.h"
#include "interfaces/env.h"
#include "interfaces/gfx.h"
#include "interfaces/rnd.h"

namespace {

constexpr int kWidth = 160, kHeight = 120;

std::string tempPath(const std::string& name) {
  return "/tmp/skyworks-" + name + "-" + std::to_string(getpid()) + ".bmp";
}

class SkyRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!driver || std::string(driver) != "offscreen") GTEST_SKIP() << "runs on the offscreen driver";
    ASSERT_EQ(1, coreInit(core));
    started = true;
    core.files.fmgSetBaseDirectory(KESH_RUN_DIR "/Flight");
    core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
    // The engine first: the environment takes GFX when it loads.
    ASSERT_EQ(1, core.dll.dllLoadLibrary("Renderer.dll"));
    ASSERT_EQ(1, core.dll.dllLoadLibrary("Skyworks.dll"));
    gfx = coreGet<GFXInterface>(core, "GFX");
    env = coreGet<ENVInterface>(core, "ENV");
    ASSERT_TRUE(gfx && env);
    GraphicsSettings s = {};
    s.width = kWidth, s.height = kHeight, s.colourDepth = 32, s.depthBuffer = 1, s.depthBufferBits = 24;
    s.maxVertexCount = 8192, s.maxIndexCount = 12288, s.maxTextureCount = 128, s.maxModelType = 8;
    s.maxMeshPerScene = 256, s.maxModelPerScene = 16, s.maxLightPerScene = 8;
    RendererOptions options = {};
    ASSERT_EQ(1, gfx->gfxInitialize(&s, &options));
    gfx->gfxAddTexturePath(KESH_RUN_DIR "/Flight");
    camera = gfx->gfxCreateCamera(CAMERA_PERSPECTIVE);
    ASSERT_TRUE(camera);
    CameraParams* p = nullptr;
    camera->GetParams(&p);
    p->left = p->top = 0;
    p->right = kWidth - 1;
    p->bottom = kHeight - 1;
    p->fov = 90.0f;
    p->aspect = float(kWidth) / float(kHeight);
    p->nearDistance = 1.0f;
    p->farDistance = 120000.0f;
    p->minPixelRadius = 1.0f;
    camera->Update();
    gfx->gfxSetCurrentCamera(camera);
    if (RNDInterface* rnd = coreGet<RNDInterface>(core, "RND")) {
      rnd->rndSetSeed(7);
      coreRelease(core, "RND", &rnd);
    }
    env->envSetHorizonDistance(80000.0f);
    ASSERT_EQ(1, env->envLoadEnvironment("Skyworks.ini"));
  }
  void TearDown() override {
    if (!started) return;
    if (env) {
      env->envUnloadEnvironment();
      coreRelease(core, "ENV", &env);
    }
    if (gfx) {
      gfx->gfxReleaseCamera(&camera);
      gfx->gfxShutdown();
      coreRelease(core, "GFX", &gfx);
    }
    core.dll.dllFreeLibrary("Skyworks.dll");
    core.dll.dllFreeLibrary("Renderer.dll");
    coreShutdown(core);
  }

  void Clock(int y, int mo, int d, int h, int mi) {
    DateClass date;
    date.Set(y, mo, d);
    TimeClass time;
    time.Set(h, mi, 0);
    env->envSetDate(&date);
    env->envSetTime(&time);
  }
  void Look(double z, VectorClass f) {
    f.Normalize();
    VectorClass r{f.y, -f.x, 0.0f};
    r.Normalize();
    VectorClass u{r.y * f.z - r.z * f.y, r.z * f.x - r.x * f.z, r.x * f.y - r.y * f.x};
    MatrixClass m{{r, f, u}};
    PositionClass at{1000.0, 2000.0, z};
    camera->SetPosition(&at);
    camera->SetOrientation(&m);
    camera->Update();
  }
  // One frame in the flight engine's order.
  void Frame() {
    // The flight engine sets both clip distances every frame: a split scene render keeps
    // the near part's far distance in the camera.
    CameraParams* p = nullptr;
    camera->GetParams(&p);
    p->nearDistance = 1.0f;
    p->farDistance = 120000.0f;
    env->envUpdate(0.02f);
    gfx->gfxBeginScene();
    gfx->gfxSetLightingEnable(1);
    gfx->gfxSetFogEnable(1);
    gfx->gfxSetCurrentCamera(camera);
    gfx->gfxClearBackground();
    env->envRenderSky(60000.0f);
    env->envRenderCloudLayer();
    gfx->gfxApplyLights();
    gfx->gfxBeginRender(1);
    env->envRenderForeground(1);
    env->envPrepareClouds();
    gfx->gfxEndRender();
    gfx->gfxClearDepth();
    gfx->gfxRenderScene();
    env->envBeginFrame(1);
    gfx->gfxClearSceneLists();
    gfx->gfxEndScene();
    gfx->gfxPresent();
  }
  // Two frames (the second with every recomputation settled), then the comparison.
  void Compare(const std::string& name) {
    Frame();
    Frame();
    std::string shot = tempPath(name);
    ASSERT_EQ(1, gfx->gfxTakeScreenShot(shot.c_str()));
    std::string reference = std::string(KESH_SKY_REFERENCES) + "/" + name + ".bmp";
    const char* update = std::getenv("KESH_UPDATE_SKY_REFERENCES");
    if (update && std::string(update) == "1") {
      ASSERT_EQ(0, std::rename(shot.c_str(), reference.c_str())) << reference;
      return;
    }
    TestPicture got, want;
    ASSERT_TRUE(testReadPicture(shot, &got)) << shot;
    ASSERT_TRUE(testReadPicture(reference, &want)) << reference;
    ASSERT_EQ(want.width, got.width);
    ASSERT_EQ(want.height, got.height);
    // A channel may differ by a little everywhere (rasterizer rounding); only a
    // few pixels (twinkling stars, sampling at edges) may differ by more.
    int far = 0;
    for (size_t i = 0; i < got.rgb.size(); i += 3) {
      int worst = 0;
      for (size_t c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(got.rgb[i + c]) - int(want.rgb[i + c])));
      if (worst > 12) ++far;
    }
    EXPECT_LE(far, kWidth * kHeight / 100) << name << ": " << far << " pixels off; see " << shot;
    if (!HasFailure()) std::remove(shot.c_str());
  }

  CoreServices core;
  bool started = false;
  GFXInterface* gfx = nullptr;
  ENVInterface* env = nullptr;
  CameraClass* camera = nullptr;
};

TEST_F(SkyRenderTest, NoonWithTheSun) {
  Clock(2000, 1, 1, 12, 0);  // the sun due south, 32.5 degrees up
  Look(1000.0, {0.25f, -0.84f, 0.45f});
  Compare("noon");
}

TEST_F(SkyRenderTest, DuskTowardsTheSettingSun) {
  Clock(2000, 7, 1, 19, 30);
  env->envUpdate(0.0f);
  VectorClass sun;
  env->envGetReferenceDirection(&sun);
  Look(1000.0, {sun.x, sun.y, 0.08f});
  Compare("dusk");
}

TEST_F(SkyRenderTest, NightWithStarsAndTheMoon) {
  // About full moon, high in the south; the moon's place takes the phase one
  // recomputation late, so the clock is set twice.
  Clock(2000, 1, 21, 0, 0);
  env->envUpdate(0.0f);
  Clock(2000, 1, 21, 0, 0);
  Look(1000.0, {0.05f, -0.3f, 0.95f});
  Compare("night");
}

TEST_F(SkyRenderTest, UnderABrokenCloudDeck) {
  Clock(2000, 7, 1, 15, 0);
  WeatherParams w{2, 0, 2500.0f, 300.0f, 0.0f, 0.3f};
  env->envSetWeather(&w);
  Look(1200.0, {0.0f, 1.0f, 0.12f});
  Compare("broken");
}

}  // namespace
