// The fonts: glyph texture sizes and layout (on a recording device, whose
// texture limit a test can lower), and text drawn on the OpenGL device and read
// back from llvmpipe, where each alignment must put the ink where the font's own
// extents say.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "GlyphFont.h"
#include "NullFakes.h"
#include "RasterizerClass.h"
#include "RecordingDevice.h"
#include "RendererClass.h"
#include "RendererTestSupport.h"
#include "TextStyleClass.h"
#include "core/CoreServices.h"
#include "interfaces/tx2.h"

namespace {

using namespace raster;
using namespace rendertest;

// A recording device whose largest texture is `limit` pixels wide.
class RecordedFont : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(1, coreInit(core)); }
  // The device goes before the core services. It may be null here, either because no test step
  // made one or because a test deleted it and cleared the pointer.
  void TearDown() override {
    delete device;
    coreShutdown(core);
  }
  // The limit is set before CreateDevice so that the new device starts with it. The call
  // overwrites the fixture's pointer, so a test that wants a second device deletes the first one
  // beforehand.
  Device* MakeDevice(int limit) {
    system.caps.maxTextureWidth = system.caps.maxTextureHeight = limit;
    PresentParams params;
    EXPECT_EQ(kOk, system.CreateDevice(0, nullptr, &params, &device));
    return device;
  }
  CoreServices core;
  RecordingSystem system;
  Device* device = nullptr;
};

// Every glyph cell lies inside the texture.
void expectCellsInside(const GlyphFontClass& font) {
  // Codes 32 to 255, which makes 224 cells. The four floats are left, top, right and bottom as
  // fractions of the texture. A cell may have no width but must have some height, hence LE for one
  // pair and LT for the other.
  for (int c = 32; c < 256; ++c) {
    const float* g = font.GetGlyph(static_cast<unsigned char>(c));
    ASSERT_GE(g[0], 0.0f) << c;
    ASSERT_GE(g[1], 0.0f) << c;
    ASSERT_LE(g[2], 1.0f) << c;
    ASSERT_LE(g[3], 1.0f) << c;
    ASSERT_LE(g[0], g[2]) << c;
    ASSERT_LT(g[1], g[3]) << c;
  }
}

TEST_F(RecordedFont, TextureSizeFollowsTheHeight) {
  // Sixteen pixels still fit 256 while twenty need 512. A zooming font of 12 gets 512 where the
  // plain one gets 256, because its glyphs are rendered at twice the height.
  struct Case {
    int height;
    uint32_t style;
    int size;
  } cases[] = {{12, 0, 256}, {16, 0, 256}, {20, 0, 512}, {12, GLYPH_STYLE_ZOOMING, 512}, {40, 0, 1024}};
  Device* d = MakeDevice(4096);
  for (const Case& c : cases) {
    GlyphFontClass font("Arial", c.height, 0);
    // Set before InitDeviceObjects, which picks the texture size from the style and the height.
    font.m_StyleFlags = c.style;
    ASSERT_EQ(kOk, font.InitDeviceObjects(d));
    EXPECT_EQ(c.size, font.GetTextureSize()) << c.height;
    EXPECT_TRUE(font.HasGlyphs());
    expectCellsInside(font);
  }
}

