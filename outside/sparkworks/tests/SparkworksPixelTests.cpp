// An explosion and smoke from the shipped particle file, drawn through the real Renderer
// module on llvmpipe and read back from its screenshot: every changed pixel lies inside a
// particle's quad as the engine's own camera projects it, and every particle shows.
// KESH_PTS_SHOT=<file.png> keeps the picture (ImageMagick's convert) for a look.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "CoreAccess.h"
#include "Sparkworks.h"
#include "TestPicture.h"
#include "TestTemp.h"
#include "interfaces/gfx.h"
#include "shell/Switches.h"

namespace {

constexpr int kWidth = 160, kHeight = 120;

VectorClass crossOf(const VectorClass& a, const VectorClass& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

struct Box {
  float left, top, right, bottom;
  float cx, cy;
  int effect;
};

// The real Renderer on the offscreen driver, a camera looking north-east and a little down
// from 800 m, and the shipped particle file.
class SparkworksPixels : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* driver = getenv("SDL_VIDEODRIVER");
    if (!driver || std::string(driver) != "offscreen") GTEST_SKIP() << "runs on the offscreen driver";
    ASSERT_EQ(1, coreInit(core));
    started = true;
    core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
    ASSERT_EQ(1, core.dll.dllLoadLibrary("Renderer.dll"));
    gfx = coreGet<GFXInterface>(core, "GFX");
    ASSERT_TRUE(gfx);
    GraphicsSettings s = {};
    s.width = kWidth, s.height = kHeight, s.colourDepth = 32, s.depthBuffer = 1, s.depthBufferBits = 24;
    s.maxVertexCount = 256, s.maxIndexCount = 768, s.maxTextureCount = 32, s.maxModelType = 8;
    s.maxMeshPerScene = 16, s.maxModelPerScene = 16, s.maxLightPerScene = 8;
    RendererOptions options = {};
    ASSERT_EQ(1, gfx->gfxInitialize(&s, &options)) << "no OpenGL device";
    gfx->gfxSetBackgroundColor(&sky);

    view.row[1] = {std::cos(pitch) * std::sin(heading), std::cos(pitch) * std::cos(heading), std::sin(pitch)};
    view.row[0] = crossOf(view.row[1], VectorClass{0, 0, 1});
    view.row[0].Normalize();
    view.row[2] = crossOf(view.row[0], view.row[1]);
    cam = gfx->gfxCreateCamera(CAMERA_PERSPECTIVE);
    ASSERT_TRUE(cam);
    cam->GetParams(&params);
    params->right = kWidth - 1, params->bottom = kHeight - 1, params->fov = 60, params->aspect = float(kWidth) / kHeight;
    params->nearDistance = 1, params->farDistance = 5000, params->minPixelRadius = 1;
    cam->SetPosition(&eye);
    cam->SetOrientation(&view);
    gfx->gfxSetCurrentCamera(cam);

    pts.SetServices(gfx);
    pts.ptsLoadSparkworksData(KESH_RUN_DIR "/Flight/Sparkworks.ini", 3);
    explosion = pts.ptsGetEffectId("Explosion"), smoke = pts.ptsGetEffectId("Smoke");
    ASSERT_GE(explosion, 0);
    ASSERT_GE(smoke, 0);
    pts.ptsSetViewPosition(&eye);
    pts.ptsSetViewOrientation(&view);
  }
  void TearDown() override {
    if (!started) return;
    pts.Release();
    pts.SetServices(nullptr);
    if (gfx) {
      if (cam) gfx->gfxReleaseCamera(&cam);
      gfx->gfxShutdown();
      coreRelease(core, "GFX", &gfx);
      EXPECT_EQ(1, core.dll.dllFreeLibrary("Renderer.dll"));
    }
    coreShutdown(core);
  }
  ParticleEffectParams Placed(float ahead, float right, float up) const {
    ParticleEffectParams p = {};
    VectorClass d = view.row[1] * ahead + view.row[0] * right + view.row[2] * up;
    p.position[0] = eye.x + d.x, p.position[1] = eye.y + d.y, p.position[2] = eye.z + d.z;
    p.size = 1;
    return p;
  }
  // Where the engine's camera puts a particle's centre on the screen.
  void Project(const SparkworksClass::Particle& q, float* x, float* y) {
    VectorClass c{float(q.position[0] - eye.x), float(q.position[1] - eye.y), float(q.position[2] - eye.z)};
    VectorClass sp;
    cam->ProjectPoint(&sp, &c);
    *x = sp.x, *y = sp.z;
  }

  bool started = false;
  CoreServices core;
  GFXInterface* gfx = nullptr;
  CameraClass* cam = nullptr;
  CameraParams* params = nullptr;
  const VectorClass sky{0.3f, 0.5f, 0.85f};
  const PositionClass eye{5000, 3000, 800};
  const float pitch = -0.17f, heading = 0.785f;
  MatrixClass view;
  SparkworksClass& pts = g_Sparkworks;
  int explosion = -1, smoke = -1;
};

