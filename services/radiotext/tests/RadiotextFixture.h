// The real Renderer module loaded through the DLL manager with the core services in
// this process and started headless on a small screen, for the message window to
// measure its texts with and draw into; frames are read back from the renderer's
// own screenshot.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CoreAccess.h"
#include "DebugCapture.h"
#include "TestPicture.h"
#include "TestTemp.h"
#include "VectorClass.h"
#include "core/CoreServices.h"
#include "interfaces/gfx.h"
#include "interfaces/msg.h"

constexpr int kScreenWidth = 320, kScreenHeight = 240;

// A screenshot as the tests' shared reader gives it.
struct Picture : TestPicture {
  bool Read(const std::string& path) { return testReadPicture(path, this); }
  int Brightness(int x, int y) const {
    const uint8_t* p = At(x, y);
    return std::max({int(p[0]), int(p[1]), int(p[2])});
  }
  // The brightest pixel of rows top..bottom (inclusive), over the whole width.
  int PeakInRows(int top, int bottom) const {
    int peak = 0;
    for (int y = std::max(top, 0); y <= std::min(bottom, height - 1); ++y)
      for (int x = 0; x < width; ++x) peak = std::max(peak, Brightness(x, y));
    return peak;
  }
};

class RadiotextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = testTempPath("kesh-radiotext-XXXXXX");
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    dir = pattern;
    ASSERT_EQ(1, coreInit(core));
    capture.Attach(core.debug);
    core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
    ASSERT_EQ(1, core.dll.dllLoadLibrary("Renderer.dll"));
    m_Renderer = true;
    gfx = coreGet<GFXInterface>(core, "GFX");
    ASSERT_TRUE(gfx);
    GraphicsSettings s = {};
    s.width = kScreenWidth, s.height = kScreenHeight, s.colourDepth = 32, s.depthBuffer = 1, s.depthBufferBits = 24;
    s.maxVertexCount = 256, s.maxIndexCount = 768, s.maxTextureCount = 32, s.maxModelType = 8;
    s.maxMeshPerScene = 16, s.maxModelPerScene = 16, s.maxLightPerScene = 8;
    RendererOptions options = {};
    ASSERT_EQ(1, gfx->gfxInitialize(&s, &options)) << "no headless OpenGL device";
    VectorClass black(0, 0, 0);
    gfx->gfxSetBackgroundColor(&black);
  }
  void TearDown() override {
    if (core.started) {
      BeforeRendererGoes();
      if (gfx) {
        gfx->gfxShutdown();
        coreRelease(core, "GFX", &gfx);
      }
      if (m_Renderer) {
        EXPECT_EQ(1, core.dll.dllFreeLibrary("Renderer.dll"));
      }
      coreShutdown(core);
    }
    std::filesystem::remove_all(dir);
  }
  // Modules that hold GFX go first.
  virtual void BeforeRendererGoes() {}

  std::string File(const std::string& name) const { return dir + "/" + name; }
  std::string Write(const std::string& name, const std::string& text) const {
    std::ofstream(File(name), std::ios::binary) << text;
    return File(name);
  }
  // A message window file. Corners are written so that they read back as the same floats.
  std::string Window(int maxMessages, float left, float top, float right, float bottom, const std::string& font,
                     const std::string& extra = "", float messageTime = 5, float fadeTime = 1) const {
    char text[1024];
    snprintf(text, sizeof text,
             "[Font]\r\n%s\r\n[Radiotext]\r\nMaxMessages=%d\r\nMessageTime=%.9g\r\nMessageFadeTime=%.9g\r\n"
             "[MessageWindow]\r\nTopLeftPosition=%.9g,%.9g\r\nBottomRightPosition=%.9g,%.9g\r\n%s",
             font.c_str(), maxMessages, double(messageTime), double(fadeTime), double(left), double(top),
             double(right), double(bottom), extra.c_str());
    return Write("Window.ini", text);
  }
  // The style of the test windows: 32 lines of 480, 16 pixels on this screen.
  static std::string Font(const std::string& alignment = "") {
    return "TextFontName=Arial\r\nTextSize=32\r\n" + alignment;
  }
  // One frame holding only the message window's 2-D layer, as the flight draws it.
  Picture Frame(MSGInterface* msg, const char* name) {
    gfx->gfxBeginScene();
    gfx->gfxClearBackground();
    gfx->gfxBeginRender(1);
    gfx->gfxClearDepth();
    msg->msgDraw();
    gfx->gfxEndRender();
    gfx->gfxEndScene();
    gfx->gfxPresent();
    std::string shot = File(std::string(name) + ".bmp");
    EXPECT_EQ(1, gfx->gfxTakeScreenShot(shot.c_str()));
    Picture p;
    EXPECT_TRUE(p.Read(shot)) << shot;
    return p;
  }
  // The width of a text in the test font, in screen fractions, as the renderer measures it.
  float Measure(int font, const char* text) {
    gfx->gfxSetFont(font);
    float w = 0, h = 0;
    gfx->gfxGetTextExtent(text, &w, &h);
    return w;
  }

  CoreServices core;
  DebugCapture capture;
  GFXInterface* gfx = nullptr;
  std::string dir;
  bool m_Renderer = false;
};