TEST_F(RecordedFont, ALargeFontGetsALargerTextureOrNoGlyphsNeverCellsOffIt) {
  {
    // The inner scope destroys the font before its device is deleted below. At 1024 pixels there
    // would be 8 rows of 120, so 224 / 8 = 28 glyphs in each row and about 36 pixels for each
    // glyph, too narrow for this height.
    GlyphFontClass large("Arial", 120, 0);
    ASSERT_EQ(kOk, large.InitDeviceObjects(MakeDevice(4096)));
    ASSERT_TRUE(large.HasGlyphs());
    EXPECT_GT(large.GetTextureSize(), 1024) << "224 cells of 120 rows do not fit 1024 pixels";
    expectCellsInside(large);
  }
  delete device;
  device = nullptr;
  Device* d = MakeDevice(1024);
  GlyphFontClass tooLarge("Arial", 120, 0);
  // The result is left unchecked; what matters is that no glyphs exist afterwards and that the
  // whole run of calls below still works.
  tooLarge.InitDeviceObjects(d);
  EXPECT_FALSE(tooLarge.HasGlyphs());
  tooLarge.CreateBuffers();
  tooLarge.Begin();
  // Starts at -1 so that the 0 expected below must have been written by MeasureString.
  int w = -1, h = -1;
  EXPECT_EQ(kOk, tooLarge.MeasureString("Hello", &w, &h));
  EXPECT_EQ(0, w) << "a font without glyphs has nothing to measure";
  tooLarge.DrawString(0, 0, 0xFFFFFFFF, "Hello", 0);
  system.log.clear();
  EXPECT_FALSE(tooLarge.End()) << "and draws nothing";
}

TEST_F(RecordedFont, ASmallTextureLimitShrinksTheGlyphsAndDrawsThemScaledUp) {
  int fullW = 0, fullH = 0;
  {
    GlyphFontClass full("Arial", 40, 0);
    full.InitDeviceObjects(MakeDevice(4096));
    full.MeasureString("Hello", &fullW, &fullH);
  }
  delete device;
  device = nullptr;

  // At height 40 the font wants 1024 pixels, as the size test shows. With a limit of 512 the
  // glyphs are made at 512 / 1024 = 0.5 of their size, and measuring divides by that scale again.
  Device* small = MakeDevice(512);
  GlyphFontClass halved("Arial", 40, 0);
  halved.InitDeviceObjects(small);
  EXPECT_EQ(512, halved.GetTextureSize());
  EXPECT_EQ(0.5f, halved.GetTextScale());
  int w = 0, h = 0;
  halved.MeasureString("Hello", &w, &h);
  // Glyphs made at half size and measured back at twice theirs: within rounding of the full font.
  EXPECT_NEAR(fullW, w, 6);
  EXPECT_NEAR(fullH, h, 2);
}

TEST_F(RecordedFont, MeasuringSumsLinesAndTakesTheWidest) {
  GlyphFontClass font("Arial", 16, 0);
  font.InitDeviceObjects(MakeDevice(4096));
  int w1, h1, w2, h2, wn, hn;
  font.MeasureString("Hello", &w1, &h1);
  font.MeasureString("Hi", &w2, &h2);
  // Two newlines make three lines, the last one empty but still counted in the height. The width
  // is that of Hello, the wider of the two texts.
  font.MeasureString("Hi\nHello\n", &wn, &hn);
  EXPECT_EQ(w1, wn);
  EXPECT_EQ(3 * h1, hn) << "a line to start, one more per newline";
  EXPECT_LT(w2, w1);
  int z = -1;
  // A null text is refused, and so is drawing without a Begin before it.
  EXPECT_EQ(kErrInvalidCall, font.MeasureString(nullptr, &z, &z));
  EXPECT_EQ(kErrInvalidCall, font.DrawString(0, 0, 0, "outside a run", 0));
}

TEST_F(RecordedFont, ZoomingTextIsRenderedTwiceAsTallAndDrawnAtHalfTheCameraFactor) {
  GlyphFontClass zooming("Arial", 12, 0);
  zooming.m_StyleFlags = GLYPH_STYLE_ZOOMING;
  zooming.InitDeviceObjects(MakeDevice(4096));
  // lodFactor belongs to the global renderer, so it is put back for the tests that follow.
  float saved = g_Renderer.lodFactor;
  int w1, h1, w2, h2;
  g_Renderer.lodFactor = 1.0f;
  zooming.MeasureString("Hello", &w1, &h1);
  // No new InitDeviceObjects is needed: the factor is read when the text is measured. Glyphs 24
  // high are drawn at half the factor, giving 24 x 0.5 = 12 for factor 1 and 24 x 1 = 24 for
  // factor 2.
  g_Renderer.lodFactor = 2.0f;
  zooming.MeasureString("Hello", &w2, &h2);
  g_Renderer.lodFactor = saved;
  EXPECT_NEAR(12, h1, 1);
  EXPECT_NEAR(24, h2, 1);
  EXPECT_NEAR(2 * w1, w2, 1);
}