TEST_F(SparkworksPixels, AnExplosionAndSmokeLandWhereTheCameraProjectsThem) {
  for (int id = 0; id < pts.GetEffectCount(); ++id)
    EXPECT_GE(pts.GetTextureId(id), 0) << "the generated texture of " << pts.GetEffect(id)->name;
  auto placed = [&](float ahead, float right, float up) { return Placed(ahead, right, up); };
  ParticleEffectParams boomAt = placed(110, -14, 0), smokeAt = placed(70, 12, -4);
  int boom = -1, trail = -1;
  pts.ptsCreateEffect(&boom, explosion, &boomAt, 0.0f);
  for (int i = 0; i < 6; ++i) {
    pts.ptsCreateEffect(&trail, smoke, &smokeAt, 0.0f);
    pts.ptsUpdate(0.1f);
  }
  ASSERT_GT(pts.CountParticles(trail), 3);
  ASSERT_EQ(48, pts.CountParticles(boom));

  // Queued into the scene (tested against the updated camera's view), drawn with it.
  gfx->gfxBeginScene();
  gfx->gfxClearBackground();
  cam->Update();
  pts.ptsRender();
  gfx->gfxClearDepth();
  gfx->gfxRenderScene();
  gfx->gfxClearSceneLists();
  gfx->gfxEndScene();
  gfx->gfxPresent();
  const std::string shot = testTempPath("sparkworks-pixels.bmp");
  ASSERT_EQ(1, gfx->gfxTakeScreenShot(shot.c_str()));

  // Each particle's quad as the engine's camera projects its corners.
  std::vector<Box> boxes;
  for (const SparkworksClass::Particle& q : pts.GetParticles()) {
    VectorClass c{float(q.position[0] - eye.x), float(q.position[1] - eye.y), float(q.position[2] - eye.z)};
    float half = 0.5f * (q.size + q.growth * q.age);
    Box b{1e9f, 1e9f, -1e9f, -1e9f, 0, 0, q.effect};
    for (int k = 0; k < 4; ++k) {
      VectorClass corner = c + view.row[0] * (k & 1 ? half : -half) + view.row[2] * (k & 2 ? half : -half);
      VectorClass sp;
      cam->ProjectPoint(&sp, &corner);
      b.left = std::min(b.left, sp.x), b.right = std::max(b.right, sp.x);
      b.top = std::min(b.top, sp.z), b.bottom = std::max(b.bottom, sp.z);
    }
    VectorClass centre;
    cam->ProjectPoint(&centre, &c);
    b.cx = centre.x, b.cy = centre.z;
    boxes.push_back(b);
  }

  TestPicture pic = testReadPicture(shot);
  ASSERT_EQ(kWidth, pic.width);
  ASSERT_EQ(kHeight, pic.height);
  const int bg[3] = {int(std::lround(sky.x * 255)), int(std::lround(sky.y * 255)), int(std::lround(sky.z * 255))};
  auto change = [&](int x, int y) {
    const uint8_t* p = pic.At(x, y);
    return std::abs(p[0] - bg[0]) + std::abs(p[1] - bg[1]) + std::abs(p[2] - bg[2]);
  };
  EXPECT_LE(change(0, 0), 3) << "the corner shows the sky";

  // No changed pixel outside every projected quad (one pixel of slack for the edges).
  int changed = 0, stray = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      if (change(x, y) <= 6) continue;
      ++changed;
      bool inside = std::any_of(boxes.begin(), boxes.end(), [&](const Box& b) {
        return x + 0.5f >= b.left - 1 && x + 0.5f <= b.right + 1 && y + 0.5f >= b.top - 1 && y + 0.5f <= b.bottom + 1;
      });
      if (!inside && ++stray <= 5) ADD_FAILURE() << "pixel " << x << "," << y << " changed outside every particle";
    }
  EXPECT_EQ(0, stray);
  EXPECT_GT(changed, 100);
  // Every particle shows at its projected centre; the explosion warm, the smoke grey.
  for (const Box& b : boxes) {
    int x = int(b.cx), y = int(b.cy);
    ASSERT_TRUE(x >= 0 && x < kWidth && y >= 0 && y < kHeight) << x << "," << y;
    EXPECT_GT(change(x, y), 20) << "particle of effect " << b.effect << " at " << x << "," << y;
    const uint8_t* p = pic.At(x, y);
    if (b.effect == explosion) {
      EXPECT_GT(p[0], p[2]) << "fire is warm at " << x << "," << y;
    } else {
      EXPECT_LT(p[2] - p[0], bg[2] - bg[0] - 20) << "smoke greys the sky at " << x << "," << y;
    }
  }

  // ImageMagick reads the same colour at the explosion's first particle: the file is a sound BMP.
  const Box& b = boxes.front();
  std::string out = shot + ".txt";
  std::string cmd = std::string(KESH_CONVERT) + " " + shot + " -format '%[fx:int(255*p{" +
                    std::to_string(int(b.cx)) + "," + std::to_string(int(b.cy)) + "}.r+0.5)]' info: > " + out;
  ASSERT_EQ(0, std::system(cmd.c_str()));
  FILE* f = std::fopen(out.c_str(), "r");
  int red = -1;
  ASSERT_TRUE(f && std::fscanf(f, "%d", &red) == 1);
  std::fclose(f);
  std::remove(out.c_str());
  EXPECT_NEAR(pic.At(int(b.cx), int(b.cy))[0], red, 1);
  if (const char* keep = switchText(KeshSwitch::PtsShot); keep && *keep) {
    EXPECT_EQ(0, std::system((std::string(KESH_CONVERT) + " " + shot + " " + keep).c_str()));
  }
  std::remove(shot.c_str());
}

