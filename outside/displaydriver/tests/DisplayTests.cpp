// The display: stacking, colour keys, fades, texts, animations, styles, screen dumps,
// the composed menu screen against its stored reference, and presenting in a window.
#include <SDL.h>
#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

#include <cstdlib>
#include <cstring>

#include "DspTestSupport.h"
#include "IniFile.h"
#include "Window.h"

namespace {

// Makes a surface of one colour at the given place. The display creates it and no caller here
// releases it. Since new objects enter on top, the order of calls decides what covers what.
DspSurfaceClass* solid(DisplayManagerClass& d, int w, int h, DspColour c, int x, int y) {
  DspSurfaceClass* s = d.dspCreateSurface(w, h);
  s->Clear(c);
  s->SetPosition(x, y);
  return s;
}

// Starts from a zeroed style, so no background is drawn unless a test asks for one. The style only
// points at the text, which must outlive its use; the font name is copied in, and it must not be
// empty or no text object is made.
DspTextStyle textStyle(const char* text, int x, int y, int size, uint32_t flags, int alignment, DspColour c) {
  DspTextStyle s{};
  s.text = text;
  s.x = x;
  s.y = y;
  strcpy(s.fontName, "Arial");
  s.size = size;
  s.styleFlags = flags;
  s.alignment = alignment;
  s.textColour = c;
  s.secondColour = colour(16, 16, 16);
  s.reserved[0] = 256;
  s.reserved[1] = s.reserved[2] = 1;
  return s;
}

// Sets a dump folder for the display's next dspInitialize.
struct DumpFolder {
  TempDir dir;
  // Has to be constructed before Start, since the folder is taken from the environment when the
  // display initializes.
  DumpFolder() { setenv("KESH_DSP_DUMP", dir.path.c_str(), 1); }
  // Unsets the variable so that later tests in the same process write no dumps. The body runs
  // before the dir member is destroyed, so the variable does not outlast the folder object.
  ~DumpFolder() { unsetenv("KESH_DSP_DUMP"); }
  std::string File(const char* name) const { return dir.path + "/" + name; }
};

}  // namespace

using StackTest = DisplayTest;

// Both surfaces cover the whole screen, so the one pixel that is read tells which of them is on
// top after each step.
TEST_F(StackTest, NewObjectsEnterOnTopAndDrawLiftsThemAgain) {
  Start(8, 8);
  DspSurfaceClass* a = solid(display, 8, 8, colour(255, 0, 0), 0, 0);
  DspSurfaceClass* b = solid(display, 8, 8, colour(0, 255, 0), 0, 0);
  display.dspFlip();
  EXPECT_EQ(rgb(0, 255, 0), FrameAt(4, 4)) << "the newer is on top";
  a->Draw();
  display.dspFlip();
  EXPECT_EQ(rgb(255, 0, 0), FrameAt(4, 4));
  a->SendToBack();
  display.dspFlip();
  EXPECT_EQ(rgb(0, 255, 0), FrameAt(4, 4));
  a->BringToFront();
  // Red is at the front here, so green can show only if hidden objects are skipped when the frame
  // is composed.
  a->Show(0);
  EXPECT_EQ(0, a->IsShown());
  display.dspFlip();
  EXPECT_EQ(rgb(0, 255, 0), FrameAt(4, 4)) << "hidden objects are left out";
  (void)b;
}

// The image is as large as the screen, 7 x 5. Even Draw and BringToFront together must not lift it
// over the blue box, which covers columns 2 to 4 and rows 1 to 3.
TEST_F(StackTest, FullScreenImagesStayAtTheBottom) {
  Start(7, 5);
  DspSurfaceClass* box = solid(display, 3, 3, colour(0, 0, 255), 2, 1);
  DspSurfaceClass* image = display.dspLoadImage("bmp24.bmp");
  ASSERT_TRUE(image);
  image->Draw();
  image->BringToFront();
  display.dspFlip();
  EXPECT_EQ(rgb(0, 0, 255), FrameAt(3, 2)) << "a box made before the image still shows above it";
  EXPECT_EQ(At(image, 0, 0), FrameAt(0, 0));
  // Release takes the address of the pointer and clears it; the next flip then shows black where
  // the image was.
  display.dspReleaseImage(&image);
  EXPECT_EQ(nullptr, image);
  display.dspFlip();
  EXPECT_EQ(rgb(0, 0, 0), FrameAt(0, 0));
  (void)box;
}

