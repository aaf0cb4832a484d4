// The rasterizer against the recording device: the state sequences it sends,
// its caches, loss and restore, and the faults it must not have.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "DebugCapture.h"
#include "ImageFile.h"
#include "MaterialClass.h"
#include "RasterizerClass.h"
#include "RecordingDevice.h"
#include "RendererTestSupport.h"
#include "TextStyleClass.h"
#include "core/CoreServices.h"

namespace {

using namespace raster;
using namespace rendertest;

// Runs a RasterizerClass on a recording device and judges it by the text lines that device's
// system logs. A test first adjusts settings or prepares g_Next where it needs to, then calls
// Start, which creates the rasterizer and its device from them. Log, Has and CountStarting read
// the log of g_System, the system handed out last, so they belong after Start. Counts add up until
// a test clears the log, which it does to see only what the next calls send. Engine messages are
// checked through capture instead.
class RasterizerTest : public RecordedDeviceFixture {
 protected:
  void Start() { MakeRasterizer(); }
  // The cast holds because SetUp installs makeRecording as the system factory before the
  // rasterizer is created.
  RecordingDevice* Device() { return static_cast<RecordingDevice*>(r->GetDevice()); }
  std::vector<std::string>& Log() { return g_System->log; }
  int CountStarting(const std::string& prefix) {
    // rfind with position 0 matches only at the start of a line, so "Lock(" does not count
    // "LockIndices(" lines.
    return int(std::count_if(Log().begin(), Log().end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
  }
  bool Has(const std::string& line) { return std::find(Log().begin(), Log().end(), line) != Log().end(); }

};

// Lit, depth tested and written, blend op 9 and cull mode 1.
MaterialClass simpleMaterial() {
  MaterialClass m = oneStageMaterial(-1, 1, MAT_LIGHT_ENABLED | MAT_DEPTH_BUFFER_CHECK | MAT_DEPTH_BUFFER_WRITE, 9);
  // Expected on the device as CULLMODE 3 while reverseCulling is 0, and as 2 once it is 1.
  m.m_CullMode = 1;
  return m;
}

TEST_F(RasterizerTest, SettingTheSameMaterialTwiceSetsNoState) {
  Start();
  MaterialClass m = simpleMaterial();
  r->SetMaterial(&m);
  EXPECT_TRUE(Has("SetRenderState(CULLMODE, 3)"));
  EXPECT_TRUE(Has("SetRenderState(ALPHABLENDENABLE, 1)"));
  // oneStageMaterial leaves the id at -1, so a positive id shows that SetMaterial registered the
  // material and wrote to the caller's object.
  EXPECT_GT(m.m_RendererId, 0);
  Log().clear();
  r->SetMaterial(&m);
  // The message is evaluated only when the check fails, so front() is not called on an empty log.
  EXPECT_TRUE(Log().empty()) << Log().front();
  // The batch's materials carry the re-apply flag: every call pushes them again.
  m.m_Flags |= 0x80000000u;
  r->SetMaterial(&m);
  EXPECT_TRUE(Has("SetRenderState(CULLMODE, 3)"));
}

TEST_F(RasterizerTest, ReverseCullingSwapsTheWindingsAndUnknownWordsAreReported) {
  Start();
  // The rasterizer was given the address of this variable, so a change after Start still reaches
  // it.
  reverseCulling = 1;
  MaterialClass m = simpleMaterial();
  m.m_Stages[0].m_ColorOp = 13;  // TRANSPARENCY is no colour operation
  m.m_Stages[0].m_AlphaOp = 13;  // but selects the texture factor as alpha
  r->SetMaterial(&m);
  EXPECT_TRUE(Has("SetRenderState(CULLMODE, 2)"));
  EXPECT_TRUE(Has("SetTextureStageState(0, COLOROP, 1)"));
  EXPECT_TRUE(Has("SetTextureStageState(0, ALPHAARG1, 3)"));
  EXPECT_TRUE(capture.Contains("Unknown ColorOp 13 at stage #0..."));
}

TEST_F(RasterizerTest, RedrawingAnArrayCopiesAgainWhenItsContentsChanged) {
  Start();
  MaterialClass m = simpleMaterial();
  r->SetMaterial(&m);
  ColorVertex v[4] = {};
  // Two triangles over four vertices, sharing the edge between vertices 1 and 2.
  int16_t indices[6] = {0, 1, 2, 2, 1, 3};
  r->DrawIndexedPrimitives(RVK_COLOR_1, 2, v, 4, indices, 6);
  EXPECT_EQ(1, CountStarting("Lock("));
  EXPECT_EQ(1, CountStarting("LockIndices("));
  Log().clear();
  r->DrawIndexedPrimitives(RVK_COLOR_1, 2, v, 4, indices, 6);
  EXPECT_EQ(0, CountStarting("Lock(")) << "unchanged data is not copied again";
  EXPECT_EQ(0, CountStarting("LockIndices("));
  EXPECT_EQ(1, CountStarting("DrawIndexedPrimitive("));
  // Same address, new contents: the old cache would have drawn last frame's vertices.
  v[2].position[0] = 5.0f;
  // Vertices and indices both change, because each has its own buffer and its own lock to check.
  indices[5] = 0;
  Log().clear();
  r->DrawIndexedPrimitives(RVK_COLOR_1, 2, v, 4, indices, 6);
  EXPECT_EQ(1, CountStarting("Lock("));
  EXPECT_EQ(1, CountStarting("LockIndices("));
  // Clearing the log does not touch this count: three draws of two triangles make 6.
  EXPECT_EQ(6, r->GetPrimitiveCount()) << "two triangles a draw";
}

TEST_F(RasterizerTest, ColoursSaturateInsteadOfWrapping) {
  // Red 1.2 is held at 0xFF and green -0.5 at 0. Blue 0.5 x 255 = 127.5 is cut to 127, which is
  // 0x7F.
  EXPECT_EQ(0xFFFF007Fu, rasterOpaqueColour({1.2f, -0.5f, 0.5f, 1.0f})) << "blue is truncated";
  const float full[4] = {1.5f, 0.5f, -1.0f, 2.0f};
  // Here 0.5 in green comes out as 0x80, not the 0x7F that blue gives above, so the two
  // conversions are not interchangeable.
  EXPECT_EQ(0xFFFF8000u, rasterFullColour(full));
  Start();
  ColorRGBA fogColour = {2.0f, 0.0f, 0.0f, 1.0f};
  r->SetFogColor(&fogColour);
  // This log line carries the colour in decimal, 4294901760, unlike the Clear lines, which use
  // hexadecimal.
  EXPECT_TRUE(Has("SetRenderState(FOGCOLOR, " + std::to_string(0xFFFF0000u) + ")"));
}

TEST_F(RasterizerTest, TheFadeQuadIsDrawnWhilePendingOrVisibleAndNotForAnUnchangedColour) {
  Start();
  ASSERT_TRUE(r->BeginScene(nullptr));
  ColorRGBA clear = {0, 0, 0, 0};
  // Counts as unchanged because a new rasterizer's fade colour is already all zero.
  r->SetFadeColor(&clear);  // unchanged: not pending
  r->EndScene();
  EXPECT_EQ(0, CountStarting("DrawPrimitive("));
  // Alpha is 0, so the one quad that follows is owed to the change of colour and not to
  // visibility.
  ColorRGBA white = {1, 1, 1, 0};
  r->SetFadeColor(&white);
  r->BeginScene(nullptr);
  r->EndScene();
  EXPECT_EQ(1, CountStarting("DrawPrimitive(5, 0, 2)")) << "pending after the change";
  EXPECT_EQ(2, r->GetPrimitiveCount());
  r->BeginScene(nullptr);
  r->SetFadeColor(&white);
  r->EndScene();
  // The log is not cleared between frames, so a total still at 1 means this frame added no quad.
  EXPECT_EQ(1, CountStarting("DrawPrimitive(")) << "level 100, alpha 0, nothing pending";
  r->SetFadeLevel(50);
  r->BeginScene(nullptr);
  r->EndScene();
  r->BeginScene(nullptr);
  r->EndScene();
  // One quad from before plus one for each of the two frames at level 50.
  EXPECT_EQ(3, CountStarting("DrawPrimitive(")) << "below 100 it is drawn every frame";
}

TEST_F(RasterizerTest, TheSameWorldTransformIsSetOncePerFrame) {
  Start();
  VectorClass p(1, 2, 3);
  MatrixClass o = MatrixClass::Identity();
  r->BeginScene(nullptr);
  r->SetWorldTransform(&p, &o);
  r->SetWorldTransform(&p, &o);
  EXPECT_EQ(1, CountStarting("SetTransform(0,"));
  // The position goes into the last row of the matrix, below the rotation.
  EXPECT_TRUE(Has("SetTransform(0, [1 0 0 0 / 0 1 0 0 / 0 0 1 0 / 1 2 3 1])"));
  r->EndScene();
  r->BeginScene(nullptr);
  r->SetWorldTransform(&p, &o);
  // The cached transform does not outlive the frame: the same values are sent again after the next
  // BeginScene, making 2 in total.
  EXPECT_EQ(2, CountStarting("SetTransform(0,"));
}

TEST_F(RasterizerTest, WindowedModeTakesTheDesktopsDepthsAndFallsBackToD16) {
  // makeRecording takes g_Next once and clears it, so it must be set before each Start that needs
  // special capabilities.
  g_Next = new RecordingSystem;
  g_Next->displayMode.format = Format::R5G6B5;
  Start();
  // Creating the device writes back into settings: 32-bit colour and 24-bit depth were asked for,
  // and the 16-bit desktop turned both into 16.
  EXPECT_EQ(16, settings.colourDepth);
  EXPECT_EQ(16, settings.depthBufferBits);
  EXPECT_EQ(0, r->HasStencilBuffer());
  r->Destroy(1);
  // TearDown destroys whatever r still points to, so the pointer must not outlive the object.
  r = nullptr;

  g_Next = new RecordingSystem;
  g_Next->d24s8 = false;
  // The first Start left its 16-bit depths in settings, so they are filled in afresh.
  settings = smallSettings(64, 48, 16);
  Start();
  EXPECT_EQ(32, settings.colourDepth);
  EXPECT_EQ(16, settings.depthBufferBits) << "no D24S8: D16 instead";
  EXPECT_TRUE(Has("CreateDevice(0, 64x48, X8R8G8B8, depth D16, samples 0)"));
  EXPECT_EQ(0, r->HasStencilBuffer());
  Log().clear();
  ColorRGBA black = {0, 0, 0, 1};
  r->Clear(&black, 1.0f);
  r->ClearStencil(1);
  EXPECT_TRUE(Has("Clear(TZ, 0xFF000000, 1, 0)"));
  // ClearStencil sends nothing without a stencil buffer, so the only line is the one from Clear.
  EXPECT_EQ(1, CountStarting("Clear("));
}

TEST_F(RasterizerTest, WithoutADepthBufferClearTouchesOnlyTheTargetWithZeroDepth) {
  settings.depthBuffer = 0;
  Start();
  ColorRGBA black = {0, 0, 0, 1};
  // The depth of 0.5 is dropped: with no depth buffer the device gets 0, and ClearDepth below
  // sends nothing.
  r->Clear(&black, 0.5f);
  r->ClearDepth(1.0f);
  EXPECT_TRUE(Has("Clear(T, 0xFF000000, 0, 0)"));
  EXPECT_EQ(1, CountStarting("Clear("));
}

TEST_F(RasterizerTest, LossAndRestoreMakeTheRenderTargetsAgain) {
  Start();
  ASSERT_EQ(1, r->CreateRenderTarget(2, 512, 512, 32));
  EXPECT_TRUE(Has("CreateTexture(256, 256, 1, X8R8G8B8, RENDERTARGET, DEFAULT, ok)")) << "limited to 256";
  // Emptied here so that the CreateTexture line found at the end can only come from the restore.
  Log().clear();
  Device()->lostPolls = 2;
  Device()->SimulateLoss();
  EXPECT_EQ(0, r->Present()) << "lost and not yet resettable";
  EXPECT_EQ(0, r->IsDeviceReady());
  EXPECT_EQ(0, r->BeginScene(nullptr));
  // BeginScene itself does the recovery: it returns 0 while the device stays lost, then resets it,
  // remakes the target and returns 1.
  EXPECT_EQ(1, r->BeginScene(nullptr)) << "the next test of the device allows the reset";
  EXPECT_TRUE(Has("Reset(live default-pool resources 0)")) << "every default-pool resource was released";
  EXPECT_TRUE(Has("CreateTexture(256, 256, 1, X8R8G8B8, RENDERTARGET, DEFAULT, ok)"));
  EXPECT_EQ(1, r->IsDeviceReady());
}

TEST_F(RasterizerTest, AFailedRenderTargetLeavesNoIdForALaterRestore) {
  Start();
  ASSERT_EQ(1, r->CreateRenderTarget(3, 64, 64, 32));
  r->UnregisterTexture(3);
  EXPECT_EQ(-1, r->GetRenderTargetRecordId(0)) << "the record is free for reuse";
  // Only the next creation fails, so the later restore would be able to make a texture if a stale
  // id asked for one.
  Device()->failCreateTextureCalls = 1;
  EXPECT_EQ(0, r->CreateRenderTarget(5, 64, 64, 32));
  EXPECT_TRUE(capture.Contains("...failed to create RenderToSurface Texture! <HRESULT: -2>"));
  EXPECT_EQ(-1, r->GetRenderTargetRecordId(0)) << "a failed target keeps no slot";
  Log().clear();
  r->InvalidateDevice();
  EXPECT_EQ(1, r->RestoreDevice());
  EXPECT_EQ(0, CountStarting("CreateTexture(")) << "nothing is made in slot 5";
}

TEST_F(RasterizerTest, TexturesAreLimitedInSizeAndPreloadedOnce) {
  Start();
  r->SetMaxTextureSize(256);
  // Each side is limited by itself: 1024 x 512 becomes 256 x 256, and the 2:1 shape is not kept.
  BmpImageClass image(1024, 512, 24);
  ASSERT_EQ(1, r->RegisterTexture(4, &image, 1));
  EXPECT_TRUE(Has("CreateTexture(256, 256, 1, A8R8G8B8, MANAGED, ok)"));
  r->SetTexturePriority(4, 2, 1);
  // The repeated call has the same arguments and must reach the device neither as a preload nor as
  // a priority.
  r->SetTexturePriority(4, 2, 1);
  EXPECT_EQ(1, CountStarting("PreLoad("));
  EXPECT_EQ(1, CountStarting("SetPriority("));
  // The fixture leaves room for 16 textures, so 15 is the last valid id.
  EXPECT_EQ(0, r->RegisterTexture(16, &image, 1));
  EXPECT_TRUE(capture.Contains("Unable to RegisterTexture: Invalid Texture ID 16!"));
}

TEST_F(RasterizerTest, EqualTextStylesShareOneFont) {
  Start();
  TextStyleClass style = {};
  strcpy(style.m_FontName, "Arial");
  style.m_Size = 12;
  TextStyleClass same = style;
  // Font names are compared without regard to case, so this style must get the same font as
  // "Arial".
  strcpy(same.m_FontName, "ARIAL");
  TextStyleClass bigger = style;
  bigger.m_Size = 24;  // at 48 rows: heights 1 and 2 pixels
  int a = r->CreateFont(&style);
  EXPECT_EQ(a, r->CreateFont(&same));
  EXPECT_NE(a, r->CreateFont(&bigger));
  // With no font selected, GetTextExtent leaves its outputs alone; the odd starting values make
  // any write visible.
  int w = 7, h = 9;
  r->SetFont(-1);
  r->GetTextExtent("x", &w, &h);
  EXPECT_EQ(7, w);
  EXPECT_EQ(9, h);
}

}  // namespace
