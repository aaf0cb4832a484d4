// The sample terrain drawn by the real modules: Renderer, Landscape and Camerarig loaded by
// name through the DLL manager, a frame from the chase view of an aircraft over the sea
// heading for the coast, read back from the screenshot the engine writes (llvmpipe under
// SDL's offscreen driver). Each picture is also converted to PNG; with KESH_PICTURE_DIR set
// the PNGs are kept there for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "CoreAccess.h"
#include "DebugCapture.h"
#include "FlightFakes.h"
#include "LandscapeTestSupport.h"
#include "TestPicture.h"
#include "core/CoreServices.h"
#include "interfaces/gfx.h"
#include "interfaces/ter.h"
#include "interfaces/vmg.h"
#include "shell/Switches.h"

using namespace tertest;

namespace {

constexpr int kWidth = 320, kHeight = 240;
const float kSky[3] = {0.45f, 0.65f, 0.90f};

using Picture = TestPicture;

class LandscapePictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    capture.Attach(core.debug);
    ASSERT_EQ(1, coreInit(core));
    // Over the sea 3 km off the coast, 1500 m up, heading east-north-east for the airfield
    // (11 km ahead) and the hills beyond it.
    plane.position = {14000.0, 15000.0, 1500.0};
    const float e = 0.8814f, n = 0.4723f;
    plane.orientation = {{{n, -e, 0}, {e, n, 0}, {0, 0, 1}}};
    objects.bodies[7] = &plane;
    ASSERT_TRUE(core.interfaces.ifmRegisterInterface("OBJ", static_cast<OBJInterface*>(&objects), nullptr));
    core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
    ASSERT_EQ(1, core.dll.dllLoadLibrary("Renderer.dll"));
    ASSERT_EQ(1, core.dll.dllLoadLibrary("Landscape.dll"));
    ASSERT_EQ(1, core.dll.dllLoadLibrary("Camerarig.dll"));
    gfx = coreGet<GFXInterface>(core, "GFX");
    ter = coreGet<TERInterface>(core, "TER");
    vmg = coreGet<VMGInterface>(core, "VMG");
    ASSERT_TRUE(gfx && ter && vmg);

    // The flight's own mesh limits.
    flight = sampleFlightSettings();
    GraphicsSettings s = {};
    s.width = kWidth, s.height = kHeight, s.colourDepth = 32, s.depthBuffer = 1, s.depthBufferBits = 24;
    s.maxVertexCount = flight.maxVertexCount, s.maxIndexCount = flight.maxIndexCount;
    ASSERT_GT(s.maxIndexCount, 0) << "the sample flight's start-up file";
    s.maxTextureCount = 32, s.maxModelType = 8;
    s.maxMeshPerScene = 64, s.maxModelPerScene = 16, s.maxLightPerScene = 8;
    RendererOptions options = {};
    ASSERT_EQ(1, gfx->gfxInitialize(&s, &options)) << "no OpenGL device";
    started = true;

    ter->terSetDirectory(KESH_RUN_DIR "\\Terrain");
    ter->terStart();
    ASSERT_EQ(1, ter->terSelectTerrain("Harjuranta"));
    TerrainSettings settings{40000, 2, 64, 1, 1, 0, 1, 0};
    ASSERT_EQ(1, ter->terInitTerrainSystem(&settings, nullptr));

