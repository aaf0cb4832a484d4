// The sample aircraft drawn through the real renderer on llvmpipe, seen from
// above, lit and fogged: an instance with its elevator turned, its canopy
// hidden and a decal on the right wing, beside a second instance further off.
// Pixels are checked where the camera's own projection puts model points.
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ModelTestFixture.h"
#include "RasterizerClass.h"
#include "TestTemp.h"
#include "shell/Switches.h"

using namespace modeltest;

namespace {

using namespace raster;

struct Rgb {
  int r, g, b;
};
int distance(Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

const float kFog[3] = {0.5f, 0.6f, 0.7f};
const Rgb kFogRgb = {127, 153, 178};

class ModelPixelTest : public ModelEngineTest {
 protected:
  std::vector<uint32_t> Grab() {
    std::vector<uint32_t> pixels(size_t(kWidth * kHeight));
    Device* d = static_cast<RasterizerClass*>(g_Renderer.rasterizer)->GetDevice();
    Surface* s = nullptr;
    EXPECT_EQ(kOk, d->CreateOffscreenPlainSurface(kWidth, kHeight, Format::A8R8G8B8, Pool::SystemMem, &s));
    EXPECT_EQ(kOk, d->GetFrontBufferData(s));
    LockedRect rect;
    s->LockRect(&rect, kLockReadOnly);
    for (int y = 0; y < kHeight; ++y)
      memcpy(&pixels[size_t(y * kWidth)], static_cast<uint8_t*>(rect.bits) + y * rect.pitch, size_t(kWidth) * 4);
    s->UnlockRect();
    s->Release();
    return pixels;
  }
  Rgb At(const VectorClass& cameraRelative) const {
    VectorClass s;
    camera->ProjectPoint(&s, &cameraRelative);
    int x = int(std::lround(s.x)), y = int(std::lround(s.z));
    EXPECT_TRUE(x >= 0 && x < kWidth && y >= 0 && y < kHeight) << x << "," << y;
    x = std::clamp(x, 0, kWidth - 1), y = std::clamp(y, 0, kHeight - 1);
    uint32_t p = pixels[size_t(y * kWidth + x)];
    return {int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)};
  }
  void SavePicture(const std::string& path) const {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return;
    fprintf(f, "P6\n%d %d\n255\n", kWidth, kHeight);
    for (uint32_t p : pixels) {
      uint8_t rgb[3] = {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
      fwrite(rgb, 1, 3, f);
    }
    fclose(f);
  }
  // The picture against a stored reference, both as means of 2 x 2 blocks (small files,
  // rasterizer rounding averaged out): at most 1% of the blocks may differ by more than 12
  // in a channel. KESH_UPDATE_MODEL_REFERENCES=1 stores the picture instead (look at it first).
  void ExpectLikeReference(const std::string& name) const {
    const int w = kWidth / 2, h = kHeight / 2;
    std::vector<uint8_t> blocks(size_t(w * h * 3));
    for (int by = 0; by < h; ++by)
      for (int bx = 0; bx < w; ++bx)
        for (int c = 0; c < 3; ++c) {
          int sum = 0;
          for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) sum += int(pixels[size_t((by * 2 + y) * kWidth + bx * 2 + x)] >> (16 - 8 * c) & 255);
          blocks[size_t((by * w + bx) * 3 + c)] = uint8_t((sum + 2) / 4);
        }
    const std::string path = std::string(KESH_MODEL_REFERENCES) + "/" + name + ".ppm";
    const char* update = switchText(KeshSwitch::UpdateModelReferences);
    if (update && std::string(update) == "1") {
      FILE* f = fopen(path.c_str(), "wb");
      ASSERT_TRUE(f) << path;
      fprintf(f, "P6\n%d %d\n255\n", w, h);
      fwrite(blocks.data(), 1, blocks.size(), f);
      fclose(f);
      return;
    }
    FILE* f = fopen(path.c_str(), "rb");
    ASSERT_TRUE(f) << path;
    int rw = 0, rh = 0, depth = 0;
    ASSERT_EQ(3, fscanf(f, "P6 %d %d %d", &rw, &rh, &depth)) << path;
    fgetc(f);
    ASSERT_EQ(w, rw);
    ASSERT_EQ(h, rh);
    std::vector<uint8_t> want(blocks.size());
    ASSERT_EQ(want.size(), fread(want.data(), 1, want.size(), f));
    fclose(f);
    int far = 0;
    for (size_t i = 0; i < blocks.size(); i += 3) {
      int worst = 0;
      for (size_t c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(blocks[i + c]) - int(want[i + c])));
      far += worst > 12;
    }
    EXPECT_LE(far, w * h / 100) << name << ": " << far << " blocks off the reference";
  }
  std::vector<uint32_t> pixels;
};

