// The OpenGL device drawing into a small back buffer that tests read back from
// llvmpipe, with the vertex layouts and colour checks they share.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "GlDevice.h"
#include "RasterUtil.h"

namespace rastertest {

using namespace raster;


// Gives tests a device with a 64 x 64 back buffer, helpers to draw into it and ways to read the
// result. A test sets states on m_Device, draws with Rect or Draw, fetches pixels through Grab or
// At and judges them with Near. SetUp leaves lighting, depth testing and culling off and lets
// stage 0 pass the diffuse colour through, so a test turns on just what it examines. Textures from
// the helpers stay in m_Textures until TearDown releases them.
constexpr int kSize = 64;
constexpr int kTolerance = 3;

struct ScreenVertex {  // XYZRHW | DIFFUSE | SPECULAR | TEX1
  float x, y, z, rhw;
  uint32_t diffuse, specular;
  float u, v;
};
// Must match ScreenVertex in order and size: four floats, two colours and two floats, 32 bytes in
// all.
constexpr uint32_t kScreenFvf = kFvfXyzRhw | kFvfDiffuse | kFvfSpecular | fvfTex(1);

struct LitVertex {  // XYZ | NORMAL | TEX1
  float x, y, z;
  float nx, ny, nz;
  float u, v;
};
constexpr uint32_t kLitFvf = kFvfXyz | kFvfNormal | fvfTex(1);

class GlDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_System.reset(createGlSystem());
    PresentParams p;
    p.backBufferWidth = p.backBufferHeight = kSize;
    p.backBufferFormat = Format::X8R8G8B8;
    p.enableAutoDepthStencil = true;
    p.autoDepthStencilFormat = Format::D24S8;
    p.presentImmediate = true;
    ASSERT_EQ(kOk, m_System->CreateDevice(0, nullptr, &p, &m_Device)) << "no OpenGL device";
    // LitVertex and ScreenVertex are both 32 bytes, so one Draw can hold up to 64 vertices of
    // either kind. The buffer is in the default pool and therefore blocks a device reset while it
    // lives.
    ASSERT_EQ(kOk, m_Device->CreateVertexBuffer(64 * sizeof(LitVertex), kUsageDynamic | kUsageWriteOnly, 0,
                                                Pool::Default, &m_Buffer));
    // What the renderer's pass-through states would be for untextured 2-D work.
    m_Device->SetRenderState(RS::Lighting, 0);
    m_Device->SetRenderState(RS::ZEnable, 0);
    m_Device->SetRenderState(RS::CullMode, cull::None);
    m_Device->SetTextureStageState(0, TSS::ColorOp, top::SelectArg2);
    m_Device->SetTextureStageState(0, TSS::ColorArg2, ta::Diffuse);
    m_Device->SetTextureStageState(0, TSS::AlphaOp, top::SelectArg2);
    m_Device->SetTextureStageState(0, TSS::AlphaArg2, ta::Diffuse);
  }
  void TearDown() override {
    // Resources go first, then the device, then the system that made it.
    for (Texture* t : m_Textures) t->Release();
    if (m_Buffer) m_Buffer->Release();
    delete m_Device;
    m_System.reset();
  }

  template <class V>
  void Draw(PrimitiveType type, const std::vector<V>& vertices, uint32_t fvf, uint32_t primitives) {
    void* data = nullptr;
    // Each Draw discards the old contents and writes from offset 0, so nothing of an earlier Draw
    // is kept in the buffer.
    ASSERT_EQ(kOk, m_Buffer->Lock(0, uint32_t(vertices.size() * sizeof(V)), &data, kLockDiscard));
    memcpy(data, vertices.data(), vertices.size() * sizeof(V));
    m_Buffer->Unlock();
    m_Device->SetStreamSource(0, m_Buffer, 0, sizeof(V));
    m_Device->SetFVF(fvf);
    ASSERT_EQ(kOk, m_Device->DrawPrimitive(type, 0, primitives));
  }
  // A screen rectangle [x0, x1) x [y0, y1) in pixels, one colour.
  void Rect(float x0, float y0, float x1, float y1, uint32_t colour, float z = 0.0f, uint32_t specular = 0xFFFFFFFF) {
    // Strip order is bottom left, top left, bottom right, top right. An rhw of 1 means no
    // perspective.
    Draw<ScreenVertex>(PrimitiveType::TriangleStrip,
                       {{x0, y1, z, 1, colour, specular, 0, 1},
                        {x0, y0, z, 1, colour, specular, 0, 0},
                        {x1, y1, z, 1, colour, specular, 1, 1},
                        {x1, y0, z, 1, colour, specular, 1, 0}},
                       kScreenFvf, 2);
  }
  Texture* SolidTexture(uint32_t argb, Format format = Format::A8R8G8B8) {
    Texture* t = nullptr;
    EXPECT_EQ(kOk, m_Device->CreateTexture(2, 2, 1, 0, format, Pool::Managed, &t));
    if (!t) return nullptr;
    LockedRect r;
    t->LockRect(0, &r, 0);
    for (int i = 0; i < 4; ++i) encodePixel(static_cast<uint8_t*>(r.bits) + i * formatBytes(format), format, argb);
    t->UnlockRect(0);
    // m_Textures takes over the reference, so a caller must not release the texture itself.
    m_Textures.push_back(t);
    return t;
  }
  // Presents and reads the front buffer: rows top first, 0xAARRGGBB.
  std::vector<uint32_t> Grab() {
    std::vector<uint32_t> pixels(kSize * kSize);
    EXPECT_EQ(kOk, m_Device->Present(nullptr));
    Surface* s = nullptr;
    EXPECT_EQ(kOk, m_Device->CreateOffscreenPlainSurface(kSize, kSize, Format::A8R8G8B8, Pool::SystemMem, &s));
    EXPECT_EQ(kOk, m_Device->GetFrontBufferData(s));
    LockedRect r;
    s->LockRect(&r, kLockReadOnly);
    // Copied row by row, since the surface's pitch may exceed the 256 bytes of a packed row.
    for (int y = 0; y < kSize; ++y) memcpy(&pixels[y * kSize], static_cast<uint8_t*>(r.bits) + y * r.pitch, kSize * 4);
    s->UnlockRect();
    s->Release();
    return pixels;
  }
  // Presents and reads the whole frame for one pixel; a test that checks several should keep one
  // Grab.
  uint32_t At(int x, int y) { return Grab()[y * kSize + x]; }

  std::unique_ptr<System> m_System;
  Device* m_Device = nullptr;
  VertexBuffer* m_Buffer = nullptr;
  std::vector<Texture*> m_Textures;
};