// A text manager for a multi-byte character set.
class MultiByteText final : public NullTXT {
 public:
  int txtGetTextIndex(const char*, const char*) override { return -1; }
  const char* txtGetText(const char*, const char* define) override { return define; }
  int txtGetYesNoKey(const DeviceEventClass*) override { return -1; }
  void txtGetKeyCharacter(const DeviceEventClass*, char* b, int) override { *b = 0; }
  void txtFormatFullName(const char*, const char*, char* b, int) override { *b = 0; }
  void txtFormatInitialName(const char*, const char*, char* b, int) override { *b = 0; }
  void txtFormatDate(const DateClass*, char* b, int, int) override { *b = 0; }
  void txtFormatTime(const TimeClass*, char* b, int, int) override { *b = 0; }
  // This and txtIsMultiByte are the answers that matter here: 128 is the Windows number of the
  // Shift-JIS character set. The other overrides give neutral results.
  int txtGetCharSet() override { return 128; }
  int txtIsMultiByte() override { return 1; }
};

TEST_F(RecordedFont, MultiByteTextIsRenderedIntoStripsUntilTheTextureIsFull) {
  MultiByteText text;
  ASSERT_EQ(1, core.interfaces.ifmRegisterInterface("TX2", static_cast<TXTInterface*>(&text), 0));
  GlyphFontClass font("Arial", 16, 0);
  ASSERT_EQ(kOk, font.InitDeviceObjects(MakeDevice(4096)));
  // The font asks for the character set while it is initialised and keeps the answer, so the
  // interface can go before text is measured or drawn.
  core.interfaces.ifmUnregisterInterface("TX2");
  ASSERT_TRUE(font.IsMultiByte());
  // A single-byte font of the same height gets 256; the larger texture is room for rendered
  // strings.
  EXPECT_EQ(1024, font.GetTextureSize());
  ASSERT_EQ(kOk, font.CreateBuffers());
  int w = 0, h = 0;
  font.MeasureString("Hello", &w, &h);
  ASSERT_GT(w, 0);
  ASSERT_NEAR(16, h, 1);
  // Shift-JIS: a lead byte and the byte after it make one character ("nihon" is two), not
  // the two Windows-1252 letters the bytes would be alone.
  int nichi = 0, lead = 0, trail = 0, nihon = 0;
  // One character of two bytes. Its width must differ from the sum of the two bytes measured
  // alone, which is what a byte-by-byte reading would give.
  font.MeasureString("\x93\xfa", &nichi, &h);
  font.MeasureString("\x93", &lead, &h);
  font.MeasureString("\xfa", &trail, &h);
  font.MeasureString("\x93\xfa\x96\x7b", &nihon, &h);
  EXPECT_NE(lead + trail, nichi);
  EXPECT_NEAR(2 * nichi, nihon, 1);
  // Measured again to be sure that h is the height of the text drawn below, as the strip count
  // depends on it.
  font.MeasureString("Hello", &w, &h);
  font.Begin();
  // The same text 100 times over; the count below expects a strip for each, so equal strings do
  // not share one.
  for (int i = 0; i < 100; ++i) font.DrawString(0, float(i), 0xFFFFFFFF, "Hello", 0);
  system.log.clear();
  ASSERT_TRUE(font.End());
  // The first strip takes h rows and each further one h + 1, a row being left between them. With h
  // = 16 that is 1008 / 17 + 1 = 60 strips, and 60 x 16 + 59 = 1019 rows fit in 1024. The draw
  // then has 240 vertices and 120 triangles.
  int strips = std::min(100, (1024 - h) / (h + 1) + 1);
  std::string draw = "DrawIndexedPrimitive(4, 0, 0, " + std::to_string(4 * strips) + ", 0, " +
                     std::to_string(2 * strips) + ")";
  EXPECT_NE(system.log.end(), std::find(system.log.begin(), system.log.end(), draw))
      << "one quad for each strip that fits, none past the texture";
  // The first strip holds the text's coverage as alpha.
  LockedRect rect = {};
  ASSERT_EQ(kOk, font.GetTexture()->LockRect(0, &rect, kLockReadOnly));
  uint32_t strongest = 0;
  // The pitch is in bytes and may exceed the visible width, so it is divided by 4 to step in
  // pixels. Alpha is the top byte.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      strongest = std::max(strongest, static_cast<uint32_t*>(rect.bits)[y * rect.pitch / 4 + x] >> 24);
  font.GetTexture()->UnlockRect(0);
  EXPECT_GT(strongest, 150u);
}