TEST_F(StackTest, PositionAndSourceRectangleChooseWhatShowsWhere) {
  Start(10, 10);
  DspSurfaceClass* s = display.dspLoadImageSurface("bmp24.bmp");
  s->SetPosition(5, 6);
  // The arguments are left, top, width and height. Source pixel (4, 2) therefore lands at 5 + 4 -
  // 2 = 7 and 6 + 2 - 1 = 7, while column 8 and row 8 are the first ones outside.
  s->SetSourceRect(2, 1, 3, 2);
  display.dspFlip();
  EXPECT_EQ(At(s, 2, 1), FrameAt(5, 6));
  EXPECT_EQ(At(s, 4, 2), FrameAt(7, 7));
  EXPECT_EQ(rgb(0, 0, 0), FrameAt(8, 6));
  EXPECT_EQ(rgb(0, 0, 0), FrameAt(5, 8));
  int x, y;
  s->GetPosition(&x, &y);
  EXPECT_EQ(5, x);
  EXPECT_EQ(6, y);
  // Moved by -6 and -4, only the last pixel of the 7 x 5 picture, (6, 4), still falls on the
  // screen, at (0, 0).
  s->SetPosition(-6, -4);  // partly off screen: clipped
  s->SetSourceRect(0, 0, 7, 5);
  display.dspFlip();
  EXPECT_EQ(At(s, 6, 4), FrameAt(0, 0));
}

// The top surface has one pixel of magenta, one of dark grey and one of black over a blue one.
// Changing the key moves the hole from the first pixel to the second, and black stays an ordinary
// colour throughout.
TEST_F(StackTest, TransparentDrawingLeavesOutTheColourKey) {
  Start(4, 1);
  solid(display, 4, 1, colour(0, 0, 200), 0, 0);
  DspSurfaceClass* top = display.dspCreateSurface(4, 1);
  KeshRect r0{0, 0, 1, 1}, r1{1, 0, 2, 1}, r2{2, 0, 3, 1};
  top->FillRect(&r0, colour(255, 0, 255));
  top->FillRect(&r1, colour(10, 10, 10));
  top->FillRect(&r2, colour(0, 0, 0));
  display.dspFlip();
  EXPECT_EQ(rgb(255, 0, 255), FrameAt(0, 0)) << "opaque until SetTransparent";
  top->SetTransparent(1);
  display.dspFlip();
  EXPECT_EQ(rgb(0, 0, 200), FrameAt(0, 0)) << "magenta is the key until SetColourKey";
  EXPECT_EQ(rgb(10, 10, 10), FrameAt(1, 0));
  top->SetColourKey(colour(10, 10, 10));
  display.dspFlip();
  EXPECT_EQ(rgb(255, 0, 255), FrameAt(0, 0));
  EXPECT_EQ(rgb(0, 0, 200), FrameAt(1, 0));
  EXPECT_EQ(rgb(0, 0, 0), FrameAt(2, 0));
}

// The surface is made transparent only after the text is drawn, so the edge pixels must already
// carry their coverage as alpha. White over blue then changes red and green equally and leaves
// blue at 255; a trace of the magenta key would raise red above green.
TEST_F(StackTest, AntialiasedTextOnAKeyedSurfaceBlendsWithWhatIsBeneath) {
  Start(80, 30);
  solid(display, 80, 30, colour(0, 0, 255), 0, 0);
  DspSurfaceClass* overlay = display.dspCreateSurface(80, 30);
  overlay->Clear(colour(255, 0, 255));
  DspTextStyle st = textStyle("Wing", 4, 4, 18, 0, DSP_ALIGN_LEFT, colour(255, 255, 255));
  overlay->DrawText(&st, 0);
  overlay->SetTransparent(1);
  display.dspFlip();
  int edges = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 80; ++x) {
      uint32_t p = FrameAt(x, y);
      int r = p >> 16 & 255, g = p >> 8 & 255, b = p & 255;
      // Every pixel lies between the blue beneath and the white text: no magenta fringe.
      EXPECT_EQ(r, g) << x << "," << y;
      EXPECT_EQ(255, b) << x << "," << y;
      // Counts partly covered pixels, so the test cannot pass with hard-edged text or with no text
      // at all.
      edges += r > 0 && r < 255;
    }
  EXPECT_GT(edges, 10) << "the edges are antialiased";
  // Drawn opaque, the same surface shows the text over its key colour.
  overlay->SetTransparent(0);
  display.dspFlip();
  EXPECT_EQ(rgb(255, 0, 255), FrameAt(0, 0));
}