// Each of red, green and blue within the tolerance; alpha is not compared
// (the back buffer has none).
inline ::testing::AssertionResult Near(uint32_t expected, uint32_t actual, int tolerance = kTolerance) {
  for (int shift = 0; shift < 24; shift += 8) {
    int e = int((expected >> shift) & 0xFF), a = int((actual >> shift) & 0xFF);
    // The tolerance is inclusive: with the default, a channel off by 3 passes and one off by 4
    // fails.
    if (std::abs(e - a) > tolerance)
      return ::testing::AssertionFailure() << std::hex << "expected 0x" << (expected & 0xFFFFFF) << ", got 0x"
                                           << (actual & 0xFFFFFF);
  }
  return ::testing::AssertionSuccess();
}

inline uint32_t rgb(int r, int g, int b) { return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); }

// Maps depth n to 0 and f to 1 and puts the view depth in w. The half width of the view equals the
// depth, so at z = 10 it spans x from -10 to 10. With n = 1 and f = 1000, depth 10 becomes (10 -
// 1) x 1.001 / 10 = 0.901.
inline Matrix perspective(float n, float f) {
  Matrix m = {};
  float q = f / (f - n);
  m.m[0][0] = 1, m.m[1][1] = 1, m.m[2][2] = q, m.m[2][3] = 1, m.m[3][2] = -n * q;
  return m;
}

}  // namespace rastertest