    vmg->vmgInitialize(nullptr);
    vmg->vmgSelectObjectView(vmg->vmgFindView("Chase"), 7, 1);
    vmg->vmgUpdate(0.0f);
    camera = gfx->gfxCreateCamera(CAMERA_PERSPECTIVE);
    ASSERT_TRUE(camera);
    CameraParams* p = nullptr;
    camera->GetParams(&p);
    p->left = 0, p->top = 0, p->right = kWidth - 1, p->bottom = kHeight - 1;
    p->fov = vmg->vmgGetFieldOfView(), p->aspect = 4.0f / 3.0f;
    p->nearDistance = 2, p->farDistance = 40000, p->minPixelRadius = 0.5f;
    vmg->vmgGetViewPosition(&eye);
    MatrixClass look;
    vmg->vmgGetViewOrientation(&look);
    camera->SetPosition(&eye);
    camera->SetOrientation(&look);
    camera->Update();
    gfx->gfxSetCurrentCamera(camera);
    VectorClass sky(kSky[0], kSky[1], kSky[2]);
    gfx->gfxSetBackgroundColor(&sky);
  }
  void TearDown() override {
    if (vmg) vmg->vmgShutdown();
    if (ter) ter->terUnloadTerrain();
    if (gfx) {
      gfx->gfxReleaseCamera(&camera);
      if (started) gfx->gfxShutdown();
    }
    if (ter) ter->terUnload();
    coreRelease(core, "VMG", &vmg);
    coreRelease(core, "TER", &ter);
    coreRelease(core, "GFX", &gfx);
    core.dll.dllFreeLibrary("Camerarig.dll");
    core.dll.dllFreeLibrary("Landscape.dll");
    core.dll.dllFreeLibrary("Renderer.dll");
    core.interfaces.ifmUnregisterInterface("OBJ");
    coreShutdown(core);
  }

  // One frame: the clear, then what draw does inside the 3-D render; the screenshot, as a PNG
  // too when ImageMagick is there.
  void Frame(const std::string& name, const std::function<void()>& draw) {
    gfx->gfxBeginScene();
    gfx->gfxClearBackground();
    gfx->gfxBeginRender(1);
    draw();
    gfx->gfxEndRender();
    gfx->gfxEndScene();
    gfx->gfxPresent();
    std::string bmp = dir.File(name + ".bmp");
    ASSERT_EQ(1, gfx->gfxTakeScreenShot(bmp.c_str()));
    ASSERT_TRUE(testReadPicture(bmp, &picture));
    ASSERT_EQ(kWidth, picture.width);
    ASSERT_EQ(kHeight, picture.height);
    const char* keep = switchText(KeshSwitch::PictureDir);
    std::string png = keep && *keep ? std::string(keep) + "/landscape-" + name + ".png" : dir.File(name + ".png");
    std::string command = std::string(KESH_CONVERT) + " " + bmp + " " + png;
    EXPECT_EQ(0, std::system(command.c_str()));
    std::printf("picture: %s\n", png.c_str());
  }

  // The row where the ground's far edge meets the sky straight ahead.
  int HorizonRow() {
    MatrixClass look;
    vmg->vmgGetViewOrientation(&look);
    VectorClass f = look.Forward();
    double level = std::hypot(f.x, f.y);
    PositionClass far{eye.x + f.x / level * 40000, eye.y + f.y / level * 40000,
                      ter->terGetHeight(eye.x + f.x / level * 40000, eye.y + f.y / level * 40000)};
    VectorClass s;
    camera->ProjectWorldPoint(&s, &far);
    return int(std::lround(s.z));
  }

  // Sky above the horizon; below it ground of several colours, with water and land.
  void ExpectSkyOverGround() {
    int horizon = HorizonRow();
    ASSERT_GT(horizon, 20) << "the chase view looks down at the aircraft: the sky shows at the top";
    ASSERT_LT(horizon, kHeight - 60);
    auto isSky = [](const uint8_t* p) {
      for (int c = 0; c < 3; ++c)
        if (std::abs(int(p[c]) - int(std::lround(kSky[c] * 255))) > 3) return false;
      return true;
    };
    int skyAbove = 0, total = 0;
    for (int y = 0; y < horizon - 12; ++y)
      for (int x = 0; x < kWidth; x += 4) skyAbove += isSky(picture.At(x, y)), ++total;
    EXPECT_EQ(total, skyAbove) << "only sky above the hills";
    int skyBelow = 0, water = 0, land = 0;
    std::set<uint32_t> colours;
    for (int y = horizon + 6; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; x += 2) {
        const uint8_t* p = picture.At(x, y);
        skyBelow += isSky(p);
        water += p[2] > p[1] && p[2] > p[0];
        land += p[1] >= p[2] && p[1] >= p[0];
        colours.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
      }
    }
    EXPECT_EQ(0, skyBelow) << "ground everywhere below the horizon row " << horizon;
    EXPECT_GT(water, 500) << "the sea under the aircraft";
    EXPECT_GT(land, 500) << "the land beyond the coast";
    EXPECT_GT(colours.size(), 40u) << "ground lit and coloured, not one flat colour";
  }

  // Where the eye is and where it looks, and how wide, in degrees across.
  void Look(const PositionClass& from, const PositionClass& at, float fov) {
    double f[3] = {at.x - from.x, at.y - from.y, at.z - from.z};
    double length = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    for (double& c : f) c /= length;
    double flat = std::hypot(f[0], f[1]);
    VectorClass forward{float(f[0]), float(f[1]), float(f[2])};
    VectorClass right{float(f[1] / flat), float(-f[0] / flat), 0.0f};
    VectorClass up(right.y * forward.z - right.z * forward.y, right.z * forward.x - right.x * forward.z,
                   right.x * forward.y - right.y * forward.x);
    MatrixClass look;
    look.row[0] = right, look.row[1] = forward, look.row[2] = up;
    eye = from;
    CameraParams* p = nullptr;
    camera->GetParams(&p);
    p->fov = fov;
    camera->SetPosition(&eye);
    camera->SetOrientation(&look);
    camera->Update();
    gfx->gfxSetCurrentCamera(camera);
  }
  bool IsSky(const uint8_t* p) const {
    for (int c = 0; c < 3; ++c)
      if (std::abs(int(p[c]) - int(std::lround(kSky[c] * 255))) > 3) return false;
    return true;
  }

  SampleFlightSettings flight;  // read once the file manager runs
  CoreServices core;
  DebugCapture capture;
  TempDir dir;
  FakeObj objects;
  FakeBody plane;
  GFXInterface* gfx = nullptr;
  TERInterface* ter = nullptr;
  VMGInterface* vmg = nullptr;
  CameraClass* camera = nullptr;
  PositionClass eye;
  Picture picture;
  bool started = false;
};

