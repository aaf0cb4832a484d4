// The OpenGL device against pictures read back from llvmpipe. Expected colours
// are worked out from the fixed-function formulas by hand; llvmpipe is not
// bit-exact across versions, so each channel may be off by a small tolerance.
#include "GlDeviceFixture.h"

namespace {

using namespace rastertest;

// Draws small scenes, each isolating one part of the pipeline, and checks chosen pixels against
// colours computed from the formulas. A test starts from the fixture's plain states, changes those
// it is about, clears, draws and reads back. Drawing and reading alternate within many tests, so
// they rely on states, and in the depth test on the depth buffer, surviving the present inside
// Grab. Lighting tests share GlLightingTest, which adds a projection and a material. Tests that
// create resources outside the helpers release them themselves.
TEST_F(GlDeviceTest, ClearFillsOnlyTheViewportWithTheColour) {
  m_Device->Clear(kClearTarget, 0xFF204080, 1.0f, 0);
  // Covers columns 16 to 25 and rows 8 to 27. The checks below take its first and last pixel and
  // the neighbours just outside: row 28, column 26 and row 7.
  m_Device->SetViewport({16, 8, 10, 20, 0, 1});
  // The colour write mask must not stop a clear.
  m_Device->SetRenderState(RS::ColorWriteEnable, 0);
  m_Device->Clear(kClearTarget, 0xFFC0FF10, 1.0f, 0);
  std::vector<uint32_t> p = Grab();
  EXPECT_TRUE(Near(rgb(0x20, 0x40, 0x80), p[0]));
  EXPECT_TRUE(Near(rgb(0xC0, 0xFF, 0x10), p[8 * kSize + 16]));
  EXPECT_TRUE(Near(rgb(0xC0, 0xFF, 0x10), p[27 * kSize + 25]));
  EXPECT_TRUE(Near(rgb(0x20, 0x40, 0x80), p[28 * kSize + 25]));
  EXPECT_TRUE(Near(rgb(0x20, 0x40, 0x80), p[8 * kSize + 26]));
  EXPECT_TRUE(Near(rgb(0x20, 0x40, 0x80), p[7 * kSize + 16]));
}

TEST_F(GlDeviceTest, PreTransformedRectangleCoversExactlyItsPixelsWithTheTopRowFirst) {
  m_Device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
  // Left and top edges belong to the rectangle, right and bottom edges do not: columns 10 to 19,
  // rows 5 to 14.
  Rect(10, 5, 20, 15, 0xFFFFFFFF);
  std::vector<uint32_t> p = Grab();
  // Compared exactly, without the tolerance, so a partly covered or blended pixel would not count
  // as lit.
  auto lit = [&](int x, int y) { return (p[y * kSize + x] & 0xFFFFFF) == 0xFFFFFF; };
  EXPECT_TRUE(lit(10, 5));
  EXPECT_TRUE(lit(19, 14));
  EXPECT_FALSE(lit(9, 5));
  EXPECT_FALSE(lit(10, 4));
  EXPECT_FALSE(lit(20, 14));
  EXPECT_FALSE(lit(19, 15));
  int count = 0;
  for (uint32_t c : p) count += (c & 0xFFFFFF) == 0xFFFFFF;
  // 10 x 10 pixels. The total catches stray pixels that the eight spot checks would miss.
  EXPECT_EQ(100, count);
}

// A short discarding write and then one past it without discarding, as a caller
// appending to a dynamic buffer does: the draws see both parts.
TEST_F(GlDeviceTest, WritesAppendedAfterAShortDiscardReachTheDraws) {
  auto rect = [](float x0, float x1, uint32_t colour) {
    return std::vector<ScreenVertex>{{x0, 20, 0, 1, colour, 0, 0, 0},
                                     {x0, 10, 0, 1, colour, 0, 0, 0},
                                     {x1, 20, 0, 1, colour, 0, 0, 0},
                                     {x1, 10, 0, 1, colour, 0, 0, 0}};
  };
  // Takes either kind of buffer. A failed assertion leaves just this lambda, not the test.
  auto write = [](auto* buffer, uint32_t offset, const void* bytes, uint32_t size, uint32_t flags) {
    void* data = nullptr;
    ASSERT_EQ(kOk, buffer->Lock(offset, size, &data, flags));
    memcpy(data, bytes, size);
    ASSERT_EQ(kOk, buffer->Unlock());
  };
  const uint32_t quad = 4 * sizeof(ScreenVertex);
  std::vector<ScreenVertex> a = rect(4, 14, 0xFFFF0000), b = rect(30, 40, 0xFF00FF00);
  write(m_Buffer, 0, a.data(), quad, kLockDiscard);
  // Starts 128 bytes in, right behind the first quad, and passes no flags, so what the discarding
  // write stored must be kept.
  write(m_Buffer, quad, b.data(), quad, 0);
  IndexBuffer* indices = nullptr;
  ASSERT_EQ(kOk, m_Device->CreateIndexBuffer(64, kUsageDynamic, Format::Index16, Pool::Default, &indices));
  // Indices 0 to 3 name the first quad and 4 to 7 the appended one. The list is also written in
  // two halves of 12 bytes, so the index buffer goes through the same append.
  const uint16_t list[12] = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};
  write(indices, 0, list, 12, kLockDiscard);
  write(indices, 12, list + 6, 12, 0);
  m_Device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
  m_Device->SetStreamSource(0, m_Buffer, 0, sizeof(ScreenVertex));
  m_Device->SetIndices(indices);
  m_Device->SetFVF(kScreenFvf);
  EXPECT_EQ(kOk, m_Device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 8, 0, 4));
  std::vector<uint32_t> p = Grab();
  // Column 8 lies in the first quad, 4 to 14, and column 35 in the second, 30 to 40. Either one
  // missing shows which write was lost.
  EXPECT_TRUE(Near(0xFF0000, p[15 * kSize + 8]));
  EXPECT_TRUE(Near(0x00FF00, p[15 * kSize + 35]));

  // Drawn without indices from the appended part, after another short discard.
  std::vector<ScreenVertex> c = rect(4, 14, 0xFF0000FF), d = rect(30, 40, 0xFFFFFFFF);
  write(m_Buffer, 0, c.data(), quad, kLockDiscard);
  write(m_Buffer, quad, d.data(), quad, 0);
  m_Device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
  // Starts at vertex 4, so just the appended white quad is drawn. The blue one stays out, which is
  // why its place is expected to be black. Stream and vertex format are still set from the indexed
  // draw.
  EXPECT_EQ(kOk, m_Device->DrawPrimitive(PrimitiveType::TriangleStrip, 4, 2));
  p = Grab();
  EXPECT_TRUE(Near(0x000000, p[15 * kSize + 8]));
  EXPECT_TRUE(Near(0xFFFFFF, p[15 * kSize + 35]));
  indices->Release();
}