// Two frames in the flight's order of passes: the particles go in before the sky, which is
// drawn at once over everything (here an opaque green wall 3 km out), and before the scene's
// queued meshes; then the cockpit's pass (0.01 to 10 m) and the 2-D layer. The explosion and
// the smoke still show in front of the sky.
TEST_F(SparkworksPixels, InTheFlightsPassesTheParticlesShowInFrontOfTheSky) {
  int boom = -1, trail = -1;
  ParticleEffectParams boomAt = Placed(110, -14, 0), smokeAt = Placed(70, 12, -4);
  pts.ptsCreateEffect(&boom, explosion, &boomAt, 0.0f);
  const float wall[3] = {0.1f, 0.8f, 0.1f};
  for (int frame = 0; frame < 2; ++frame) {
    for (int i = 0; i < 3; ++i) {
      pts.ptsCreateEffect(&trail, smoke, &smokeAt, 0.0f);
      pts.ptsUpdate(0.1f);
    }
    gfx->gfxBeginScene();
    gfx->gfxClearBackground();
    params->nearDistance = 1, params->farDistance = 5000;
    cam->Update();
    pts.ptsRender();
    gfx->gfxBeginRender(1);
    gfx->gfxBeginPrimitives(0);
    gfx->gfxSetPrimitive3D(1);
    gfx->gfxSetPrimitiveMaterial(nullptr);
    ColorVertex quad[4];
    const float corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int k = 0; k < 4; ++k) {
      VectorClass v = view.row[1] * 3000 + view.row[0] * (corner[k][0] * 4000) + view.row[2] * (corner[k][1] * 4000);
      quad[k] = {{v.x, v.y, v.z}, {wall[0], wall[1], wall[2], 1}, {0, 0}};
    }
    gfx->gfxAddQuads(1, quad);
    gfx->gfxFlushPrimitives();
    gfx->gfxSetPrimitive3D(0);
    gfx->gfxEndRender();
    gfx->gfxClearDepth();
    gfx->gfxRenderScene();
    params->nearDistance = 0.01f, params->farDistance = 10;
    gfx->gfxBeginRender(0);
    gfx->gfxClearDepth();
    gfx->gfxEndRender();
    gfx->gfxBeginRender(1);
    gfx->gfxClearDepth();
    gfx->gfxEndRender();
    gfx->gfxClearLights();
    gfx->gfxClearSceneLists();
    gfx->gfxEndScene();
    gfx->gfxPresent();
  }
  const std::string shot = testTempPath("sparkworks-passes.bmp");
  ASSERT_EQ(1, gfx->gfxTakeScreenShot(shot.c_str()));
  params->nearDistance = 1, params->farDistance = 5000;
  cam->Update();
  TestPicture pic = testReadPicture(shot);
  std::remove(shot.c_str());
  ASSERT_EQ(kWidth, pic.width);
  auto onWall = [&](int x, int y) {
    const uint8_t* p = pic.At(x, y);
    return std::abs(p[0] - int(wall[0] * 255)) + std::abs(p[1] - int(wall[1] * 255)) + std::abs(p[2] - int(wall[2] * 255)) <= 6;
  };
  ASSERT_TRUE(onWall(0, 0)) << "the sky's stand-in covers the screen";
  int shown[2] = {0, 0}, total[2] = {0, 0};
  for (const SparkworksClass::Particle& q : pts.GetParticles()) {
    float x = 0, y = 0;
    Project(q, &x, &y);
    if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) continue;
    int k = q.effect == explosion ? 0 : 1;
    ++total[k];
    shown[k] += !onWall(int(x), int(y));
  }
  ASSERT_GT(total[0], 40);
  ASSERT_GT(total[1], 3);
  EXPECT_EQ(total[0], shown[0]) << "explosion particles over the sky";
  EXPECT_EQ(total[1], shown[1]) << "smoke particles over the sky";
}

}  // namespace