TEST_F(ModelPixelTest, TheKestrelLitAndFoggedWithATurnedAHiddenNodeAndADecal) {
  Start();
  SetFov(40);
  // Looking straight down: right = x, forward = -z, up on the screen = +y.
  const MatrixClass down = {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}};
  camera->SetOrientation(&down);
  camera->Update();

  modelwriter::ModelDescription d;
  WriteModel(readText(std::string(KESH_DATA_DIR) + "/Objects/Aircraft/Kestrel/Kestrel.model"), d);
  writeText("Kestrel/Kestrel.INI", readText("Kestrel/Kestrel.INI") + "[TextureSet001]\r\nDirectory=Marks\r\n");
  ASSERT_EQ(0, mkdir("Kestrel/Marks", 0755));
  writeText("Kestrel/Marks/Decals.ini",
            "[Decal001]\r\nMeshName=Fuselage\r\nDecalFacing=TOP\r\nFilenameFormat=Roundel\r\n"
            "Position=2.5, -0.4\r\nScale=1\r\n");
  // Light grey skin; the decal red inside a border of the skin's grey.
  writeTga("Kestrel/kestrel.tga", 8, 8, 0xFFC0C0C0, 24);
  {
    std::vector<uint8_t> b(18, 0);
    b[2] = 2, b[12] = 8, b[14] = 8, b[16] = 32, b[17] = 8;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        bool inner = x >= 2 && x < 6 && y >= 2 && y < 6;
        uint32_t c = inner ? 0xFFFF0000 : 0xFFC0C0C0;
        for (int k = 0; k < 4; ++k) b.push_back(uint8_t(c >> (8 * k)));
      }
    writeText("Roundel001.tga", std::string(b.begin(), b.end()));
  }
  int kestrel = renderer.gfxLoadModel("Kestrel", nullptr, 0);
  ASSERT_GE(kestrel, 0);
  const int16_t key[4] = {1, 0, 0, 0};
  ModelClass* near = renderer.gfxCreateModelInstanceEx(kestrel, 0, key);
  ModelClass* far = renderer.gfxCreateModelInstance(kestrel);
  ASSERT_TRUE(near && far);
  near->SetNodeHeading(near->FindNode("Elevator"), float(M_PI / 2));
  near->SetNodeVisible(near->FindNode("Canopy"), 0);

  const VectorClass nearAt(0, 0, -25), farAt(14, 0, -55);
  const MatrixClass level = MatrixClass::Identity();
  LitAndFogged(VectorClass(kFog[0], kFog[1], kFog[2]), 0.35f);
  const LightData sun = Sun(0.3f, 0.2f, -0.93f);  // travelling down

  renderer.gfxBeginScene();
  renderer.gfxClearBackground();
  renderer.gfxClearDepth();
  ASSERT_EQ(1, renderer.AddFrameLight(&sun));
  renderer.gfxApplyLights();
  renderer.gfxBeginRender(1);
  near->RenderAt(&nearAt, &level);
  far->RenderAt(&farAt, &level);
  renderer.gfxEndRender();
  renderer.gfxEndScene();
  renderer.gfxPresent();
  pixels = Grab();
  const char* keep = switchText(KeshSwitch::ModelPicture);
  SavePicture(keep ? keep : testTempPath("kestrel.ppm"));
  ExpectLikeReference("kestrel");

  auto p = [&](const VectorClass& base, float x, float y, float z) { return At(base + VectorClass(x, y, z)); };
  // Outside the aircraft: the fog colour.
  EXPECT_LT(distance(kFogRgb, p(nearAt, 5.5f, 3, 0)), 6);
  EXPECT_LT(distance(kFogRgb, p(nearAt, -2, 4, 0)), 6);
  // The wings and the fuselage are drawn, lit above the ambient level.
  const Rgb leftWing = p(nearAt, -2.5f, -0.4f, 0), body = p(nearAt, 0, 0.5f, 0.6f);
  EXPECT_GT(distance(kFogRgb, leftWing), 60);
  EXPECT_GT(distance(kFogRgb, body), 60);
  EXPECT_NEAR(leftWing.r, leftWing.g, 12) << "grey skin, a little fogged";
  // The decal: red at its centre on the right wing, the skin around it.
  const Rgb roundel = p(nearAt, 2.5f, -0.4f, 0);
  EXPECT_GT(roundel.r, roundel.g + 60) << roundel.r << " " << roundel.g;
  EXPECT_LT(distance(leftWing, p(nearAt, 3.6f, -1.3f, 0)), 30) << "outside the decal";
  // The elevator turned a quarter: its old tip is empty, its new one drawn.
  EXPECT_LT(distance(kFogRgb, p(nearAt, 1.3f, -4.55f, 0)), 6);
  EXPECT_GT(distance(kFogRgb, p(nearAt, -0.35f, -5.4f, 0)), 60);
  // The hidden canopy leaves the fuselage beneath it; the other instance has its canopy.
  EXPECT_LT(distance(body, p(nearAt, 0, 1.2f, 0.6f)), 20);
  const Rgb farBody = p(farAt, 0, 0.5f, 0.6f), farCanopy = p(farAt, 0, 1.2f, 1.0f);
  EXPECT_GT(distance(farBody, farCanopy), 20);
  // Further away, the same surface is nearer the fog colour.
  EXPECT_LT(distance(kFogRgb, farBody), distance(kFogRgb, body));
  EXPECT_GT(distance(kFogRgb, farBody), 10);
  // The far one's elevator keeps its span.
  EXPECT_GT(distance(kFogRgb, p(farAt, 1.3f, -4.55f, 0.1f)), 10);

  renderer.gfxReleaseModelInstance(&near);
  renderer.gfxReleaseModelInstance(&far);
}

}  // namespace

