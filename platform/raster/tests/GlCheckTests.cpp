// The graphics check against the real SDL video drivers: offscreen gives a
// real context on Mesa's software renderer, dummy has no OpenGL at all.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <string>

#include "GlCheck.h"

namespace {

class VideoDriver {
 public:
  explicit VideoDriver(const char* name) {
    const char* old = getenv("SDL_VIDEODRIVER");
    m_Had = old != nullptr;
    if (old) m_Old = old;
    setenv("SDL_VIDEODRIVER", name, 1);
  }
  ~VideoDriver() {
    if (m_Had)
      setenv("SDL_VIDEODRIVER", m_Old.c_str(), 1);
    else
      unsetenv("SDL_VIDEODRIVER");
  }

 private:
  bool m_Had = false;
  std::string m_Old;
};

TEST(GlCheck, OffscreenDriverGivesACoreContextOfAtLeast33) {
  VideoDriver driver("offscreen");
  raster::GlContextReport report;
  std::string error;
  ASSERT_TRUE(raster::glCheckCoreContext(&report, &error)) << error;
  EXPECT_TRUE(report.coreProfile);
  EXPECT_GE(report.major * 10 + report.minor, 33);
  EXPECT_FALSE(report.renderer.empty());
  // The numbers came from glGetIntegerv, the text from glGetString: they must agree.
  char prefix[32];
  snprintf(prefix, sizeof prefix, "%d.%d", report.major, report.minor);
  EXPECT_EQ(0u, report.version.find(prefix)) << report.version;
}

TEST(GlCheck, CanRunAgainAfterItClosedEverything) {
  VideoDriver driver("offscreen");
  raster::GlContextReport first, second;
  ASSERT_TRUE(raster::glCheckCoreContext(&first));
  ASSERT_TRUE(raster::glCheckCoreContext(&second));
  EXPECT_EQ(first.version, second.version);
}

TEST(GlCheck, DriverWithoutOpenGlIsRefusedWithAReason) {
  VideoDriver driver("dummy");
  raster::GlContextReport report;
  std::string error;
  EXPECT_FALSE(raster::glCheckCoreContext(&report, &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
