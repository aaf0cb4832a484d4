// The real Renderer module, loaded through the real DLL manager: it starts the
// engine headless (or in a window under X), draws and presents a frame and
// writes the screenshot, which is read back here byte by byte.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "CoreAccess.h"
#include "TestPicture.h"
#include "TestTemp.h"
#include "VectorClass.h"
#include "core/CoreServices.h"
#include "interfaces/gfx.h"
#include "window/Window.h"

namespace {

GraphicsSettings moduleSettings() {
  GraphicsSettings s = {};
  s.width = 96, s.height = 64, s.colourDepth = 32, s.depthBuffer = 1, s.depthBufferBits = 24;
  s.maxVertexCount = 256, s.maxIndexCount = 768, s.maxTextureCount = 32, s.maxModelType = 8;
  s.maxMeshPerScene = 16, s.maxModelPerScene = 16, s.maxLightPerScene = 8;
  return s;
}

std::vector<uint8_t> readFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return bytes;
  int c;
  while ((c = fgetc(f)) != EOF) bytes.push_back(uint8_t(c));
  fclose(f);
  return bytes;
}

// Loads the module, draws one frame of the background colour and takes the screenshot.
void drawFrameAndScreenshot(CoreServices& core, const std::string& shot) {
  core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
  ASSERT_EQ(1, core.dll.dllLoadLibrary("Renderer.dll"));
  GFXInterface* gfx = coreGet<GFXInterface>(core, "GFX");
  ASSERT_TRUE(gfx);
  EXPECT_TRUE(coreGet<void>(core, "MLT"));
  GraphicsSettings s = moduleSettings();
  RendererOptions options = {};
  ASSERT_EQ(1, gfx->gfxInitialize(&s, &options));
  ColorRGBA black = {0, 0, 0, 1};
  EXPECT_EQ(1, gfx->gfxClearScreen(&black));
  VectorClass background(0.25f, 0.5f, 1.0f);
  gfx->gfxSetBackgroundColor(&background);
  gfx->gfxBeginScene();
  gfx->gfxClearBackground();
  gfx->gfxEndScene();
  EXPECT_EQ(0, gfx->gfxPresent());
  EXPECT_EQ(1, gfx->gfxTakeScreenShot(shot.c_str()));
  gfx->gfxShutdown();
  coreRelease(core, "GFX", &gfx);
  EXPECT_EQ(1, core.dll.dllFreeLibrary("Renderer.dll"));
}

void checkScreenshot(const std::string& shot) {
  // A 24-bit BMP of the screen, every pixel the background.
  std::vector<uint8_t> b = readFile(shot);
  ASSERT_GE(b.size(), 54u);
  EXPECT_EQ(24, b[28]);
  TestPicture picture;
  ASSERT_TRUE(testReadPicture(shot, &picture));
  ASSERT_EQ(96, picture.width);
  ASSERT_EQ(64, picture.height);
  for (auto [x, y] : {std::pair{0, 0}, std::pair{95, 63}, std::pair{0, 63}, std::pair{95, 0}}) {
    const uint8_t* p = picture.At(x, y);
    EXPECT_NEAR(64, p[0], 2);
    EXPECT_NEAR(128, p[1], 2);
    EXPECT_NEAR(255, p[2], 2);
  }
}

std::string tempShot(const char* name) { return testTempPath(std::string(name) + ".bmp"); }

TEST(RendererModule, StartsHeadlessDrawsAFrameAndWritesTheScreenshot) {
  const char* driver = getenv("SDL_VIDEODRIVER");
  if (!driver || std::string(driver) != "offscreen") GTEST_SKIP() << "runs on the offscreen driver";
  CoreServices core;
  ASSERT_EQ(1, coreInit(core));
  std::string shot = tempShot("renderer-headless");
  drawFrameAndScreenshot(core, shot);
  coreShutdown(core);
  checkScreenshot(shot);
  remove(shot.c_str());
}

// Registered a second time under xvfb-run with SDL's X11 driver (see CMakeLists.txt).
TEST(RendererModule, StartsInTheApplicationWindowUnderX) {
  const char* driver = getenv("SDL_VIDEODRIVER");
  if (!driver || std::string(driver) != "x11") GTEST_SKIP() << "runs under Xvfb only";
  CoreServices core;
  ASSERT_EQ(1, coreInit(core));
  win::WindowDesc desc;
  desc.title = "Renderer test";
  desc.rect = {0, 0, 96, 64};
  desc.openGL = true;
  win::Window* window = win::winCreateWindow(desc);
  ASSERT_TRUE(window) << win::winGetLastError();
  KeshGuid guid = {};
  core.app.AttachWindow(window, 0, &guid);
  std::string shot = tempShot("renderer-x11");
  drawFrameAndScreenshot(core, shot);
  core.app.DetachWindow();
  win::winDestroyWindow(window);
  coreShutdown(core);
  checkScreenshot(shot);
  remove(shot.c_str());
}

}  // namespace
