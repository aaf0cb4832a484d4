// The renderer object against a recording mock of the rasterizer: start and
// stop, the frame state rules, the 2-D conventions and the device list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "RendererClass.h"
#include "RendererTestSupport.h"
#include "core/CoreServices.h"

namespace {

using namespace rendertest;

// Runs a RendererClass over a mock rasterizer and checks which calls it passes on, with what
// values and in what order. SetUp installs makeMock as the factory, so gfxInitialize builds a
// MockRasterizer, whose methods append text to g_Calls. The log and the two preset answers are
// globals, so they outlast the mock, which the renderer creates and destroys itself, and SetUp
// puts them back for each test. Tests usually clear the log just before the step they examine,
// then search it with Called or compare the whole sequence.
std::vector<std::string> g_Calls;
// What the mock's CreateDevice answers; 0 makes gfxInitialize fail.
int g_CreateDeviceResult = 1;
// What the mock's IsDeviceReady answers. InvalidateDevice and RestoreDevice do not change it, so a
// test has to play the device's part itself.
int g_DeviceReady = 1;

// Formats up to two numbers; a format that uses fewer ignores the rest. With %g whole values print
// without decimals, so expected strings read "DrawText(320, 120)".
std::string fmt(const char* f, double a = 0, double b = 0) {
  char text[128];
  snprintf(text, sizeof text, f, a, b);
  return text;
}

#define CALL(name) g_Calls.push_back(name)

// Records only the methods overridden here, and a few of those just answer without recording.
// Other calls fall through to NullRasterizer and leave no trace, so an empty g_Calls says nothing
// about them: a SetFogColor call, for example, would go unnoticed. Override and log a method
// before testing for its absence.
class MockRasterizer final : public NullRasterizer {
 public:
  explicit MockRasterizer(const RasterizerContext& c) : context(c) { CALL("new"); }
  void Destroy(int flags) override {
    CALL("Destroy");
    // Bit 0 asks for the object itself to be freed, which fits makeMock creating it with new.
    if (flags & 1) delete this;
  }
  int CreateDevice(WindowHandle) override {
    CALL("CreateDevice");
    return g_CreateDeviceResult;
  }
  void ReleaseDevice() override { CALL("ReleaseDevice"); }
  void ChangeMode(const GraphicsSettings*) override { CALL("ChangeMode"); }
  int32_t SetViewport(const int* rect) override {
    // Only the first and last of the rectangle's values are logged; a null rectangle, which stands
    // for the whole viewport, gets its own text.
    CALL(rect ? fmt("SetViewport(%g, %g)", rect[0], rect[3]) : "SetViewport(null)");
    return 0;
  }
  int BeginScene(WindowHandle) override {
    CALL("BeginScene");
    return 1;
  }
  void EndScene() override { CALL("EndScene"); }
  int32_t Present() override {
    CALL("Present");
    return 0;
  }
  int IsDeviceReady() override { return g_DeviceReady; }
  int RestoreDevice() override {
    CALL("RestoreDevice");
    return 1;
  }
  void InvalidateDevice() override { CALL("InvalidateDevice"); }
  int32_t Clear(const ColorRGBA* c, float z) override {
    // Logs red and depth only, so a wrong green or blue would not show in these tests.
    CALL(fmt("Clear(%g, %g)", c->red, z));
    return 0;
  }
  void ClearDepth(float) override { CALL("ClearDepth"); }
  void ClearStencil(int) override { CALL("ClearStencil"); }
  void SetFogEnable(int on) override { CALL(fmt("SetFogEnable(%g)", on)); }
  void SetAmbientColor(const ColorRGBA* c) override { CALL(fmt("SetAmbientColor(%g, %g)", c->red, c->green)); }
  void ClearLights() override { CALL("ClearLights"); }
  void SetMaterial(MaterialClass* m) override { CALL(m ? "SetMaterial" : "SetMaterial(null)"); }
  void SetMaxTextureSize(int size) override { CALL(fmt("SetMaxTextureSize(%g)", size)); }
  void BeginText() override { CALL("BeginText"); }
  void EndText() override { CALL("EndText"); }
  void DrawText(const char*, float x, float y, int, int) override { CALL(fmt("DrawText(%g, %g)", x, y)); }
  // Answers 639 by 239 pixels (479 / 2 in whole numbers), chosen against a 640 x 480 screen. It is
  // not logged.
  void GetTextExtent(const char*, int* w, int* h) override {
    *w = 639;
    *h = 479 / 2;
  }
  // Nine significant digits tell any two float values apart, where plain %g would round to six.
  void SetEffectTime(float now, int frame) override { CALL(fmt("SetEffectTime(%.9g, %g)", now, frame)); }