struct BlendCase {
  uint32_t src, dst;
  uint32_t expected;  // source (1, 0.5, 0.25) alpha 0.5 over destination (0.5, 0.5, 1)
};

TEST_F(GlDeviceTest, EachBlendFactorPairGivesTheFormulasColour) {
  // s = (255, 128, 64) a 128 (0.502); d = (128, 128, 255), destination alpha 1.
  auto mix = [](double fs, double fd, const double s[3], const double d[3], const double* fsv = nullptr,
                const double* fdv = nullptr) {
    int c[3];
    for (int i = 0; i < 3; ++i) {
      double a = fsv ? fsv[i] : fs, b = fdv ? fdv[i] : fd;
      // Computes source x factor + destination x factor per channel and clamps at 1 before scaling
      // to 255, as the blend unit does. A factor array, where given, replaces the single factor.
      c[i] = int(std::lround(std::min(1.0, s[i] * a + d[i] * b) * 255));
    }
    return rgb(c[0], c[1], c[2]);
  };
  const double s[3] = {1.0, 128 / 255.0, 64 / 255.0}, d[3] = {128 / 255.0, 128 / 255.0, 1.0};
  // For SrcAlpha with InvSrcAlpha, red is 0.502 x 1 + 0.498 x 0.502 = 0.752, or 192; green stays
  // 128 and blue becomes 159.
  const double sa = 128 / 255.0;
  double invS[3], invD[3];
  for (int i = 0; i < 3; ++i) invS[i] = 1 - s[i], invD[i] = 1 - d[i];
  // The rows using destination alpha expect plain factors of 1 and 0, because the X8R8G8B8 back
  // buffer has no alpha and it reads as 1.
  const BlendCase cases[] = {
      {blend::Zero, blend::One, mix(0, 1, s, d)},
      {blend::One, blend::One, mix(1, 1, s, d)},
      {blend::DestColor, blend::Zero, mix(0, 0, s, d, d, nullptr)},
      {blend::One, blend::SrcColor, mix(1, 0, s, d, nullptr, s)},
      {blend::DestColor, blend::One, mix(0, 1, s, d, d, nullptr)},
      {blend::DestColor, blend::SrcColor, mix(0, 0, s, d, d, s)},
      {blend::Zero, blend::InvSrcColor, mix(0, 0, s, d, nullptr, invS)},
      {blend::InvDestColor, blend::Zero, mix(0, 0, s, d, invD, nullptr)},
      {blend::SrcAlpha, blend::InvSrcAlpha, mix(sa, 1 - sa, s, d)},
      {blend::DestAlpha, blend::InvDestAlpha, mix(1, 0, s, d)},
      {blend::InvSrcAlpha, blend::SrcAlpha, mix(1 - sa, sa, s, d)},
      {blend::InvDestAlpha, blend::DestAlpha, mix(0, 1, s, d)},
      {blend::SrcAlpha, blend::One, mix(sa, 1, s, d)},
      {blend::One, blend::InvSrcAlpha, mix(1, 1 - sa, s, d)},
  };
  for (const BlendCase& c : cases) {
    m_Device->SetRenderState(RS::AlphaBlendEnable, 0);
    // Restores the destination colour, which the previous case has blended over.
    m_Device->Clear(kClearTarget, 0xFF8080FF, 1.0f, 0);
    m_Device->SetRenderState(RS::AlphaBlendEnable, 1);
    m_Device->SetRenderState(RS::SrcBlend, c.src);
    m_Device->SetRenderState(RS::DestBlend, c.dst);
    Rect(0, 0, kSize, kSize, 0x80FF8040);
    EXPECT_TRUE(Near(c.expected, At(32, 32))) << "source " << c.src << " destination " << c.dst;
  }
}