// The level is a percentage applied to each channel: 50 turns 200, 100, 50 into 100, 50, 25.
// Levels below 0 act as 0 and levels above 100 act as 100.
TEST_F(StackTest, FadeLevelScalesThePictureDownToBlack) {
  Start(2, 2);
  solid(display, 2, 2, colour(200, 100, 50), 0, 0);
  struct Case {
    int percent;
    uint32_t want;
  } cases[] = {{100, rgb(200, 100, 50)}, {50, rgb(100, 50, 25)}, {0, rgb(0, 0, 0)},
               {-20, rgb(0, 0, 0)},      {250, rgb(200, 100, 50)}};
  for (const auto& c : cases) {
    display.dspSetFadeLevel(c.percent);
    // An update with no time passed is enough to compose a new frame.
    display.dspUpdate(0);
    EXPECT_EQ(c.want, FrameAt(1, 1)) << c.percent;
  }
}

TEST_F(StackTest, TextObjectsShowTheirStyleAtTheirPosition) {
  Start(200, 60);
  DspTextStyle st = textStyle("Options", 100, 30, 20, 0, DSP_ALIGN_CENTRE | DSP_ALIGN_VCENTRE, colour(255, 255, 0));
  DspTextClass* text = display.dspCreateFont(&st);
  ASSERT_TRUE(text);
  st.text = "changed after";  // the style and its text were copied
  int l, t, r, b;
  text->GetRect(&l, &t, &r, &b);
  // Halving whole numbers can move the middle by a pixel, hence the tolerance of 1.
  EXPECT_NEAR(100, (l + r) / 2, 1);
  EXPECT_NEAR(30, (t + b) / 2, 1);
  EXPECT_GT(r - l, 40);
  display.dspFlip();
  bool yellow = false;
  // Searches the whole box for one fully covered pixel, so the test does not depend on exact glyph
  // shapes.
  for (int y = t; y < b; ++y)
    for (int x = l; x < r; ++x) yellow |= FrameAt(x, y) == rgb(255, 255, 0);
  EXPECT_TRUE(yellow);
  EXPECT_EQ(rgb(0, 0, 0), FrameAt(l - 2, t));

  DspColour blue = colour(0, 0, 255);
  text->SetColour(&blue);
  EXPECT_EQ(255, text->GetColour()->blue);
  text->SetPosition(10, 10);
  int x, y;
  text->GetPosition(&x, &y);
  EXPECT_EQ(10, x);
  // Draw mode 0 reads back as hidden, and Show(1) makes the text visible again.
  text->SetDrawMode(0);
  EXPECT_EQ(0, text->IsShown());
  text->Show(1);
  EXPECT_EQ(1, text->IsShown());
  display.dspReleaseFont(&text);
  EXPECT_EQ(nullptr, text);

  // The copy differs from a style that worked only in its empty font name, so that alone must be
  // the cause of the refusal.
  DspTextStyle noFont = st;
  noFont.fontName[0] = 0;
  EXPECT_EQ(nullptr, display.dspCreateFont(&noFont)) << "an empty font name makes no text";
}

