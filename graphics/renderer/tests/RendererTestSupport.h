// What the renderer's tests share: a rasterizer that does nothing, for
// recorders to derive from; the headless settings; fixtures holding a
// rasterizer made straight on them, on the OpenGL or the recording device;
// one-stage materials; and the front buffer read back from the OpenGL device.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "DebugCapture.h"
#include "MaterialClass.h"
#include "RasterDevice.h"
#include "Rasterizer.h"
#include "RasterizerClass.h"
#include "RecordingDevice.h"
#include "core/CoreServices.h"

namespace rendertest {

// Every operation does nothing and answers as a working device with nothing
// loaded would; a recorder overrides what it records.
class NullRasterizer : public RasterizerInterface {
 public:
  void Destroy(int flags) override {
    if (flags & 1) delete this;
  }
  int CreateDevice(WindowHandle) override { return 1; }
  void ReleaseDevice() override {}
  int GetAdapterCount() override { return 1; }
  void ChangeMode(const GraphicsSettings*) override {}
  int32_t SetViewport(const int*) override { return 0; }
  int BeginScene(WindowHandle) override { return 1; }
  void EndScene() override {}
  int32_t Present() override { return 0; }
  int IsDeviceReady() override { return 1; }
  int RestoreDevice() override { return 1; }
  void InvalidateDevice() override {}
  int32_t Clear(const ColorRGBA*, float) override { return 0; }
  int32_t ClearColor(const ColorRGBA*) override { return 0; }
  void ClearDepth(float) override {}
  void ClearStencil(int) override {}
  void SetAntialias(int) override {}
  void SetFadeLevel(int) override {}
  void SetFadeColor(const ColorRGBA*) override {}
  void SetFogEnable(int) override {}
  int32_t SetFogColor(const ColorRGBA*) override { return 0; }
  void SetFogRange(float, float) override {}
  void SetAmbientColor(const ColorRGBA*) override {}
  void ClearLights() override {}
  void ClearLocalLights() override {}
  void SetDirectionalLights(const LightData* const*, int) override {}
  void AddLocalLights(const LightData* const*, int) override {}
  int32_t SetCamera(const CameraView*) override { return 0; }
  void SetWorldTransform(const VectorClass*, const MatrixClass*) override {}
  void SetMaterial(MaterialClass*) override {}
  MaterialClass* RegisterMaterial(MaterialClass* m) override { return m; }
  void DrawIndexedPrimitives(int, int, const void*, int, const int16_t*, int) override {}
  void DrawPrimitives(int, int, const void*, int, const int16_t*, int) override {}
  int GetPrimitiveCount() override { return 0; }
  void SetMaxTextureSize(int) override {}
  int GetMaxTextureSize() override { return 0; }
  int ResetTextureSlot(int) override { return 1; }
  int RegisterTexture(int, ImageClass*, int) override { return 1; }
  void UnregisterTexture(int) override {}
  void SetTexturePriority(int, int, int) override {}
  int TakeScreenShot(const char*) override { return 1; }
  int CreateFont(const TextStyleClass*) override { return 0; }
  void SetFont(int) override {}
  void SetTextColor(const ColorRGBA*) override {}
  void BeginText() override {}
  void EndText() override {}
  void DrawText(const char*, float, float, int, int) override {}
  void GetTextExtent(const char*, int*, int*) override {}
  int GetMaxTextureDimension() override { return 2048; }
  int GetMaxTextureStages() override { return 8; }
  void SetReflectionTextures(int, int, const int*) override {}
  int CreateRenderTarget(int, int, int, int) override { return 1; }
  void SetRenderTarget(int) override {}
  void SetShadowDarkness(const ColorRGBA*) override {}
  void BeginShadowVolumes(int) override {}
  void EndShadowVolumes() override {}
  void DrawShadowVolumeEffect(const void*, int, const int16_t*, int) override {}
  void DrawShadowVolumeEffectZFail(const void*, int, const int16_t*, int) override {}
  void DrawShadowCountEffect(int, const int16_t*, int) override {}
  void DrawShadowVolume(const void*, int, const int16_t*, int) override {}
  void DrawShadowVolumeZFail(const void*, int, const int16_t*, int) override {}
  void DrawShadowCount(int, const int16_t*, int) override {}
  void BeginShadowedPass() override {}
  void EndShadowedPass() override {}
  void Reserved64() override {}
  int HasStencilBuffer() override { return 1; }
  int Reserved66() override { return 0; }
  int CanRenderToTexture() override { return 1; }
  int GetTextureCompression() override { return 0; }
  void SetTextureCompression(int) override {}
  void SetStencilTest(int) override {}
  int LoadEffect(const char*) override { return -1; }
  void SetEffectTime(float, int) override {}
  void SetWindVelocity(const VectorClass*) override {}
  void SetShadowVolumeParams(int, const VectorClass*) override {}
  void SetEffectShaders(int) override {}
  int LoadShadowVolumeEffect(const char*) override { return 0; }
};

// A headless screen: 32-bit colour over a 24-bit depth buffer, every list empty.
inline GraphicsSettings screenSettings(int width, int height) {
  GraphicsSettings s = {};
  s.width = width, s.height = height, s.colourDepth = 32, s.depthBuffer = 1, s.depthBufferBits = 24;
  return s;
}

// The small screen most of these tests draw on: room for 64 vertices, 96
// indices, the given textures and four of each per-scene list.
inline GraphicsSettings smallSettings(int width = 64, int height = 48, int textures = 8) {
  GraphicsSettings s = screenSettings(width, height);
  s.maxVertexCount = 64, s.maxIndexCount = 96, s.maxTextureCount = textures, s.maxModelType = 4;
  s.maxMeshPerScene = 4, s.maxModelPerScene = 4, s.maxLightPerScene = 4;
  return s;
}

// A fixture with a rasterizer of its own on `settings` and the module state it
// reads; Base is the gtest fixture kind. A derived SetUp starts the core, fills
// the settings and calls MakeRasterizer; TearDown destroys r before the core.
template <class Base = ::testing::Test>
class RasterizerFixture : public Base {
 protected:
  void MakeRasterizer() {
    r = RasterizerClass::Create({&settings, &reverseCulling, &shadowPass, nullptr});
    ASSERT_TRUE(r);
    ASSERT_EQ(1, r->CreateDevice(nullptr)) << "the device did not start";
  }
  void TearDown() override {
    if (r) r->Destroy(1);
    coreShutdown(core);
  }

