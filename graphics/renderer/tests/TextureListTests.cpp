// The renderer's texture list and its GFX operations against recording
// rasterizers: sharing by name, search directories, ids, kept and discarded
// images, locking, the size limit, render targets and several devices.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DebugCapture.h"
#include "ImageFile.h"
#include "RendererClass.h"
#include "RendererTestSupport.h"
#include "TestTemp.h"
#include "core/CoreServices.h"

namespace {

using namespace rendertest;

// What each device was asked, and how it answers.
struct DeviceLog {
  // Calls are kept as text in the order they arrive, so a test can compare the whole sequence or
  // look for one entry.
  std::vector<std::string> calls;
  // The value RegisterTexture answers. A test sets it to 0 to make this device refuse textures
  // while another may still accept them.
  int registerResult = 1;
  int renderTargetResult = 1;
  // Written and read through the rasterizer's own limit methods, so the limit logged at
  // registration is whatever the renderer last set. It starts at 0.
  int maxTextureSize = 0;
};
// One log per rasterizer in order of creation, so the index is the device number. The logs are
// owned here and not by the rasterizers, because the tests and the shutdown still use them after a
// device may be gone.
std::vector<DeviceLog*> g_Logs;

// Arguments the format does not use are ignored, so one helper serves formats with one to four
// integers. Output longer than 127 characters would be cut off.
std::string text(const char* f, int a, int b = 0, int c = 0, int d = 0) {
  char out[128];
  snprintf(out, sizeof out, f, a, b, c, d);
  return out;
}

// Records the texture calls; every other operation answers its none value.
class TextureRasterizer final : public NullRasterizer {
 public:
  TextureRasterizer() {
    // Nothing in this class deletes the log; the fixture's TearDown does, after the renderer has
    // shut down.
    log = new DeviceLog;
    g_Logs.push_back(log);
  }
  void SetMaxTextureSize(int size) override { log->maxTextureSize = size; }
  int GetMaxTextureSize() override { return log->maxTextureSize; }
  int ResetTextureSlot(int id) override {
    log->calls.push_back(text("Reset(%d)", id));
    return 1;
  }
  // The image size and the limit in force at registration.
  int RegisterTexture(int id, ImageClass* image, int mipLevels) override {
    // The size is copied into text during the call, so the log stays valid when the image is
    // released afterwards. The first format already uses all four integers, which is why the limit
    // is added by a second call.
    log->calls.push_back(text("Register(%d, %dx%d, mip %d)", id, image->GetWidth(), image->GetHeight(), mipLevels) +
                         text(", limit %d", log->maxTextureSize));
    return log->registerResult;
  }
  void UnregisterTexture(int id) override { log->calls.push_back(text("Unregister(%d)", id)); }
  void SetTexturePriority(int id, int priority, int preload) override {
    log->calls.push_back(text("Priority(%d, %d, %d)", id, priority, preload));
  }
  int TakeScreenShot(const char*) override { return 0; }
  int CreateFont(const TextStyleClass*) override { return -1; }
  int CreateRenderTarget(int id, int width, int height, int depth) override {
    log->calls.push_back(text("RenderTarget(%d, %dx%d, %d)", id, width, height, depth));
    return log->renderTargetResult;
  }