// Follows one looping animation through its clock and then a single run to its end. Time left over
// from one update counts towards the next, which is why 99 ticks change nothing and one more tick
// moves to frame 1.
TEST_F(StackTest, ShownAnimationsStepByTheirTicksAndLoop) {
  Start(8, 8);
  // bmp24.bmp is 7 wide: a strip of 3 frames of 2 pixels (the odd column is never shown).
  DspAnimationRecord record{};
  strcpy(record.file, "bmp24.bmp");
  record.looping = 1;
  record.ticksPerFrame = 100;
  record.frameCount = 3;
  DspAnimationClass* anim = display.dspCreateAnimation(&record);
  ASSERT_TRUE(anim);
  int w, h;
  anim->GetSize(&w, &h);
  EXPECT_EQ(2, w);
  EXPECT_EQ(5, h);
  // A second copy of the picture serves as the reference for the pixels. It is hidden because it
  // was made later and would cover the animation.
  DspSurfaceClass* strip = display.dspLoadImageSurface("bmp24.bmp");
  strip->Show(0);
  auto frameShown = [&]() {
    display.dspFlip();
    // Compares opposite corners of the 2 x 5 frame with each third of the strip; -1 means that no
    // frame matched.
    for (int f = 0; f < 3; ++f)
      if (FrameAt(0, 0) == At(strip, 2 * f, 0) && FrameAt(1, 4) == At(strip, 2 * f + 1, 4)) return f;
    return -1;
  };
  EXPECT_EQ(0, frameShown());
  display.dspUpdate(99);
  EXPECT_EQ(0, frameShown());
  display.dspUpdate(1);
  EXPECT_EQ(1, frameShown());
  // 250 ticks are two whole steps with 50 left over, so frame 1 goes to 3, which wraps to 0.
  display.dspUpdate(250);
  EXPECT_EQ(0, frameShown()) << "1 + 2 steps wraps to the first frame";
  anim->Show(0);
  // If hidden time counted, these 100 ticks would move the animation on to frame 1.
  display.dspUpdate(100);
  anim->Show(1);
  EXPECT_EQ(0, frameShown()) << "hidden animations do not play";
  // A frame number past the end is held at the last frame, 2; wrapping would have given 1.
  anim->SetFrame(7);
  EXPECT_EQ(2, frameShown());

  record.looping = 0;
  DspAnimationClass* once = display.dspCreateAnimation(&record);
  // A million steps in a single update must still end on the last frame when the animation does
  // not loop.
  display.dspUpdate(100000000);
  EXPECT_EQ(2, static_cast<DspAnimationObject*>(once)->GetFrame()) << "a single run stops at its last frame";
  display.dspReleaseAnimation(&once);
  display.dspReleaseAnimation(&anim);
  EXPECT_EQ(nullptr, anim);

  strcpy(record.file, "bad_rle.tga");
  EXPECT_EQ(nullptr, display.dspCreateAnimation(&record));
}

// The surface is changed while the display is inactive. The old frame has to stay until the
// display is active again, and the change then appears with the next update.
TEST_F(StackTest, InactiveDisplaysComposeNothingNew) {
  Start(2, 2);
  DspSurfaceClass* s = solid(display, 2, 2, colour(9, 9, 9), 0, 0);
  display.dspFlip();
  display.dspSetActive(0);
  s->Clear(colour(90, 90, 90));
  display.dspUpdate(16);
  EXPECT_EQ(rgb(9, 9, 9), FrameAt(0, 0));
  display.dspSetActive(1);
  display.dspUpdate(16);
  EXPECT_EQ(rgb(90, 90, 90), FrameAt(0, 0));
}

// Covers a zero width, a negative height, a width far too large and a null mode. The same display
// must still accept a proper mode after these refusals.
TEST_F(StackTest, InitializeRefusesSizesItCannotShow) {
  KeshDisplayMode bad[] = {{16, 0, 480}, {16, 640, -1}, {32, 100000, 480}};
  for (const auto& m : bad) EXPECT_EQ(0, display.dspInitialize(&m)) << m.width << "x" << m.height;
  EXPECT_EQ(0, display.dspInitialize(nullptr));
  KeshDisplayMode mode{16, 640, 480};
  EXPECT_EQ(1, display.dspInitialize(&mode));
  int w, h;
  display.dspGetScreenSize(&w, &h);
  EXPECT_EQ(640, w);
  EXPECT_EQ(480, h);
}

// ---- styles ---------------------------------------------------------------------------------