// One stage 0 setup and the colour it should leave. An alphaOp of Disable also tells the loop to
// draw without blending.
struct StageCase {
  const char* what;
  uint32_t colourOp, colourArg1, colourArg2, alphaOp, alphaArg1, alphaArg2;
  uint32_t expected;
};

TEST_F(GlDeviceTest, EachStageOperationCombinesItsArguments) {
  // Texture (0.8, 0.4, 0.2) alpha 0.25; diffuse (0.5, 0.5, 1) alpha 0.75;
  // specular (0, 0.2, 0.4); factor (0.2, 0.2, 0.2) alpha 0.5.
  Texture* t = SolidTexture(0x40CC6633);
  // At stage 0 the current colour is the diffuse colour, so "modulate" gives 204 x 128 / 255 =
  // 102, 102 x 128 / 255 = 51 and 51 x 1 = 51. In "add", red and blue pass 255 and are clamped,
  // while green is 102 + 128 = 230.
  const StageCase cases[] = {
      {"texture", top::SelectArg1, ta::Texture, ta::Current, top::Disable, 0, 0, rgb(0xCC, 0x66, 0x33)},
      {"diffuse", top::SelectArg2, ta::Texture, ta::Current, top::Disable, 0, 0, rgb(0x80, 0x80, 0xFF)},
      {"specular", top::SelectArg1, ta::Specular, ta::Current, top::Disable, 0, 0, rgb(0, 0x33, 0x66)},
      {"factor", top::SelectArg1, ta::TFactor, ta::Current, top::Disable, 0, 0, rgb(0x33, 0x33, 0x33)},
      {"add", top::Add, ta::Texture, ta::Diffuse, top::Disable, 0, 0, rgb(0xFF, 0xE6, 0xFF)},
      {"modulate", top::Modulate, ta::Texture, ta::Current, top::Disable, 0, 0, rgb(0x66, 0x33, 0x33)},
      // texture x 0.25 + current x 0.75
      {"blend texture alpha", top::BlendTextureAlpha, ta::Texture, ta::Current, top::Disable, 0, 0,
       rgb(0x93, 0x79, 0xCC)},
      // texture x 0.75 + current x 0.25 (the current alpha is the diffuse alpha)
      {"blend current alpha", top::BlendCurrentAlpha, ta::Texture, ta::Current, top::Disable, 0, 0,
       rgb(0xB9, 0x6D, 0x66)},
      // colour texture, alpha from the factor: blended at 0.5 over black below
      {"alpha from factor", top::SelectArg1, ta::Texture, ta::Current, top::SelectArg1, ta::TFactor, 0,
       rgb(0x66, 0x33, 0x1A)},
  };
  for (const StageCase& c : cases) {
    m_Device->SetRenderState(RS::AlphaBlendEnable, 0);
    m_Device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
    bool blendAlpha = c.alphaOp != top::Disable;
    // The back buffer keeps no alpha, so the alpha result is made visible by blending over black:
    // with 0.5 from the factor, 204 becomes 102. The other cases draw unblended, so that their
    // alpha cannot disturb the colour.
    m_Device->SetRenderState(RS::AlphaBlendEnable, blendAlpha);
    m_Device->SetRenderState(RS::SrcBlend, blend::SrcAlpha);
    m_Device->SetRenderState(RS::DestBlend, blend::InvSrcAlpha);
    m_Device->SetRenderState(RS::TextureFactor, 0x80333333);
    m_Device->SetTexture(0, t);
    m_Device->SetTextureStageState(0, TSS::ColorOp, c.colourOp);
    m_Device->SetTextureStageState(0, TSS::ColorArg1, c.colourArg1);
    m_Device->SetTextureStageState(0, TSS::ColorArg2, c.colourArg2);
    m_Device->SetTextureStageState(0, TSS::AlphaOp, c.alphaOp);
    m_Device->SetTextureStageState(0, TSS::AlphaArg1, c.alphaArg1);
    m_Device->SetTextureStageState(0, TSS::AlphaArg2, c.alphaArg2);
    // Supplies the inputs named at the top of the test: diffuse 0xC08080FF, and 0xFF003366 as the
    // specular colour.
    Rect(0, 0, kSize, kSize, 0xC08080FF, 0, 0xFF003366);
    EXPECT_TRUE(Near(c.expected, At(32, 32))) << c.what;
  }
}