TEST_F(LandscapePictureTest, TheChaseViewShowsTheCoastUnderTheSky) {
  int fromScene = 0;
  // The flight engine's order: ground queued, water queued after the objects, one scene render.
  Frame("chase", [&] {
    ter->terRender(40000);
    ter->terRenderAfterObjects();
    gfx->gfxRenderScene();
    fromScene = gfx->gfxGetMeshCount();
  });
  EXPECT_GT(fromScene, 0) << "gfxRenderScene drew the queued tiles";
  ExpectSkyOverGround();
}

// Where a tile drawn in detail near the eye meets one drawn thinned, at the sample flight's own
// settings: the two edges part where the ground between every 4th sample lies under the line
// between them, by up to 3 m over these hills. Looked at closely (6 degrees across, from
// 700 m over the edge, 4.1 km away: the eye's tile is in detail, the one beyond is not), from
// either side: no sky shows through the ground anywhere below the skyline.
TEST_F(LandscapePictureTest, WhereTilesOfTwoStepsMeetTheGroundIsClosed) {
  ter->terUnloadTerrain();
  ASSERT_EQ(1, ter->terInitTerrainSystem(&flight.terrain, nullptr));
  CameraParams* p = nullptr;
  camera->GetParams(&p);
  p->farDistance = flight.terrain.horizonDistance;
  // The tiles' edge at y = 48000, where it dips most, between the samples at 41000 and 42000.
  const double x = 41500, edge = 48000;
  double between = (ter->terGetHeight(x - 500, edge) + ter->terGetHeight(x + 500, edge)) / 2;
  double there = ter->terGetHeight(x, edge);
  ASSERT_NEAR(3.0, between - there, 0.1) << "the premise: the ground drawn at every sample dips there";
  struct Case {
    const char* name;
    double fromY;
  };
  for (const Case& c : {Case{"edge-from-the-south", edge - 4100}, Case{"edge-from-the-north", edge + 4100}}) {
    SCOPED_TRACE(c.name);
    Look({x, c.fromY, there + 700}, {x, edge, there}, 6.0f);
    Frame(c.name, [&] {
      ter->terRender(flight.normalFarClip);
      ter->terRenderAfterObjects();
      gfx->gfxRenderScene();
    });
    // Down each column: the sky (if any), then ground to the bottom.
    int holes = 0;
    for (int column = 0; column < kWidth; ++column) {
      int y = 0;
      while (y < kHeight && IsSky(picture.At(column, y))) ++y;
      ASSERT_LT(y, kHeight / 2) << "ground in the lower half of column " << column;
      for (y += 2; y < kHeight; ++y) holes += IsSky(picture.At(column, y));
    }
    EXPECT_EQ(0, holes) << "pixels of sky under the skyline";
  }
}

