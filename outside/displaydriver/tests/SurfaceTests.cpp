// Surface drawing, colour keys, scaling, lines, texts and stacking, composed in memory.
#include <cstring>

#include "DspTestSupport.h"

namespace {

// Starts from a zeroed record, so bold, shadow and background stay off unless a test switches them
// on.
DspTextStyle style(const char* text, int x, int y, int size, int alignment, DspColour c) {
  DspTextStyle s{};
  s.text = text;
  s.x = x;
  s.y = y;
  strcpy(s.fontName, "Arial");
  s.size = size;
  s.alignment = alignment;
  s.textColour = c;
  return s;
}

// The box of pixels that differ from the background, or an empty box.
KeshRect inkBox(DspSurfaceClass* s, uint32_t background) {
  int w, h;
  s->GetSize(&w, &h);
  // The box starts inside out, with left and top at the far edge and right and bottom at -1. A
  // surface without ink returns it unchanged, for example 60, 30, -1, -1, so left >= right means
  // empty.
  KeshRect box{w, h, -1, -1};
  auto* o = static_cast<DspSurfaceObject*>(s);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if ((o->GetPixels()[size_t(y) * w + x] | 0xFF000000u) != background) {
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        // Right and bottom are exclusive: a single ink pixel at x = 5 gives left 5 and right 6,
        // and right - left is the width.
        box.right = std::max(box.right, x + 1);
        box.bottom = std::max(box.bottom, y + 1);
      }
  return box;
}

}  // namespace

using SurfaceTest = DisplayTest;

TEST_F(SurfaceTest, FillPaintsTheInsideAndABorderOfTheGivenWidth) {
  DspSurfaceClass* s = display.dspCreateSurface(10, 8);
  ASSERT_TRUE(s);
  EXPECT_EQ(rgb(0, 0, 0), At(s, 5, 5)) << "a new surface is blank";
  DspFillStyle fill{1.0f, 2, colour(10, 20, 30), colour(200, 210, 220)};
  s->Fill(&fill);
  // With a border of 2 on a 10 by 8 surface the inside covers x 2 to 7 and y 2 to 5. The cases sit
  // on both sides of that edge: (7, 5) is the last inside pixel and x = 8 is border again.
  struct Case {
    int x, y;
    uint32_t want;
  } cases[] = {{0, 0, rgb(200, 210, 220)}, {1, 1, rgb(200, 210, 220)}, {2, 2, rgb(10, 20, 30)},
               {7, 5, rgb(10, 20, 30)},    {8, 4, rgb(200, 210, 220)}, {4, 7, rgb(200, 210, 220)}};
  for (const auto& c : cases) EXPECT_EQ(c.want, At(s, c.x, c.y)) << c.x << "," << c.y;
  s->Clear(colour(1, 2, 3));
  EXPECT_EQ(rgb(1, 2, 3), At(s, 0, 0));
}

TEST_F(SurfaceTest, FillRectIsClippedAndExcludesRightAndBottom) {
  DspSurfaceClass* s = display.dspCreateSurface(6, 6);
  // Clipped to the 6 by 6 surface this leaves x 0 to 1 and y 4 to 5. The checks at (2, 5) and (0,
  // 3) are the first pixels outside it.
  KeshRect r{-3, 4, 2, 99};
  s->FillRect(&r, colour(255, 0, 0));
  EXPECT_EQ(rgb(255, 0, 0), At(s, 0, 4));
  EXPECT_EQ(rgb(255, 0, 0), At(s, 1, 5));
  EXPECT_EQ(rgb(0, 0, 0), At(s, 2, 5));
  EXPECT_EQ(rgb(0, 0, 0), At(s, 0, 3));
  s->FillRect(nullptr, colour(255, 0, 0));  // nothing happens
}

TEST_F(SurfaceTest, LinesCoverTheirEndPointsAtTheirWidth) {
  DspSurfaceClass* s = display.dspCreateSurface(20, 20);
  DspPoint diagonal[] = {{0, 0}, {19, 19}};
  s->DrawLines(diagonal, 2, 1, colour(0, 255, 0));
  for (int i = 0; i < 20; ++i) EXPECT_EQ(rgb(0, 255, 0), At(s, i, i));
  // The pixel beside the diagonal stays black, so a pen of width 1 must not thicken on a slope.
  EXPECT_EQ(rgb(0, 0, 0), At(s, 1, 0));

  // Three points make two joined segments, one along row 15 from x = 2 to 12 and one up column 12
  // from y = 15 to 5.
  DspPoint polyline[] = {{2, 15}, {12, 15}, {12, 5}};
  s->DrawLines(polyline, 3, 3, colour(0, 0, 255));
  EXPECT_EQ(rgb(0, 0, 255), At(s, 7, 14));  // a 3-pixel pen covers one row either side
  EXPECT_EQ(rgb(0, 0, 255), At(s, 7, 16));
  EXPECT_EQ(rgb(0, 0, 0), At(s, 7, 17));
  // The upright segment gets the same spread sideways: columns 11 and 13 belong to the pen around
  // column 12, also at its end point.
  EXPECT_EQ(rgb(0, 0, 255), At(s, 13, 5));
  EXPECT_EQ(rgb(0, 0, 255), At(s, 11, 9));

  // Far-off end points are clipped, not walked pixel by pixel into the void.
  DspPoint far[] = {{-2000000000, 3}, {2000000000, 3}};
  // The two ends lie 4,000,000,000 apart, more than a signed 32-bit difference can hold, so the
  // clipping must not compute that width in an int.
  s->DrawLines(far, 2, 1, colour(255, 255, 0));
  EXPECT_EQ(rgb(255, 255, 0), At(s, 0, 3));
  EXPECT_EQ(rgb(255, 255, 0), At(s, 19, 3));
}