TEST_F(GlDeviceTest, ADisabledStageEndsTheCascadeAndASecondStageSeesTheFirstsResult) {
  Texture* red = SolidTexture(0xFFFF0000);
  Texture* grey = SolidTexture(0xFF808080);
  m_Device->SetTexture(0, red);
  m_Device->SetTexture(1, grey);
  m_Device->SetTextureStageState(0, TSS::ColorOp, top::Add);
  m_Device->SetTextureStageState(0, TSS::ColorArg1, ta::Texture);
  m_Device->SetTextureStageState(0, TSS::ColorArg2, ta::Diffuse);
  m_Device->SetTextureStageState(1, TSS::ColorOp, top::Modulate);
  m_Device->SetTextureStageState(1, TSS::ColorArg1, ta::Texture);
  m_Device->SetTextureStageState(1, TSS::ColorArg2, ta::Current);
  // ScreenVertex carries a single coordinate pair, so stage 1 has to share set 0.
  m_Device->SetTextureStageState(1, TSS::TexCoordIndex, 0);
  m_Device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
  Rect(0, 0, kSize, kSize, 0xFF000040);
  // (1, 0, 0.25) x 0.5
  EXPECT_TRUE(Near(rgb(0x80, 0, 0x20), At(32, 32)));
  // Just the operation changes; the grey texture stays bound. Stage 0's sum, (255, 0, 64), must
  // now come through unhalved.
  m_Device->SetTextureStageState(1, TSS::ColorOp, top::Disable);
  Rect(0, 0, kSize, kSize, 0xFF000040);
  EXPECT_TRUE(Near(rgb(0xFF, 0, 0x40), At(32, 32)));
}

TEST_F(GlDeviceTest, AlphaTestDropsPixelsThatFailTheReference) {
  m_Device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
  m_Device->SetRenderState(RS::AlphaBlendEnable, 0);
  m_Device->SetRenderState(RS::AlphaTestEnable, 1);
  m_Device->SetRenderState(RS::AlphaFunc, cmp::Greater);
  m_Device->SetRenderState(RS::AlphaRef, 0x80);
  Rect(0, 0, 32, kSize, 0x40FFFFFF);   // fails
  Rect(32, 0, kSize, kSize, 0x81FFFFFF);  // passes
  m_Device->SetRenderState(RS::AlphaRef, 0x81);
  // Drawn where the first rectangle failed and left black, so red there would mean that an equal
  // alpha had passed.
  Rect(0, 0, 16, 16, 0x81FF0000);  // equal to the reference: fails GREATER
  std::vector<uint32_t> p = Grab();
  EXPECT_TRUE(Near(rgb(0, 0, 0), p[32 * kSize + 10]));
  EXPECT_TRUE(Near(rgb(255, 255, 255), p[32 * kSize + 50]));
  EXPECT_TRUE(Near(rgb(0, 0, 0), p[8 * kSize + 8]));
}

