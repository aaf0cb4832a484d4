// Materials drawn through effects on the OpenGL device, read back from
// llvmpipe: the valid technique draws, an effect without one falls back to the
// fixed-function path, and values bound by semantic reach the program.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "DebugCapture.h"
#include "ImageFile.h"
#include "MaterialClass.h"
#include "RasterizerClass.h"
#include "RendererTestSupport.h"
#include "TestTemp.h"
#include "core/CoreServices.h"

namespace {

using namespace raster;
using namespace rendertest;

// Vertex positions are taken as clip coordinates, so no camera is needed.
const char* const kPassThroughVertex = R"(
    #version 330 core
    layout(location = 0) in vec4 aPosition;
    void main() { gl_Position = vec4(aPosition.xy, 0.5, 1.0); })";

std::string technique(const char* name, const char* vertex, const char* pixel) {
  return std::string("technique ") + name + " < string VertexGlsl = \"" + vertex + "\"; string PixelGlsl = \"" +
         pixel + "\"; > { pass P0 { CullMode = None; } }\n";
}

class EffectPixelTest : public RasterizerFixture<> {
 protected:
  void SetUp() override {
    capture.Attach(core.debug);
    ASSERT_EQ(1, coreInit(core));
    std::string pattern = testTempPath("effect-pixels-XXXXXX");
    ASSERT_TRUE(mkdtemp(pattern.data()));
    dir = pattern;
    settings = smallSettings();
    MakeRasterizer();
  }
  void TearDown() override {
    if (r) r->Destroy(1);
    coreShutdown(core);
    for (const std::string& f : files) unlink(f.c_str());
    rmdir(dir.c_str());
  }
  std::string Write(const char* name, const std::string& text) {
    std::string path = dir + "/" + name;
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
    files.push_back(path);
    return path;
  }
  uint32_t At(int x, int y) { return frontPixel(r->GetDevice(), settings.width, settings.height, x, y); }
  // One frame: the material over the whole screen in red vertex colour.
  void DrawFrame(MaterialClass* m) {
    ASSERT_TRUE(r->BeginScene(nullptr));
    ColorRGBA black = {0, 0, 0, 1};
    r->Clear(&black, 1.0f);
    r->SetMaterial(m);
    ColorVertex v[4] = {{{-1, -1, 0.5f}, {1, 0, 0, 1}, {0, 1}},
                        {{-1, 1, 0.5f}, {1, 0, 0, 1}, {0, 0}},
                        {{1, -1, 0.5f}, {1, 0, 0, 1}, {1, 1}},
                        {{1, 1, 0.5f}, {1, 0, 0, 1}, {1, 0}}};
    r->DrawIndexedPrimitives(RVK_COLOR_1, 2, v, 4, nullptr, 0);
    r->EndScene();
    r->Present();
  }

  DebugCapture capture;
  std::string dir;
  std::vector<std::string> files;
};

// The effect in the last stage; without it the fixed-function path shows the
// vertex colour.
MaterialClass effectMaterial(int effectId) {
  MaterialClass m = untexturedMaterial(MAT_USE_EFFECT_SHADER);
  m.m_Stages[MATERIAL_MAX_STAGES - 1].m_TextureId = effectId;
  return m;
}

// The colour comes from the wind vector and the time, both bound by semantic
// (the time one in lower case, which must still find Sas.Time.Now).
const char* const kTintPixel = R"(
    #version 330 core
    uniform vec3 Tint;
    uniform float Pulse;
    out vec4 oColor;
    void main() { oColor = vec4(Tint.rg, Pulse, 1.0); })";

TEST_F(EffectPixelTest, DrawsThroughTheValidTechniqueWithValuesBoundBySemantic) {
  std::string text = "float3 Tint : WIND_VELOCITY;\nfloat Pulse : sas.time.now;\n" +
                     technique("Broken", kPassThroughVertex, "#version 330 core\\n this is not GLSL") +
                     technique("Working", kPassThroughVertex, kTintPixel);
  int id = r->LoadEffect(Write("tint.fx", text).c_str());
  ASSERT_EQ(0, id);
  VectorClass wind(0.2f, 0.4f, 0.0f);
  r->SetWindVelocity(&wind);
  r->SetEffectTime(0.6f, 1);
  MaterialClass m = effectMaterial(id);
  DrawFrame(&m);
  expectColour(0x336699, At(20, 20), "tint");

  // Values change between frames without loading again.
  r->SetEffectTime(0.2f, 2);
  DrawFrame(&m);
  EXPECT_NEAR(51, int(At(20, 20) & 0xFF), kTolerance);

  // With effect shaders off the same material is a fixed-function one.
  r->SetEffectShaders(0);
  DrawFrame(&m);
  EXPECT_EQ(0xFF0000u, At(20, 20));
}

TEST_F(EffectPixelTest, AnEffectWithoutAValidTechniqueFallsBackToFixedFunction) {
  std::string text = "float3 Tint : WIND_VELOCITY;\n" +
                     technique("Broken", kPassThroughVertex, "#version 330 core\\n this is not GLSL") +
                     "technique NoGlsl { pass P0 { } }\n";
  std::string path = Write("broken.fx", text);
  int id = r->LoadEffect(path.c_str());
  EXPECT_EQ(-1, id);
  bool reported = false;
  for (const std::string& l : capture.lines)
    reported |= l.rfind("FindNextValidTechnique failed for effect ", 0) == 0;
  EXPECT_TRUE(reported);
  MaterialClass m = effectMaterial(id);
  DrawFrame(&m);
  EXPECT_EQ(0xFF0000u, At(20, 20)) << "the vertex colour of the fixed-function path";
}

TEST_F(EffectPixelTest, TheMaterialTextureReachesTheSamplerThatNamesIt) {
  const char* pixel = R"(
    #version 330 core
    uniform sampler2D Picture;
    out vec4 oColor;
    void main() { oColor = texture(Picture, vec2(0.5)); })";
  std::string text = "texture MaterialTexture;\n"
                     "sampler2D Picture = sampler_state { Texture = <MaterialTexture>; MinFilter = Point; };\n" +
                     technique("Textured", kPassThroughVertex, pixel);
  int id = r->LoadEffect(Write("textured.fx", text).c_str());
  ASSERT_EQ(0, id);
  BmpImageClass image(4, 4, 24);
  auto* bytes = static_cast<uint8_t*>(image.GetPixels());
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      uint8_t* p = bytes + y * image.GetPitch() + x * 3;
      p[0] = 0x90, p[1] = 0x60, p[2] = 0x30;  // blue, green, red
    }
  ASSERT_EQ(1, r->RegisterTexture(3, &image, 1));
  MaterialClass m = effectMaterial(id);
  m.m_Stages[0].m_TextureId = 3;
  DrawFrame(&m);
  expectColour(0x306090, At(20, 20), "texel");
}

TEST_F(EffectPixelTest, TheShippedEffectsBuildOnTheDevice) {
  EXPECT_EQ(0, r->LoadEffect(KESH_DATA_DIR "/WindSway"));
  EXPECT_EQ(1, r->LoadShadowVolumeEffect(KESH_DATA_DIR "/ShadowVolume.fx"));
  EXPECT_EQ(1, r->GetEffectList().ShadowVolumeEffect());
  for (const std::string& l : capture.lines) EXPECT_EQ(std::string::npos, l.find("failed")) << l;
}

}  // namespace
