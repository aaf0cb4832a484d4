// The real Displaydriver module, loaded by name through the DLL manager with the core
// services in-process, headless.
#include <cstring>

#include "CoreAccess.h"
#include "DisplayAdapters.h"
#include "DspTestSupport.h"
#include "Os.h"
#include "interfaces/d3d.h"

namespace {

class ModuleTest : public DisplayTest {
 protected:
  // The base SetUp has to run first, because it starts the core services that the DLL manager
  // belongs to.
  void SetUp() override {
    DisplayTest::SetUp();
    core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
  }
  template <class T>
  T* Get(const char* tag) {
    return coreGet<T>(core, tag);
  }
  template <class T>
  void Release(const char* tag, T** p) {
    coreRelease(core, tag, p);
  }
};

}  // namespace

TEST_F(ModuleTest, LoadsByNameRegistersDspAndD3dAndUnloads) {
  // The second round shows that nothing survives an unload: a module left mapped would still hold
  // the 640 by 480 mode of the first round.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(1, core.dll.dllLoadLibrary("Displaydriver.dll"));
    auto* dsp = Get<DSPInterface>("DSP");
    auto* d3d = Get<D3DInterface>("D3D");
    ASSERT_TRUE(dsp);
    ASSERT_TRUE(d3d);
    // The -1 values make sure that the zero seen below was written by the call and not left over.
    int w = -1, h = -1;
    dsp->dspGetScreenSize(&w, &h);
    EXPECT_EQ(0, w) << "a fresh module after each load";
    KeshDisplayMode mode{16, 640, 480};
    EXPECT_EQ(1, dsp->dspInitialize(&mode));
    dsp->dspShutdown();
    // Both interfaces are handed back before the library is freed. The code behind them lies in
    // the module, so the pointers could not be used after it is unmapped.
    Release("D3D", &d3d);
    Release("DSP", &dsp);
    EXPECT_EQ(1, core.dll.dllFreeLibrary("Displaydriver.dll"));
    EXPECT_FALSE(os::osIsModuleMapped("Displaydriver.so"));
  }
}

TEST_F(ModuleTest, HeadlessAdapterListHasTheOffscreenModes) {
  ASSERT_EQ(1, core.dll.dllLoadLibrary("Displaydriver.dll"));
  auto* d3d = Get<D3DInterface>("D3D");
  ASSERT_TRUE(d3d);
  ASSERT_EQ(1, d3d->d3dGetAdapterCount());
  EXPECT_STREQ("Offscreen", d3d->d3dGetAdapterName(0));
  EXPECT_EQ(nullptr, d3d->d3dGetAdapterName(1));
  ASSERT_EQ(3, d3d->d3dGetModeCount(0));
  // An adapter number out of range has no modes, and in the same way a name past the end is null.
  EXPECT_EQ(0, d3d->d3dGetModeCount(-1));
  KeshDisplayMode want[] = {{32, 640, 480}, {32, 800, 600}, {32, 1024, 768}};
  for (int i = 0; i < 3; ++i) {
    KeshDisplayMode m{};
    d3d->d3dGetMode(0, i, &m);
    EXPECT_EQ(want[i].colourDepth, m.colourDepth);
    EXPECT_EQ(want[i].width, m.width);
    EXPECT_EQ(want[i].height, m.height);
  }
  // Index 3 is one past the last mode. The sevens show that the call leaves the caller's record
  // alone instead of clearing it.
  KeshDisplayMode untouched{7, 7, 7};
  d3d->d3dGetMode(0, 3, &untouched);
  EXPECT_EQ(7, untouched.width);
  Release("D3D", &d3d);
  EXPECT_EQ(1, core.dll.dllFreeLibrary("Displaydriver.dll"));
}