TEST_F(SurfaceTest, ScaledDrawStretchesTheSourceRectangle) {
  // Columns 2 and 3 of the source stay black, so black in the result would show that the source
  // rectangle was ignored.
  DspSurfaceClass* src = display.dspCreateSurface(4, 2);
  KeshRect left{0, 0, 1, 2}, right{1, 0, 2, 2};
  src->FillRect(&left, colour(255, 0, 0));
  src->FillRect(&right, colour(0, 0, 255));
  src->SetSourceRect(0, 0, 2, 2);  // only the red and blue columns are shown
  DspSurfaceClass* dst = display.dspCreateSurface(8, 4);
  // The 2 by 2 source rectangle fills the 8 by 4 target, so each source column covers four target
  // columns: x 0 to 3 are red and 4 to 7 blue.
  dst->DrawScaled(src, 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(x < 4 ? rgb(255, 0, 0) : rgb(0, 0, 255), At(dst, x, y)) << x << "," << y;
  // Down again: every other pixel.
  DspSurfaceClass* small = display.dspCreateSurface(2, 1);
  dst->SetSourceRect(0, 0, 8, 4);
  // Each of the two target pixels stands for four source columns of one colour, so the result is
  // exact whichever of them is sampled.
  small->DrawScaled(dst, 0);
  EXPECT_EQ(rgb(255, 0, 0), At(small, 0, 0));
  EXPECT_EQ(rgb(0, 0, 255), At(small, 1, 0));
}

TEST_F(SurfaceTest, CopiesHaveTheSameSizeAndContentAndLiveApart) {
  DspSurfaceClass* s = display.dspLoadImageSurface("bmp24.bmp");
  ASSERT_TRUE(s);
  DspSurfaceClass* copy = display.dspCopySurface(s);
  ASSERT_TRUE(copy);
  int w, h;
  copy->GetSize(&w, &h);
  EXPECT_EQ(7, w);
  EXPECT_EQ(5, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) EXPECT_EQ(At(s, x, y), At(copy, x, y));
  // Clearing the original after the copy is the test for separate pixels: with a shared buffer the
  // copy would turn black too.
  s->Clear(colour(0, 0, 0));
  EXPECT_NE(rgb(0, 0, 0), At(copy, 3, 3));
  display.dspReleaseSurface(&s);
  EXPECT_EQ(nullptr, s);
  // The release has just set s to null, so this also checks that copying a null surface gives
  // null.
  EXPECT_EQ(nullptr, display.dspCopySurface(s));
  // Keeps the address after the first release has cleared copy, so the second release is handed a
  // surface that no longer exists. It must still set the caller's pointer to null.
  DspSurfaceClass* stale = copy;
  display.dspReleaseSurface(&copy);
  display.dspReleaseSurface(&stale);  // a second release of the same pointer does nothing
  EXPECT_EQ(nullptr, stale);
}

TEST_F(SurfaceTest, BadSizesAndFilesGiveNull) {
  EXPECT_EQ(nullptr, display.dspCreateSurface(0, 10));
  // The width is fine here, so the height alone must be enough to refuse the surface.
  EXPECT_EQ(nullptr, display.dspCreateSurface(10, 100000));
  EXPECT_EQ(nullptr, display.dspLoadImageSurface("bad_png.bmp"));
  EXPECT_TRUE(Logged("...bad_png.bmp is not a .BMP file!"));
  EXPECT_EQ(nullptr, display.dspLoadImage("nothing.tga"));
}

TEST_F(SurfaceTest, MeasuredTextIsWhereItIsDrawn) {
  DspSurfaceClass* s = display.dspCreateSurface(200, 40);
  const char* text = "Pilot Roster";
  int n = int(strlen(text));
  for (int alignment : {DSP_ALIGN_LEFT | DSP_ALIGN_TOP, DSP_ALIGN_CENTRE | DSP_ALIGN_VCENTRE,
                        DSP_ALIGN_RIGHT | DSP_ALIGN_BOTTOM}) {
    SCOPED_TRACE(alignment);
    s->Clear(colour(0, 0, 0));
    // The anchor is the middle of the 200 by 40 surface, which leaves room for the text on
    // whichever side the alignment puts it.
    DspTextStyle st = style(text, 100, 20, 16, alignment, colour(255, 255, 255));
    int width = 0, fit = -1;
    std::vector<int> after(size_t(n), 0);
    // A maximum width of 0 means no limit, so the whole string must fit. The array receives the
    // running width after each byte, which makes its last entry equal to the total.
    s->MeasureText(&st, 0, &fit, after.data(), &width);
    EXPECT_EQ(n, fit);
    EXPECT_EQ(width, after.back());
    s->DrawText(&st, 0);
    KeshRect ink = inkBox(s, rgb(0, 0, 0));
    // The expected left edge follows from the anchor: with a width of 81 it is 60 when centred, 19
    // when right-aligned and 100 when left-aligned.
    int left = alignment & DSP_ALIGN_CENTRE ? 100 - width / 2 : alignment & DSP_ALIGN_RIGHT ? 100 - width : 100;
    // Glyph side bearings put the ink a pixel or two inside the measured box.
    EXPECT_GE(ink.left, left - 1);
    EXPECT_LE(ink.left, left + 3);
    EXPECT_LE(ink.right, left + width + 1);
    EXPECT_GE(ink.right, left + width - 3);
    // This also fails when nothing was drawn, since inkBox then gives a negative height.
    EXPECT_GT(ink.bottom - ink.top, 8);
  }
}

// An empty edit field draws its text every frame: no ink, no read of a glyph row that is not there.
TEST_F(SurfaceTest, EmptyAndBlankTextsDrawNothing) {
  DspSurfaceClass* s = display.dspCreateSurface(60, 30);
  for (const char* text : {"", " ", "   "}) {
    SCOPED_TRACE(std::string("'") + text + "'");
    s->Clear(colour(0, 0, 0));
    DspTextStyle st = style(text, 30, 15, 16, DSP_ALIGN_CENTRE | DSP_ALIGN_VCENTRE, colour(255, 255, 255));
    s->DrawText(&st, 0);
    KeshRect ink = inkBox(s, rgb(0, 0, 0));
    // Holds only for the untouched box of inkBox, because one ink pixel would already make right
    // larger than left.
    EXPECT_GE(ink.left, ink.right);
  }
}

TEST_F(SurfaceTest, BytesThatFitStopBeforeTheCharacterThatCrossesTheWidth) {
  DspSurfaceClass* s = display.dspCreateSurface(4, 4);
  DspTextStyle st = style("Wrap this line", 0, 0, 14, DSP_ALIGN_LEFT, colour(255, 255, 255));
  // One entry for each of the 14 characters, with none for the terminating zero.
  int after[14];
  s->MeasureText(&st, 0, nullptr, after, nullptr);
  // after[3] is the width of "Wrap". Exactly that width takes 4 bytes, one pixel less drops the p
  // and takes 3, and a width of 1 is too narrow even for the W. A negative width, like 0, sets no
  // limit.
  struct Case {
    int maxWidth, fit;
  } cases[] = {{after[3], 4}, {after[3] + 1, 4}, {after[3] - 1, 3}, {1, 0}, {after[13], 14}, {-1, 14}};
  for (const auto& c : cases) {
    int fit = -1;
    s->MeasureText(&st, c.maxWidth, &fit, nullptr, nullptr);
    EXPECT_EQ(c.fit, fit) << c.maxWidth;
  }
  int width = -1;
  DspTextStyle empty = style("", 0, 0, 14, DSP_ALIGN_LEFT, colour(255, 255, 255));
  s->MeasureText(&empty, 100, nullptr, nullptr, &width);
  EXPECT_EQ(0, width);
}

TEST_F(SurfaceTest, BoldShadowAndBackgroundChangeWhatTheTextDraws) {
  DspSurfaceClass* s = display.dspCreateSurface(120, 30);
  DspTextStyle plain = style("Exit", 2, 2, 18, DSP_ALIGN_LEFT, colour(255, 255, 255));
  DspTextStyle bold = plain;
  bold.styleFlags = 0x2;
  int wPlain, wBold;
  s->MeasureText(&plain, 0, nullptr, nullptr, &wPlain);
  s->MeasureText(&bold, 0, nullptr, nullptr, &wBold);
  EXPECT_GT(wBold, wPlain);

  DspTextStyle boxed = plain;
  boxed.background = 1;
  boxed.backgroundColour = colour(0, 0, 128);
  s->DrawText(&boxed, 0);
  EXPECT_EQ(rgb(0, 0, 128), At(s, 2, 2)) << "the box starts at the text's corner";
  // The box is as wide as the measured text, so it ends before x = 2 + wPlain. The pixel checked
  // lies just beyond.
  EXPECT_EQ(rgb(0, 0, 0), At(s, 2 + wPlain + 1, 2));

  s->Clear(colour(0, 0, 0));
  DspTextStyle shadow = plain;
  shadow.styleFlags = 0x10000000;
  shadow.secondColour = colour(255, 0, 0);
  s->DrawText(&shadow, 0);
  bool red = false;
  // The whole surface is searched, because the test does not fix how far the shadow is offset.
  // Pure red alone counts, so a pixel blended with the white text or the black ground is not
  // enough.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 120; ++x) red |= At(s, x, y) == rgb(255, 0, 0);
  EXPECT_TRUE(red) << "the shadow shows in the second colour";
}
