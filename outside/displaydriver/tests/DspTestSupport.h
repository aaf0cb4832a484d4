// Shared pieces of the display driver's tests: the core services in-process, the
// fixture files, and pixel helpers.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DebugCapture.h"
#include "DisplayManager.h"
#include "Shell.h"
#include "TestPicture.h"
#include "TestTemp.h"
#include "core/CoreServices.h"

inline std::vector<uint8_t> readBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

inline std::string imagePath(const std::string& name) { return std::string(DSP_TEST_IMAGES) + "/" + name; }

inline uint32_t rgb(int r, int g, int b) { return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); }
inline DspColour colour(int r, int g, int b) { return {uint8_t(r), uint8_t(g), uint8_t(b), 0}; }

// A temporary folder, removed with what it holds.
struct TempDir {
  TestTempDir dir{"kesh-dsp"};
  std::string path = dir.Path();
};

// The core services started in-process, the file manager based at the fixtures, and a
// display manager of our own (the module's code linked in).
class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    capture.Attach(core.debug);
    ASSERT_EQ(1, coreInit(core));
    core.files.fmgSetBaseDirectory((std::string(DSP_TEST_IMAGES) + "/").c_str());
    capture.Clear();
  }
  void TearDown() override {
    display.ReleaseAll();
    fonts::fontsShutdown();
    coreShutdown(core);
  }
  void Start(int width, int height) {
    KeshDisplayMode mode{32, width, height};
    ASSERT_EQ(1, display.dspInitialize(&mode));
  }
  bool Logged(const std::string& part) const {
    for (const auto& l : capture.lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  static uint32_t At(DspSurfaceClass* s, int x, int y) {
    auto* o = static_cast<DspSurfaceObject*>(s);
    int w;
    s->GetSize(&w, nullptr);
    return o->GetPixels()[size_t(y) * w + x] | 0xFF000000u;
  }
  uint32_t FrameAt(int x, int y) const {
    int w;
    const_cast<DisplayManagerClass&>(display).dspGetScreenSize(&w, nullptr);
    return display.GetFrame()[size_t(y) * w + x] | 0xFF000000u;
  }

  CoreServices core;
  DebugCapture capture;
  DisplayManagerClass display;
};