  DeviceLog* log;
};

// A new rasterizer for each call means a new log for each device, which is how a second device
// ends up as g_Logs[1].
RasterizerInterface* makeTextureRasterizer(const RasterizerContext&) { return new TextureRasterizer; }

// An uncompressed top-left TGA of one colour (blue, green, red, alpha bytes).
void writeTga(const std::string& path, int width, int height, int depth, uint32_t argb) {
  // Lets a test name a file inside a search directory, such as Second/Wing.TGA, without creating
  // the directory first.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream f(path, std::ios::binary);
  uint8_t header[18] = {0, 0, 2};
  // Width and height are 16-bit values with the low byte first: 512 is stored as 0 and 2.
  header[12] = uint8_t(width), header[13] = uint8_t(width >> 8);
  header[14] = uint8_t(height), header[15] = uint8_t(height >> 8);
  header[16] = uint8_t(depth), header[17] = 0x20;
  f.write(reinterpret_cast<const char*>(header), sizeof header);
  // Takes the low bytes of the colour as they lie in little-endian memory. 0xFF336699 gives 99 66
  // 33 FF; at depth 24 the first three are written and the alpha byte is dropped.
  for (int i = 0; i < width * height; ++i) f.write(reinterpret_cast<const char*>(&argb), depth / 8);
}

// An image that counts its releases instead of deleting itself.
class CountedImage final : public TgaImageClass {
 public:
  // The tests put this image on the stack, so a Release that deleted it would be an error.
  // Counting shows instead who gave up the image and how often.
  CountedImage() : TgaImageClass(4, 4, 32) {}
  void Release() override { ++releases; }
  int releases = 0;
};

// Gives each test its own temporary directory, core and renderer. The engine itself is not running
// until the test calls Start, and the device logs exist from then on.
class TextureListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    capture.Attach(core.debug);
    ASSERT_EQ(1, coreInit(core));
    std::string pattern = testTempPath("kesh-textures-XXXXXX");
    // mkdtemp replaces the X characters in place, so it needs the writable buffer of the string,
    // which afterwards holds the real directory name.
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    dir = pattern;
    // The key path of a loaded texture is in the working directory, as in a run tree.
    previous = std::filesystem::current_path();
    // The working directory belongs to the whole process, so TearDown has to put the previous one
    // back.
    std::filesystem::current_path(dir);
    core.files.fmgSetBaseDirectory((dir + "/").c_str());
    // Has to happen before Start, since gfxInitialize creates its device through this factory.
    rendererSetRasterizerFactory(&makeTextureRasterizer);
    g_Logs.clear();
    renderer.ResetFrameState();
  }
  void TearDown() override {
    // Shutdown comes before the logs are deleted, because a rasterizer that is still alive writes
    // its calls into its log.
    renderer.gfxShutdown();
    rendererSetRasterizerFactory(nullptr);
    for (DeviceLog* l : g_Logs) delete l;
    g_Logs.clear();
    coreShutdown(core);
    // Leaves the temporary directory before it is removed, so that the next test does not start in
    // a directory that no longer exists.
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(dir);
  }
  // Kept apart from SetUp so that a test can call the renderer before the engine starts, as the
  // one for early texture paths does.
  void Start() {
    GraphicsSettings s = screenSettings(640, 480);
    // The texture room is deliberately small: the id test creates more than 4 textures to make the
    // list grow.
    s.maxTextureCount = 4, s.maxMeshPerScene = 4, s.maxModelPerScene = 4, s.maxLightPerScene = 4;
    RendererOptions options = {};
    ASSERT_EQ(1, renderer.gfxInitialize(&s, &options));
  }
  void Put(const std::string& name, int width = 8, int height = 8, int depth = 24) {
    writeTga(dir + "/" + name, width, height, depth, 0xFF336699);
  }
  // The index is not checked, so the device must already exist. The reference is to the live log
  // and shows later calls too.
  std::vector<std::string>& Calls(int device = 0) { return g_Logs[size_t(device)]->calls; }
  // Matches the complete text of a call, at any position in the log.
  bool Called(const std::string& call, int device = 0) {
    for (const std::string& c : Calls(device))
      if (c == call) return true;
    return false;
  }

  CoreServices core;
  DebugCapture capture;
  RendererClass renderer;
  std::string dir;
  std::filesystem::path previous;
};

TEST_F(TextureListTest, ANameLoadedTwiceSharesOneTextureUntilItsLastRelease) {
  Start();
  Put("Tail.TGA");
  // The name has no extension, yet it finds Tail.TGA. The load takes one reference and the load by
  // the other spelling below takes a second, so two releases are needed.
  int id = renderer.gfxLoadTexture("Tail", 1, 1, 1);
  ASSERT_EQ(0, id);
  EXPECT_EQ(id, renderer.gfxLoadTexture("tail.tga", 1, 1, 1)) << "the key compares without regard to case";
  EXPECT_EQ(1, int(Calls().size())) << "registered once";
  EXPECT_NE(0, renderer.gfxReleaseTexture(id)) << "one reference is left";
  EXPECT_FALSE(Called("Unregister(0)"));
  EXPECT_EQ(id, renderer.gfxReleaseTexture(id)) << "the last release answers the id";
  EXPECT_TRUE(Called("Unregister(0)"));
  EXPECT_EQ(0, renderer.gfxReleaseTexture(id)) << "an empty position";
  EXPECT_EQ(57, renderer.gfxReleaseTexture(57)) << "out of range";
  // Position 0 was emptied by the last release but is not filled again, so the same file now gets
  // id 1.
  EXPECT_EQ(1, renderer.gfxLoadTexture("Tail", 1, 1, 1)) << "a new record: the freed position stays empty";
}