class StyleTest : public DisplayTest {
 protected:
  // The base class is set up first, then the file manager is pointed at the temporary folder, so
  // the tests can open styles.ini by its bare name. Each test gets its own fixture and so writes
  // the file anew.
  void SetUp() override {
    DisplayTest::SetUp();
    core.files.fmgSetBaseDirectory((dir.path + "/").c_str());
    FILE* f = fopen((dir.path + "/styles.ini").c_str(), "wb");
    ASSERT_TRUE(f);
    // The values are uneven on purpose: a blank inside a colour, colour parts out of range, and
    // alignment words joined by a bar in one section and by a space in another.
    fputs("[Title]\r\nTextFontName=Times New Roman\r\nTextSize=22\r\nTextBold=TRUE\r\nTextColor=255, 128,0\r\n"
          "TextSecondColor=1,2,3\r\nTextAlignment=CENTER|VCENTER\r\nTextBackground=TRUE\r\n"
          "TextBackgroundColor=300,-5,7\r\n"
          "[Plain]\r\nTextAlignment=RIGHT BOTTOM\r\n"
          "[Box]\r\nFill=0.75\r\nFillColor=0,0,64\r\nBorderWidth=2\r\nBorderColor=200,200,200\r\n",
          f);
    fclose(f);
  }
  TempDir dir;
};

TEST_F(StyleTest, TextStylesReadTheirKeys) {
  IniFileClass ini("styles.ini", 0, 0, 0);
  DspTextStyle s{};
  // A marker value, to show that reading a style leaves the position alone.
  s.x = 17;
  ASSERT_NE(0, display.dspReadTextStyle(&s, &ini, "Title"));
  EXPECT_STREQ("Times New Roman", s.fontName);
  EXPECT_EQ(22, s.size);
  EXPECT_EQ(0x2u, s.styleFlags);
  EXPECT_EQ(255, s.textColour.red);
  EXPECT_EQ(128, s.textColour.green);
  EXPECT_EQ(0, s.textColour.blue);
  EXPECT_EQ(3, s.secondColour.blue);
  EXPECT_EQ(DSP_ALIGN_CENTRE | DSP_ALIGN_VCENTRE, s.alignment);
  EXPECT_EQ(1, s.background);
  // The file has 300, -5, 7: the first part is cut to 255 and the second is raised to 0.
  EXPECT_EQ(255, s.backgroundColour.red) << "colour parts are clamped";
  EXPECT_EQ(0, s.backgroundColour.green);
  EXPECT_EQ(17, s.x) << "position and text stay the caller's";

  // This section sets only the alignment, so the other values checked here are the defaults:
  // Arial, size 12 and a text colour with full green.
  DspTextStyle p{};
  ASSERT_NE(0, display.dspReadTextStyle(&p, &ini, "Plain"));
  EXPECT_STREQ("Arial", p.fontName);
  EXPECT_EQ(12, p.size);
  EXPECT_EQ(DSP_ALIGN_RIGHT | DSP_ALIGN_BOTTOM, p.alignment);
  EXPECT_EQ(255, p.textColour.green);
  // A missing section and a missing ini file both return 0.
  EXPECT_EQ(0, display.dspReadTextStyle(&p, &ini, "Missing"));
  EXPECT_EQ(0, display.dspReadTextStyle(&p, nullptr, "Plain"));
}

TEST_F(StyleTest, FillStylesReadTheirKeys) {
  IniFileClass ini("styles.ini", 0, 0, 0);
  DspFillStyle f{};
  display.dspReadFillStyle(&f, &ini, "Box");
  EXPECT_FLOAT_EQ(0.75f, f.value);
  EXPECT_EQ(2, f.borderWidth);
  EXPECT_EQ(64, f.fillColour.blue);
  EXPECT_EQ(200, f.borderColour.red);
  // Uses the struct that still holds 0.75, so a result of 0 shows that the value is reset and not
  // just left untouched.
  display.dspReadFillStyle(&f, &ini, "Missing");
  EXPECT_FLOAT_EQ(0.0f, f.value) << "no fill without the keys";
}

// ---- dumps and the composed menu screen -------------------------------------------------------

using DumpTest = DisplayTest;