TEST_F(GlDeviceTest, CullingDropsTheWindingItNamesAndKeepsTheOther) {
  // On screen (rows down) this triangle runs clockwise: top-left, top-right, bottom-left.
  std::vector<ScreenVertex> clockwise = {{0, 0, 0, 1, 0xFFFFFFFF, 0, 0, 0},
                                         {64, 0, 0, 1, 0xFFFFFFFF, 0, 0, 0},
                                         {0, 64, 0, 1, 0xFFFFFFFF, 0, 0, 0}};
  // Swapping the last two corners reverses the winding and leaves the same triangle on screen.
  std::vector<ScreenVertex> counter = {clockwise[0], clockwise[2], clockwise[1]};
  struct Case {
    uint32_t mode;
    bool clockwiseDrawn, counterDrawn;
  } cases[] = {{cull::None, true, true}, {cull::CW, false, true}, {cull::CCW, true, false}};
  // Pixel (5, 5) lies inside the triangle for both windings, so it is white exactly when the
  // triangle was drawn. The mode names the winding that is dropped: CW removes the clockwise one.
  for (const Case& c : cases) {
    m_Device->SetRenderState(RS::CullMode, c.mode);
    m_Device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
    Draw(PrimitiveType::TriangleList, clockwise, kScreenFvf, 1);
    EXPECT_EQ(c.clockwiseDrawn, (At(5, 5) & 0xFFFFFF) == 0xFFFFFF) << "cull mode " << c.mode;
    m_Device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
    Draw(PrimitiveType::TriangleList, counter, kScreenFvf, 1);
    EXPECT_EQ(c.counterDrawn, (At(5, 5) & 0xFFFFFF) == 0xFFFFFF) << "cull mode " << c.mode;
  }
}

TEST_F(GlDeviceTest, DepthTestKeepsTheNearerSurfaceAndWritesOnlyWhenAsked) {
  m_Device->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
  m_Device->SetRenderState(RS::ZEnable, 1);
  m_Device->SetRenderState(RS::ZFunc, cmp::LessEqual);
  m_Device->SetRenderState(RS::ZWriteEnable, 1);
  m_Device->SetRenderState(RS::AlphaBlendEnable, 0);
  // Passes against the cleared depth of 1 and stores 0.25, the depth that the following rectangles
  // are tested against.
  Rect(0, 0, kSize, kSize, 0xFFFF0000, 0.25f);
  Rect(0, 0, kSize, kSize, 0xFF00FF00, 0.5f);  // behind: hidden
  EXPECT_TRUE(Near(rgb(255, 0, 0), At(10, 10)));
  m_Device->SetRenderState(RS::ZWriteEnable, 0);
  Rect(0, 0, 32, kSize, 0xFF0000FF, 0.1f);  // in front, leaves the depth alone
  // Drawn at 0.2, behind the blue one at 0.1. It passes on the left half only because blue left
  // the stored depth at 0.25; had blue written 0.1, pixel (10, 10) would still be blue.
  Rect(0, 0, kSize, kSize, 0xFFFFFF00, 0.2f);  // still in front of 0.25
  std::vector<uint32_t> p = Grab();
  EXPECT_TRUE(Near(rgb(255, 255, 0), p[10 * kSize + 10]));
  EXPECT_TRUE(Near(rgb(255, 255, 0), p[10 * kSize + 50]));
  // Without depth testing the last drawn wins.
  m_Device->SetRenderState(RS::ZEnable, 0);
  // 0.9 would fail against the stored 0.25, so cyan proves that the test is really off.
  Rect(0, 0, kSize, kSize, 0xFF00FFFF, 0.9f);
  EXPECT_TRUE(Near(rgb(0, 255, 255), At(10, 10)));
}

// Adds lighting, a projection and a material to the plain device. It sets neither view nor world
// matrix, so tests give positions directly in front of a camera at the origin looking along +z.
class GlLightingTest : public GlDeviceTest {
 protected:
  void SetUp() override {
    GlDeviceTest::SetUp();
    m_Device->SetRenderState(RS::Lighting, 1);
    m_Device->SetRenderState(RS::AlphaBlendEnable, 0);
    // No ambient light, so a surface that no light reaches comes out black.
    m_Device->SetRenderState(RS::Ambient, 0);
    m_Device->SetTransform(TS::Projection, perspective(1, 1000));
    Material m = {};
    // The three channels differ, so full white light gives (128, 255, 64) and a weaker light
    // scales all of them by the same factor.
    m.diffuse = {0.5f, 1.0f, 0.25f, 1};
    m.ambient = {1, 1, 1, 1};
    m.specular = {1, 1, 1, 1};
    m.power = 8;
    m_Device->SetMaterial(m);
  }
  // A square facing the camera at depth z, half-size a (fills the view at a = z).
  void Facing(float z, float a) {
    // The normals point at the camera, along -z. The view is as wide as it is deep, so Facing(10,
    // 10) fills the picture, while Facing(10, 0.5f) covers about three pixels around the centre.
    Draw<LitVertex>(PrimitiveType::TriangleStrip,
                    {{-a, -a, z, 0, 0, -1, 0, 1}, {-a, a, z, 0, 0, -1, 0, 0}, {a, -a, z, 0, 0, -1, 1, 1},
                     {a, a, z, 0, 0, -1, 1, 0}},
                    kLitFvf, 2);
  }
  // A white light that does not fade: attenuation0 = 1 alone divides by 1, and the range lies far
  // beyond the geometry. Position and direction stay zero until a test sets them.
  Light Base(LightType type) {
    Light l = {};
    l.type = type;
    l.diffuse = {1, 1, 1, 0};
    l.range = 1000;
    l.attenuation0 = 1;
    return l;
  }
};