TEST_F(TextureListTest, SearchDirectoriesComeFirstButTheKeyIsTheWorkingDirectoryPath) {
  Start();
  renderer.gfxAddTexturePath("First");
  renderer.gfxAddTexturePath("Second");
  renderer.gfxAddTexturePath("");
  // Each file has its own width, so the size read back tells which one was loaded: 16 for Wing, 4
  // for First/Both and 2 for Second/Both.
  Put("Second/Wing.TGA", 16, 8);
  Put("First/Both.TGA", 4, 4);
  Put("Second/Both.TGA", 2, 2);
  int wing = renderer.gfxLoadTexture("Wing", 1, 1, 1);
  ASSERT_EQ(0, wing);
  int w = 0, h = 0;
  renderer.gfxGetTextureSize(wing, &w, &h);
  EXPECT_EQ(16, w);
  std::string key = dir + "/Wing.TGA";
  // The stored key uses backslashes and leaves out the search directory: the file came from
  // Second, but the key reads as if it lay directly in the working directory.
  for (char& c : key)
    if (c == '/') c = '\\';
  EXPECT_STREQ(key.c_str(), renderer.Textures().GetRecord(wing)->name);
  EXPECT_EQ(wing, renderer.gfxLoadTexture("Wing", 1, 1, 1)) << "found again by its key";
  int both = renderer.gfxLoadTexture("Both", 1, 1, 1);
  renderer.gfxGetTextureSize(both, &w, &h);
  EXPECT_EQ(4, w) << "the first directory that has the file wins";

  renderer.gfxClearTexturePaths();
  Put("Loose.TGA");
  // Wing and Both hold ids 0 and 1, so this is the third record. With the paths cleared, the
  // working directory is the one place left to look.
  EXPECT_EQ(2, renderer.gfxLoadTexture("Loose", 1, 1, 1)) << "the working directory itself is tried last";
  EXPECT_EQ(-1, renderer.gfxLoadTexture("Nowhere", 1, 1, 1));
  EXPECT_TRUE(capture.Contains("Failed to load texture Nowhere!"));
  EXPECT_EQ(-1, renderer.gfxLoadTexture("", 1, 1, 1));
}

TEST_F(TextureListTest, TexturePathsAreIgnoredBeforeTheEngineStarts) {
  renderer.gfxAddTexturePath("Early");
  Start();
  Put("Early/Sky.TGA");
  // The file does exist under Early, so the failure shows that the path given before Start was
  // dropped and not merely that nothing was there.
  EXPECT_EQ(-1, renderer.gfxLoadTexture("Sky", 1, 1, 1));
  EXPECT_EQ(0, renderer.Textures().GetPathCount());
}

TEST_F(TextureListTest, IdsOnlyGrowUntilEveryTextureIsReleased) {
  Start();
  for (int i = 0; i < 6; ++i) ASSERT_EQ(i, renderer.gfxCreateTexture(8, 32, 1));
  // Releasing 3 leaves a hole between 2 and 4. The next texture gets 6 and position 3 stays
  // invalid, so an old id cannot come to mean another texture while others are alive.
  EXPECT_EQ(3, renderer.gfxReleaseTexture(3));
  EXPECT_EQ(6, renderer.gfxCreateTexture(8, 32, 1)) << "beyond the room of 4 the list grows";
  EXPECT_FALSE(renderer.Textures().IsValid(3));
  // A start value no real size can have, so an output that was written would be noticed.
  int w = -7, h = -7;
  renderer.gfxGetTextureSize(3, &w, &h);
  renderer.gfxGetTextureSize(99, &w, &h);
  EXPECT_EQ(-7, w) << "outputs untouched for an empty position or an id out of range";
  EXPECT_EQ(-7, h);
  renderer.gfxReleaseAllTextures();
  EXPECT_TRUE(Called("Unregister(6)"));
  EXPECT_EQ(0, renderer.gfxCreateTexture(8, 32, 1)) << "ids start again at 0";
}