  RasterizerContext context;
};

// The renderer owns the new mock and gives it up through Destroy.
RasterizerInterface* makeMock(const RasterizerContext& c) { return new MockRasterizer(c); }

// The limit of 100 meshes per scene is the starting capacity that the scene list test counts from.
GraphicsSettings settings640() {
  GraphicsSettings s = screenSettings(640, 480);
  s.maxVertexCount = 1000, s.maxIndexCount = 3000, s.maxTextureCount = 64, s.maxModelType = 8;
  s.maxMeshPerScene = 100, s.maxModelPerScene = 50, s.maxLightPerScene = 8;
  return s;
}

class RendererTest : public ::testing::Test {
 protected:
  // The factory must be in place before a test calls gfxInitialize, or the renderer would not
  // build the mock.
  void SetUp() override {
    ASSERT_EQ(1, coreInit(core));
    rendererSetRasterizerFactory(&makeMock);
    g_Calls.clear();
    g_CreateDeviceResult = 1;
    g_DeviceReady = 1;
    renderer.ResetFrameState();
  }
  // The renderer shuts down first, while the core is still running. This also runs after tests
  // whose start failed or was repeated.
  void TearDown() override {
    renderer.gfxShutdown();
    rendererSetRasterizerFactory(nullptr);
    coreShutdown(core);
  }
  bool Called(const std::string& call) { return std::find(g_Calls.begin(), g_Calls.end(), call) != g_Calls.end(); }