TEST_F(GlLightingTest, DirectionalLightGivesMaterialTimesLightTimesTheCosine) {
  Light l = Base(LightType::Directional);
  // 60 degrees off the normal: cos = 0.5.
  l.direction[0] = std::sin(float(M_PI) / 3), l.direction[2] = std::cos(float(M_PI) / 3);
  m_Device->SetLight(0, l);
  m_Device->LightEnable(0, true);
  m_Device->SetRenderState(RS::Ambient, 0xFF202020);
  m_Device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
  Facing(10, 10);
  // 0.5 x (0.5, 1, 0.25) + ambient 0x20 x material ambient 1
  EXPECT_TRUE(Near(rgb(64 + 32, 128 + 32, 32 + 32), At(32, 32)));
  // With the light off, just the ambient part remains, 32 in each channel. The quad fills the
  // view, so it replaces the first picture without a clear.
  m_Device->LightEnable(0, false);
  Facing(10, 10);
  EXPECT_TRUE(Near(rgb(32, 32, 32), At(32, 32)));
}

TEST_F(GlLightingTest, PointLightFallsOffWithAttenuationAndEndsAtItsRange) {
  Light l = Base(LightType::Point);
  l.attenuation0 = 0, l.attenuation2 = 0.01f;  // at distance 10: 1 / (0.01 x 100) = 1
  m_Device->SetLight(0, l);
  m_Device->LightEnable(0, true);
  m_Device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
  // The small quad keeps its corners nearly straight ahead: they are 10.02 away instead of 10, so
  // distance and cosine hardly differ from the centre's. With a large quad the expected colours
  // would not hold.
  Facing(10, 0.5f);
  EXPECT_TRUE(Near(rgb(128, 255, 64), At(32, 32)));
  l.attenuation2 = 0.04f;  // 1 / 4
  m_Device->SetLight(0, l);
  Facing(10, 0.5f);
  EXPECT_TRUE(Near(rgb(32, 64, 16), At(32, 32)));
  // The corners at about 10 units are now out of reach. The quad is still drawn, black over the
  // colour left from before.
  l.range = 9;
  m_Device->SetLight(0, l);
  Facing(10, 0.5f);
  EXPECT_TRUE(Near(rgb(0, 0, 0), At(32, 32)));
}

TEST_F(GlLightingTest, SpotLightLightsInsideItsConeOnly) {
  Light l = Base(LightType::Spot);
  l.direction[2] = 1;
  // theta and phi are whole cone angles in radians, so the light is full within 0.1 of the axis
  // and gone beyond 0.2. The corners of Facing(10, 0.5f) sit at about 0.07.
  l.theta = 0.2f, l.phi = 0.4f, l.falloff = 1;
  m_Device->SetLight(0, l);
  m_Device->LightEnable(0, true);
  m_Device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
  // Vertices inside the inner cone: fully lit.
  Facing(10, 0.5f);
  EXPECT_TRUE(Near(rgb(128, 255, 64), At(32, 32)));
  // Vertices far outside the outer cone get nothing: the quad is drawn black.
  m_Device->Clear(kClearTarget, 0xFF808080, 1.0f, 0);
  Draw<LitVertex>(PrimitiveType::TriangleStrip,
                  {{5, -10, 10, 0, 0, -1, 0, 0}, {5, 10, 10, 0, 0, -1, 0, 0}, {10, -10, 10, 0, 0, -1, 0, 0},
                   {10, 10, 10, 0, 0, -1, 0, 0}},
                  kLitFvf, 2);
  // Column 50 corresponds to x = (50 - 32) / 32 x 10 = 5.6 at this depth, inside the quad's 5 to
  // 10.
  EXPECT_TRUE(Near(rgb(0, 0, 0), At(50, 32)));
}