// The square covers columns 2 to 5 in the first frame and starts at column 6 in the second. Three
// compositions thus give two files, as the middle one repeats the first picture.
TEST_F(DumpTest, EachChangedPictureIsWrittenWithItsListOfObjects) {
  DumpFolder dumps;
  Start(16, 8);
  DspSurfaceClass* s = solid(display, 4, 4, colour(255, 0, 0), 2, 3);
  display.dspFlip();
  display.dspUpdate(0);  // the same picture: no new file
  s->SetPosition(6, 3);
  display.dspFlip();
  EXPECT_EQ(2, display.GetDumpCount());
  TestPicture image;
  ASSERT_TRUE(testReadPicture(dumps.File("frame00000.bmp"), &image));
  EXPECT_EQ(16, image.width);
  EXPECT_EQ(0xFF0000u, image.Colour(2, 3));
  EXPECT_EQ(0x000000u, image.Colour(6, 3));
  auto list = readBytes(dumps.File("frame00001.txt"));
  // The line gives the position, then the source rectangle, then how the surface is drawn.
  EXPECT_EQ("SURFACE \"\" 6,3 0,0,4,4 opaque\n", std::string(list.begin(), list.end()));
  EXPECT_TRUE(readBytes(dumps.File("frame00002.bmp")).empty());

  // A later menu phase goes on numbering after the frames already there.
  display.dspShutdown();
  // The dump folder is still set, so the restarted display must continue with number 2 instead of
  // overwriting frame 0.
  Start(16, 8);
  display.dspFlip();
  EXPECT_FALSE(readBytes(dumps.File("frame00002.bmp")).empty());
}

// A text area's lines are pixels of its surface: the list names them under it until the
// area beneath them is filled again.
TEST_F(DumpTest, TextsPaintedOntoASurfaceAreListedUnderItUntilFilledOver) {
  DumpFolder dumps;
  Start(80, 40);
  DspSurfaceClass* area = display.dspCreateSurface(80, 40);
  area->Clear(colour(0, 0, 0));
  DspTextStyle top = textStyle("Tiira light fighter", 2, 2, 12, 0, DSP_ALIGN_LEFT, colour(255, 255, 255));
  DspTextStyle low = textStyle("Strike", 2, 22, 12, 0, DSP_ALIGN_LEFT, colour(255, 255, 255));
  area->DrawText(&top, 0);
  area->DrawText(&low, 0);
  display.dspFlip();
  // Starts between the two texts, above the lower one at y 22, so only that one is dropped from
  // the second list.
  KeshRect lower{0, 20, 80, 40};
  area->FillRect(&lower, colour(0, 0, 0));
  display.dspFlip();
  auto first = readBytes(dumps.File("frame00000.txt"));
  EXPECT_EQ("SURFACE \"\" 0,0 0,0,80,40 opaque\n  PAINTED \"Tiira light fighter\" 2,2\n  PAINTED \"Strike\" 2,22\n",
            std::string(first.begin(), first.end()));
  auto second = readBytes(dumps.File("frame00001.txt"));
  EXPECT_EQ("SURFACE \"\" 0,0 0,0,80,40 opaque\n  PAINTED \"Tiira light fighter\" 2,2\n",
            std::string(second.begin(), second.end()));
}