// A display's own modes gain the window sizes that fit on it, at its depth, largest first.
TEST(DisplayModes, ADisplaysListHoldsTheWindowSizesThatFitOnIt) {
  using Modes = std::vector<KeshDisplayMode>;
  struct Case {
    Modes display, want;
  } cases[] = {
      {{{32, 1280, 1024}}, {{32, 1280, 1024}, {32, 1024, 768}, {32, 800, 600}, {32, 640, 480}}},
      {{{32, 1920, 1080}, {32, 1280, 720}, {32, 800, 600}},
       {{32, 1920, 1080}, {32, 1280, 720}, {32, 1024, 768}, {32, 800, 600}, {32, 640, 480}}},
      {{{16, 800, 600}}, {{16, 800, 600}, {16, 640, 480}}},
      {{}, {}},
  };
  for (Case& c : cases) {
    // AddWindowSizes edits the list in place. A size already present is not added twice: the
    // second case has 800 by 600 from the start and gains just 1024 by 768 and 640 by 480.
    Modes modes = c.display;
    DisplayAdaptersClass::AddWindowSizes(&modes);
    ASSERT_EQ(c.want.size(), modes.size()) << c.display.size();
    for (size_t i = 0; i < modes.size(); ++i) {
      EXPECT_EQ(c.want[i].width, modes[i].width) << i;
      EXPECT_EQ(c.want[i].height, modes[i].height) << i;
      EXPECT_EQ(c.want[i].colourDepth, modes[i].colourDepth) << i;
    }
  }
}

TEST_F(ModuleTest, AMenuScreenComposedInTheModuleIsDumped) {
  TempDir dumps;
  // The second name the dump folder answers to.
  setenv("KESH_SCREEN_DUMP_DIR", dumps.path.c_str(), 1);
  ASSERT_EQ(1, core.dll.dllLoadLibrary("Displaydriver.dll"));
  auto* dsp = Get<DSPInterface>("DSP");
  ASSERT_TRUE(dsp);
  // The screen has the size of the menu picture, so the draw list below shows the image's full 160
  // by 120 rectangle at 0,0.
  KeshDisplayMode mode{16, 160, 120};
  ASSERT_EQ(1, dsp->dspInitialize(&mode));
  DspSurfaceClass* image = dsp->dspLoadImage("menu_bg.tga");
  ASSERT_TRUE(image);
  EXPECT_EQ(nullptr, dsp->dspLoadImage("bad_rle.tga"));
  EXPECT_TRUE(Logged("...unsupported targa image type, 10!"));
  DspTextStyle st{};
  st.text = "Quick Flight";
  st.x = 10;
  st.y = 20;
  strcpy(st.fontName, "Arial");
  st.size = 14;
  st.alignment = DSP_ALIGN_LEFT | DSP_ALIGN_TOP;
  st.textColour = colour(255, 255, 255);
  DspTextClass* text = dsp->dspCreateFont(&st);
  ASSERT_TRUE(text);
  // One update composes one frame, which is written out twice under the number 00000: the picture
  // as .bmp and the list of what was drawn as .txt.
  dsp->dspUpdate(0);
  // The environment belongs to the whole process, so the variable is taken out before other tests
  // run.
  unsetenv("KESH_SCREEN_DUMP_DIR");

  TestPicture frame;
  ASSERT_TRUE(testReadPicture(dumps.path + "/frame00000.bmp", &frame));
  EXPECT_EQ(160, frame.width);
  auto list = readBytes(dumps.path + "/frame00000.txt");
  std::string text_(list.begin(), list.end());
  // Position 0 means the list must begin with these lines, the image before the text lying over
  // it. The expected string stops after the text box's corner, because the rest of that line
  // depends on the font's measurements.
  EXPECT_EQ(0u, text_.find("IMAGE \"menu_bg.tga\" 0,0 0,0,160,120 opaque\nTEXT \"Quick Flight\" 10,20 10,20,"))
      << text_;

  dsp->dspReleaseFont(&text);
  dsp->dspReleaseImage(&image);
  dsp->dspShutdown();
  Release("DSP", &dsp);
  EXPECT_EQ(1, core.dll.dllFreeLibrary("Displaydriver.dll"));
}