TEST_F(GlLightingTest, SpecularAddsTheLightsSpecularWhenEnabled) {
  Light l = Base(LightType::Directional);
  l.direction[2] = 1;
  // Dim on purpose: a quarter of (128, 255, 64) is (32, 64, 16), which leaves room to add the
  // highlight without clamping.
  l.diffuse = {0.25f, 0.25f, 0.25f, 0};
  l.specular = {0.5f, 0.25f, 0, 0};
  m_Device->SetLight(0, l);
  m_Device->LightEnable(0, true);
  m_Device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
  Facing(10, 0.5f);
  // The light already has a specular colour, but it must not show until SpecularEnable is set.
  EXPECT_TRUE(Near(rgb(32, 64, 16), At(32, 32)));
  m_Device->SetRenderState(RS::SpecularEnable, 1);
  Facing(10, 0.5f);
  // Straight on, N.H = 1: the whole specular colour is added.
  EXPECT_TRUE(Near(rgb(32 + 128, 64 + 64, 16), At(32, 32)));
}

TEST_F(GlDeviceTest, VertexFogMixesByDepthAndRangeFogByDistance) {
  m_Device->SetRenderState(RS::AlphaBlendEnable, 0);
  m_Device->SetTransform(TS::Projection, perspective(1, 1000));
  m_Device->SetRenderState(RS::FogEnable, 1);
  m_Device->SetRenderState(RS::FogVertexMode, fog::Linear);
  m_Device->SetRenderState(RS::FogColor, 0xFF0000FF);
  // Start 0 and end 100 make the factor (100 - d) / 100. The colour is white x f + blue x (1 - f),
  // so blue stays 255 and red and green show f directly: 0.6 x 255 = 153.
  m_Device->SetRenderState(RS::FogStart, floatBits(0));
  m_Device->SetRenderState(RS::FogEnd, floatBits(100));
  m_Device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
  // Corners at (+-30, +-30, 40): depth 40, distance sqrt(30^2 + 30^2 + 40^2) = 58.3.
  auto quad = [&] {
    // The fog is worked out at the corners and interpolated. That is why the centre pixel, itself
    // just 40 away, takes the corners' distance of 58.3 once range fog is on: 0.417 x 255 = 106. A
    // quad with a vertex in the middle would give another value.
    Draw<LitVertex>(PrimitiveType::TriangleStrip,
                    {{-30, -30, 40, 0, 0, -1, 0, 0}, {-30, 30, 40, 0, 0, -1, 0, 0}, {30, -30, 40, 0, 0, -1, 0, 0},
                     {30, 30, 40, 0, 0, -1, 0, 0}},
                    kFvfXyz | kFvfNormal | fvfTex(1), 2);
  };
  quad();  // unlit white: f = 0.6
  EXPECT_TRUE(Near(rgb(153, 153, 255), At(32, 32)));
  m_Device->SetRenderState(RS::RangeFogEnable, 1);
  quad();  // f = 0.417
  EXPECT_TRUE(Near(rgb(106, 106, 255), At(32, 32)));
  m_Device->SetRenderState(RS::FogEnable, 0);
  quad();
  EXPECT_TRUE(Near(rgb(255, 255, 255), At(32, 32)));
}

TEST_F(GlDeviceTest, WorldMatrixIsARowVectorMatrixWithTheTranslationInTheFourthRow) {
  m_Device->SetRenderState(RS::AlphaBlendEnable, 0);
  m_Device->SetTransform(TS::Projection, perspective(1, 1000));
  Matrix world = identityMatrix();
  // The translation sits in the fourth row. The quad then spans x from 4 to 6, roughly columns 45
  // to 51, and the centre pixel it would cover without the move must stay black.
  world.m[3][0] = 5;  // to the right by half the view at depth 10
  m_Device->SetTransform(TS::World, world);
  m_Device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
  Draw<LitVertex>(PrimitiveType::TriangleStrip,
                  {{-1, -1, 10, 0, 0, -1, 0, 0}, {-1, 1, 10, 0, 0, -1, 0, 0}, {1, -1, 10, 0, 0, -1, 0, 0},
                   {1, 1, 10, 0, 0, -1, 0, 0}},
                  kFvfXyz | kFvfNormal | fvfTex(1), 2);
  std::vector<uint32_t> p = Grab();
  // x = 5 / 10 of the half width right of the centre: pixel 48; y up is the top half.
  EXPECT_TRUE(Near(rgb(255, 255, 255), p[32 * kSize + 48]));
  EXPECT_TRUE(Near(rgb(0, 0, 0), p[32 * kSize + 32]));
}