namespace {

// The aircraft's shadow volumes (from its shadow file) over a plane 3 m below,
// the sun slanting towards +x: the right wing's shadow falls on the plane
// beyond the wing tip, where the plane is darker than beside it.
TEST_F(ModelPixelTest, TheKestrelCastsItsShadowOnAPlane) {
  Start(2, 2);
  ASSERT_TRUE(rendererMeshRenderer()->ShadowsAvailable()) << "no stencil buffer";
  SetFov(40);
  const MatrixClass down = {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}};
  camera->SetOrientation(&down);
  camera->Update();
  modelwriter::ModelDescription d;
  WriteModel(readText(std::string(KESH_DATA_DIR) + "/Objects/Aircraft/Kestrel/Kestrel.model"), d);
  writeTga("Kestrel/kestrel.tga", 8, 8, 0xFFC0C0C0, 24);
  int kestrel = renderer.gfxLoadModel("Kestrel", nullptr, 0);
  ASSERT_GE(kestrel, 0);
  ModelClass* aircraft = renderer.gfxCreateModelInstance(kestrel);
  ASSERT_NE(nullptr, Engine(aircraft)->Node(0)->Mesh(0)->shadow) << "the fuselage's shadow mesh";

  MaterialClass white;
  memset(&white, 0, sizeof white);
  white.m_Flags = MAT_LIGHT_ENABLED | MAT_DEPTH_BUFFER_CHECK | MAT_DEPTH_BUFFER_WRITE;
  for (int c = 0; c < 3; ++c) white.m_Ambient[c] = white.m_Diffuse[c] = 1;
  white.m_BlendOp = 1;
  for (MaterialStage& st : white.m_Stages) st.m_TextureId = -1;
  matInitPasses(&white);
  white.m_RendererId = -1;
  MeshClass* plane = renderer.gfxCreateMesh(4, 6, 1);
  MeshData* pd = nullptr;
  plane->GetData(&pd);
  const float corners[4][8] = {{-15, -15, 0, 0, 0, 1, 0, 0},
                               {15, -15, 0, 0, 0, 1, 1, 0},
                               {15, 15, 0, 0, 0, 1, 1, 1},
                               {-15, 15, 0, 0, 0, 1, 0, 1}};
  memcpy(pd->vertices, corners, sizeof corners);
  const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
  memcpy(pd->indices, quad, sizeof quad);
  pd->material = &white;
  plane->UpdateBounds();

  VectorClass ambient(0.2f, 0.2f, 0.2f);
  renderer.gfxSetLightingEnable(1);
  renderer.gfxSetAmbientColor(&ambient);
  renderer.gfxSetFogEnable(0);
  renderer.gfxSetShadowEnable(1);
  renderer.gfxSetShadowDarkness(1);
  const LightData sun = Sun(0.7071f, 0, -0.7071f);

  const VectorClass at(0, 0, -25), planeAt(0, 0, -28);
  const MatrixClass level = MatrixClass::Identity();
  renderer.gfxBeginScene();
  renderer.gfxClearBackground();
  ASSERT_EQ(1, renderer.AddFrameLight(&sun));
  renderer.gfxApplyLights();
  renderer.gfxBeginRender(1);
  renderer.gfxEndRender();
  plane->AddToSceneAt(&planeAt, &level);
  aircraft->AddToSceneWithTransform(&at, &level, 0);
  renderer.gfxClearDepth();
  renderer.gfxRenderScene();
  renderer.gfxClearSceneLists();
  renderer.gfxEndScene();
  renderer.gfxPresent();
  pixels = Grab();
  const char* keep = switchText(KeshSwitch::ModelShadowPicture);
  SavePicture(keep ? keep : testTempPath("kestrel-shadow.ppm"));
  ExpectLikeReference("kestrel-shadow");