  CoreServices core;
  RendererClass renderer;
  RendererOptions options = {};
};

TEST_F(RendererTest, SecondInitializeAnswersOneAndChangesNothing) {
  GraphicsSettings s = settings640();
  options.textureSizeLimit = 512;
  ASSERT_EQ(1, renderer.gfxInitialize(&s, &options));
  EXPECT_TRUE(Called("SetMaxTextureSize(512)"));
  GraphicsSettings other = s;
  other.width = 800;
  g_Calls.clear();
  EXPECT_EQ(1, renderer.gfxInitialize(&other, &options));
  GraphicsSettings now;
  renderer.gfxGetSettings(&now);
  EXPECT_EQ(640, now.width);
  EXPECT_FALSE(Called("CreateDevice"));
  // The second call does reach the running rasterizer as ChangeMode, yet the stored width stays
  // 640 and no new device is made.
  EXPECT_TRUE(Called("ChangeMode"));
}

TEST_F(RendererTest, VertexAndIndexCountsAreClampedBeforeUse) {
  GraphicsSettings s = settings640();
  s.maxVertexCount = -5;
  // Draw calls take int16_t indices, so 32767 is the ceiling: 40000 comes down to it and -5 comes
  // up to 0.
  s.maxIndexCount = 40000;
  ASSERT_EQ(1, renderer.gfxInitialize(&s, &options));
  GraphicsSettings now;
  renderer.gfxGetSettings(&now);
  EXPECT_EQ(0, now.maxVertexCount);
  EXPECT_EQ(32767, now.maxIndexCount);
}

TEST_F(RendererTest, AFailedStartLeavesTheEngineStoppedForAFreshTry) {
  GraphicsSettings s = settings640();
  g_CreateDeviceResult = 0;
  EXPECT_EQ(0, renderer.gfxInitialize(&s, &options));
  // A rasterizer whose device did not start is destroyed at once, so that the next gfxInitialize
  // does not take the path of an engine already running.
  EXPECT_TRUE(Called("Destroy"));
  g_CreateDeviceResult = 1;
  g_Calls.clear();
  EXPECT_EQ(1, renderer.gfxInitialize(&s, &options));
  EXPECT_TRUE(Called("CreateDevice")) << "the second call starts afresh";
}

TEST_F(RendererTest, OutsideAScenenothingReachesTheRasterizer) {
  GraphicsSettings s = settings640();
  ASSERT_EQ(1, renderer.gfxInitialize(&s, &options));
  // One scene is opened and closed first, so the checks cover the state after gfxEndScene and not
  // just that of a renderer that never drew.
  renderer.gfxBeginScene();
  renderer.gfxEndScene();
  g_Calls.clear();
  renderer.gfxClearBackground();
  renderer.gfxClearDepth();
  renderer.gfxClearStencil();
  renderer.gfxBeginText();
  renderer.gfxDrawText("x", 0.5f, 0.5f, 0, 0);
  renderer.gfxBeginRender(1);
  renderer.gfxClearLights();
  // Must be checked before gfxEndRender, which does log a call.
  EXPECT_TRUE(g_Calls.empty()) << g_Calls.front();
  renderer.gfxEndRender();
  EXPECT_TRUE(Called("SetMaterial(null)")) << "the material is cleared even outside a scene";
}

TEST_F(RendererTest, TextPositionsAndExtentsUseWidthAndHeightMinusOne) {
  GraphicsSettings s = settings640();
  ASSERT_EQ(1, renderer.gfxInitialize(&s, &options));
  renderer.gfxBeginScene();
  renderer.gfxDrawText("x", 0.5f, 0.25f, 0, 0);
  // 0.5 x 639 = 319.5 rounds away from zero; 0.25 x 479 = 119.75.
  EXPECT_TRUE(Called("DrawText(320, 120)"));
  float w = 0, h = 0;
  renderer.gfxGetTextExtent("x", &w, &h);
  // The mock's 639 pixels divided by 640 - 1 give exactly 1; dividing by 640 would fall just
  // short.
  EXPECT_FLOAT_EQ(1.0f, w);
  EXPECT_FLOAT_EQ(239.0f / 479.0f, h);
  renderer.gfxEndScene();
}

TEST_F(RendererTest, FrameBeginsWithTheWholeViewportAndClearsTheBackground) {
  GraphicsSettings s = settings640();
  ASSERT_EQ(1, renderer.gfxInitialize(&s, &options));
  VectorClass background(0.25f, 0.5f, 0.75f);
  renderer.gfxSetBackgroundColor(&background);
  // Drops the calls made during startup, because the whole log is compared below.
  g_Calls.clear();
  renderer.gfxBeginScene();
  renderer.gfxClearBackground();
  renderer.gfxEndScene();
  renderer.gfxPresent();
  // An exact comparison, so an extra call or a changed order fails too. In Clear, 0.25 is the
  // background's red and 1 the depth.
  const std::vector<std::string> expected = {"BeginScene", "SetViewport(null)", "Clear(0.25, 1)", "EndScene", "Present"};
  EXPECT_EQ(expected, g_Calls);
}

TEST_F(RendererTest, AmbientIsWhiteWithoutLightingAndFogFollowsTheEnvironment) {
  GraphicsSettings s = settings640();
  ASSERT_EQ(1, renderer.gfxInitialize(&s, &options));
  VectorClass ambient(0.2f, 0.3f, 0.4f);
  renderer.gfxSetAmbientColor(&ambient);
  renderer.gfxBeginScene();
  renderer.gfxBeginRender(1);
  // Lighting is off at this point, so the ambient colour set above is held back and white is sent
  // in its place.
  EXPECT_TRUE(Called("SetAmbientColor(1, 1)"));
  renderer.gfxSetLightingEnable(1);
  renderer.gfxSetFogEnable(1);
  // The ambient colour is chosen when rendering begins, so the new lighting and fog settings need
  // another gfxBeginRender to take effect.
  renderer.gfxBeginRender(1);
  // Built with the same fmt call as the mock's entry, so both sides round the floats alike.
  EXPECT_TRUE(Called(fmt("SetAmbientColor(%g, %g)", 0.2f, 0.3f)));
  EXPECT_TRUE(Called("SetFogEnable(1)"));
  renderer.gfxEndScene();
}

TEST_F(RendererTest, EffectTimeReachesTheRasterizerWithItsFraction) {
  GraphicsSettings s = settings640();
  ASSERT_EQ(1, renderer.gfxInitialize(&s, &options));
  // Passed on at once, with no scene open, unlike the drawing calls.
  renderer.gfxSetEffectTime(12.625f, 7);
  EXPECT_TRUE(Called("SetEffectTime(12.625, 7)"));
}

TEST_F(RendererTest, ActivationRestoresOnlyALostDeviceAndReleasesOnlyAReadyOne) {
  GraphicsSettings s = settings640();
  ASSERT_EQ(1, renderer.gfxInitialize(&s, &options));
  g_Calls.clear();
  renderer.gfxSetActive(1);
  EXPECT_TRUE(g_Calls.empty());
  renderer.gfxSetActive(0);
  EXPECT_TRUE(Called("InvalidateDevice"));
  // The mock stays ready after InvalidateDevice, so the loss is set by hand; otherwise
  // gfxSetActive(1) would again do nothing, as in the first step.
  g_DeviceReady = 0;
  renderer.gfxSetActive(1);
  EXPECT_TRUE(Called("RestoreDevice"));
}

TEST_F(RendererTest, SceneListsGrowAfterAFrameThatNearlyFilledThem) {
  GraphicsSettings s = settings640();
  ASSERT_EQ(1, renderer.gfxInitialize(&s, &options));
  int dummy = 0;
  // One short of the 100 allowed counts as nearly full. The same address is added each time, and
  // repeats are counted as separate entries.
  for (int i = 0; i < 99; ++i) renderer.SceneMeshListA().Add(&dummy);
  for (int i = 0; i < 97; ++i) renderer.SceneMeshListB().Add(&dummy);
  renderer.gfxBeginScene();
  renderer.gfxClearSceneLists();
  // The new capacity is the count plus the original limit, 99 + 100 = 199. List B, three short
  // with 97 entries, keeps its 100.
  EXPECT_EQ(99 + 100, renderer.SceneMeshListA().GetCapacity());
  EXPECT_EQ(100, renderer.SceneMeshListB().GetCapacity());
  EXPECT_EQ(0, renderer.SceneMeshListA().GetCount());
  EXPECT_EQ(0, renderer.SceneMeshListB().GetCount());
  // Growth happens only when the lists are cleared; afterwards the list is of fixed size again.
  EXPECT_TRUE(renderer.SceneMeshListA().IsFixedSize());
  renderer.gfxEndScene();
}

TEST_F(RendererTest, DeviceListKeepsEqualDevicesAndRefusesUnknownIds) {
  GraphicsSettings s = settings640();
  ASSERT_EQ(1, renderer.gfxInitialize(&s, &options));
  GraphicsSettings second = s;
  // The device id is the only difference from the first settings, and it is enough to get a second
  // device.
  second.deviceId = 1;
  g_Calls.clear();
  ASSERT_EQ(1, renderer.mltCreateDevice(nullptr, &second));
  EXPECT_EQ(2, renderer.GetDeviceCount());
  EXPECT_EQ(0, renderer.mltGetCurrentDevice()) << "a device made beside the current one leaves it current";
  g_Calls.clear();
  EXPECT_EQ(1, renderer.mltCreateDevice(nullptr, &second));
  // Even building a mock would log "new", so an empty log shows that no rasterizer was made for
  // the repeated settings.
  EXPECT_TRUE(g_Calls.empty()) << "equal settings change nothing";
  // With two devices, 7 is no valid id: the call answers 0 and the current device stays as it was.
  EXPECT_EQ(0, renderer.mltSelectDevice(7));
  EXPECT_EQ(0, renderer.mltGetCurrentDevice());
  EXPECT_EQ(1, renderer.mltSelectDevice(1));
  EXPECT_EQ(1, renderer.mltGetCurrentDevice());
}

}  // namespace
