// Shared by the model engine tests: the running engine on llvmpipe, a camera,
// and models written by the model writer from text descriptions into a fresh
// folder that is the working directory while the test runs.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CameraClass.h"
#include "DebugCapture.h"
#include "ModelDescription.h"
#include "ModelInstance.h"
#include "ModelList.h"
#include "RendererClass.h"
#include "TestTemp.h"
#include "core/CoreServices.h"

namespace modeltest {

// A path that can't be opened gives an empty string, not an error. Binary mode keeps the CR LF
// line ends of the INI files as they are.
inline std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces the whole file. To append, callers pass readText of the same path plus the new text;
// this works because the argument is read before the file is opened here.
inline void writeText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// An uncompressed TGA of one colour (0xAARRGGBB), 32 or 24 bits.
inline void writeTga(const std::string& path, int w, int h, uint32_t argb, int bits = 32) {
  std::vector<uint8_t> b(18, 0);
  b[2] = 2;
  b[12] = uint8_t(w), b[13] = uint8_t(w >> 8), b[14] = uint8_t(h), b[15] = uint8_t(h >> 8);
  b[16] = uint8_t(bits), b[17] = bits == 32 ? 8 : 0;
  // Pixels go out low byte first, so blue, green, red, then alpha at 32 bits: 0xFFFF0000 becomes
  // 00 00 FF FF. At 24 bits the loop stops after red and alpha is dropped.
  for (int i = 0; i < w * h; ++i)
    for (int k = 0; k < bits / 8; ++k) b.push_back(uint8_t(argb >> (8 * k)));
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// SetUp brings up only the core services and the folder; the renderer waits for Start, so a test
// can pick its own detail levels and limits. Camera, lighting and loading calls need Start first.
class ModelEngineTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 160, kHeight = 120;

  void SetUp() override {
    ASSERT_EQ(1, coreInit(core));
    capture.Attach(core.debug);
    char here[4096];
    ASSERT_NE(nullptr, getcwd(here, sizeof here));
    saved = here;
    // mkdtemp writes the final name over the X's, so it needs a writable, null-terminated copy of
    // the pattern.
    std::string pattern = testTempPath("modelengine-XXXXXX");
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back(0);
    ASSERT_NE(nullptr, mkdtemp(path.data()));
    root = path.data();
    ASSERT_EQ(0, chdir(root.c_str()));
  }
  // Undoes the setup in reverse: camera, renderer, working directory, core. The renderer part is
  // skipped when Start was not called or gfxInitialize failed, since started is then still false.
  void TearDown() override {
    if (started) {
      if (camera) renderer.gfxReleaseCamera(&camera);
      renderer.gfxShutdown();
    }
    EXPECT_EQ(0, chdir(saved.c_str()));
    coreShutdown(core);
  }

  void Start(int objectDetail = 2, int shadowDetail = 0, int maxModels = 16, int maxModelsPerScene = 2048) {
    rendererSetRasterizerFactory(nullptr);
    GraphicsSettings s = {};
    s.width = kWidth, s.height = kHeight, s.colourDepth = 32, s.depthBuffer = 1, s.depthBufferBits = 24;
    s.maxVertexCount = 4096, s.maxIndexCount = 8192, s.maxTextureCount = 32;
    s.maxModelType = maxModels, s.maxMeshPerScene = 64, s.maxModelPerScene = maxModelsPerScene;
    s.maxLightPerScene = 4;
    RendererOptions options = {};
    options.objectDetail = objectDetail;
    options.shadowDetail = shadowDetail;
    ASSERT_EQ(1, renderer.gfxInitialize(&s, &options)) << "no OpenGL device";
    started = true;
    camera = renderer.gfxCreateCamera(CAMERA_PERSPECTIVE);
    // SetFov writes through camera, so it can only run once the camera exists.
    SetFov(45);
    renderer.gfxSetCurrentCamera(camera);
  }
  // Lighting on with a grey ambient, and fog from 10 to 80 m in the colour.
  void LitAndFogged(const VectorClass& fog, float ambient) {
    VectorClass grey(ambient, ambient, ambient), colour = fog;
    renderer.gfxSetLightingEnable(1);
    renderer.gfxSetAmbientColor(&grey);
    // The background takes the fog colour too, so pixels that no model covers can be compared with
    // it.
    renderer.gfxSetBackgroundColor(&colour);
    renderer.gfxSetFogEnable(1);
    renderer.gfxSetFogColor(&colour);
    renderer.gfxSetFogRange(10, 80);
  }
  // A white sun travelling along the direction.
  static LightData Sun(float x, float y, float z) {
    LightData sun = {};
    sun.type = LIGHT_DIRECTIONAL;
    sun.diffuse[0] = sun.diffuse[1] = sun.diffuse[2] = 1;
    sun.direction[0] = x, sun.direction[1] = y, sun.direction[2] = z;
    return sun;
  }
  // Fills in the whole view, not just the angle. right and bottom are the last pixel, 159 and 119,
  // while the aspect uses the full size, 160 / 120 = 1.33.
  void SetFov(float fov) {
    CameraParams* p = nullptr;
    camera->GetParams(&p);
    p->right = kWidth - 1, p->bottom = kHeight - 1, p->fov = fov, p->aspect = float(kWidth) / kHeight;
    p->nearDistance = 1, p->farDistance = 20000, p->minPixelRadius = 1;
    camera->Update();
  }

  // Writes a description's files into <root>/<title>/; the parsed records stay in `description`.
  void WriteModel(const std::string& text, modelwriter::ModelDescription& description) {
    std::string error;
    ASSERT_TRUE(modelwriter::parseDescription(text, "test.model", description, error)) << error;
    mkdir(description.title.c_str(), 0755);
    ASSERT_TRUE(modelwriter::writeModelFiles(description, root + "/" + description.title, error)) << error;
  }
  // The model is loaded by its title, relative to the working directory, which is the root that
  // WriteModel writes under.
  int Load(const std::string& text, modelwriter::ModelDescription* out = nullptr) {
    modelwriter::ModelDescription d;
    WriteModel(text, d);
    int index = renderer.gfxLoadModel(d.title.c_str(), nullptr, 0);
    if (out) *out = d;
    return index;
  }
  ModelInstanceClass* Loaded(int index) { return renderer.Models().Loaded(index); }
  static ModelInstanceClass* Engine(ModelClass* m) { return static_cast<ModelInstanceClass*>(m); }

  // Members are destroyed in reverse order, so the renderer goes before the capture and the core
  // services.
  CoreServices core;
  DebugCapture capture;
  RendererClass renderer;
  CameraClass* camera = nullptr;
  bool started = false;
  std::string saved, root;
};

// A box node per line: "node <name> <parent or -> <x> <y> <z> <size>".
inline std::string boxModel(const std::string& title, const std::vector<std::string>& levels, const std::string& body) {
  // Distances are numbered from 1: levels "50" and "200" give the lines "levels 2", "distance 1
  // 50" and "distance 2 200". body follows unchanged, so it has to bring its own line ends.
  std::string text = "model " + title + "\nlevels " + std::to_string(levels.size()) + "\n";
  for (size_t i = 0; i < levels.size(); ++i) text += "distance " + std::to_string(i + 1) + " " + levels[i] + "\n";
  return text + body;
}

}  // namespace modeltest