// ---- drawn on the OpenGL device -----------------------------------------------------------

constexpr int kWidth = 256, kHeight = 240;

// Starts inside out, so the first ink pixel sets all four sides through min and max. A box that
// met no pixel keeps right at -1, which is how Empty knows.
struct Box {
  int left = kWidth, top = kHeight, right = -1, bottom = -1;  // right and bottom inclusive
  bool Empty() const { return right < 0; }
};

class DrawnFont : public RasterizerFixture<> {
 protected:
  void SetUp() override {
    ASSERT_EQ(1, coreInit(core));
    // The settings have to be filled in before MakeRasterizer, which creates the device from them.
    settings = smallSettings(kWidth, kHeight);
    MakeRasterizer();
  }
  // A 20-pixel font on this 240-line screen: 40 x 240 / 480.
  int MakeFont(uint32_t flags = 0, int effectSize = 0, float effectRed = 0) {
    // Zeroed first so that equal arguments give equal styles, on which the sharing of fonts
    // depends. The effect colour gets a red part only.
    TextStyleClass style = {};
    snprintf(style.m_FontName, sizeof style.m_FontName, "Arial");
    style.m_Size = 40;
    style.m_Flags = flags;
    style.m_EffectSize = effectSize;
    style.m_EffectColor[0] = effectRed;
    return r->CreateFont(&style);
  }
  // One frame of white text on black; the ink's box (pixels brighter than a quarter).
  Box Draw(const char* text, float x, float y, int flags) {
    EXPECT_TRUE(r->BeginScene(nullptr));
    ColorRGBA black = {0, 0, 0, 1}, white = {1, 1, 1, 1};
    r->Clear(&black, 1.0f);
    r->SetTextColor(&white);
    r->BeginText();
    r->DrawText(text, x, y, 0, flags);
    r->EndScene();
    r->Present();
    // Read after Present, because the pixels come from the front buffer.
    pixels = Grab();
    Box b;
    for (int py = 0; py < kHeight; ++py)
      for (int px = 0; px < kWidth; ++px) {
        uint32_t c = pixels[size_t(py * kWidth + px)];
        int bright = std::max({int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF)});
        // Judged by the brightest channel, so a pure red shadow counts as ink just like white
        // text.
        if (bright < 64) continue;
        b.left = std::min(b.left, px), b.right = std::max(b.right, px);
        b.top = std::min(b.top, py), b.bottom = std::max(b.bottom, py);
      }
    return b;
  }
  std::vector<uint32_t> Grab() { return frontBuffer(r->GetDevice(), kWidth, kHeight); }

  // Kept beyond Draw so that a test can look at single pixels after it has the box.
  std::vector<uint32_t> pixels;  // of the last frame
};

