// The rasterizer's stencil shadow operations against the recording device: the
// state sequences of the volume pass and the shadowed pass, single-sided
// counting, the effect path and a device without a stencil.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "DebugCapture.h"
#include "RasterizerClass.h"
#include "RecordingDevice.h"
#include "RendererTestSupport.h"
#include "TestTemp.h"
#include "core/CoreServices.h"

namespace {

using namespace raster;
using namespace rendertest;
using Lines = std::vector<std::string>;

// Each test drives a rasterizer on a device that writes its calls down as text, and then compares
// that text, so what is checked is the exact calls and their order, not pixels. Start makes the
// rasterizer and empties the log. The test then runs the begin, draw and end calls of a pass and
// reads the log whole, by prefix count or from a chosen line on. The same 16 floats serve both
// vertex layouts: the effect path reads four vertices of 16 bytes, the other path takes the first
// 48 bytes as four of 12.
const float kQuad[4 * 4] = {0, 0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 2, 1, 1, 0, 3};
const int16_t kIndices[6] = {0, 1, 2, 2, 1, 3};

class ShadowVolumeTest : public RecordedDeviceFixture {
 protected:
  // The file goes before its directory because rmdir removes only an empty one. Tests that wrote
  // no effect leave effectPath empty and skip both.
  void TearDown() override {
    RecordedDeviceFixture::TearDown();
    if (!effectPath.empty()) unlink(effectPath.c_str()), rmdir(effectDir.c_str());
  }
  // system: set up before the device is made (caps, formats).
  void Start(RecordingSystem* system = nullptr) {
    // This has to be set before MakeRasterizer, since the capabilities and formats are read while
    // the device is made.
    g_Next = system;
    ASSERT_NO_FATAL_FAILURE(MakeRasterizer());
    // The lines logged during creation are dropped, so an expected list starts at the test's own
    // first call.
    Log().clear();
  }
  Lines& Log() { return g_System->log; }
  int Count(const std::string& prefix) {
    // Searching backwards from position 0 can match only at the start of a line, which makes this
    // a prefix test.
    return int(std::count_if(Log().begin(), Log().end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
  }
  std::string WriteShadowEffect() {
    std::string pattern = testTempPath("shadow-volume-XXXXXX");
    // mkdtemp overwrites the X characters in place, so it needs the writable buffer, and pattern
    // then holds the real directory name.
    EXPECT_TRUE(mkdtemp(pattern.data()));
    effectDir = pattern;
    effectPath = effectDir + "/Volume.fx";
    FILE* f = fopen(effectPath.c_str(), "w");
    // The parameter names differ from their semantics, so a logged value under ExtrudeFrom or
    // Extrusion shows that it was bound through SHADOW_VERT or SHADOW_LENGTH. The pass is empty
    // and adds no states of its own to the log.
    fputs("int ExtrudeFrom : SHADOW_VERT;\nfloat3 Extrusion : SHADOW_LENGTH;\n"
          "technique T < string VertexGlsl = \"uniform int ExtrudeFrom; uniform vec3 Extrusion;\";\n"
          "  string PixelGlsl = \"out vec4 c;\"; > { pass P { } }\n",
          f);
    fclose(f);
    return effectPath;
  }

  std::string effectDir, effectPath;
};

TEST_F(ShadowVolumeTest, TwoSidedVolumePassAndShadowedPassSendTheirStatesInOrder) {
  Start();
  ASSERT_EQ(1, r->HasTwoSidedStencil());
  r->BeginShadowVolumes(0);
  r->DrawShadowVolume(kQuad, 4, kIndices, 6);
  // DrawShadowCount takes no vertices, so it must follow the draw that filled the vertex buffer.
  r->DrawShadowCount(4, kIndices, 6);
  r->EndShadowVolumes();
  r->BeginShadowedPass();
  r->EndShadowedPass();
  r->SetStencilTest(3);
  // The whole log is compared, so an extra or repeated state fails as well as a missing one. In
  // the shadowed pass, STENCILFUNC 4 is Direct3D's less-or-equal: reference 1 passes wherever the
  // count is at least 1.
  const Lines expected = {
      "SetStreamSource(0, null, 0, 0)", "SetIndices(null)",
      // the volume states
      "SetRenderState(ZENABLE, 1)", "SetRenderState(ZWRITEENABLE, 0)", "SetRenderState(STENCILENABLE, 1)",
      "SetRenderState(DEPTHBIAS, 0)", "SetRenderState(ZFUNC, 2)", "SetRenderState(MULTISAMPLEANTIALIAS, 0)",
      "SetRenderState(ALPHATESTENABLE, 0)", "SetRenderState(COLORWRITEENABLE, 0)", "SetRenderState(SHADEMODE, 1)",
      "SetRenderState(FOGENABLE, 0)", "SetRenderState(SPECULARENABLE, 0)", "SetRenderState(ALPHABLENDENABLE, 0)",
      "SetRenderState(SRCBLEND, 1)", "SetRenderState(DESTBLEND, 2)", "SetRenderState(STENCILFUNC, 8)",
      "SetRenderState(STENCILFAIL, 1)", "SetRenderState(STENCILREF, 1)",
      "SetRenderState(STENCILMASK, 4294967295)", "SetRenderState(STENCILWRITEMASK, 4294967295)",
      "SetTextureStageState(0, COLOROP, 1)", "SetTexture(0, null)",
      "SetRenderState(TWOSIDEDSTENCILMODE, 1)", "SetRenderState(CCW_STENCILFUNC, 8)",
      "SetRenderState(CCW_STENCILFAIL, 1)", "SetRenderState(CULLMODE, 1)",
      // depth-pass operations
      "SetRenderState(ZFUNC, 2)", "SetRenderState(STENCILZFAIL, 1)", "SetRenderState(STENCILPASS, 7)",
      "SetRenderState(CCW_STENCILZFAIL, 1)", "SetRenderState(CCW_STENCILPASS, 8)",
      "SetStreamSource(0, buffer, 0, 12)", "SetIndices(buffer)", "SetFVF(0x2)",
      // one draw each: the count reuses the vertices and never passes the depth test
      "LockIndices(0, 12, DISCARD)", "Lock(0, 48, DISCARD)", "DrawIndexedPrimitive(4, 0, 0, 4, 0, 2)",
      "LockIndices(0, 12, DISCARD)", "SetRenderState(ZFUNC, 1)", "DrawIndexedPrimitive(4, 0, 0, 4, 0, 2)",
      // end of the volumes
      "SetRenderState(SHADEMODE, 2)", "SetRenderState(STENCILENABLE, 0)", "SetRenderState(COLORWRITEENABLE, 15)",
      "SetRenderState(TWOSIDEDSTENCILMODE, 0)",
      // the shadowed pass
      "SetRenderState(STENCILENABLE, 1)", "SetRenderState(STENCILREF, 1)", "SetRenderState(STENCILFUNC, 4)",
      "SetRenderState(STENCILZFAIL, 1)", "SetRenderState(STENCILPASS, 1)", "SetRenderState(STENCILFAIL, 1)",
      "SetRenderState(ZFUNC, 4)", "SetRenderState(STENCILENABLE, 0)",
      // an equal test
      "SetRenderState(STENCILREF, 3)", "SetRenderState(STENCILMASK, 3)", "SetRenderState(STENCILFUNC, 3)",
      "SetRenderState(STENCILPASS, 1)"};
  EXPECT_EQ(expected, Log());
  // Two triangles for the volume and two for the count, each drawn once because one draw handles
  // both faces.
  EXPECT_EQ(4, r->GetPrimitiveCount());
}

TEST_F(ShadowVolumeTest, WithoutTwoSidedStencilEveryVolumeIsDrawnTwice) {
  auto* system = new RecordingSystem;
  system->caps.stencilCaps = 0;
  Start(system);
  ASSERT_EQ(0, r->HasTwoSidedStencil());
  r->BeginShadowVolumes(0);
  Log().clear();
  // Depth-fail goes first so that the next draw has to switch the stencil operations back.
  r->DrawShadowVolumeZFail(kQuad, 4, kIndices, 6);
  r->DrawShadowVolume(kQuad, 4, kIndices, 6);
  // Each volume fills its buffers once and draws twice, incrementing (7) before decrementing (8).
  // The cull order is reversed between the two methods: depth-fail increments under CULLMODE 3,
  // depth-pass under CULLMODE 2.
  const Lines expected = {
      "LockIndices(0, 12, DISCARD)", "Lock(0, 48, DISCARD)",
      // depth-fail operations, then the two faces
      "SetRenderState(ZFUNC, 2)", "SetRenderState(STENCILZFAIL, 8)", "SetRenderState(STENCILPASS, 1)",
      "SetRenderState(CULLMODE, 3)", "SetRenderState(STENCILZFAIL, 7)", "DrawIndexedPrimitive(4, 0, 0, 4, 0, 2)",
      "SetRenderState(CULLMODE, 2)", "SetRenderState(STENCILZFAIL, 8)", "DrawIndexedPrimitive(4, 0, 0, 4, 0, 2)",
      // depth-fail was last: depth-pass operations come back first
      "LockIndices(0, 12, DISCARD)", "Lock(0, 48, DISCARD)",
      "SetRenderState(ZFUNC, 2)", "SetRenderState(STENCILZFAIL, 1)", "SetRenderState(STENCILPASS, 7)",
      "SetRenderState(CULLMODE, 2)", "SetRenderState(STENCILPASS, 7)", "DrawIndexedPrimitive(4, 0, 0, 4, 0, 2)",
      "SetRenderState(CULLMODE, 3)", "SetRenderState(STENCILPASS, 8)", "DrawIndexedPrimitive(4, 0, 0, 4, 0, 2)"};
  EXPECT_EQ(expected, Log());
  // Two volumes of two triangles, each drawn for both faces: 2 x 2 x 2 = 8.
  EXPECT_EQ(8, r->GetPrimitiveCount()) << "2 T a volume";
}

TEST_F(ShadowVolumeTest, TheEffectPathDrawsOnlyWithTheShadowEffectAndPassesItsValues) {
  Start();
  // Begun for the effect without one: the stream is set, nothing is drawn.
  r->BeginShadowVolumes(1);
  // The stride is four floats, 16 bytes, against 12 on the path without the effect.
  EXPECT_EQ(1, Count("SetStreamSource(0, buffer, 0, 16)"));
  EXPECT_EQ(1, Count("SetFVF(0x4002)"));
  r->DrawShadowVolumeEffect(kQuad, 4, kIndices, 6);
  r->DrawShadowCountEffect(4, kIndices, 6);
  EXPECT_EQ(0, Count("DrawIndexedPrimitive("));
  r->EndShadowVolumes();

  ASSERT_EQ(1, r->LoadShadowVolumeEffect(WriteShadowEffect().c_str()));
  EXPECT_EQ(0, r->GetEffectList().ShadowVolumeEffect());
  Log().clear();
  r->BeginShadowVolumes(1);
  VectorClass extrusion(1, 2, 3);
  // The values are kept until the draw, which sends them as uniforms after it has set the program.
  r->SetShadowVolumeParams(5, &extrusion);
  r->DrawShadowVolumeEffect(kQuad, 4, kIndices, 6);
  r->EndShadowVolumes();
  // Starting at the vertex lock (4 x 16 = 64 bytes) skips the states set at the beginning. If the
  // lock were absent, the list would be empty and the comparison would fail.
  Lines draw(std::find(Log().begin(), Log().end(), "Lock(0, 64, DISCARD)"), Log().end());
  const Lines expected = {"Lock(0, 64, DISCARD)",           "SetProgram(program)",
                          "SetUniform(ExtrudeFrom, 5)",     "SetUniform(Extrusion, 1 2 3)",
                          "DrawIndexedPrimitive(4, 0, 0, 4, 0, 2)",
                          // ending the volumes ends the effect and its program
                          "SetPixelShader(null)",           "SetVertexShader(null)",
                          "SetRenderState(SHADEMODE, 2)",   "SetRenderState(STENCILENABLE, 0)",
                          "SetRenderState(COLORWRITEENABLE, 15)", "SetRenderState(TWOSIDEDSTENCILMODE, 0)"};
  EXPECT_EQ(expected, draw);
  EXPECT_EQ(-1, r->LoadEffect("")) << "an empty name";
}

// The first call has too many vertices and the second too many indices, so each limit is tested
// alone.
TEST_F(ShadowVolumeTest, VolumesBeyondTheBuffersAreNotDrawn) {
  Start();
  r->BeginShadowVolumes(0);
  std::vector<float> many(65 * 3, 0.0f);
  r->DrawShadowVolume(many.data(), 65, kIndices, 6);
  std::vector<int16_t> indices(99, 0);
  r->DrawShadowVolume(kQuad, 4, indices.data(), 99);
  EXPECT_EQ(0, Count("DrawIndexedPrimitive("));
}

TEST_F(ShadowVolumeTest, WithoutAStencilNothingHappens) {
  auto* system = new RecordingSystem;
  system->d24s8 = false;  // 24 bits fall back to D16
  Start(system);
  ASSERT_EQ(0, r->HasStencilBuffer());
  r->BeginShadowVolumes(0);
  r->DrawShadowVolume(kQuad, 4, kIndices, 6);
  r->DrawShadowVolumeZFail(kQuad, 4, kIndices, 6);
  r->DrawShadowCount(4, kIndices, 6);
  r->EndShadowVolumes();
  r->BeginShadowedPass();
  r->EndShadowedPass();
  r->SetStencilTest(1);
  // The message is evaluated only when the check fails, so front() is never called on an empty
  // log.
  EXPECT_TRUE(Log().empty()) << Log().front();
}

TEST_F(ShadowVolumeTest, DarknessFollowsTheLightAlphaClamped) {
  Start();
  // Darkness is 1 - 0.75 x alpha, with alpha held to 0..1: 0.5 gives 0.625, while 2 counts as 1
  // and gives 0.25. It is the share of light left, so 1 means no darkening.
  const struct {
    float alpha, darkness;
  } cases[] = {{1, 0.25f}, {0, 1.0f}, {-1, 1.0f}, {0.5f, 0.625f}, {2, 0.25f}};
  for (const auto& c : cases) {
    ColorRGBA light = {1, 1, 1, c.alpha};
    r->SetShadowDarkness(&light);
    EXPECT_FLOAT_EQ(c.darkness, r->GetShadowDarkness()) << "alpha " << c.alpha;
  }
}

}  // namespace
