// The hot-spot map reader against maps that Pillow wrote, and against damaged files.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "DebugCapture.h"
#include "HotSpotMap.h"
#include "core/CoreServices.h"

namespace {

// Checks that a loaded bitmap answers the right id for each point, and that a file it refuses
// leaves nothing to look up. Every test gets its own started core, with the base directory set so
// that Load takes bare file names. Load answers 1 or 0, and Lookup answers -1 when it has no id to
// give.
class HotSpotMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    capture.Attach(core.debug);
    ASSERT_EQ(1, coreInit(core));
    core.files.fmgSetBaseDirectory((std::string(MENU_TEST_MAPS) + "/").c_str());
  }
  void TearDown() override { coreShutdown(core); }
  // Declared before capture, so it is destroyed after it: capture is attached to core.debug.
  CoreServices core;
  DebugCapture capture;
};

TEST_F(HotSpotMapTest, ReadsEveryPixelAsPillowDoesWithRowsPaddedToFourBytes) {
  HotSpotMapClass map;
  ASSERT_EQ(1, map.Load("narrow.bmp"));
  EXPECT_EQ(10, map.GetWidth());
  EXPECT_EQ(4, map.GetHeight());
  EXPECT_EQ(12, map.GetStride()) << "10 bytes a row, padded to 12";
  std::ifstream file(std::string(MENU_TEST_MAPS) + "/narrow.txt");
  std::vector<int> pillow;
  for (int v; file >> v;) pillow.push_back(v);
  // Must stop the test on failure: the loop below indexes up to 3 * 10 + 9 = 39.
  ASSERT_EQ(40u, pillow.size());
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(pillow[size_t(y * 10 + x)], map.Lookup(x, y)) << x << "," << y;
  // y = 0 is the top of the picture: the file's last row, as stored bottom-up.
  EXPECT_EQ(1, map.Lookup(0, 0));
  // x = 10 still lies inside the 12-byte stride, so a bound taken from the stride would answer a
  // padding byte.
  for (auto [x, y] : {std::pair{-1, 0}, {10, 0}, {0, -1}, {0, 4}}) EXPECT_EQ(-1, map.Lookup(x, y));
}

TEST_F(HotSpotMapTest, AScreenSizedMapGivesTheIdUnderThePoint) {
  HotSpotMapClass map;
  ASSERT_EQ(1, map.Load("screen.bmp"));
  EXPECT_EQ(3, map.Lookup(10, 20));
  EXPECT_EQ(0, map.Lookup(11, 20));
  EXPECT_EQ(7, map.Lookup(300, 200));
  EXPECT_EQ(7, map.Lookup(339, 219));
  EXPECT_EQ(0, map.Lookup(340, 219));
  map.Free();
  EXPECT_EQ(-1, map.Lookup(10, 20)) << "a freed map answers none";
}

TEST_F(HotSpotMapTest, RefusedFilesLeaveNoMap) {
  // A negative height marks a bitmap stored top-down; -4 fails the same range check as a width of
  // 0.
  struct Case {
    const char* file;
    const char* message;
  } cases[] = {
      {"truecolour.bmp", "...HotSpot Image is 24-bit, it must be 8-bit!"},
      {"huge.bmp", "...HotSpot Image file huge.bmp is 100000 x 100000, it must be 1 to 8192 pixels each way!"},
      {"topdown.bmp", "...HotSpot Image file topdown.bmp is 10 x -4, it must be 1 to 8192 pixels each way!"},
      {"zerowidth.bmp", "...HotSpot Image file zerowidth.bmp is 0 x 4, it must be 1 to 8192 pixels each way!"},
      {"short.bmp", "...error reading HotSpot Image file!"},
      {"missing.bmp", "...unable to open HotSpot Image file missing.bmp!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Without this, a message logged for an earlier case could satisfy the check.
    capture.Clear();
    HotSpotMapClass map;
    EXPECT_EQ(0, map.Load(c.file));
    EXPECT_TRUE(capture.Contains(c.message));
    EXPECT_EQ(-1, map.Lookup(0, 0));
  }
}

}  // namespace