TEST_F(DrawnFont, EachAlignmentMovesTheInkByTheTextsOwnExtent) {
  int font = MakeFont();
  ASSERT_EQ(font, MakeFont()) << "an equal style shares the font";
  r->SetFont(font);
  const char* text = "Hello";
  int w = 0, h = 0;
  r->GetTextExtent(text, &w, &h);
  ASSERT_GT(w, 30);
  ASSERT_NEAR(20, h, 1) << "the cell height is the font's height";
  const float x = 128, y = 120, fontHeight = 20;
  Box left = Draw(text, x, y, 0);
  ASSERT_FALSE(left.Empty());
  // Left and top aligned: the ink lies in the measured box from (x, y).
  EXPECT_GE(left.left, x - 1);
  EXPECT_LE(left.right, x + w);
  EXPECT_GE(left.top, y - 1);
  EXPECT_LE(left.bottom, y + h);
  EXPECT_GT(left.right - left.left, w * 3 / 4) << "the ink spans most of the measured width";

  // Shifts relative to the left and top aligned box, not absolute places, so the glyphs' own side
  // margins cancel out. With w = 50, centring moves the ink by -25 and right alignment by -50.
  struct Case {
    int flags;
    float dx, dy;
  } cases[] = {
      {GLYPH_CENTRE_X, -w / 2.0f, 0},
      {GLYPH_RIGHT, -float(w), 0},
      {GLYPH_CENTRE_Y, 0, -fontHeight / 2},
      {GLYPH_BOTTOM, 0, -fontHeight},
      {GLYPH_CENTRE_X | GLYPH_CENTRE_Y, -w / 2.0f, -fontHeight / 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    Box b = Draw(text, x, y, c.flags);
    EXPECT_NEAR(left.left + c.dx, b.left, 1);
    EXPECT_NEAR(left.right + c.dx, b.right, 1);
    EXPECT_NEAR(left.top + c.dy, b.top, 1);
    EXPECT_NEAR(left.bottom + c.dy, b.bottom, 1);
  }
}

TEST_F(DrawnFont, ANewlineStartsTheNextLineOneLineHeightLowerAtTheSameX) {
  r->SetFont(MakeFont());
  int w = 0, h = 0;
  r->GetTextExtent("H", &w, &h);
  Box one = Draw("H", 40, 30, 0);
  Box two = Draw("H\nH", 40, 30, 0);
  EXPECT_EQ(one.left, two.left);
  EXPECT_EQ(one.right, two.right);
  EXPECT_EQ(one.top, two.top);
  // The top stays and the bottom grows by one measured line height, so the second H lies exactly
  // one line below the first.
  EXPECT_NEAR(one.bottom + h, two.bottom, 1);
}

TEST_F(DrawnFont, AShadowIsDrawnInTheEffectColourOffsetByTheEffectSize) {
  r->SetFont(MakeFont());
  Box plain = Draw("I", 40, 30, 0);
  r->SetFont(MakeFont(GLYPH_STYLE_SHADOW, 3, 1.0f));
  Box shadowed = Draw("I", 40, 30, 0);
  EXPECT_EQ(plain.left, shadowed.left);
  EXPECT_EQ(plain.top, shadowed.top);
  EXPECT_NEAR(plain.right + 3, shadowed.right, 1);
  EXPECT_NEAR(plain.bottom + 3, shadowed.bottom, 1);
  // Below the text's own ink only the shadow shows: its brightest pixel there is red.
  uint32_t brightest = 0;
  // The row two below the last ink row of the plain letter. The shadow reaches three rows down, so
  // this row lies in the shadow and clear of the white text.
  for (int x = 0; x < kWidth; ++x) {
    uint32_t c = pixels[size_t((plain.bottom + 2) * kWidth + x)] & 0xFFFFFF;
    // Compares the red channel alone and keeps the full colour, so green and blue can be checked
    // afterwards.
    if ((c >> 16) > (brightest >> 16)) brightest = c;
  }
  EXPECT_GT(int(brightest >> 16), 200) << std::hex << brightest;
  EXPECT_LT(int(brightest & 0xFFFF), 0x2020) << "red, not the white of the text";
}

// A run long enough to flush in the middle draws through the device behind the
// rasterizer's back; what the rasterizer draws next must not use its stale stream.
TEST_F(DrawnFont, DrawsAfterAFlushInTheMiddleOfARunStillLandWhereTheyShould) {
  r->SetFont(MakeFont());
  MaterialClass plain = {};
  // One pass without texture stages in each table, so the quads show their bare vertex colours.
  for (MaterialPassTable& t : plain.m_PassTables) {
    t.m_PassCount = 1;
    t.m_Passes[0].m_BlendOp = 1;
    memset(t.m_Passes[0].m_Stages, MATERIAL_NO_STAGE, 8);
  }
  plain.m_RendererId = -1;
  // A quad from row 200 to 230, well below the text's first lines. The red argument chooses the
  // colour: 1 gives pure red, 0 pure green. Vertices go top pair first, then bottom pair.
  auto quad = [&](float x0, float x1, float red) {
    ColorVertex v[4] = {{{x0, 0, 200}, {red, 1 - red, 0, 1}, {0, 0}},
                        {{x1, 0, 200}, {red, 1 - red, 0, 1}, {0, 0}},
                        {{x0, 0, 230}, {red, 1 - red, 0, 1}, {0, 0}},
                        {{x1, 0, 230}, {red, 1 - red, 0, 1}, {0, 0}}};
    r->SetMaterial(&plain);
    r->DrawPrimitives(RVK_COLOR_1, 2, v, 4, nullptr, 0);
  };
  ASSERT_TRUE(r->BeginScene(nullptr));
  ColorRGBA black = {0, 0, 0, 1}, white = {1, 1, 1, 1};
  r->Clear(&black, 1.0f);
  r->SetTextColor(&white);
  // Drawn first so that the rasterizer has a stream of its own set on the device before the text
  // replaces it.
  quad(10, 40, 1);
  r->BeginText();
  std::string longText(1100, 'x');  // more quads than one buffer holds
  r->DrawText(longText.c_str(), 0, 0, 0, 0);
  quad(100, 130, 0);
  r->EndScene();
  r->Present();
  pixels = Grab();
  // Row 215 is halfway down both quads; columns 20 and 115 lie inside 10 to 40 and 100 to 130.
  EXPECT_EQ(0xFF0000u, pixels[size_t(215 * kWidth + 20)] & 0xFFFFFF);
  EXPECT_EQ(0x00FF00u, pixels[size_t(215 * kWidth + 115)] & 0xFFFFFF) << "the quad after the flush";
  EXPECT_NE(0u, pixels[size_t(10 * kWidth + 5)] & 0xFFFFFF) << "and the text itself";
}

TEST_F(DrawnFont, AFontSurvivesALostDevice) {
  r->SetFont(MakeFont());
  Box before = Draw("Hello", 20, 20, 0);
  r->GetDevice()->SimulateLoss();
  // The reset only works once the fonts' default-pool buffers are gone.
  EXPECT_EQ(1, r->Present());
  // The font is neither made nor selected again, so it has to restore itself after the reset.
  Box after = Draw("Hello", 20, 20, 0);
  EXPECT_FALSE(after.Empty());
  EXPECT_EQ(before.left, after.left);
  EXPECT_EQ(before.right, after.right);
  EXPECT_EQ(before.bottom, after.bottom);
}

TEST_F(DrawnFont, NothingIsDrawnOrMeasuredWithoutAFont) {
  // Arbitrary values that must come back unchanged: without a font GetTextExtent leaves its
  // outputs alone, so a caller should set them beforehand.
  int w = 7, h = 9;
  r->GetTextExtent("Hello", &w, &h);
  EXPECT_EQ(7, w);
  EXPECT_EQ(9, h);
  EXPECT_TRUE(Draw("Hello", 10, 10, 0).Empty());
}

}  // namespace