TEST_F(GlDeviceTest, RenderTargetTextureDrawnIntoThenSampledGivesTheDrawnColour) {
  Texture* target = nullptr;
  ASSERT_EQ(kOk, m_Device->CreateTexture(32, 32, 1, kUsageRenderTarget, Format::X8R8G8B8, Pool::Default, &target));
  Surface* back = nullptr;
  // Keeps a reference to the original back buffer, so that it can be made the target again later;
  // it is released at the end.
  ASSERT_EQ(kOk, m_Device->GetRenderTarget(0, &back));
  Surface* level = target->GetSurfaceLevel(0);
  ASSERT_EQ(kOk, m_Device->SetRenderTarget(0, level));
  EXPECT_EQ(32u, m_Device->GetViewport().width) << "a new target takes the whole viewport";
  m_Device->Clear(kClearTarget, 0xFF00FF00, 1.0f, 0);
  m_Device->SetRenderState(RS::AlphaBlendEnable, 0);
  // Just the top half is red over green, so a picture stored or sampled upside down would show in
  // the checks below.
  Rect(0, 0, 32, 16, 0xFFFF0000);  // top half red
  // The texture stops being the render target before it is bound as a source.
  ASSERT_EQ(kOk, m_Device->SetRenderTarget(0, back));
  m_Device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
  m_Device->SetTexture(0, target);
  m_Device->SetTextureStageState(0, TSS::ColorOp, top::SelectArg1);
  m_Device->SetTextureStageState(0, TSS::ColorArg1, ta::Texture);
  Rect(0, 0, kSize, kSize, 0xFFFFFFFF);
  // The 32-pixel target is stretched to 64, so its red half fills rows 0 to 31: row 10 is red and
  // row 50 green.
  std::vector<uint32_t> p = Grab();
  EXPECT_TRUE(Near(rgb(255, 0, 0), p[10 * kSize + 10])) << "the target's top row is sampled at v = 0";
  EXPECT_TRUE(Near(rgb(255, 0, 0), p[10 * kSize + 50]));
  EXPECT_TRUE(Near(rgb(0, 255, 0), p[50 * kSize + 10]));
  // Unbound before its release. The texture was made here and not by SolidTexture, so TearDown
  // does not know about it.
  m_Device->SetTexture(0, nullptr);
  level->Release();
  back->Release();
  target->Release();
}

TEST_F(GlDeviceTest, ResetRefusesWhileDefaultPoolResourcesLiveAndClearsTheLoss) {
  // After the loss, Present reports the device as lost, while TestCooperativeLevel already answers
  // that it can be reset.
  m_Device->SimulateLoss();
  EXPECT_EQ(kErrDeviceLost, m_Device->Present(nullptr));
  EXPECT_EQ(kErrDeviceNotReset, m_Device->TestCooperativeLevel());
  PresentParams p;
  p.backBufferWidth = p.backBufferHeight = kSize;
  p.backBufferFormat = Format::X8R8G8B8;
  p.enableAutoDepthStencil = true;
  p.autoDepthStencilFormat = Format::D16;
  // m_Buffer lives in the default pool, so the reset is refused and the device stays lost; the
  // same call goes through once the buffer is gone.
  EXPECT_EQ(kErrInvalidCall, m_Device->Reset(&p)) << "the dynamic buffer is still alive";
  m_Buffer->Release();
  // Set to null so that TearDown does not release the buffer a second time.
  m_Buffer = nullptr;
  ASSERT_EQ(kOk, m_Device->Reset(&p));
  EXPECT_EQ(kOk, m_Device->TestCooperativeLevel());
  EXPECT_EQ(kOk, m_Device->Present(nullptr));
}

TEST_F(GlDeviceTest, ManagedTexturesOfThe16BitKindsSampleAsTheirColour) {
  const Format formats[] = {Format::R5G6B5, Format::A1R5G5B5, Format::A4R4G4B4, Format::X8R8G8B8};
  for (Format f : formats) {
    // Each channel is either zero or full, so the narrow formats lose nothing: 0xF81F in R5G6B5,
    // 0xFC1F in A1R5G5B5 and 0xFF0F in A4R4G4B4 all expand back to magenta. The textures are kept
    // until TearDown, so the one still bound stays alive while the next is made.
    Texture* t = SolidTexture(0xFFFF0000 | 0x0000FF, f);  // magenta
    ASSERT_TRUE(t) << formatName(f);
    m_Device->SetTexture(0, t);
    m_Device->SetRenderState(RS::AlphaBlendEnable, 0);
    m_Device->SetTextureStageState(0, TSS::ColorOp, top::SelectArg1);
    m_Device->SetTextureStageState(0, TSS::ColorArg1, ta::Texture);
    Rect(0, 0, kSize, kSize, 0xFFFFFFFF);
    EXPECT_TRUE(Near(rgb(255, 0, 255), At(32, 32))) << formatName(f);
  }
}

}  // namespace