// The map: the flight's top-down orthographic camera at the aircraft's height, its depth range
// for a 16 km map (far 8000 m, near 800 m), north up. Every pixel shows the ground picture at the
// point below it: 16 km across 320 pixels, 50 m a pixel, centred on the aircraft.
TEST_F(LandscapePictureTest, TheMapCameraShowsTheGroundPictureBelowIt) {
  CameraClass* map = gfx->gfxCreateCamera(CAMERA_ORTHOGRAPHIC);
  ASSERT_TRUE(map);
  CameraParams* p = nullptr;
  map->GetParams(&p);
  p->left = 0, p->top = 0, p->right = kWidth - 1, p->bottom = kHeight - 1;
  p->fov = 90.0f, p->aspect = 4.0f / 3.0f, p->minPixelRadius = 2.0f;
  p->farDistance = 8000.0f, p->nearDistance = 800.0f;
  SceneEnvironment plain{};  // the flight's map camera: no lighting, no fog, black background
  p->environment = &plain;
  MatrixClass down;
  down.row[0] = {1, 0, 0};
  down.row[1] = {0, 0, -1};
  down.row[2] = {0, 1, 0};
  map->SetPosition(&plane.position);
  map->SetOrientation(&down);
  map->Update();
  gfx->gfxSetCurrentCamera(map);
  Frame("map", [&] { ter->terRenderAlternate(); });
  gfx->gfxSetCurrentCamera(camera);
  p->environment = nullptr;
  gfx->gfxReleaseCamera(&map);

  Picture ground;
  ASSERT_TRUE(testReadPicture(KESH_RUN_DIR "/Terrain/Harjuranta/Harjuranta.BMP", &ground));
  int points = 0, off = 0, green = 0;
  for (int y = 4; y < kHeight; y += 8)
    for (int x = 4; x < kWidth; x += 8, ++points) {
      double wx = plane.position.x + (x + 0.5 - kWidth / 2.0) * 50, wy = plane.position.y - (y + 0.5 - kHeight / 2.0) * 50;
      int u = std::clamp(int(wx / 64000 * ground.width), 0, ground.width - 1);
      int v = std::clamp(int((1 - wy / 64000) * ground.height), 0, ground.height - 1);
      const uint8_t* want = ground.At(u, v);
      const uint8_t* got = picture.At(x, y);
      int worst = 0;
      for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(want[c]) - int(got[c])));
      off += worst > 24;
      green += got[1] > got[0] + 10 && got[1] > got[2] + 10;
    }
  EXPECT_LT(off, points / 50) << off << " of " << points << " points differ from the ground picture";
  EXPECT_GT(green, points / 4) << "the fields east of the coast";
  EXPECT_GT(points - green, points / 4) << "the seabed west of it";
}

}  // namespace