TEST_F(TextureListTest, AKeptImageGivesDepthAndLockingADiscardedOneNeither) {
  Start();
  Put("Kept.TGA", 8, 8, 24);
  // The second argument of a load decides about the image: 0 keeps it, 1 discards it. A kept image
  // reports the depth of its file, 24 here, while a blank texture reports the depth it was created
  // with.
  struct Case {
    const char* what;
    int id;
    int depth;
    int lockable;
  } cases[] = {
      {"blank 128, 32 bits", renderer.gfxCreateTexture(128, 32, 1), 32, 1},
      {"loaded, image kept", renderer.gfxLoadTexture("Kept", 0, 1, 1), 24, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_GE(c.id, 0);
    EXPECT_EQ(c.depth, renderer.gfxGetTextureDepth(c.id));
    // Starts as a pointer that is not null, so a null found later must have been written by the
    // call.
    void* bits = &bits;
    EXPECT_EQ(c.lockable, renderer.gfxLockTexture(c.id, &bits));
    EXPECT_EQ(c.lockable != 0, bits != nullptr);
    renderer.gfxUnlockTexture(c.id, &bits);
    EXPECT_EQ(nullptr, bits);
  }
  int w = 0, h = 0;
  renderer.gfxGetTextureSize(0, &w, &h);
  EXPECT_EQ(128, w);
  EXPECT_EQ(128, h);
  EXPECT_EQ(0, renderer.gfxGetTextureDepth(-1));

  // A discarded image: loaded from a TGA under a name the list has not seen.
  Put("Thrown.TGA");
  // The load succeeds and the texture has a valid id, but without its image there is neither a
  // depth nor memory to lock.
  int thrown = renderer.gfxLoadTexture("Thrown", 1, 1, 1);
  ASSERT_GE(thrown, 0);
  EXPECT_EQ(0, renderer.gfxGetTextureDepth(thrown));
  void* bits = &bits;
  EXPECT_EQ(0, renderer.gfxLockTexture(thrown, &bits));
  EXPECT_EQ(nullptr, bits);
}

TEST_F(TextureListTest, ABlankTextureReachesTheDevicesAtItsFirstUnlock) {
  Start();
  int id = renderer.gfxCreateTexture(16, 16, 2);
  ASSERT_EQ(0, id);
  // Creation only resets the device slot. Registration waits until there are pixels to hand over.
  EXPECT_EQ((std::vector<std::string>{"Reset(0)"}), Calls());
  void* bits = nullptr;
  ASSERT_EQ(1, renderer.gfxLockTexture(id, &bits));
  void* again = nullptr;
  EXPECT_EQ(0, renderer.gfxLockTexture(id, &again)) << "already locked";
  // Packed for this texture because a pixel has two bytes here, and the plain 24-bit colour would
  // not fit.
  static_cast<uint16_t*>(bits)[0] = uint16_t(renderer.gfxPackTextureColor(id, 0xFF0000));
  renderer.gfxUnlockTexture(id, &bits);
  EXPECT_EQ(nullptr, bits);
  // The first unlock unregisters the slot and then registers the image with the 2 mip levels given
  // at creation. The limit is 0 because no test step has set one.
  std::vector<std::string> expected = {"Reset(0)", "Unregister(0)", "Register(0, 16x16, mip 2), limit 0"};
  EXPECT_EQ(expected, Calls());
  renderer.gfxUnlockTexture(id, &bits);
  EXPECT_EQ(3u, Calls().size()) << "an unlocked texture is not registered again";
}

// Tiles are filled row by row with this pitch: a wide texture's must not wrap.
TEST_F(TextureListTest, TheRowPitchOfAWideTextureIsKeptWhole) {
  Start();
  int id = renderer.gfxCreateTexture(8192, 32, 1);
  ASSERT_LE(0, id);
  // 8192 pixels of 4 bytes make 32768, one more than a signed 16-bit value can hold.
  EXPECT_EQ(8192 * 4, renderer.Textures().GetPitch(id));
}

TEST_F(TextureListTest, ColoursPackAndUnpackInTheTexturesOwnFormat) {
  Start();
  int t16 = renderer.gfxCreateTexture(4, 16, 1);  // A1R5G5B5
  int t32 = renderer.gfxCreateTexture(4, 32, 1);
  // In the 16-bit format a channel keeps its upper five bits: red 0xFF becomes 31, shifted by 10
  // gives 0x7C00, and unpacking 31 gives 0xF8 because the lower three bits are lost. The 32-bit
  // format returns the colour unchanged. An id outside the list answers 0 both ways.
  struct Case {
    int id, rgb, packed;
    uint32_t unpacked;
  } cases[] = {
      {t16, 0xFF0000, 0x7C00, 0xF80000}, {t16, 0x00FF00, 0x03E0, 0x00F800}, {t16, 0x0000FF, 0x001F, 0x0000F8},
      {t32, 0x123456, 0x123456, 0x123456}, {99, 0xFFFFFF, 0, 0}, {-1, 0xFFFFFF, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.packed, renderer.gfxPackTextureColor(c.id, c.rgb)) << std::hex << c.rgb;
    EXPECT_EQ(c.unpacked, renderer.gfxUnpackTextureColor(c.id, c.packed)) << std::hex << c.packed;
  }
}

TEST_F(TextureListTest, TheSizeLimitIsLiftedForOneLoadOnly) {
  Start();
  Put("Big.TGA", 512, 4);
  Put("Next.TGA", 512, 4);
  renderer.gfxSetMaxTextureSize(256);
  ASSERT_EQ(0, renderer.gfxLoadTexture("Big", 1, 0, 0));
  // With 0 as its last argument the load sets the limit to -1 while the device registers the
  // texture, and puts 256 back afterwards. The next load passes 1 and is registered under the
  // limit of 256.
  EXPECT_TRUE(Called("Register(0, 512x4, mip 0), limit -1")) << "registered at full size";
  EXPECT_EQ(256, renderer.gfxGetMaxTextureSize());
  ASSERT_EQ(1, renderer.gfxLoadTexture("Next", 1, 0, 1));
  EXPECT_TRUE(Called("Register(1, 512x4, mip 0), limit 256"));
}

TEST_F(TextureListTest, EveryDeviceGetsEveryTextureButOnlyTheCurrentOneTheSizeLimit) {
  Start();
  GraphicsSettings second = {};
  // Starts from the settings of the running device, so the second one differs in its id alone.
  renderer.gfxGetSettings(&second);
  second.deviceId = 1;
  ASSERT_EQ(1, renderer.mltCreateDevice(nullptr, &second));
  ASSERT_EQ(2u, g_Logs.size());
  renderer.gfxSetMaxTextureSize(128);
  EXPECT_EQ(128, g_Logs[0]->maxTextureSize);
  EXPECT_EQ(0, g_Logs[1]->maxTextureSize);
  Put("Shared.TGA");
  int id = renderer.gfxLoadTexture("Shared", 1, 1, 1);
  ASSERT_EQ(0, id);
  renderer.gfxSetTexturePriority(id, 5, 1);
  // An invalid id reaches no device: the expected list below contains a single Priority entry.
  renderer.gfxSetTexturePriority(-1, 5, 1);
  EXPECT_EQ(1, renderer.gfxCreateRenderTarget(64, 64, 32));
  renderer.gfxReleaseTexture(id);
  for (int d = 0; d < 2; ++d) {
    SCOPED_TRACE(d);
    // The whole sequence is compared, so an extra or reordered call fails too. The two devices
    // differ only in the limit, 128 for the current one and the untouched 0 for the other.
    std::vector<std::string> expected = {text("Register(0, 8x8, mip 1), limit %d", d == 0 ? 128 : 0),
                                         "Priority(0, 5, 1)", "RenderTarget(1, 64x64, 32)", "Unregister(0)"};
    EXPECT_EQ(expected, Calls(d));
  }
  // One device that succeeds is enough.
  g_Logs[0]->registerResult = 0;
  Put("Half.TGA");
  // Device 0 refuses and device 1 accepts, so the texture is kept. Its id is 2 after the shared
  // texture and the render target; the load below fails once both refuse.
  EXPECT_EQ(2, renderer.gfxLoadTexture("Half", 1, 1, 1));
  g_Logs[1]->registerResult = 0;
  Put("None.TGA");
  EXPECT_EQ(-1, renderer.gfxLoadTexture("None", 1, 1, 1));
}

TEST_F(TextureListTest, RenderTargetsRoundUpAndAFailedOneLeavesItsIdFree) {
  Start();
  // Each side is rounded up to a power of two on its own: 300 becomes 512, 257 becomes 512, and
  // 256 stays. Zero and negative sizes become 1.
  struct Case {
    int width, height, depth;
    int wantWidth, wantHeight;
  } cases[] = {{300, 200, 32, 512, 256}, {0, 1, 16, 1, 1}, {256, 257, 32, 256, 512}, {-4, 2, 32, 1, 2}};
  for (const Case& c : cases) {
    int id = renderer.gfxCreateRenderTarget(c.width, c.height, c.depth);
    ASSERT_GE(id, 0);
    int w = 0, h = 0;
    renderer.gfxGetTextureSize(id, &w, &h);
    EXPECT_EQ(c.wantWidth, w) << c.width;
    EXPECT_EQ(c.wantHeight, h) << c.height;
    EXPECT_TRUE(Called(text("RenderTarget(%d, %dx%d, %d)", id, c.wantWidth, c.wantHeight, c.depth)))
        << "the device is asked for the rounded size";
  }
  // The count covers positions in the list, so it is also the next id to be given out.
  int count = renderer.Textures().GetCount();
  g_Logs[0]->renderTargetResult = 0;
  EXPECT_EQ(-1, renderer.gfxCreateRenderTarget(64, 64, 32));
  EXPECT_EQ(count, renderer.Textures().GetCount()) << "no entry left behind";
  EXPECT_EQ(count, renderer.gfxCreateTexture(8, 32, 1)) << "the next texture gets the id the target would have had";
}

TEST_F(TextureListTest, AFailedRegistrationHandsTheImageBackToItsOwner) {
  Start();
  g_Logs[0]->registerResult = 0;
  CountedImage image;
  // The four failures in this test use up positions 0 to 3, which is why the load that succeeds at
  // the end gets id 4. A failed render target, by contrast, gives its position back.
  EXPECT_EQ(-1, renderer.Textures().Append("counted", &image, 0, 1, 1));
  EXPECT_EQ(0, image.releases) << "the record that held it is freed without releasing it";
  EXPECT_EQ(-1, renderer.Textures().CreateFromImage(&image, 0, 1));
  EXPECT_EQ(0, image.releases);
  // Load owns the image it read and releases it exactly once (a second release
  // would be a double free, which the sanitizer build catches).
  Put("Rejected.TGA");
  EXPECT_EQ(-1, renderer.gfxLoadTexture("Rejected", 0, 1, 1));
  // Tried with the image kept and with it discarded, since the image is released on a different
  // path in each case.
  EXPECT_EQ(-1, renderer.gfxLoadTexture("Rejected", 1, 1, 1));
  g_Logs[0]->registerResult = 1;
  EXPECT_EQ(4, renderer.gfxLoadTexture("Rejected", 0, 1, 1)) << "positions of failed records stay empty";
}

TEST_F(TextureListTest, TexturesFromImagesAreNewEveryTimeAndGeneratedNamesCount) {
  Start();
  CountedImage image;
  int a = renderer.gfxCreateTextureFromImage(&image, 1);
  int b = renderer.gfxCreateTextureFromImage(&image, 1);
  ASSERT_GE(a, 0);
  EXPECT_NE(a, b) << "no reuse by name";
  EXPECT_EQ(0, image.releases) << "the caller keeps its image";
  void* bits = nullptr;
  // An image passed in by the caller is used for registration only, so there is nothing to lock
  // later.
  EXPECT_EQ(0, renderer.gfxLockTexture(a, &bits)) << "the texture does not hold the image";
  int first = 0, second = 0;
  ASSERT_EQ(1, sscanf(renderer.Textures().GetRecord(a)->name, "tx%06d", &first));
  ASSERT_EQ(1, sscanf(renderer.Textures().GetRecord(b)->name, "tx%06d", &second));
  // Only the step between the two numbers is checked, so it does not matter where the counter
  // stood before this test.
  EXPECT_EQ(first + 1, second);
  // Without the two letters of the prefix, six digits remain, zeros included.
  EXPECT_EQ(6u, strlen(renderer.Textures().GetRecord(a)->name) - 2);
}

}  // namespace