  CoreServices core;
  GraphicsSettings settings = {};
  int reverseCulling = 0, shadowPass = 0;
  RasterizerClass* r = nullptr;
};

// The system factory of rasterizers on the recording device: it hands out
// g_Next when a test has set one up (caps, formats), else a new system, and
// keeps the one handed out in g_System for its log.
inline raster::RecordingSystem* g_System = nullptr;
inline raster::RecordingSystem* g_Next = nullptr;
inline raster::System* makeRecording() {
  g_System = g_Next ? g_Next : new raster::RecordingSystem;
  g_Next = nullptr;
  return g_System;
}

// The fixture on the recording device, with room for 16 textures and the
// engine's messages captured.
class RecordedDeviceFixture : public RasterizerFixture<> {
 protected:
  void SetUp() override {
    capture.Attach(core.debug);
    ASSERT_EQ(1, coreInit(core));
    rasterizerSetSystemFactory(&makeRecording);
    settings = smallSettings(64, 48, 16);
  }
  void TearDown() override {
    if (r) r->Destroy(1);
    rasterizerSetSystemFactory(nullptr);
    coreShutdown(core);
  }

  DebugCapture capture;
};

// One stage drawn in one pass in every pass table; the renderer's id unset.
inline MaterialClass oneStageMaterial(int textureId, int16_t stageOp, uint32_t flags = 0, int16_t blendOp = 1) {
  MaterialClass m;
  memset(&m, 0, sizeof m);
  m.m_Flags = flags;
  m.m_NumTextureStages = 1;
  m.m_Stages[0].m_TextureId = textureId;
  m.m_Stages[0].m_ColorOp = stageOp;
  m.m_Stages[0].m_AlphaOp = stageOp;
  for (MaterialPassTable& t : m.m_PassTables) {
    t.m_PassCount = 1;
    t.m_Passes[0].m_BlendOp = blendOp;
    t.m_Passes[0].m_StageCount = 1;
    memset(t.m_Passes[0].m_Stages, MATERIAL_NO_STAGE, 8);
    t.m_Passes[0].m_Stages[0] = 0;
  }
  m.m_RendererId = -1;
  return m;
}

// The texture's colour and alpha (TEXTURE), no blending (ONE).
inline MaterialClass texturedMaterial(int textureId) { return oneStageMaterial(textureId, 1); }

// No texture: the diffuse or vertex colour (DIFFUSE), no blending.
inline MaterialClass untexturedMaterial(uint32_t flags = 0) { return oneStageMaterial(-1, 2, flags); }

// How far llvmpipe's blending and filtering may round a channel.
constexpr int kTolerance = 3;

inline int channel(uint32_t colour, int shift) { return int((colour >> shift) & 0xFF); }

// Red, green and blue of 0xRRGGBB colours each within kTolerance.
inline void expectColour(uint32_t want, uint32_t got, const char* where) {
  for (int shift : {16, 8, 0})
    EXPECT_NEAR(channel(want, shift), channel(got, shift), kTolerance) << where << std::hex << " " << got;
}

// The front buffer, rows top first, 0xAARRGGBB; all zero without a surface to read it into.
inline std::vector<uint32_t> frontBuffer(raster::Device* device, int width, int height) {
  using namespace raster;
  std::vector<uint32_t> pixels(size_t(width * height));
  Surface* s = nullptr;
  EXPECT_EQ(kOk, device->CreateOffscreenPlainSurface(width, height, Format::A8R8G8B8, Pool::SystemMem, &s));
  if (!s) return pixels;
  EXPECT_EQ(kOk, device->GetFrontBufferData(s));
  LockedRect rect;
  s->LockRect(&rect, kLockReadOnly);
  for (int y = 0; y < height; ++y)
    memcpy(&pixels[size_t(y * width)], static_cast<uint8_t*>(rect.bits) + y * rect.pitch, size_t(width) * 4);
  s->UnlockRect();
  s->Release();
  return pixels;
}

// One pixel of the front buffer as 0xRRGGBB.
inline uint32_t frontPixel(raster::Device* device, int width, int height, int x, int y) {
  return frontBuffer(device, width, height)[size_t(y * width + x)] & 0xFFFFFF;
}

}  // namespace rendertest