  auto onPlane = [&](float x, float y) { return At(planeAt + VectorClass(x, y, 0)); };
  const Rgb lit = onPlane(5.2f, 3.5f), shadowed = onPlane(5.2f, -0.4f), beyond = onPlane(8.5f, -0.4f);
  EXPECT_GT(lit.r, shadowed.r + 40) << lit.r << " " << shadowed.r;
  EXPECT_LT(distance(lit, beyond), 12) << "past the shadow's end";
  renderer.gfxReleaseMesh(&plane);
  renderer.gfxReleaseModelInstance(&aircraft);
}

double secondsSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// The process's CPU time, the rasterizer's threads included: a loaded machine's waits for a core
// do not count, so the costs compared below are the work done.
double cpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// 100 instances of the sample aircraft in one frame; and the cost of making,
// drawing and releasing an instance must not grow with the instances made before it.
TEST_F(ModelPixelTest, HundredsOfInstancesCostTheSameEach) {
  Start();
  modelwriter::ModelDescription d;
  WriteModel(readText(std::string(KESH_DATA_DIR) + "/Objects/Aircraft/Kestrel/Kestrel.model"), d);
  int kestrel = renderer.gfxLoadModel("Kestrel", nullptr, 0);
  ASSERT_GE(kestrel, 0);
  const MatrixClass level = MatrixClass::Identity();
  std::vector<ModelClass*> all;
  // One frame of the first count instances: its CPU time and its wall time.
  struct Took {
    double cpu, wall;
  };
  auto frame = [&](size_t count) {
    const double cpu = cpuSeconds();
    auto t = std::chrono::steady_clock::now();
    renderer.gfxBeginScene();
    renderer.gfxClearBackground();
    renderer.gfxClearDepth();
    for (size_t i = 0; i < count; ++i) {
      VectorClass at(float(int(i % 10)) * 12 - 54, 150 + float(i / 10) * 15, -20);
      all[i]->AddToSceneWithTransform(&at, &level, 0);
    }
    renderer.gfxRenderScene();
    renderer.gfxClearSceneLists();
    renderer.gfxEndScene();
    renderer.gfxPresent();
    return Took{cpuSeconds() - cpu, secondsSince(t)};
  };
  // Per batch of ten: make, draw ten, release one and make it again; best of five, in CPU time.
  struct Cost {
    double make, draw, release;
  };
  auto measure = [&]() {
    Cost best = {1e9, 1e9, 1e9};
    for (int round = 0; round < 5; ++round) {
      double t = cpuSeconds();
      for (int i = 0; i < 10; ++i) all.push_back(renderer.gfxCreateModelInstance(kestrel));
      best.make = std::min(best.make, (cpuSeconds() - t) / 10);
      // The ten newest go first in the frame.
      std::vector<ModelClass*> saved = all;
      std::rotate(all.begin(), all.end() - 10, all.end());
      best.draw = std::min(best.draw, frame(10).cpu / 10);
      all = saved;
      t = cpuSeconds();
      for (int i = 0; i < 10; ++i) {
        ModelClass* last = all.back();
        all.pop_back();
        renderer.gfxReleaseModelInstance(&last);
      }
      best.release = std::min(best.release, (cpuSeconds() - t) / 10);
    }
    return best;
  };
  std::vector<std::pair<size_t, Cost>> costs;
  for (size_t before : {size_t(10), size_t(100), size_t(1000)}) {
    while (all.size() < before) all.push_back(renderer.gfxCreateModelInstance(kestrel));
    costs.push_back({before, measure()});
  }
  for (auto& [before, c] : costs)
    printf("after %4zu instances: make %.1f us, draw %.1f us, release %.1f us of CPU per instance\n", before, c.make * 1e6,
           c.draw * 1e6, c.release * 1e6);
  // Generous against noise: a cost linear in the instances would be 100 times as large.
  EXPECT_LT(costs[2].second.make, 4 * costs[0].second.make + 20e-6);
  EXPECT_LT(costs[2].second.draw, 4 * costs[0].second.draw + 20e-6);
  EXPECT_LT(costs[2].second.release, 4 * costs[0].second.release + 20e-6);

  double best = 1e9;
  for (int i = 0; i < 5; ++i) best = std::min(best, frame(100).wall);
  printf("100 instances of the Kestrel in one frame: %.2f ms (%d primitives)\n", best * 1e3,
         rendererMeshRenderer()->GetPrimitiveTotal());
  RecordProperty("hundred_instance_frame_ms", std::to_string(best * 1e3));
  for (ModelClass* m : all) renderer.gfxReleaseModelInstance(&m);
}

}  // namespace