// Builds a small menu from each kind of drawing and compares the dumped frame with a stored
// picture. Objects are made from back to front: background, panel, overlay, title.
TEST_F(DumpTest, TheComposedMenuScreenMatchesItsReference) {
  DumpFolder dumps;
  Start(160, 120);
  // A background image, a filled and bordered panel, a line and a title with a shadow.
  ASSERT_TRUE(display.dspLoadImage("menu_bg.tga"));
  DspSurfaceClass* panel = display.dspCreateSurface(100, 40);
  DspFillStyle fill{1.0f, 2, colour(20, 30, 90), colour(230, 230, 230)};
  panel->Fill(&fill);
  panel->SetPosition(30, 60);
  DspSurfaceClass* overlay = display.dspCreateSurface(160, 120);
  // Magenta is the key by default, so once the overlay is transparent only its line and label
  // remain visible.
  overlay->Clear(colour(255, 0, 255));
  DspPoint line[] = {{10, 50}, {150, 50}};
  overlay->DrawLines(line, 2, 2, colour(255, 200, 0));
  // Centred on (80, 80), the middle of the 100 x 40 panel that sits at (30, 60).
  DspTextStyle label = textStyle("Start", 80, 80, 14, 0, DSP_ALIGN_CENTRE | DSP_ALIGN_VCENTRE, colour(255, 255, 255));
  overlay->DrawText(&label, 0);
  overlay->SetTransparent(1);
  // The flags combine the shadow bit with the bold bit, 0x2.
  DspTextStyle title =
      textStyle("Talvora", 80, 10, 24, 0x10000002, DSP_ALIGN_CENTRE | DSP_ALIGN_TOP, colour(255, 240, 200));
  ASSERT_TRUE(display.dspCreateFont(&title));
  display.dspFlip();

  TestPicture got, want;
  ASSERT_TRUE(testReadPicture(dumps.File("frame00000.bmp"), &got));
  // DSP_KEEP_FRAME=<file> keeps the frame, to renew the reference after a wanted change
  // (look at it first).
  if (const char* keep = std::getenv("DSP_KEEP_FRAME"))
    std::system(("cp '" + dumps.File("frame00000.bmp") + "' '" + keep + "'").c_str());
  ASSERT_TRUE(testReadPicture(std::string(DSP_TEST_DATA) + "/menu_reference.bmp", &want)) << "reference missing";
  // The loop indexes both pictures by the size of the first, so differing sizes have to stop the
  // test here.
  ASSERT_EQ(want.width, got.width);
  ASSERT_EQ(want.height, got.height);
  // FreeType's antialiasing may differ by a little between versions: a few pixels may be
  // off at glyph edges, the picture itself not.
  int off = 0;
  int64_t total = 0;
  const size_t pixels = got.rgb.size() / 3;
  for (size_t i = 0; i < pixels; ++i) {
    int worst = 0;
    for (size_t c = 0; c < 3; ++c) {
      int d = std::abs(int(got.rgb[3 * i + c]) - int(want.rgb[3 * i + c]));
      worst = std::max(worst, d);
      total += d;
    }
    // A pixel counts as off when its worst channel differs by more than 40.
    off += worst > 40;
  }
  // Two limits work together. At 160 x 120 at most 192 pixels may be far off, which catches local
  // damage; the mean catches a slight change spread over the picture, such as every channel being
  // off by 2.
  EXPECT_LE(off, int(pixels / 100)) << "pixels far from the reference";
  EXPECT_LT(double(total) / double(pixels * 3), 1.5) << "mean difference per channel";
}

// ---- presenting ---------------------------------------------------------------------------------

TEST_F(DumpTest, TheFrameIsPresentedInTheHostsWindowAndGivenUpAtShutdown) {
#ifdef __SANITIZE_ADDRESS__
  // The renderer on SDL's offscreen driver runs through Mesa's EGL, whose driver leaks
  // when it unloads; the sanitizer build would blame that on this test.
  __lsan::ScopedDisabler mesaLeaks;
#endif
  ASSERT_TRUE(win::winInitVideo()) << win::winGetLastError();
  win::WindowDesc desc;
  desc.title = "Talvora";
  desc.rect = {0, 0, 320, 240};
  win::Window* window = win::winCreateWindow(desc);
  ASSERT_TRUE(window) << win::winGetLastError();
  // The window is attached before Start, so that the display finds it while it initializes.
  core.app.AttachWindow(window, 0, nullptr);
  Start(64, 48);
  SDL_Window* sdl = win::winGetSdlWindow(window);
  EXPECT_TRUE(SDL_GetRenderer(sdl)) << "a renderer draws into the host's window";
  solid(display, 10, 10, colour(0, 128, 0), 5, 5);
  display.dspUpdate(16);
  display.dspFlip();
  // The display shuts down while the window still exists, because its renderer belongs to that
  // window. After that the window is detached, destroyed, and video is closed last.
  display.dspShutdown();
  EXPECT_EQ(nullptr, SDL_GetRenderer(sdl)) << "the graphics engine gets the window back whole";
  core.app.DetachWindow();
  win::winDestroyWindow(window);
  win::winQuitVideo();
}
